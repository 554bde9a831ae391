#include "tablefill.h"

#include "appserver/store/sql.h"
#include "protocol/codec.h"

#include <QSqlRecord>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Methods {

Protocol::ClientTable makeTable(std::initializer_list<Col> columns)
{
    Protocol::ClientTable table;
    for (const Col &col : columns) {
        Protocol::ColumnInfo info;
        info.name = col.name;
        info.kind = col.kind;
        info.typeCode = col.typeCode;
        info.size = col.size;
        table.addColumn(info);
    }
    return table;
}

QVariant dateValue(const QString &stored)
{
    // Stored moments are wall-clock times without a zone, and the table keeps only their
    // fields. They are made as UTC so that no row pays for a look-up of the local zone (a
    // local date-time asks the C library, which reads the zone file's status every time: a
    // statement of 50,000 rows spent most of its answer there).
    const QString text = stored.trimmed();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        return QVariant();
    QTime time(0, 0);
    if (text.size() >= 19 && text[10] == u' ') {
        const QTime read = QTime::fromString(text.mid(11, 8), Qt::ISODate);
        if (read.isValid())
            time = read;
    }
    return QDateTime(day, time, Qt::UTC);
}

Protocol::Expected<Protocol::Done> fillFromQuery(Protocol::ClientTable &table, const QSqlDatabase &db,
                                                 const QString &sql, const QVariantList &binds)
{
    auto query = Store::exec(db, sql, binds);
    if (!query)
        return query.error();
    const int columns = table.columnCount();
    if (query->record().count() < columns)
        return Protocol::makeError(u"Sorgu sütunları tabloya uymuyor"_s);
    while (query->next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const QVariant value = query->value(c);
            if (table.column(c).kind == Protocol::ColumnKind::DateTime && !value.isNull())
                row.append(dateValue(value.toString()));
            else
                row.append(value);
        }
        table.appendRow(row);
    }
    return Protocol::Done{};
}

Protocol::Expected<DateRange> dateRange(double from, double to)
{
    const auto day = [](double days) -> QString {
        if (!std::isfinite(days))
            return {};
        const QDate date = Protocol::fromOleDate(days).date();
        if (!date.isValid() || date.year() < 1900 || date.year() > 2999)
            return {};
        return date.toString(Qt::ISODate);
    };
    DateRange range{day(from), day(to)};
    if (range.from.isEmpty() || range.to.isEmpty())
        return Protocol::makeError(u"Geçersiz tarih aralığı"_s);
    return range;
}

} // namespace Methods
