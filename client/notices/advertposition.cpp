/*
 * Moves an advert position one step within 1 to adet, refusing any step the can-go checks forbid,
 * and formats it as "sirasi / adet".
 */
#include "advertposition.h"

using namespace Qt::StringLiterals;

namespace Notices {

bool AdvertPosition::previous()
{
    if (!canGoPrevious())
        return false;
    --sirasi;
    return true;
}

bool AdvertPosition::next()
{
    if (!canGoNext())
        return false;
    ++sirasi;
    return true;
}

QString AdvertPosition::text() const
{
    return QString::number(sirasi) + u" / "_s + QString::number(adet);
}

} // namespace Notices
