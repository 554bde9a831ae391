#pragma once

#include "quickorderlist.h"

#include "client/catalogue/stockrow.h"

#include "protocol/clienttable.h"

#include <optional>
#include <vector>

// A quick-order line from its input to the basket: the parts its code names, the one chosen,
// the quantity put in whole packages and the state the result window shows.
namespace Basket {

enum class LineState {
    Waiting,      // "Aranıyor…"
    Ready,        // "Eklenecek"
    Rounded,      // "Koli miktarına yuvarlandı"
    PriceChanged, // "Fiyatı değişti" (a reorder line whose net price moved)
    NotFound,     // "Bulunamadı"
    Ambiguous,    // "Birden çok parça"
    OutOfStock,   // "Stokta yok"
    BadQuantity,  // "Miktar hatalı"
    BadCode,      // "Kod hatalı"
    Merged,       // "Birleştirildi"
    SearchFailed, // "Aranamadı"
    Added,        // "Eklendi"
    Refused,      // "Eklenemedi"
    Uncertain,    // "Eklenip eklenmediği bilinmiyor"
};

QString stateText(LineState state);
// A line the next "Sepete Ekle" sends.
bool isReady(LineState state);

// One part whose code, OE number or special code is the line's code.
struct PartMatch
{
    Catalogue::StockRow row; // its OE number too
    QString ozelkod;
    double netFiyat = 0;
    qint32 durum = 0;  // the first depot's status; 0 is "Yok"
    qint32 durum2 = 0; // the second depot's
    bool inStock() const { return durum != 0 || durum2 != 0; }
    bool onHand() const { return durum == 1 || durum2 == 1; } // a depot shows "Var"
};

// The rows of a search answer whose code, OE numbers or special code equal the code once both
// are normalised (normalizedCode); each part once, in the answer's order.
std::vector<PartMatch> exactMatches(const Protocol::ClientTable &found, QStringView code);
// One row of a search answer as a match.
PartMatch partMatchAt(const Protocol::ClientTable &found, int row);

struct QuickOrderItem
{
    QuickOrderLine input;
    std::vector<PartMatch> matches;
    int chosen = -1;           // the match that goes into the basket; -1 while none is
    qint32 koliadet = 1;       // the chosen part's package quantity
    qint32 put = 0;            // the quantity that goes into the basket
    bool outOfStockOk = false; // the user wants it although no depot has it
    // A part out at both depots: the parts of the same OE number that a depot has.
    std::vector<PartMatch> equivalents;
    qint32 equivalentFor = 0; // an equivalent was chosen: the stock number of the part it stands for
    QString equivalentForCode;
    qint32 previousStokno = 0; // a reorder line: the part the old order had
    double previousNet = 0;    // and its net unit price then (0: not a reorder line)
    QString searchError;       // why the search failed
    LineState state = LineState::Waiting;
    QString note; // the input's note, then what resolution and adding said
    // Adding: the basket quantity of the part before this line's call went out, kept when the
    // answer was lost, so that a retry can tell whether it arrived.
    double basketBefore = -1;

    const PartMatch *part() const
    {
        return chosen >= 0 && chosen < int(matches.size()) ? &matches[size_t(chosen)] : nullptr;
    }
};

// The items of a parsed list, every line with a problem or merged already settled.
std::vector<QuickOrderItem> itemsOf(const QuickOrderList &list);

// Decides state, put and note from the matches, the choice and the package quantity (after
// a search, a choice, or the user's "add anyway"). Lines already added or refused by the
// server keep their state.
void settle(QuickOrderItem &item);

// A reorder's net price counts as changed beyond half a percent.
bool netPriceChanged(double previous, double now);

// The counts the window reports.
struct QuickOrderCounts
{
    int ready = 0;   // will go in with the next "Sepete Ekle"
    int rounded = 0; // of them, rounded up to packages
    int added = 0;   // in the basket from this window
    int refused = 0; // cannot go in as they stand (not found, ambiguous, out of stock, bad input, refused)
    int waiting = 0; // still being searched
    int merged = 0;
};
QuickOrderCounts countsOf(const std::vector<QuickOrderItem> &items);

} // namespace Basket
