/*
 * Turns a window width into the stock list's column plan, and builds the tabs' captions from a row
 * count and a title.
 */
#include "listrules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Catalogue {

StockListMode stockListMode(int windowWidth, int twoLines)
{
    StockListMode mode;
    mode.wide = isWideMode(windowWidth);
    mode.priceColumns = {u"KDVDAHIL"_s, u"NETFIYAT"_s, u"KAMPFIYAT"_s, u"LISTEFIYAT1"_s};
    mode.showFiyatBilgisi = !mode.wide;
    // A narrow row is at least 100 pixels tall so the price cell's lines fit: twoLines 60 gives
    // 100, while 120 stays 120.
    mode.rowHeight = mode.wide ? twoLines : std::max(100, twoLines);
    if (!mode.wide) {
        mode.oemWidth = 80;
        mode.fiyatBilgisiWidth = 150;
    }
    return mode;
}

QString stockListTitle()
{
    return u"Stok Listesi"_s;
}

QString newListTitle()
{
    return u"Yeni Stoklar"_s;
}

QString campaignListTitle()
{
    return u"Kampanyalı"_s;
}

QString stockSearchCaption(bool succeeded, int rows)
{
    return succeeded ? listCaption(rows, stockListTitle()) : stockListTitle();
}

QString listCaption(int rows, const QString &title)
{
    return QString::number(rows) + u'=' + title;
}

} // namespace Catalogue
