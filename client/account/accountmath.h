#pragma once

#include "protocol/records.h"

#include <QString>

#include <optional>

namespace Protocol {
class ClientTable;
}

// The rules of the customer's account that need no window: the order totals, the running
// balance of the statement, which document a statement row opens, the footer notes, the
// quantity and price windows' arithmetic and the receipt's file name.
namespace Account {

// The five totals of an order (or of the open balances), as the "Tutar" group shows them.
struct SiparisToplamlari
{
    double toplam = 0;      // sum of TUTAR
    double indirim = 0;     // sum of INDIRIMTUTAR
    double araToplam = 0;   // net: toplam − indirim
    double vergi = 0;       // sum of VERGITUTARI
    double genelToplam = 0; // net + vergi
};

// `SepetHesapla`: every addition rounded to two decimals, the tax the sum of the lines' own
// tax amounts (each at its part's rate), as the basket totals and the order list sum them.
// An empty cell counts as 0.
SiparisToplamlari SepetHesapla(const Protocol::ClientTable &lines);

// The balance mark: "B" above 0 (the debit side), "A" below 0, one blank at exactly 0.
QString balanceMark(double balance);

// The running balance over the statement, in the order received: BAKIYE gets the sum of
// BORC − ALACAK so far (not rounded), D its mark. An empty BORC or ALACAK counts as 0. A
// table without these columns is left as it is. Returns the final balance.
double runningBalance(Protocol::ClientTable &ekstre);

// Which detail window a statement row's type name opens (compared case-sensitively).
enum class DocumentKind { None, Invoice, Collection };
DocumentKind documentKind(const QString &turadi);

// The text of the memo "Siparişi Alanın Notu:": the distributor's message, and, when the
// seller's note is shown and not blank, a separator, a caption line and the note itself.
QString distributorNote(const Protocol::TSiparisDipAyrinti &dip, bool withSellerNote);

// The quantity window's editor: whole numbers from 1 to 1000.
inline constexpr qint32 kMinBalance = 1;
inline constexpr qint32 kMaxBalance = 1000;
// What the editor holds once it loses the focus: a typed value outside the range becomes the
// nearer bound; text that is no number gives the lower bound.
qint32 limitedBalance(const QString &typed);
// The editor's text read as it stands (Enter checks it before the focus leaves); none when it
// is no whole number.
std::optional<qint64> typedBalance(const QString &typed);

// The price window's labels: the net price after the discount and that price with 20 per cent
// tax, each in the format "#,###,##00.00".
struct NetPrice
{
    double net = 0;
    double withTax = 0;
};
NetPrice netPrice(double price, double discountRate);

// The three ways the open balances window is used.
enum class BalanceMode {
    Tab,            // embedded in the tab "Bakiyeler"
    Modal,          // "Sipariş Bakiyeleriniz" of the previous orders
    Representative, // "Bakiyelerini Göster" for a customer of a representative, maximized
};

// What the user type switches on (each also offered in the column customisation) or off in
// the open balances window.
struct BalanceRules
{
    bool ilkFiyat = false;    // the column ILKFIYAT
    bool priceChange = false; // the menu item "Fiyat Değiştir"
    bool eldeki = false;
    bool alinanVerilen = false; // ALINANSIPARIS and VERILENSIPARIS
    bool hideDurum = false;     // DURUM off and withdrawn from the customisation
};
BalanceRules balanceRules(BalanceMode mode, qint32 musteriTipi);

// A quantity as the shortest decimal text ("12", "2.5").
QString shortestDecimal(double value);

// Where a card-payment receipt is saved: the documents folder joined with
// "sanalposodeme<sirano>.pdf" by the platform's separator.
QString receiptFileName(const QString &documentsFolder, qint32 sirano);

} // namespace Account
