/*
 * Finds a part's equivalents in three steps. searchEquivalents runs the stock search with the
 * part's normalised OE number. equivalentRows then picks out the rows of other parts that carry
 * that number, with stocked parts first. rowsOf copies those rows, with every column, into a new
 * table. The window also uses inStockAtADepot on its own to count the stocked equivalents it
 * shows.
 */
#include "equivalents.h"

#include "fetch.h"
#include "folding.h"

#include "client/resources/resources.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Catalogue {

bool inStockAtADepot(const Protocol::ClientTable &table, int row)
{
    for (QStringView name : {u"DURUM", u"DURUM2"}) {
        const int c = table.columnIndex(name);
        // A missing depot column or a null cell counts as not in stock; the number is truncated to
        // qint32 before it is compared with Mevcut's value.
        if (c >= 0 && !table.isNull(row, c) &&
            qint32(table.number(row, c)) == qint32(Resources::StockStatus::Mevcut))
            return true;
    }
    return false;
}

std::vector<int> equivalentRows(const Protocol::ClientTable &found, QStringView oemno, qint32 self)
{
    std::vector<int> rows;
    const QString wanted = normalizedCode(oemno);
    // An OE number that normalises to empty matches nothing, so no rows come back.
    if (wanted.isEmpty())
        return rows;
    std::vector<int> oeColumns;
    for (QStringView name : {u"OEMNO", u"OEM1", u"OEM2", u"OEM3", u"OEM4"}) {
        if (const int c = found.columnIndex(name); c >= 0)
            oeColumns.push_back(c);
    }
    const int stokno = found.columnIndex(u"STOK_STOKNO");
    // Seeding the set with self drops the part itself; after that only the first row of each
    // STOK_STOKNO is kept, and a row whose stock number is missing, null or 0 is skipped.
    QSet<qint64> seen{self};
    for (int row = 0; row < found.rowCount(); ++row) {
        const qint64 part = stokno < 0 || found.isNull(row, stokno) ? 0 : qint64(found.number(row, stokno));
        if (part == 0 || seen.contains(part))
            continue;
        const bool shares = std::any_of(oeColumns.begin(), oeColumns.end(), [&](int c) {
            return !found.isNull(row, c) && normalizedCode(found.text(row, c)) == wanted;
        });
        if (!shares)
            continue;
        seen.insert(part);
        rows.push_back(row);
    }
    // stable_partition keeps the search's own order inside both groups, so two stocked rows stay
    // in the order the server gave them.
    std::stable_partition(rows.begin(), rows.end(), [&](int row) { return inStockAtADepot(found, row); });
    return rows;
}

Protocol::ClientTable rowsOf(const Protocol::ClientTable &table, const std::vector<int> &rows)
{
    Protocol::ClientTable out;
    for (int c = 0; c < table.columnCount(); ++c)
        out.addColumn(table.column(c));
    out.reserveRows(int(rows.size()));
    for (const int row : rows) {
        QVariantList values;
        values.reserve(table.columnCount());
        for (int c = 0; c < table.columnCount(); ++c)
            values.push_back(table.value(row, c));
        out.appendRow(values);
    }
    return out;
}

Protocol::Expected<Protocol::ClientTable> searchEquivalents(Server::Connection copy, const StockRow &part,
                                                            Protocol::TSonucBilgisi session)
{
    const QString key = normalizedCode(part.oemno);
    if (key.isEmpty())
        return Protocol::ClientTable();
    Protocol::Expected<Protocol::ClientTable> found = searchStock(std::move(copy), key, std::move(session));
    if (!found)
        return found;
    // equivalentRows gets the raw OE number and normalises it again, giving the same key the
    // search used, and leaves out part.stokno itself.
    return rowsOf(*found, equivalentRows(*found, part.oemno, part.stokno));
}

} // namespace Catalogue
