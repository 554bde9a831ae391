#pragma once

#include <QString>

namespace Notices {

// The position of the opening advertisement window: `sirasi` (1-based) within `adet`. The
// previous and next moves stop at either end; with no advertisements known (adet 0) neither
// moves, where a rule of "next while sirasi != adet" would run on without end.
struct AdvertPosition
{
    qint32 sirasi = 1;
    qint32 adet = 0;

    bool canGoPrevious() const { return sirasi > 1; }
    bool canGoNext() const { return sirasi < adet; }
    // Move and say whether the position changed.
    bool previous();
    bool next();
    // "2 / 5"
    QString text() const;
};

} // namespace Notices
