#pragma once

#include "client/server/connection.h"

#include "protocol/clienttable.h"
#include "protocol/expected.h"
#include "protocol/records.h"
#include "protocol/value.h"

#include <QDate>

#include <optional>

// The server calls of the customer's account, each made the way its view needs: the tab loads
// on a worker with their own copy, the order and document details directly on the main
// connection, the open balances and the order lines with a single plain open.
namespace Account {

// --- tab loads, on a worker's own copy (report now false)
Protocol::Expected<Protocol::ClientTable> fetchOrders(Server::Connection copy, qint32 carino);    // OncekiSiparisler
Protocol::Expected<Protocol::ClientTable> fetchStatement(Server::Connection copy, qint32 carino); // CariEkstreVer

// --- details on the main connection: none when it could not be opened (reported) or the call
// failed (its text shown)
std::optional<Protocol::ClientTable> SiparisAyrintisi2(Server::Connection &bagc, qint32 carino, qint32 idno);
// The footer always names customer 0; a null record is an empty footer.
std::optional<Protocol::TSiparisDipAyrinti> SiparisAytintisiDip(Server::Connection &bagc, qint32 idno);
std::optional<Protocol::ClientTable> FaturaGetir(Server::Connection &bagc, qint32 carino, qint32 idno);
std::optional<Protocol::ClientTable> FaturaAltGetir(Server::Connection &bagc, qint32 idno);

// A payment or collection: its rows and the payment-page number of its receipt (0: none).
struct Collection
{
    Protocol::ClientTable tah;
    qint32 sirano = 0;
};
// Tahsilat, then SanalposSiranoVer, on one opening of the main connection.
std::optional<Collection> collection(Server::Connection &bagc, qint32 idno);

// The receipt's stream with its announced size (a single plain open).
Protocol::Expected<Protocol::Stream> SAnalPosPdfVer(Server::Connection &con, qint32 sirano);

// --- the open balances and order lines: a single plain open, the error for the window to show
Protocol::Expected<Protocol::ClientTable> BakiyelerVer2(Server::Connection &bagim, qint32 carino);
Protocol::Expected<Protocol::ClientTable> TumSiparislerVer(Server::Connection &bagim, qint32 carino, qint32 stokno);
// The footer of the focused balance line, on a worker's own copy.
Protocol::Expected<Protocol::TSiparisDipAyrinti> balanceFooter(Server::Connection copy, qint32 idno);

// What the balance actions read from the focused row.
struct BalanceLine
{
    qint32 stokno = 0;    // STOK_STOKNO
    qint32 sirano = 0;    // SIRANO
    qint32 stokharNo = 0; // STOKHAR_NO
    qint32 idno = 0;      // IDNO
    double miktar = 0;    // MIKTAR
    double kalan = 0;     // KALAN
    double teslimEdilen = 0;
    double birimFiyat = 0;
    double indirim1 = 0;
    double eldeki = 0;
    QString barkod;
    QString aciklama;
    QString finishKod;
    QString marka;
    QString model;
};
// The line of a table row; none outside the table.
std::optional<BalanceLine> balanceLineAt(const Protocol::ClientTable &table, int row);

// The three changes; each consumes a fresh copy of the record.
Protocol::Expected<qint32> BakiyeDuzenle(Server::Connection &bagim, const Protocol::TSonucBilgisi &bilgi,
                                         const BalanceLine &line);
Protocol::Expected<qint32> BakiyeDegistir(Server::Connection &bagim, const Protocol::TSonucBilgisi &bilgi,
                                          const BalanceLine &line, qint32 quantity);
Protocol::Expected<qint32> BakiyeFiyatDegistir(Server::Connection &bagim, const Protocol::TSonucBilgisi &bilgi,
                                               const BalanceLine &line, double price, double discountRate);

// --- reports: the connection closed and opened again with retry (report now false); none when it
// could not be opened (its attempts were shown); a failed call or a result without the report's
// columns is shown as an error.
std::optional<Protocol::ClientTable> RaporAlinanSiparisler(Server::Connection &bag,
                                                           const Protocol::TSonucBilgisi &sbilgi, const QDate &from,
                                                           const QDate &to);
std::optional<Protocol::ClientTable> RaporEnCokSatilanStoklar(Server::Connection &bag,
                                                              const Protocol::TSonucBilgisi &sbilgi, const QDate &from,
                                                              const QDate &to);

// A report's columns: the name and kind each result must carry.
struct ReportColumn
{
    const char16_t *name;
    Protocol::ColumnKind kind;
};
// None when the table carries them all (a whole number where a floating-point one is declared
// is accepted), otherwise the Turkish error text.
std::optional<QString> missingReportColumns(const Protocol::ClientTable &table,
                                            const std::vector<ReportColumn> &columns);
const std::vector<ReportColumn> &siparisReportColumns();
const std::vector<ReportColumn> &stokReportColumns();

} // namespace Account
