/*
 * Takes each quick-order line from its parsed input to the state the result window shows. itemsOf
 * makes items and settles lines with input problems or merges at once. exactMatches and
 * partMatchAt turn a search answer into the candidate parts of an item. settle then decides the
 * chosen part, the quantity in whole packages, the state and the note, and countsOf sums the
 * states for the window. settle rebuilds note and put on every call and leaves states already
 * final untouched, so it can run again after each search, choice or "add anyway".
 */
#include "quickorder.h"

#include "basketmath.h"

#include "client/session/moneyformat.h"

#include <QLocale>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Basket {

namespace {

// A missing column or a NULL cell reads as an empty string.
QString textAt(const Protocol::ClientTable &t, int row, int col)
{
    return col < 0 || t.isNull(row, col) ? QString() : t.text(row, col);
}

// A missing column or a NULL cell reads as 0. Other values are truncated from the cell's double.
qint32 intAt(const Protocol::ClientTable &t, int row, int col)
{
    return col < 0 || t.isNull(row, col) ? 0 : qint32(t.number(row, col));
}

// Empty parts are skipped, so no stray "; " appears: ("", "x") gives "x", and ("a", "b") gives "a;
// b".
QString joinNotes(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + u"; "_s + b;
}

} // namespace

// A value outside the enum gives an empty text.
QString stateText(LineState state)
{
    switch (state) {
    case LineState::Waiting: return u"Aranıyor…"_s;
    case LineState::Ready: return u"Eklenecek"_s;
    case LineState::Rounded: return u"Koli miktarına yuvarlandı"_s;
    case LineState::PriceChanged: return u"Fiyatı değişti"_s;
    case LineState::NotFound: return u"Bulunamadı"_s;
    case LineState::Ambiguous: return u"Birden çok parça"_s;
    case LineState::OutOfStock: return u"Stokta yok"_s;
    case LineState::BadQuantity: return u"Miktar hatalı"_s;
    case LineState::BadCode: return u"Kod hatalı"_s;
    case LineState::Merged: return u"Birleştirildi"_s;
    case LineState::SearchFailed: return u"Aranamadı"_s;
    case LineState::Added: return u"Eklendi"_s;
    case LineState::Refused: return u"Eklenemedi"_s;
    case LineState::Uncertain: return u"Eklenip eklenmediği bilinmiyor"_s;
    }
    return {};
}

bool isReady(LineState state)
{
    // Uncertain is counted as ready, so the next send tries that line again.
    return state == LineState::Ready || state == LineState::Rounded || state == LineState::PriceChanged ||
           state == LineState::Uncertain;
}

// If the row cannot be read as a stock row, m.row keeps its default value, and exactMatches drops
// it when its stokno is 0. A NULL net price reads as 0.
PartMatch partMatchAt(const Protocol::ClientTable &found, int row)
{
    PartMatch m;
    if (auto part = Catalogue::stockRowFrom(found, row, Catalogue::ProductSource::StockList))
        m.row = std::move(*part);
    m.ozelkod = textAt(found, row, found.columnIndex(u"OZELKOD"));
    const int net = found.columnIndex(u"NETFIYAT");
    m.netFiyat = net < 0 || found.isNull(row, net) ? 0.0 : found.number(row, net);
    m.durum = intAt(found, row, found.columnIndex(u"DURUM"));
    m.durum2 = intAt(found, row, found.columnIndex(u"DURUM2"));
    return m;
}

std::vector<PartMatch> exactMatches(const Protocol::ClientTable &found, QStringView code)
{
    std::vector<PartMatch> matches;
    const QString wanted = normalizedCode(code);
    // A code that normalises to nothing matches no row.
    if (wanted.isEmpty())
        return matches;
    int codeColumns[7];
    int n = 0;
    for (QStringView name : {u"BARKOD", u"OEMNO", u"OZELKOD", u"OEM1", u"OEM2", u"OEM3", u"OEM4"})
        codeColumns[n++] = found.columnIndex(name);
    QSet<qint32> seen;
    for (int row = 0; row < found.rowCount(); ++row) {
        bool hit = false;
        for (const int c : codeColumns) {
            if (c >= 0 && !found.isNull(row, c) && normalizedCode(found.text(row, c)) == wanted) {
                hit = true;
                break;
            }
        }
        if (!hit)
            continue;
        PartMatch m = partMatchAt(found, row);
        // Rows that hit through several columns, or repeat a part, give one match per stokno, and
        // the first row in the answer order wins.
        if (m.row.stokno == 0 || seen.contains(m.row.stokno))
            continue;
        seen.insert(m.row.stokno);
        matches.push_back(std::move(m));
    }
    return matches;
}

std::vector<QuickOrderItem> itemsOf(const QuickOrderList &list)
{
    std::vector<QuickOrderItem> items;
    items.reserve(list.lines.size());
    for (const QuickOrderLine &line : list.lines) {
        QuickOrderItem item;
        item.input = line;
        item.note = line.note;
        // A merged line stays Merged even when it also has a problem, but the problem text still
        // replaces its note. Lines with neither stay Waiting for their search.
        if (line.mergedInto >= 0)
            item.state = LineState::Merged;
        else if (!line.problem.isEmpty())
            item.state = line.codeProblem ? LineState::BadCode : LineState::BadQuantity;
        if (!line.problem.isEmpty())
            item.note = line.problem;
        items.push_back(std::move(item));
    }
    return items;
}

