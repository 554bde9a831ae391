#include "accountcalls.h"

#include "client/server/callpatterns.h"

#include "protocol/codec.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace Account {

using Protocol::ClientTable;
using Protocol::Expected;
using Protocol::TSonucBilgisi;
using Server::Connection;
using Server::TServerMethods1Client;

namespace {

// A fresh copy of the session record for the one call that consumes it.
TSonucBilgisi kopya(const TSonucBilgisi &bilgi)
{
    TSonucBilgisi copy;
    copy.Kopyala(bilgi);
    return copy;
}

double day(const QDate &date)
{
    return Protocol::toOleDate(QDateTime(date, QTime(0, 0)));
}

template<typename Body>
std::optional<ClientTable> report(Connection &bag, Body body, const std::vector<ReportColumn> &columns)
{
    bag.close();
    if (!Server::openWithRetry(bag, false))
        return std::nullopt;
    std::optional<ClientTable> table = Server::Detail::shown<Body>(Server::Detail::callAndClose(bag, body));
    if (!table)
        return std::nullopt;
    if (const std::optional<QString> missing = missingReportColumns(*table, columns)) {
        Session::plainMessage(*missing, Session::DialogKind::Error);
        return std::nullopt;
    }
    return table;
}

} // namespace

Expected<ClientTable> fetchOrders(Connection copy, qint32 carino)
{
    return Server::callOnOwnCopy(std::move(copy), false,
                                 [carino](TServerMethods1Client &proxy) { return proxy.OncekiSiparisler(carino); });
}

Expected<ClientTable> fetchStatement(Connection copy, qint32 carino)
{
    return Server::callOnOwnCopy(std::move(copy), false,
                                 [carino](TServerMethods1Client &proxy) { return proxy.CariEkstreVer(carino); });
}

std::optional<ClientTable> SiparisAyrintisi2(Connection &bagc, qint32 carino, qint32 idno)
{
    return Server::callOnMain(bagc,
                              [=](TServerMethods1Client &proxy) { return proxy.SiparisAyrintisi2(carino, idno); });
}

std::optional<Protocol::TSiparisDipAyrinti> SiparisAytintisiDip(Connection &bagc, qint32 idno)
{
    auto found = Server::callOnMain(bagc, [idno](TServerMethods1Client &proxy) {
        // The footer is asked for customer 0, whoever the current customer is.
        return proxy.SiparisAytintisiDip(0, idno);
    });
    if (!found)
        return std::nullopt;
    Protocol::TSiparisDipAyrinti dip;
    if (found->has_value())
        dip.Kopyala(**found);
    return dip;
}

std::optional<ClientTable> FaturaGetir(Connection &bagc, qint32 carino, qint32 idno)
{
    return Server::callOnMain(bagc, [=](TServerMethods1Client &proxy) { return proxy.FaturaGetir(carino, idno); });
}

std::optional<ClientTable> FaturaAltGetir(Connection &bagc, qint32 idno)
{
    return Server::callOnMain(bagc, [=](TServerMethods1Client &proxy) { return proxy.FaturaAltGetir(idno); });
}

std::optional<Collection> collection(Connection &bagc, qint32 idno)
{
    return Server::callOnMain(bagc, [idno](TServerMethods1Client &proxy) -> Expected<Collection> {
        Expected<ClientTable> tah = proxy.Tahsilat(idno);
        if (!tah)
            return tah.error();
        Expected<qint32> sirano = proxy.SanalposSiranoVer(idno);
        if (!sirano)
            return sirano.error();
        return Collection{std::move(*tah), *sirano};
    });
}

Expected<Protocol::Stream> SAnalPosPdfVer(Connection &con, qint32 sirano)
{
    return Server::callWithPlainOpen(con,
                                     [sirano](TServerMethods1Client &proxy) { return proxy.SAnalPosPdfVer(sirano); });
}

Expected<ClientTable> BakiyelerVer2(Connection &bagim, qint32 carino)
{
    return Server::callWithPlainOpen(bagim,
                                     [carino](TServerMethods1Client &proxy) { return proxy.BakiyelerVer2(carino); });
}

Expected<ClientTable> TumSiparislerVer(Connection &bagim, qint32 carino, qint32 stokno)
{
    return Server::callWithPlainOpen(
        bagim, [=](TServerMethods1Client &proxy) { return proxy.TumSiparislerVer(carino, stokno); });
}

Expected<Protocol::TSiparisDipAyrinti> balanceFooter(Connection copy, qint32 idno)
{
    return Server::callWithPlainOpen(copy,
                                     [idno](TServerMethods1Client &proxy) -> Expected<Protocol::TSiparisDipAyrinti> {
                                         auto found = proxy.SiparisAytintisiDip(0, idno);
                                         if (!found)
                                             return found.error();
                                         Protocol::TSiparisDipAyrinti dip;
                                         if (found->has_value())
                                             dip.Kopyala(**found);
                                         return dip;
                                     });
}

