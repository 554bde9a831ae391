#pragma once

#include "badges.h"

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// The server calls of the notices, made on a worker with a connection copy of their own. Each
// opens its copy with retry (a failure is reported there, as every background open is),
// calls, and closes. None touches a widget: what they return is handed to the UI thread.
namespace Notices {

// `KayanYaziGetir`: the ticker text; nullopt when the server could not be reached or the call
// failed (the ticker then stays as it is).
std::optional<QString> fetchTicker(const Server::Connection &bagc);

// A banner as `BannerResimVer2` (upper) or `BannerResimVer3` (lower) gives it.
enum class BannerKind { Upper, Lower };
struct Banner
{
    enum class State {
        Unreachable, // nothing changes on screen
        None,        // the announced size is 0: no banner
        Picture,     // bytes received whole (their count equals the announced size)
        Incomplete,  // a count that differs from the announced size: not shown
    };
    State state = State::Unreachable;
    QByteArray bytes;
};
Banner fetchBanner(const Server::Connection &bagc, BannerKind kind);
// Copies a stream in blocks of 1024 bytes until a block comes short, as a download does.
QByteArray readInBlocks(const QByteArray &stream);

// `AcilisReklamAdet`: the number of opening advertisements; nullopt on any failure.
std::optional<qint32> fetchAdvertCount(const Server::Connection &bagc);

// `BalonGetir` with a copy of the session record: the captions of each row, in order;
// nullopt when the server could not be reached or the call failed.
std::optional<std::vector<BadgeCaptions>> fetchBadges(const Server::Connection &bagc,
                                                      const Protocol::TSonucBilgisi &record);

// One announcement row with its picture decoded (null when it has none or it is unreadable).
struct Announcement
{
    QImage picture;
    QString baslik;
    QString arama;
};
// `AcilisEkranlarVer2`: nullopt when the connection could not be opened (the fetch failed);
// an empty list for a null answer or a failed call.
std::optional<std::vector<Announcement>> fetchAnnouncements(const Server::Connection &bagc);

// One load of the advertisement window on its own connection `con`: the count and the
// advertisement at a 1-based position.
struct AdvertLoad
{
    bool opened = false;                        // the connection could be opened
    std::optional<qint32> adet;                 // `AcilisReklamAdet`
    std::optional<Protocol::TAcilisEkran> item; // `AcilisREklamVer`
    QImage picture;                             // the item's picture, decoded
};
AdvertLoad loadAdvert(Server::Connection &con, qint32 position);

} // namespace Notices
