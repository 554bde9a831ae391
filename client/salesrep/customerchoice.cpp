/*
 * Holds the customer window's rules as free functions (search text clean-up, counter captions,
 * reading a card from a table row, writing a choice into the session record, building report
 * requests) and the server calls the window makes. Each call fills a fresh record with Kopyala
 * from the caller's and moves that one into the proxy, leaving the caller's record as it was.
 * Searches, state lists and reports go through callWithPlainOpen; the two counters go through
 * callSayingUnreachable, which rewords a failed open; confirmCustomer reuses the basket count as
 * its permission check.
 */
#include "customerchoice.h"

#include "client/server/callpatterns.h"
#include "client/session/moneyformat.h"

#include "protocol/codec.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace SalesRep {

namespace {

QString cell(const Protocol::ClientTable &table, int row, QStringView column)
{
    const int c = table.columnIndex(column);
    // Empty for a missing column, a row out of range or a null cell, so cardOfRow can join parts
    // without checking each one.
    if (c < 0 || row < 0 || row >= table.rowCount() || table.isNull(row, c))
        return {};
    return table.text(row, c);
}

double oleDate(QDate date)
{
    return Protocol::toOleDate(date.startOfDay());
}

} // namespace

QString prepareCustomerSearch(const QString &typed)
{
    QString text = typed;
    // Example: " Kırık " becomes "Kirik"; every other letter, the dotted İ included, is left as
    // typed.
    text.replace(u'ı', u'i');
    return text.trimmed();
}

QString basketCounterCaption(qint32 count)
{
    // Zero and negative counts both give an empty caption.
    return count < 1 ? QString() : QString::number(count);
}

QString stateCounterCaption(qint32 count)
{
    return QString::number(count);
}

CustomerCard cardOfRow(const Protocol::ClientTable &table, int row)
{
    const auto at = [&](QStringView column) { return cell(table, row, column); };
    CustomerCard card;
    card.carino = at(u"CARINO").toInt();
    card.carikod = at(u"CARIKOD");
    card.cariadi = at(u"CARIADI");
    card.saticisi = at(u"SATICISI");
    card.yetkili = at(u"YETKILI");
    card.ozelkod = at(u"OZELKOD");
    card.anagrup = at(u"ANAGRUP");
    card.altgrup = at(u"ALTGRUP");
    // Empty parts still leave their separators: a row with none of these columns gives "\n\n/".
    card.adres = at(u"ADRES1") + u'\n' + at(u"ADRES2") + u'\n' + at(u"ILCE") + u'/' + at(u"IL");
    card.vergi = at(u"VERGIDAIRESI") + u'/' + at(u"VERGINO");
    card.telefon = at(u"TEL1") + u'\n' + at(u"TEL2");
    card.fax = at(u"FAX1") + u'\n' + at(u"FAX2");
    card.gsm = at(u"GSM");
    card.email = at(u"EMAIL");
    const int indirim = table.columnIndex(u"INDIRIM");
    // Read as a number rather than through cell(), so it is written with Turkish separators, e.g.
    // 12.5 as "12,5"; a null or missing discount gives an empty text.
    card.indirim = indirim >= 0 && row >= 0 && row < table.rowCount() && !table.isNull(row, indirim)
                       ? QLocale(QLocale::Turkish, QLocale::Turkey).toString(table.number(row, indirim))
                       : QString();
    card.vade = at(u"VADE");
    // A null balance reads as nothing owed either way.
    const int balance = table.columnIndex(u"TLBAKIYE");
    // The range check repeats cell()'s, since table.number() is called directly.
    const double tl = balance >= 0 && row >= 0 && row < table.rowCount() && !table.isNull(row, balance)
                          ? table.number(row, balance)
                          : 0.0;
    card.bakiye = Session::moneyText(tl, QLocale(QLocale::Turkish, QLocale::Turkey)) + u' ' + at(u"DURUM");
    return card;
}

bool applyChoice(Protocol::TSonucBilgisi &record, const CustomerCard &customer)
{
    // The check comes before any write, so a refused choice leaves every field of the record as it
    // was.
    if (customer.carino <= 0)
        return false;
    record.FCARINO = customer.carino;
    record.Fcarikod = customer.carikod;
    record.FCariAdi = customer.cariadi;
    return true;
}

