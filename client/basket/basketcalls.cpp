/*
 * Wraps every basket and order server call in one of the Server call patterns: a worker's own copy
 * with reporting off, a UI-thread copy, the main connection, or a copy opened with retry or
 * plainly. Each call's lambda passes its operation name to the optional observer just before
 * calling the proxy. Calls that take the session record get a fresh copy through kopya. Helpers
 * turn table answers into choices and find the newest order.
 */
#include "basketcalls.h"

#include "basketmath.h"

#include "client/server/callpatterns.h"

#include <QMutex>

using namespace Qt::StringLiterals;

namespace Basket {

using Protocol::ClientTable;
using Protocol::Expected;
using Protocol::TSonucBilgisi;
using Server::Connection;
using Server::TServerMethods1Client;

namespace {

// Guards g_observer, which is read from worker threads and the UI thread alike.
QMutex g_observerMutex;
CallObserver g_observer;

void observe(const QString &operation)
{
    // The observer is copied under the lock and called outside it. An observer can then call
    // setCallObserver, or run for a long time, without holding the non-recursive mutex.
    CallObserver observer;
    {
        QMutexLocker lock(&g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer(operation);
}

// A fresh copy of the session record for the one call that consumes it.
TSonucBilgisi kopya(const TSonucBilgisi &sbilgi)
{
    TSonucBilgisi copy;
    copy.Kopyala(sbilgi);
    return copy;
}

// The tax rate of a line "as a whole number", sent as floating point.
double wholeKdv(double kdv)
{
    // Rounds to the nearest whole number: for example, 17.6 is sent as 18.0.
    return double(qRound(kdv));
}

} // namespace

void observeCall(const QString &operation)
{
    observe(operation);
}

void setCallObserver(CallObserver observer)
{
    QMutexLocker lock(&g_observerMutex);
    g_observer = std::move(observer);
}

Expected<ClientTable> fetchBasket(Connection copy, qint32 carino)
{
    // The copy is moved into the worker call, and false turns reporting off.
    return Server::callOnOwnCopy(std::move(copy), false, [carino](TServerMethods1Client &proxy) {
        observe(u"SepetVer2"_s);
        return proxy.SepetVer2(carino);
    });
}

std::optional<ClientTable> SepetYukle(const Connection &bagc, qint32 carino)
{
    return Server::callDirectOnCopy(bagc, [carino](TServerMethods1Client &proxy) {
        observe(u"SepetVer2"_s);
        return proxy.SepetVer2(carino);
    });
}

qint32 koliAdet(const Connection &bagc, qint32 stokno)
{
    const Expected<qint32> answer = Server::callOnOwnCopy(bagc.copy(), false, [stokno](TServerMethods1Client &proxy) {
        observe(u"EnVer"_s);
        return proxy.EnVer(stokno);
    });
    // A failed call gives 1. Otherwise packageQuantity turns the answer into the package size.
    return answer ? packageQuantity(*answer) : 1;
}

std::optional<qint32> SepetEkle2(Connection &bagc, const TSonucBilgisi &sbilgi, const Catalogue::StockRow &line,
                                 const DialogValues &v)
{
    return Server::callOnMain(bagc, [&](TServerMethods1Client &proxy) {
        observe(u"SepetEkle2"_s);
        // The argument order is the server's: rate 0 goes before FSirano, and rates 1 to 3 go
        // after `k`.
        return proxy.SepetEkle2(kopya(sbilgi), sbilgi.FCARINO, line.stokno, line.barkod, line.adi, v.quantity,
                                wholeKdv(line.kdv), v.price, v.rates[0], sbilgi.FSirano, line.k, v.rates[1], v.rates[2],
                                v.rates[3]);
    });
}

std::optional<qint32> SepetGuncelle2(Connection &bagc, const TSonucBilgisi &sbilgi, const BasketLine &line,
                                     qint32 quantity, double price)
{
    return Server::callOnMain(bagc, [&](TServerMethods1Client &proxy) {
        observe(u"SepetGuncelle2"_s);
        // 0 stands in the stock number's place; the existing row is identified by line.sirano.
        return proxy.SepetGuncelle2(kopya(sbilgi), sbilgi.FCARINO, 0, line.barkod, line.stokadi, quantity,
                                    wholeKdv(line.kdv), price, line.oran[0], sbilgi.FSirano, line.sirano, line.oran[1],
                                    line.oran[2], line.oran[3]);
    });
}

bool SepetSatirSil(Connection &bagc, const TSonucBilgisi &sbilgi, const BasketLine &line)
{
    return Server::callOnMain(bagc,
                              [&](TServerMethods1Client &proxy) {
                                  observe(u"SepetSatirSil"_s);
                                  // The text sent is the barcode and the stock name joined by "-".
                                  return proxy.SepetSatirSil(kopya(sbilgi), line.sirano,
                                                             line.barkod + u"-"_s + line.stokadi);
                              })
        .has_value();
}

bool SepetHepsiniSil(Connection &bagc, const TSonucBilgisi &sbilgi)
{
    return Server::callOnMain(bagc,
                              [&](TServerMethods1Client &proxy) {
                                  observe(u"SepetHepsiniSil"_s);
                                  return proxy.SepetHepsiniSil(kopya(sbilgi));
                              })
        .has_value();
}

void SepetSecimGuncelle(const Connection &bagc, qint32 sirano, qint32 secim)
{
    Connection copy = bagc.copy();
    // If the copy cannot be opened, the flag is simply not stored.
    if (!Server::openWithRetry(copy, true))
        return;
    TServerMethods1Client proxy(copy);
    observe(u"SepetSecimGuncelle"_s);
    // Its failure is not the user's concern: the next reload shows the server's flags.
    (void)proxy.SepetSecimGuncelle(sirano, secim);
    // The copy is closed here because this path does not use a call helper.
    copy.close();
}

Expected<QString> CariVadeGunGecmismiBul(Connection copy, qint32 carino)
{
    return Server::callOnOwnCopy(std::move(copy), false, [carino](TServerMethods1Client &proxy) {
        observe(u"CariVadeGunGecmismiBul"_s);
        return proxy.CariVadeGunGecmismiBul(carino);
    });
}

std::vector<Choice> choicesOf(const ClientTable &table)
{
    std::vector<Choice> choices;
    // A table with fewer than two columns gives no choices. Column 0 is the id and column 1 the
    // caption.
    if (table.columnCount() < 2)
        return choices;
    choices.reserve(size_t(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        choices.push_back({table.value(row, 0).toInt(), table.text(row, 1)});
    return choices;
}

std::optional<OrderChoices> orderChoices(const Connection &bagc)
{
    // Both calls run on the same copy. The first failure returns its error, so KargoVer is skipped
    // when TeslimVer fails.
    return Server::callDirectOnCopy(bagc, [](TServerMethods1Client &proxy) -> Expected<OrderChoices> {
        observe(u"TeslimVer"_s);
        Expected<ClientTable> teslim = proxy.TeslimVer();
        if (!teslim)
            return teslim.error();
        observe(u"KargoVer"_s);
        Expected<ClientTable> kargo = proxy.KargoVer();
        if (!kargo)
            return kargo.error();
        return OrderChoices{choicesOf(*teslim), choicesOf(*kargo)};
    });
}

std::optional<ClientTable> KargolarVer(Connection &bagc, qint32 kargoTuru)
{
    return Server::callOnMain(bagc, [kargoTuru](TServerMethods1Client &proxy) {
        observe(u"KargolarVer"_s);
        return proxy.KargolarVer(kargoTuru);
    });
}

std::optional<bool> SiparisKaydet(Connection &bagc, const TSonucBilgisi &sbilgi, qint32 td, qint32 kt,
                                  const QString &aciklama, qint32 kn)
{
    return Server::callOnMain(bagc, [&](TServerMethods1Client &proxy) {
        observe(u"SiparisKaydet"_s);
        return proxy.SiparisKaydet(kopya(sbilgi), sbilgi.FCARINO, td, kt, aciklama, sbilgi.FSirano, kn);
    });
}

std::optional<qint32> newestOrderOf(const ClientTable &orders, qint32 verenid)
{
    const int idno = orders.columnIndex(u"IDNO");
    const int veren = orders.columnIndex(u"VERENIDNO");
    // IDNO is required. Without VERENIDNO, every row counts as this user's.
    if (idno < 0)
        return std::nullopt;
    std::optional<qint32> newest;
    for (int row = 0; row < orders.rowCount(); ++row) {
        // For example, rows (IDNO 10, VERENIDNO 3), (12, 5) and (11, 3) with verenid 3 give 11.
        if (veren >= 0 && orders.integer(row, veren) != verenid)
            continue;
        const auto id = qint32(orders.integer(row, idno));
        if (!newest || id > *newest)
            newest = id;
    }
    return newest;
}

std::optional<qint32> placedOrderNumber(const Connection &bagc, const TSonucBilgisi &sbilgi)
{
    Connection copy = bagc.copy();
    const Expected<ClientTable> orders = Server::callWithPlainOpen(copy, [&](TServerMethods1Client &proxy) {
        observe(u"OncekiSiparisler"_s);
        return proxy.OncekiSiparisler(sbilgi.FCARINO);
    });
    if (!orders)
        return std::nullopt;
    // The session's FSirano stands as the user id that placed the order.
    return newestOrderOf(*orders, sbilgi.FSirano);
}

} // namespace Basket
