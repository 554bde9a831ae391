#pragma once

#include "quickorder.h"

#include "client/server/connection.h"

#include "protocol/expected.h"
#include "protocol/records.h"

#include <vector>

// The quick order's server calls. Each runs on a worker with a connection copy of its own and
// touches nothing but the values it is given and returns.
namespace Basket {

// What the search of one code found.
struct Resolution
{
    std::vector<PartMatch> matches;
    // The one match is out at both depots: the parts of its OE number a depot has.
    std::vector<PartMatch> equivalents;
    qint32 koliadet = 1; // EnVer of the one match (or of the part the line had before)
    QString error;       // the call failed: the line could not be searched
};

// StokAraGetirZerva for each code, filtered to the exact matches; when the code as written
// finds none, its normalised form is searched as well ("17040-0EL22" as "170400EL22"). Then
// EnVer of the part that will go in: the only match, or the one with previousStokno; for a
// match out at both depots, a search of its OE number for equivalents in stock. A failed
// open or call leaves the error on that code and every later one of the batch.
struct ResolveRequest
{
    QString code;
    qint32 previousStokno = 0;
};
std::vector<Resolution> resolveCodes(Server::Connection copy, const std::vector<ResolveRequest> &requests,
                                     const Protocol::TSonucBilgisi &sbilgi);

// EnVer of one part, on its own copy; 1 when it cannot be asked.
qint32 packageOf(Server::Connection copy, qint32 stokno);

// One line for the basket.
struct AddRequest
{
    int item = 0; // the caller's index
    Catalogue::StockRow part;
    qint32 quantity = 0;
    double basketBefore = -1; // >= 0: sent before without an answer; the basket then held this much
};

enum class AddResult { NotSent, Added, AlreadyThere, Refused, Uncertain };

struct AddOutcome
{
    struct Line
    {
        int item = 0;
        AddResult result = AddResult::NotSent;
        QString message;          // the server's refusal
        double basketBefore = -1; // for Uncertain: the basket's quantity before it was sent
    };
    std::vector<Line> lines;
    QString error; // the connection failed or dropped: later lines were not sent
    bool basketTicked = false;
};

// Reads the basket, sends the lines one by one with SepetEkle2 and ticks each added line with
// SepetSecimGuncelle. A line sent before without an answer is first looked up in the basket:
// when its quantity is there it is not sent again. A call that gets no answer stops the run
// (the server is gone); a line the server refuses does not.
AddOutcome addLines(Server::Connection copy, const Protocol::TSonucBilgisi &sbilgi,
                    const std::vector<AddRequest> &requests);

// SiparisAyrintisi2 of one of the customer's orders, on a worker's copy.
Protocol::Expected<Protocol::ClientTable> orderLines(Server::Connection copy, qint32 carino, qint32 idno);

// A reorder's lines as the quick order reads them: code, quantity, the part and its net unit price.
struct ReorderLine
{
    QString code;
    qint32 quantity = 0;
    qint32 stokno = 0;
    double net = 0;
};
std::vector<ReorderLine> reorderLinesOf(const Protocol::ClientTable &orderDetail);

} // namespace Basket