bool netPriceChanged(double previous, double now)
{
    // previous <= 0 means the line is not a reorder, so it never counts as changed.
    if (previous <= 0)
        return false;
    // The threshold is half a percent of the old price: from 100, 100.40 does not count as changed
    // and 100.60 does.
    return std::abs(now - previous) > previous * 0.005;
}

void settle(QuickOrderItem &item)
{
    switch (item.state) {
    case LineState::Added:
    case LineState::Refused:
    case LineState::Uncertain:
    case LineState::Merged:
    case LineState::BadQuantity:
    case LineState::BadCode: return;
    default: break;
    }
    // The note and put are reset first, so repeated calls do not pile up notes.
    item.note = item.input.note;
    item.put = 0;
    if (!item.searchError.isEmpty()) {
        item.state = LineState::SearchFailed;
        item.note = item.searchError;
        return;
    }
    if (item.matches.empty()) {
        item.state = LineState::NotFound;
        item.note = joinNotes(item.note, item.previousNet > 0 ? u"Bu parça artık listede yok"_s
                                                              : u"Bu kodda parça, OE numarası ya da özel kod yok"_s);
        return;
    }
    // A single match is chosen by itself. Otherwise a reorder picks the match with the old order's
    // stock number.
    if (item.chosen < 0 && item.matches.size() == 1)
        item.chosen = 0;
    if (item.chosen < 0 && item.previousStokno > 0) {
        for (size_t i = 0; i < item.matches.size(); ++i) {
            if (item.matches[i].row.stokno == item.previousStokno)
                item.chosen = int(i);
        }
    }
    const PartMatch *part = item.part();
    if (!part) {
        item.state = LineState::Ambiguous;
        item.note = joinNotes(item.note, u"%1 parça bu koda uyuyor; Enter ile seçin"_s.arg(item.matches.size()));
        return;
    }
    // put is set before the stock check, so an out-of-stock line still shows its rounded quantity.
    // For example, 7 with koliadet 5 gives 10.
    item.put = roundUpToPackage(item.input.quantity, item.koliadet);
    if (!part->inStock() && !item.outOfStockOk) {
        item.state = LineState::OutOfStock;
        item.note = joinNotes(item.note, item.equivalents.empty()
                                             ? u"İki depoda da yok; yine de eklemek için Enter"_s
                                             : u"İki depoda da yok; stokta %1 muadili var: F4 ile seçin, yine de "
                                               u"eklemek için Enter"_s.arg(item.equivalents.size()));
        return;
    }
    if (item.equivalentFor > 0 && part->row.stokno != item.equivalentFor)
        item.note = joinNotes(item.note, u"Muadil: %1 yerine"_s.arg(item.equivalentForCode));
    // Rounded and Ready differ only in put versus quantity. For 7 with koliadet 5, the state is
    // Rounded and the note ends with "Koli 5 adet".
    item.state = item.put != item.input.quantity ? LineState::Rounded : LineState::Ready;
    if (item.put != item.input.quantity)
        item.note = joinNotes(item.note, u"Koli %1 adet"_s.arg(item.koliadet));
    if (!part->inStock())
        item.note = joinNotes(item.note, u"Stokta yok, yine de eklenecek"_s);
    if (netPriceChanged(item.previousNet, part->netFiyat)) {
        // A price change overrides Rounded as the state, and countsOf still counts the rounding
        // through put. For 100 to 110, percent is 10, shown as "+10,0 %".
        item.state = LineState::PriceChanged;
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        const double percent = (part->netFiyat - item.previousNet) / item.previousNet * 100.0;
        item.note = joinNotes(item.note, u"Net fiyat %1 → %2 (%3%4)"_s.arg(Session::moneyText(item.previousNet, tr),
                                                                           Session::moneyText(part->netFiyat, tr),
                                                                           percent > 0 ? u"+"_s : QString(),
                                                                           tr.toString(percent, 'f', 1) + u" %"_s));
    }
}

// rounded is taken from put against quantity, not from the state, so a PriceChanged line that was
// also rounded is counted. Every state that is not ready, Added, Waiting or Merged counts as
// refused, SearchFailed included.
QuickOrderCounts countsOf(const std::vector<QuickOrderItem> &items)
{
    QuickOrderCounts c;
    for (const QuickOrderItem &item : items) {
        if (isReady(item.state)) {
            ++c.ready;
            if (item.put != item.input.quantity)
                ++c.rounded;
        } else if (item.state == LineState::Added) {
            ++c.added;
        } else if (item.state == LineState::Waiting) {
            ++c.waiting;
        } else if (item.state == LineState::Merged) {
            ++c.merged;
        } else {
            ++c.refused;
        }
    }
    return c;
}

} // namespace Basket
