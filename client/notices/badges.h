#pragma once

#include "protocol/clienttable.h"

#include <QString>

#include <vector>

namespace Notices {

// The captions one badge row gives the five tabs, in the caption form "count=title".
struct BadgeCaptions
{
    QString sepet;      // ssepet
    QString yeniler;    // syeniler
    QString kampanyali; // skampanyali
    QString duyurular;  // sTabSheetduyuru
    QString bakiyeler;  // sTabbakiyeler
    bool operator==(const BadgeCaptions &) const = default;
};

// The shortest decimal form of a number with the system's decimal separator and no
// exponent: a whole number without a separator ("3"), otherwise as few digits as give the
// number back ("2,5" with a comma separator).
QString shortestNumber(double value, QChar decimalSeparator);
QString shortestNumber(double value);

// The captions of each row of a `BalonGetir` table, read by position (four 32-bit counts and
// a double). A table with fewer than five columns gives none.
std::vector<BadgeCaptions> badgeCaptions(const Protocol::ClientTable &table);

} // namespace Notices
