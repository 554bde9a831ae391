/*
 * Runs the quick order's server calls on a worker's own connection copy. resolveCodes searches
 * each code with StokAraGetirZerva, keeps the exact matches, asks EnVer for the part that will go
 * in, and looks up stocked equivalents by OE number. addLines reads the basket with SepetVer2,
 * sends each line with SepetEkle2 and ticks the added ones with SepetSecimGuncelle. BasketState,
 * built from a SepetVer2 table, carries each part's quantity, row number and tick between those
 * reads and sends. resolveCodes and addLines open and close their copy themselves; packageOf and
 * orderLines hand theirs to callOnOwnCopy, and reorderLinesOf only reads a table it is given.
 */
#include "quickordercalls.h"

#include "basketcalls.h"
#include "basketline.h"
#include "basketmath.h"

#include "client/catalogue/equivalents.h"
#include "client/server/callpatterns.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Basket {

using Protocol::ClientTable;
using Protocol::Expected;
using Protocol::TSonucBilgisi;
using Server::Connection;
using Server::TServerMethods1Client;

namespace {

// Each server call is given a fresh TSonucBilgisi filled by Kopyala from the caller's, not the
// const reference itself.
TSonucBilgisi kopya(const TSonucBilgisi &sbilgi)
{
    TSonucBilgisi copy;
    copy.Kopyala(sbilgi);
    return copy;
}

// The search text as the search box would send it: trimmed, folded, upper case.
QString searchText(const QString &code)
{
    return code.trimmed().toUpper();
}

// A server error is passed back as it is. Otherwise exactMatches compares the rows with the code
// as the user wrote it, not with the search text, so a search by the normalised form is still
// matched against the original code.
Expected<std::vector<PartMatch>> search(TServerMethods1Client &proxy, const QString &text, const QString &code,
                                        const TSonucBilgisi &sbilgi)
{
    observeCall(u"StokAraGetirZerva"_s);
    Expected<ClientTable> found = proxy.StokAraGetirZerva(text, kopya(sbilgi));
    if (!found)
        return found.error();
    return exactMatches(*found, code);
}

// The basket's quantity of every part it holds, and the row numbers.
struct BasketState
{
    // Summed over every row of the part, so two rows of 3 and 4 give 7.
    QHash<qint32, double> quantity;
    // Taken from the part's first row only; later rows of the same part are not recorded here or
    // in sec.
    QHash<qint32, qint32> sirano;
    QHash<qint32, qint32> sec;
};

BasketState basketState(const ClientTable &sepet)
{
    BasketState s;
    const int miktar = sepet.columnIndex(u"MIKTAR");
    const int sec = sepet.columnIndex(u"SEC");
    for (int row = 0; row < sepet.rowCount(); ++row) {
        const BasketLine line = basketLineFromRow(sepet, row);
        // A table without MIKTAR counts each row as 0, and one without SEC (or a null SEC) counts
        // as unticked.
        s.quantity[line.stokno] += miktar < 0 ? 0.0 : sepet.number(row, miktar);
        if (!s.sirano.contains(line.stokno)) {
            s.sirano.insert(line.stokno, line.sirano);
            s.sec.insert(line.stokno, sec < 0 || sepet.isNull(row, sec) ? 0 : qint32(sepet.number(row, sec)));
        }
    }
    return s;
}

} // namespace

