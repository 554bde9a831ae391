#include "noticecalls.h"

#include "hexpicture.h"

#include "client/server/callpatterns.h"

namespace Notices {

namespace {
constexpr qsizetype kBlockSize = 1024;
} // namespace

std::optional<QString> fetchTicker(const Server::Connection &bagc)
{
    auto text = Server::callOnOwnCopy(bagc.copy(), true,
                                      [](Server::TServerMethods1Client &proxy) { return proxy.KayanYaziGetir(); });
    if (!text)
        return std::nullopt;
    return *text;
}

QByteArray readInBlocks(const QByteArray &stream)
{
    QByteArray received;
    qsizetype at = 0;
    for (;;) {
        const qsizetype block = std::min(kBlockSize, stream.size() - at);
        received.append(stream.constData() + at, block);
        at += block;
        if (block < kBlockSize)
            break;
    }
    return received;
}

Banner fetchBanner(const Server::Connection &bagc, BannerKind kind)
{
    Server::Connection copy = bagc.copy();
    Banner banner;
    if (!Server::openWithRetry(copy, true))
        return banner;
    Server::TServerMethods1Client proxy(copy);
    auto stream = kind == BannerKind::Upper ? proxy.BannerResimVer2() : proxy.BannerResimVer3();
    copy.close();
    // A failed call is not reported: the strip keeps what it shows.
    if (!stream)
        return banner;
    if (stream->announcedSize == 0) {
        banner.state = Banner::State::None;
        return banner;
    }
    banner.bytes = readInBlocks(stream->bytes);
    banner.state = banner.bytes.size() == stream->announcedSize ? Banner::State::Picture : Banner::State::Incomplete;
    if (banner.state != Banner::State::Picture)
        banner.bytes.clear();
    return banner;
}

std::optional<qint32> fetchAdvertCount(const Server::Connection &bagc)
{
    auto count = Server::callOnOwnCopy(bagc.copy(), true,
                                       [](Server::TServerMethods1Client &proxy) { return proxy.AcilisReklamAdet(); });
    if (!count)
        return std::nullopt;
    return *count;
}

std::optional<std::vector<BadgeCaptions>> fetchBadges(const Server::Connection &bagc,
                                                      const Protocol::TSonucBilgisi &record)
{
    Protocol::TSonucBilgisi copy = record; // the call consumes its own copy
    auto table = Server::callOnOwnCopy(
        bagc.copy(), true, [&copy](Server::TServerMethods1Client &proxy) { return proxy.BalonGetir(std::move(copy)); });
    if (!table)
        return std::nullopt;
    return badgeCaptions(*table);
}

std::optional<std::vector<Announcement>> fetchAnnouncements(const Server::Connection &bagc)
{
    Server::Connection copy = bagc.copy();
    if (!Server::openWithRetry(copy, false))
        return std::nullopt;
    Server::TServerMethods1Client proxy(copy);
    auto list = proxy.AcilisEkranlarVer2();
    copy.close();
    std::vector<Announcement> rows;
    if (!list || !list->has_value())
        return rows;
    for (const Protocol::TAcilisEkran &item : (*list)->FEkranlar) {
        Announcement row;
        if (!item.FResim.isEmpty())
            row.picture = readPicture(decodeHexPicture(item.FResim));
        row.baslik = item.FBaslik;
        row.arama = item.FArama;
        rows.push_back(std::move(row));
    }
    return rows;
}

AdvertLoad loadAdvert(Server::Connection &con, qint32 position)
{
    AdvertLoad load;
    if (!Server::openWithRetry(con, true))
        return load;
    load.opened = true;
    Server::TServerMethods1Client proxy(con);
    if (auto count = proxy.AcilisReklamAdet())
        load.adet = *count;
    if (auto item = proxy.AcilisREklamVer(position - 1); item && item->has_value()) {
        load.item = **item;
        load.picture = readPicture(decodeHexPicture(load.item->FResim), "JPEG");
    }
    con.close();
    return load;
}

} // namespace Notices