std::optional<ReportRequest> reportRequest(Report report, const CustomerCard *focused,
                                           const Protocol::TSonucBilgisi &record)
{
    ReportRequest r;
    switch (report) {
    case Report::CustomerSummary:
        if (!focused || focused->carino <= 0)
            return std::nullopt;
        r.raporno = 6;
        r.carino = focused->carino;
        r.saticiadi = focused->saticisi;
        // The number in the name is raporno plus carino: customer 15 gives rapor21.pdf. Since
        // carino is at least 1 here, the name rapor6.pdf stays free for the receivables report.
        r.fileName = u"rapor%1.pdf"_s.arg(r.raporno + r.carino);
        return r;
    case Report::PurchasesAndSales:
        if (!focused || focused->carino <= 0)
            return std::nullopt;
        // The table is about the customer the user is looking at; the session's own customer
        // is none at all (0) right after the login. Its own file name, so it never takes the
        // place of another customer's summary (6 + 1 and 7 + 0 are the same sum).
        r.raporno = 7;
        r.carino = focused->carino;
        r.saticiadi = focused->saticisi;
        r.twoDates = true;
        r.fileName = u"rapor7-%1.pdf"_s.arg(r.carino);
        return r;
    case Report::ReceivablesByDueDate:
        r.raporno = 6;
        r.carino = 0;
        // Tied to no customer (carino 0) and not to the focused row; the name sent is the
        // session's own FADI when FMusteriTipi is 1, otherwise ".".
        r.saticiadi = record.FMusteriTipi == 1 ? record.FADI : u"."_s;
        r.fileName = u"rapor6.pdf"_s;
        return r;
    }
    // Reached only for a value outside the three enumerators.
    return std::nullopt;
}

Protocol::Expected<Protocol::ClientTable> searchCustomers(Server::Connection &bag,
                                                          const Protocol::TSonucBilgisi &bilgim, const QString &typed)
{
    const QString aranan = prepareCustomerSearch(typed);
    return Server::callWithPlainOpen(bag, [&](Server::TServerMethods1Client &proxy) {
        Protocol::TSonucBilgisi bil;
        bil.Kopyala(bilgim);
        return proxy.CariAra(std::move(bil), aranan);
    });
}

Protocol::Expected<Protocol::ClientTable> customersInState(Server::Connection &bag,
                                                           const Protocol::TSonucBilgisi &bilgim, CustomerState state)
{
    return Server::callWithPlainOpen(bag, [&](Server::TServerMethods1Client &proxy) {
        Protocol::TSonucBilgisi bil;
        bil.Kopyala(bilgim);
        // The server is given the state's number, 1 to 7.
        return proxy.CariSepetVer(std::move(bil), qint32(state));
    });
}

QString unreachableServerText(const QString &detail)
{
    return u"Sunucuya ulaşılamıyor; bilgiler şu an alınamadı.\r\nİnternet bağlantınızı kontrol edip tekrar deneyin. (%1)"_s
        .arg(detail);
}

namespace {
// A plain open that fails says that the server cannot be reached, with the system's reason
// after it; what the server itself answers stays as it is.
template<typename Body> auto callSayingUnreachable(Server::Connection &bag, Body body)
{
    using Result = decltype(Server::callWithPlainOpen(bag, body));
    // The connection is opened here rather than inside callWithPlainOpen, so a failure of the open
    // itself can be told apart and reworded; the connection is closed before returning even then.
    // An error from the call itself comes back unchanged.
    if (auto opened = bag.open(); !opened) {
        bag.close();
        return Result(Protocol::Error{unreachableServerText(opened.error().message)});
    }
    return Result(Server::Detail::callAndClose(bag, body));
}
} // namespace

Protocol::Expected<qint32> basketCount(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim)
{
    return callSayingUnreachable(bag, [&](Server::TServerMethods1Client &proxy) {
        Protocol::TSonucBilgisi bil;
        bil.Kopyala(bilgim);
        return proxy.SepetSayisi(std::move(bil));
    });
}

Protocol::Expected<Protocol::TTusSonuclari> stateCounts(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim)
{
    auto counts = callSayingUnreachable(bag, [&](Server::TServerMethods1Client &proxy) {
        Protocol::TSonucBilgisi bil;
        bil.Kopyala(bilgim);
        return proxy.TusSonuclariVer(std::move(bil));
    });
    // A failed open or call passes through with its text.
    if (!counts)
        return counts.error();
    // A null record counts nothing.
    return counts->value_or(Protocol::TTusSonuclari{});
}

Protocol::Expected<Protocol::Done> confirmCustomer(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim,
                                                   qint32 carino)
{
    // The basket count is asked with the record the choice would make: the server answers it
    // only for a customer the user may work for.
    Protocol::TSonucBilgisi candidate;
    candidate.Kopyala(bilgim);
    candidate.FCARINO = carino;
    // The count itself is dropped; only whether the server answered matters, and its error text
    // reaches the user unchanged.
    auto counted = basketCount(bag, candidate);
    if (!counted)
        return counted.error();
    return Protocol::Done{};
}

Protocol::Expected<Protocol::Stream> fetchReport(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim,
                                                 const ReportRequest &request, QDate from, QDate to)
{
    // A one-date report sends the from date as both ends of the range.
    if (!request.twoDates)
        to = from;
    return Server::callWithPlainOpen(bag, [&](Server::TServerMethods1Client &proxy) {
        // raporno fills both of the first two arguments, and FSirano comes from the session
        // record, not from the request.
        return proxy.RaporGetir(request.raporno, request.raporno, bilgim.FSirano, request.carino, request.saticiadi,
                                oleDate(from), oleDate(to));
    });
}

} // namespace SalesRep
