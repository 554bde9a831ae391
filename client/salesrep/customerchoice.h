#pragma once

#include "protocol/clienttable.h"
#include "protocol/expected.h"
#include "protocol/records.h"
#include "protocol/value.h"

#include <QDate>
#include <QString>

#include <optional>

namespace Server {
class Connection;
}

// The representative's choice of customer: the rules of the customer window without the
// window, and the server calls it makes.
namespace SalesRep {

// The search text as it goes to the server: every dotless ı becomes i, blanks around it go.
QString prepareCustomerSearch(const QString &typed);

// The caption of a state button: the count in decimal digits. The basket button shows no
// number for less than one customer.
QString basketCounterCaption(qint32 count);
QString stateCounterCaption(qint32 count);

// The state lists, by the number the server knows them by.
enum class CustomerState {
    Basket = 1,
    Received = 2,
    Approved = 3,
    Seen = 4,
    PartlyPrepared = 5,
    Prepared = 6,
    Shipped = 7,
};

// The customer of one row of the customer list, as far as the choice and the card need it.
struct CustomerCard
{
    qint32 carino = 0;
    QString carikod;
    QString cariadi;
    QString saticisi;
    QString yetkili;
    QString ozelkod;
    QString anagrup;
    QString altgrup;
    QString adres;   // three lines: ADRES1, ADRES2, "ILCE/IL"
    QString vergi;   // "VERGIDAIRESI/VERGINO"
    QString telefon; // two lines
    QString fax;     // two lines
    QString gsm;
    QString email;
    QString indirim;
    QString vade;
    QString bakiye; // the balance in the money format, a blank, DURUM

    bool operator==(const CustomerCard &) const = default;
};

// Reads the card of a row; a missing column gives an empty text, a null balance "0,00".
CustomerCard cardOfRow(const Protocol::ClientTable &table, int row);

// Writes a chosen customer into the session record: number, code and name, nothing else.
// False (and the record untouched) for a customer number that is not above 0.
bool applyChoice(Protocol::TSonucBilgisi &record, const CustomerCard &customer);

// The three reports of the customer window.
enum class Report {
    CustomerSummary,      // "Cari Özeti Göster"
    PurchasesAndSales,    // "Cari Alış Satış Tablosu (Satıcılı)"
    ReceivablesByDueDate, // "Cari Toplu Alacak Vadeleri"
};

// What one report asks the server for.
struct ReportRequest
{
    qint32 raporno = 0;
    qint32 carino = 0;
    QString saticiadi;
    bool twoDates = false;
    QString fileName; // in the documents folder

    bool operator==(const ReportRequest &) const = default;
};

// The request of a report for the focused row (null when no row is focused). Empty when the
// report needs a chosen customer and the row has none.
std::optional<ReportRequest> reportRequest(Report report, const CustomerCard *focused,
                                           const Protocol::TSonucBilgisi &record);

// The calls of the customer window: one plain open each, on the connection given, the
// session record copied for every call. Failures come back with the text the user sees.
Protocol::Expected<Protocol::ClientTable> searchCustomers(Server::Connection &bag,
                                                          const Protocol::TSonucBilgisi &bilgim, const QString &typed);
Protocol::Expected<Protocol::ClientTable> customersInState(Server::Connection &bag,
                                                           const Protocol::TSonucBilgisi &bilgim, CustomerState state);
// What the counters say when their plain open fails: the server cannot be reached, and why.
QString unreachableServerText(const QString &detail);
Protocol::Expected<qint32> basketCount(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim);
Protocol::Expected<Protocol::TTusSonuclari> stateCounts(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim);
// Asks the server whether the user may work for this customer (a list read a while ago may
// name a customer that has since gone to another representative).
Protocol::Expected<Protocol::Done> confirmCustomer(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim,
                                                   qint32 carino);
Protocol::Expected<Protocol::Stream> fetchReport(Server::Connection &bag, const Protocol::TSonucBilgisi &bilgim,
                                                 const ReportRequest &request, QDate from, QDate to);

} // namespace SalesRep
