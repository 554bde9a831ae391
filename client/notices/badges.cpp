/*
 * Turns a badge table into tab captions, one set per row. The first four columns are printed as
 * counts in the form "n=title", and the fifth column's double goes through shortestNumber with the
 * system decimal separator.
 */
#include "badges.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Notices {

QString shortestNumber(double value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // 'f' with FloatingPointShortest gives the fewest digits that read back as the same double,
    // with no exponent: 2.5 gives "2.5" and 3.0 gives "3".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    text.replace(u'.', decimalSeparator);
    return text;
}

QString shortestNumber(double value)
{
    const QString separator = QLocale::system().decimalPoint();
    // An empty locale separator falls back to '.'; a separator of several characters gives only
    // its first.
    return shortestNumber(value, separator.isEmpty() ? u'.' : separator.front());
}

std::vector<BadgeCaptions> badgeCaptions(const Protocol::ClientTable &table)
{
    std::vector<BadgeCaptions> rows;
    if (table.columnCount() < 5)
        return rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        // Each count is narrowed to qint32 before it is printed.
        auto count = [&table, row](int column) { return QString::number(qint32(table.integer(row, column))); };
        rows.push_back({
            count(0) + u"=Sepet"_s,
            count(1) + u"=Yeni Stoklar"_s,
            count(2) + u"=Kampanyalı"_s,
            count(3) + u"=Duyurular"_s,
            shortestNumber(table.number(row, 4)) + u"=Bakiyeler"_s,
        });
    }
    return rows;
}

} // namespace Notices