std::optional<BalanceLine> balanceLineAt(const ClientTable &t, int row)
{
    if (row < 0 || row >= t.rowCount())
        return std::nullopt;
    const auto number = [&](QStringView name) {
        const int col = t.columnIndex(name);
        return col < 0 || t.isNull(row, col) ? 0.0 : t.number(row, col);
    };
    const auto whole = [&](QStringView name) {
        const int col = t.columnIndex(name);
        return col < 0 || t.isNull(row, col) ? 0 : qint32(t.integer(row, col));
    };
    const auto text = [&](QStringView name) {
        const int col = t.columnIndex(name);
        return col < 0 ? QString() : t.text(row, col);
    };
    BalanceLine line;
    line.stokno = whole(u"STOK_STOKNO");
    line.sirano = whole(u"SIRANO");
    line.stokharNo = whole(u"STOKHAR_NO");
    line.idno = whole(u"IDNO");
    line.miktar = number(u"MIKTAR");
    line.kalan = number(u"KALAN");
    line.teslimEdilen = number(u"TESLIMEDILEN");
    line.birimFiyat = number(u"BIRIMFIYAT");
    line.indirim1 = number(u"INDIRIMORANI1");
    line.eldeki = number(u"ELDEKI");
    line.barkod = text(u"BARKOD");
    line.aciklama = text(u"ACIKLAMA");
    line.finishKod = text(u"FINISHKOD");
    line.marka = text(u"MARKA");
    line.model = text(u"MODEL");
    return line;
}

Expected<qint32> BakiyeDuzenle(Connection &bagim, const TSonucBilgisi &bilgi, const BalanceLine &l)
{
    return Server::callWithPlainOpen(bagim, [&](TServerMethods1Client &proxy) {
        return proxy.BakiyeDuzenle(kopya(bilgi), l.stokno, l.sirano, l.stokharNo, l.miktar, l.kalan, l.barkod);
    });
}

Expected<qint32> BakiyeDegistir(Connection &bagim, const TSonucBilgisi &bilgi, const BalanceLine &l, qint32 quantity)
{
    return Server::callWithPlainOpen(bagim, [&](TServerMethods1Client &proxy) {
        return proxy.BakiyeDegistir(kopya(bilgi), l.stokno, l.sirano, l.stokharNo, double(quantity), double(quantity),
                                    l.barkod);
    });
}

Expected<qint32> BakiyeFiyatDegistir(Connection &bagim, const TSonucBilgisi &bilgi, const BalanceLine &l, double price,
                                     double discountRate)
{
    return Server::callWithPlainOpen(bagim, [&](TServerMethods1Client &proxy) {
        // The stock number goes as 0 and the ordered quantity twice, whatever remains of it.
        return proxy.BakiyeFiyatDegistir(kopya(bilgi), 0, l.sirano, l.stokharNo, l.miktar, l.miktar, l.barkod, price,
                                         discountRate);
    });
}

std::optional<ClientTable> RaporAlinanSiparisler(Connection &bag, const TSonucBilgisi &sbilgi, const QDate &from,
                                                 const QDate &to)
{
    return report(
        bag,
        [&](TServerMethods1Client &proxy) { return proxy.RaporAlinanSiparisler(kopya(sbilgi), day(from), day(to)); },
        siparisReportColumns());
}

std::optional<ClientTable> RaporEnCokSatilanStoklar(Connection &bag, const TSonucBilgisi &sbilgi, const QDate &from,
                                                    const QDate &to)
{
    return report(
        bag,
        [&](TServerMethods1Client &proxy) { return proxy.RaporEnCokSatilanStoklar(kopya(sbilgi), day(from), day(to)); },
        stokReportColumns());
}

std::optional<QString> missingReportColumns(const ClientTable &table, const std::vector<ReportColumn> &columns)
{
    using Protocol::ColumnKind;
    QStringList wrong;
    for (const ReportColumn &c : columns) {
        const QString name = QString::fromUtf16(c.name);
        const int col = table.columnIndex(name);
        if (col < 0) {
            wrong.append(name);
            continue;
        }
        const ColumnKind kind = table.column(col).kind;
        const bool numeric = kind == ColumnKind::Float || kind == ColumnKind::Currency || kind == ColumnKind::Int32 ||
                             kind == ColumnKind::Int64;
        const bool whole = kind == ColumnKind::Int32 || kind == ColumnKind::Int64;
        const bool fits =
            kind == c.kind || (c.kind == ColumnKind::Float && numeric) || (c.kind == ColumnKind::Int32 && whole);
        if (!fits)
            wrong.append(name);
    }
    if (wrong.isEmpty())
        return std::nullopt;
    return u"Sunucunun gönderdiği rapor beklenen sütunları taşımıyor: %1"_s.arg(wrong.join(u", "_s));
}

const std::vector<ReportColumn> &siparisReportColumns()
{
    using K = Protocol::ColumnKind;
    static const std::vector<ReportColumn> columns{
        {u"SATICIADI", K::Text}, {u"IDNO", K::Float},    {u"CARINO", K::Int32},    {u"TARIH", K::DateTime},
        {u"KUR", K::Text},       {u"KURTL", K::Float},   {u"VERENIDNO", K::Int32}, {u"KARGO", K::Text},
        {u"TESLIM", K::Text},    {u"VEREN", K::Text},    {u"CARIKOD", K::Text},    {u"CARIADI", K::Text},
        {u"DURUM", K::Text},     {u"KARGOADI", K::Text}, {u"VERGI", K::Float},     {u"NETTUTAR", K::Float},
        {u"TUTAR", K::Float},
    };
    return columns;
}

const std::vector<ReportColumn> &stokReportColumns()
{
    using K = Protocol::ColumnKind;
    static const std::vector<ReportColumn> columns{
        {u"BARKOD", K::Text},  {u"KOD", K::Text},       {u"ADI", K::Text},      {u"DEPARTMAN", K::Text},
        {u"MIKTAR", K::Float}, {u"NETTUTAR", K::Float}, {u"TLVERGI", K::Float}, {u"TUTAR", K::Float},
    };
    return columns;
}

} // namespace Account