std::vector<Resolution> resolveCodes(Connection copy, const std::vector<ResolveRequest> &requests,
                                     const TSonucBilgisi &sbilgi)
{
    // One Resolution per request, at the same index. An entry whose error failFrom filled was not
    // searched, or its search failed; its matches stay empty.
    std::vector<Resolution> results(requests.size());
    // Writes the error on this index and every later one, so the caller sees which codes the batch
    // never reached.
    const auto failFrom = [&](size_t from, const QString &error) {
        for (size_t i = from; i < results.size(); ++i)
            results[i].error = error;
    };
    if (!Server::openWithRetry(copy, false)) {
        failFrom(0, Session::connectionFailureText());
        return results;
    }
    TServerMethods1Client proxy(copy);
    for (size_t i = 0; i < requests.size(); ++i) {
        const QString &code = requests[i].code;
        Expected<std::vector<PartMatch>> matches = search(proxy, searchText(code), code, sbilgi);
        // The second search runs only when the first succeeded with nothing and the normalised
        // form differs from the search text; when both are the same, the call would only repeat
        // the first.
        if (matches && matches->empty()) {
            const QString normal = normalizedCode(code);
            if (normal != searchText(code))
                matches = search(proxy, normal, code, sbilgi);
        }
        // A failed call from either search stops the whole batch. Entries before this one keep
        // their results.
        if (!matches) {
            failFrom(i, matches.error().message);
            break;
        }
        results[i].matches = std::move(*matches);
        // A single match is the part. A previousStokno among several matches also selects its
        // part: with three matches and previousStokno 42 on the second, stokno is 42. With two
        // matches and no previousStokno, stokno stays 0, EnVer is not asked and koliadet keeps its
        // default 1.
        qint32 stokno = results[i].matches.size() == 1 ? results[i].matches.front().row.stokno : 0;
        for (const PartMatch &m : results[i].matches) {
            if (requests[i].previousStokno > 0 && m.row.stokno == requests[i].previousStokno)
                stokno = m.row.stokno;
        }
        if (stokno > 0) {
            observeCall(u"EnVer"_s);
            const Expected<qint32> koli = proxy.EnVer(stokno);
            if (!koli) {
                failFrom(i, koli.error().message);
                break;
            }
            results[i].koliadet = packageQuantity(*koli);
        }
        // Equivalents are sought only for a single match that is out at both depots and whose
        // normalised OE number is non-empty. The search uses the normalised form, while
        // equivalentRows gets the OE number as stored and the part's own stokno.
        if (results[i].matches.size() == 1) {
            const PartMatch &only = results[i].matches.front();
            const QString oe = normalizedCode(only.row.oemno);
            if (only.row.outAtBothDepots() && !oe.isEmpty()) {
                observeCall(u"StokAraGetirZerva"_s);
                const Expected<ClientTable> found = proxy.StokAraGetirZerva(oe, kopya(sbilgi));
                if (!found) {
                    failFrom(i, found.error().message);
                    break;
                }
                // Only rows a depot has in stock are offered.
                for (const int row : Catalogue::equivalentRows(*found, only.row.oemno, only.row.stokno)) {
                    if (Catalogue::inStockAtADepot(*found, row))
                        results[i].equivalents.push_back(partMatchAt(*found, row));
                }
            }
        }
    }
    // Also reached after a break, so the copy is closed whether or not the batch finished.
    copy.close();
    return results;
}

qint32 packageOf(Connection copy, qint32 stokno)
{
    // A failed call gives 1, the same default Resolution uses for koliadet.
    const Expected<qint32> answer = Server::callOnOwnCopy(std::move(copy), false, [stokno](TServerMethods1Client &p) {
        observeCall(u"EnVer"_s);
        return p.EnVer(stokno);
    });
    return answer ? packageQuantity(*answer) : 1;
}

