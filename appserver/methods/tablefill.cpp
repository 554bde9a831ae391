#include "tablefill.h"

#include "appserver/store/sql.h"
#include "protocol/codec.h"

#include <QSqlRecord>

#include <cmath>
#include <optional>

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

namespace {

// The wall-clock fields of a stored date or moment as the table keeps them (milliseconds
// from 1970-01-01 00:00 on a clock without zones); none for an empty or unreadable text.
// No time zone is looked up: a local date-time asks the C library, which reads the zone
// file's status every time, and a statement of 50,000 rows spent most of its answer there.
std::optional<qint64> storedMoment(const QString &stored)
{
    const QString text = stored.trimmed();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    qint64 msecs = (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86'400'000;
    if (text.size() >= 19 && text[10] == u' ') {
        const QTime time = QTime::fromString(text.mid(11, 8), Qt::ISODate);
        if (time.isValid())
            msecs += time.msecsSinceStartOfDay();
    }
    return msecs;
}

} // namespace

QVariant dateValue(const QString &stored)
{
    // Made as UTC, which keeps the fields and needs no zone (see storedMoment).
    const std::optional<qint64> msecs = storedMoment(stored);
    if (!msecs)
        return QVariant();
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

void appendCell(Protocol::ClientTable &table, int col, const QVariant &value)
{
    if (value.isNull()) {
        table.appendNull();
        return;
    }
    switch (table.column(col).kind) {
    case Protocol::ColumnKind::Text: table.appendText(value.toString()); break;
    case Protocol::ColumnKind::Int32:
    case Protocol::ColumnKind::Int64: table.appendInteger(value.toLongLong()); break;
    case Protocol::ColumnKind::Float:
    case Protocol::ColumnKind::Currency: table.appendNumber(value.toDouble()); break;
    case Protocol::ColumnKind::Bool: table.appendBool(value.toBool()); break;
    case Protocol::ColumnKind::Bytes: table.appendBytes(value.toByteArray()); break;
    case Protocol::ColumnKind::DateTime:
        if (const std::optional<qint64> msecs = storedMoment(value.toString()))
            table.appendDateTimeMsecs(*msecs);
        else
            table.appendNull();
        break;
    }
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
    // Cell by cell into the table's own storage, as its row form would convert them.
    while (query->next()) {
        for (int c = 0; c < columns; ++c)
            appendCell(table, c, query->value(c));
        table.endRow();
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