AddOutcome addLines(Connection copy, const TSonucBilgisi &sbilgi, const std::vector<AddRequest> &requests)
{
    AddOutcome outcome;
    // Every outcome line carries the caller's item even when nothing is sent. If the open or the
    // first basket read fails, each request still has its line, in state NotSent.
    outcome.lines.resize(requests.size());
    for (size_t i = 0; i < requests.size(); ++i)
        outcome.lines[i].item = requests[i].item;
    if (!Server::openWithRetry(copy, false)) {
        outcome.error = Session::connectionFailureText();
        return outcome;
    }
    TServerMethods1Client proxy(copy);
    observeCall(u"SepetVer2"_s);
    // The basket is read before anything is sent, so that a line resent after a lost answer can be
    // checked against what is already there.
    Expected<ClientTable> before = proxy.SepetVer2(sbilgi.FCARINO);
    if (!before) {
        outcome.error = before.error().message;
        copy.close();
        return outcome;
    }
    BasketState basket = basketState(*before);
    bool anyAdded = false;
    for (size_t i = 0; i < requests.size(); ++i) {
        const AddRequest &r = requests[i];
        AddOutcome::Line &line = outcome.lines[i];
        // This is the running quantity: it is raised after each Added line, so a second request
        // for the same part is compared with the basket including the first.
        const double now = basket.quantity.value(r.part.stokno, 0.0);
        // Sent before and its answer lost: if the basket grew by it, it arrived.
        if (r.basketBefore >= 0 && now >= r.basketBefore + r.quantity) {
            // With basketBefore 4 and quantity 3, a basket now holding 7 or more means the earlier
            // send arrived, so the line is not sent again. With 6, the line is sent again.
            line.result = AddResult::AlreadyThere;
            anyAdded = true;
            continue;
        }
        observeCall(u"SepetEkle2"_s);
        const Expected<qint32> answer =
            proxy.SepetEkle2(kopya(sbilgi), sbilgi.FCARINO, r.part.stokno, r.part.barkod, r.part.adi, r.quantity,
                             double(qRound(r.part.kdv)), r.part.fiyat, r.part.ind[0], sbilgi.FSirano, r.part.k,
                             r.part.ind[1], r.part.ind[2], r.part.ind[3]);
        // An HTTP status of 0 is taken to mean no answer. The basket's quantity is kept so that a
        // later retry can test it as basketBefore. The break leaves later lines NotSent, and the
        // error it sets also skips the ticking below.
        if (!answer && proxy.lastHttpStatus() == 0) {
            // No answer at all: it may or may not have arrived; nothing more is sent.
            line.result = AddResult::Uncertain;
            line.basketBefore = now;
            outcome.error = answer.error().message;
            break;
        }
        // An HTTP error with a status, or any answer other than 1, refuses only this line; the run
        // goes on.
        if (!answer || *answer != 1) {
            line.result = AddResult::Refused;
            line.message = answer ? u"Sunucu eklemedi"_s : answer.error().message;
            continue;
        }
        line.result = AddResult::Added;
        basket.quantity[r.part.stokno] = now + r.quantity;
        anyAdded = true;
    }
    if (anyAdded && outcome.error.isEmpty()) {
        // The added lines are ticked, so that "Gönder" sends them at once.
        observeCall(u"SepetVer2"_s);
        // The basket is read again because the added lines' sirano values are only known once the
        // server has stored them.
        Expected<ClientTable> after = proxy.SepetVer2(sbilgi.FCARINO);
        if (after) {
            basket = basketState(*after);
            bool ticked = true;
            for (size_t i = 0; i < requests.size(); ++i) {
                const AddResult res = outcome.lines[i].result;
                if (res != AddResult::Added && res != AddResult::AlreadyThere)
                    continue;
                const qint32 stokno = requests[i].part.stokno;
                // Parts missing from the re-read basket, or already ticked, are skipped. Only the
                // row whose sirano was recorded, the part's first, is ticked.
                if (!basket.sirano.contains(stokno) || basket.sec.value(stokno) == 1)
                    continue;
                observeCall(u"SepetSecimGuncelle"_s);
                // The call comes first in the expression so it is still made after an earlier tick
                // failed. One failure leaves ticked false.
                ticked = proxy.SepetSecimGuncelle(basket.sirano.value(stokno), 1).has_value() && ticked;
                // Marks the part as ticked so a second request of the same part does not send the
                // tick again.
                basket.sec[stokno] = 1;
            }
            // If the re-read fails, basketTicked keeps its false default.
            outcome.basketTicked = ticked;
        }
    }
    copy.close();
    return outcome;
}

Expected<ClientTable> orderLines(Connection copy, qint32 carino, qint32 idno)
{
    return Server::callOnOwnCopy(std::move(copy), false, [carino, idno](TServerMethods1Client &p) {
        observeCall(u"SiparisAyrintisi2"_s);
        return p.SiparisAyrintisi2(carino, idno);
    });
}

// A table without BARKOD or MIKTAR gives no lines. The part number is read from STOKNO, or from
// STOK_STOKNO when STOKNO is absent.
std::vector<ReorderLine> reorderLinesOf(const ClientTable &detail)
{
    std::vector<ReorderLine> lines;
    const int barkod = detail.columnIndex(u"BARKOD");
    const int miktar = detail.columnIndex(u"MIKTAR");
    int stokno = detail.columnIndex(u"STOKNO");
    if (stokno < 0)
        stokno = detail.columnIndex(u"STOK_STOKNO");
    const int net = detail.columnIndex(u"NETBIRIMFIYAT");
    if (barkod < 0 || miktar < 0)
        return lines;
    for (int row = 0; row < detail.rowCount(); ++row) {
        ReorderLine line;
        line.code = detail.isNull(row, barkod) ? QString() : detail.text(row, barkod).trimmed();
        // Fractional quantities round up: 2.5 becomes 3.
        line.quantity = qint32(std::ceil(detail.number(row, miktar)));
        line.stokno = stokno < 0 || detail.isNull(row, stokno) ? 0 : qint32(detail.number(row, stokno));
        line.net = net < 0 || detail.isNull(row, net) ? 0.0 : detail.number(row, net);
        // Rows with an empty or null BARKOD are dropped, so the result can be shorter than the
        // table.
        if (!line.code.isEmpty())
            lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace Basket
