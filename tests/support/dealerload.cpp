/*
 * Drives a load test of simulated dealers against one or more server endpoints, then checks the
 * stored orders against what the dealers were told. runDealers starts one thread per dealer. Each
 * dealer logs in, then repeats rounds of emptying its basket, browsing, adding parts, checking the
 * basket and placing an order, and records calls, failures and acknowledged or unanswered orders
 * in one LoadResult under one mutex. auditOrders reads the orders back from the database by their
 * token and counts lost, duplicated and altered ones. prepareDealers inserts the dealer accounts
 * and picks plain parts before a run.
 */
#include "dealerload.h"

#include "httpclient.h"
#include "testdatabase.h"

#include "protocol/catalogue.h"
#include "protocol/clienttable.h"
#include "protocol/codec.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace Support {

namespace {

using Values = std::vector<Protocol::Value>;

// One dealer's keep-alive connection through which every call of his goes; a connection that
// failed is opened again for the next call, as the client reconnects.
class DealerClient final
{
public:
    DealerClient(const Endpoint &endpoint, const DealerAccount &account, std::chrono::milliseconds timeout,
                 LoadResult &result, std::mutex &mutex)
        : m_endpoint(endpoint)
        , m_timeout(timeout)
        , m_result(result)
        , m_mutex(mutex)
    {
        // The Basic credentials are "name:password" in base64, computed once and sent with every
        // call.
        const QByteArray credentials = (account.name + u':' + account.password).toUtf8().toBase64();
        m_authorization = "Basic " + credentials.toStdString();
    }

    // The answer's values; a failure is recorded and gives nothing. answered tells whether an
    // answer (of any status) came back, so an order without one is known to be uncertain.
    std::optional<Values> call(std::string_view name, const Values &inputs, bool *answered = nullptr)
    {
        const Protocol::Operation &op = Protocol::operation(name);
        auto body = Protocol::encodeRequest(op, inputs);
        if (!body)
            return fail(name, 0, body.error().message);
        // A missing or dropped connection is replaced before the call, so one failure costs only
        // that call.
        if (!m_connection || !m_connection->connected())
            m_connection = std::make_unique<HttpConnection>(m_endpoint.host, m_endpoint.port, m_timeout);
        Headers headers{{"Content-Type", "text/plain;charset=UTF-8"}, {"Authorization", m_authorization}};
        if (!m_session.empty())
            headers.emplace_back("Pragma", "dssession=" + m_session);
        // When the new connection could not be made, a reply marked not ok is built, so this
        // failure takes the same path as a failed request.
        const HttpReply reply =
            m_connection->connected()
                ? m_connection->request("POST", Protocol::methodPath("datasnap/", op), *body, headers)
                : HttpReply{false, m_connection->error()};
        {
            std::lock_guard lock(m_mutex);
            // Every attempt is counted, including failed ones.
            ++m_result.calls;
        }
        // 502, 503 and 504 come from a balancer that got no answer: the call may have been done.
        if (answered)
            *answered = reply.ok && reply.status != 502 && reply.status != 503 && reply.status != 504;
        if (!reply.ok) {
            // After a transport failure the connection is dropped, so the next call reconnects.
            m_connection.reset();
            return fail(name, 0, QString::fromStdString(reply.error));
        }
        if (reply.header("Connection") == "close")
            m_connection.reset();
        const std::string pragma = reply.header("Pragma");
        if (const auto at = pragma.find("dssession="); at != std::string::npos)
            m_session = pragma.substr(at + 10, pragma.find(',', at) - at - 10);
        if (reply.status != 200) {
            if (reply.status == 403 && reply.body.find("SessionExpired") != std::string::npos)
                m_session.clear();
            return fail(name, reply.status, Protocol::decodeErrorAnswer(reply.status, reply.body).message);
        }
        auto values = Protocol::decodeResponse(op, reply.body);
        if (!values)
            return fail(name, reply.status, values.error().message);
        return std::move(*values);
    }

private:
    // Recorded; then a short pause, as a person reads the message before trying again.
    std::nullopt_t fail(std::string_view name, int status, const QString &message)
    {
        {
            std::lock_guard lock(m_mutex);
            // Each failure is stamped with the time it happened.
            m_result.failures.push_back({std::string(name), message, status, LoadClock::now()});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::nullopt;
    }

    Endpoint m_endpoint;
    std::chrono::milliseconds m_timeout;
    // Shared with every other dealer thread; m_result is only touched while m_mutex is held.
    LoadResult &m_result;
    std::mutex &m_mutex;
    std::string m_authorization;
    std::string m_session;
    std::unique_ptr<HttpConnection> m_connection;
};

// One dealer's whole run on its own thread; everything it records goes into result under mutex.
void runDealer(int index, const DealerAccount &account, const LoadOptions &options, LoadClock::time_point end,
               const std::atomic<bool> *stop, LoadResult &result, std::mutex &mutex)
{
    // Dealers are spread over the endpoints by index: with 2 endpoints, dealers 0, 2 and 4 use the
    // first one.
    DealerClient client(options.endpoints[std::size_t(index) % options.endpoints.size()], account, options.callTimeout,
                        result, mutex);
    // Stops at the common end time or when the caller raises stop; it is checked before each step.
    auto running = [&] { return LoadClock::now() < end && !(stop && stop->load()); };

    Protocol::TSonucBilgisi record;
    // BuyukGetir is retried until it returns a record with a positive FCARINO. If time runs out
    // first, the dealer does nothing more and is not counted as logged in.
    for (bool in = false; !in && running();) {
        auto login = client.call("BuyukGetir", {account.computerId});
        if (login && !login->empty()) {
            if (const auto *r = std::get_if<Protocol::TSonucBilgisi>(&login->back()); r && r->FCARINO > 0) {
                record = *r;
                in = true;
            }
        }
    }
    if (record.FCARINO <= 0)
        return;
    {
        std::lock_guard lock(mutex);
        ++result.dealersLoggedIn;
    }
    const qint32 carino = record.FCARINO;
    const std::size_t partCount = options.parts.size();
    // A basket of his own, emptied before the first round and after any round that did not
    // end in an acknowledged order, so that an order holds exactly what its round put in.
    bool dirty = true;
    for (int round = 0; round < options.maxRounds && running(); ++round) {
        // Emptying is retried until it succeeds; if time runs out, the loop ends rather than order
        // from a basket whose content is unknown.
        while (dirty && running())
            dirty = !client.call("SepetHepsiniSil", {record});
        if (dirty)
            break;
        dirty = true;
        PlacedOrder order;
        order.carino = carino;
        // The token "tag-index-round" is unique per dealer and round and is stored with the order,
        // which is how auditOrders finds it.
        order.token = u"%1-%2-%3"_s.arg(options.tag).arg(index).arg(round);
        // Each dealer starts at a different part and moves on by 3 each round: index 2, round 1
        // and 10 parts give (14 + 3) % 10 = 7.
        const std::size_t first = (std::size_t(index) * 7 + std::size_t(round) * 3) % partCount;

        (void)client.call("StokAraGetirZerva", {options.parts[first].barkod, record});
        // The browsing calls only add load: their answers are ignored, and a failed one does not
        // stop the round.
        if (!options.browseTerms.isEmpty()) {
            const QString &term = options.browseTerms.at((index + round) % options.browseTerms.size());
            (void)client.call("StokAraGetirZerva", {term, record});
            if (round % 2)
                (void)client.call("YenilerVer2", {carino});
            else
                (void)client.call("KampanyaliVer2", {carino, qint32(record.FSaticiNo)});
        }
        bool ready = true;
        for (int l = 0; l < options.linesPerOrder && ready; ++l) {
            const CataloguePart &part = options.parts[(first + std::size_t(l)) % partCount];
            // Quantities cycle from 1 to 5 with the round and the line.
            const double quantity = double(1 + (round + l) % 5);
            // Adding stops at the first failed line, and the order is then not placed.
            ready = client
                        .call("SepetEkle2", {record, carino, qint32(part.stokno), part.barkod, part.adi, quantity, 20.0,
                                             0.0, 0.0, qint32(record.FSirano), qint32(0), 0.0, 0.0, 0.0})
                        .has_value();
            // Lines that wrap onto the same part add up, matching the summing of basket rows
            // below.
            order.lines[part.stokno] += quantity;
        }
        auto basket = ready ? client.call("SepetVer2", {carino}) : std::nullopt;
        const Protocol::ClientTable *table =
            basket && !basket->empty() ? std::get_if<Protocol::ClientTable>(&basket->back()) : nullptr;
        // Without a basket table the round is abandoned with dirty still true, so the next round
        // empties the basket first.
        if (!table)
            continue;
        // The basket must hold the parts this round added, and nothing else, before it is
        // ordered; the quantities are as the server keeps them (rounded to whole packages).
        const int siranoColumn = table->columnIndex(u"SIRANO"_s);
        const int stoknoColumn = table->columnIndex(u"STOKNO"_s);
        const int miktarColumn = table->columnIndex(u"MIKTAR"_s);
        std::map<int, double> inBasket;
        for (int r = 0; r < table->rowCount(); ++r)
            inBasket[table->value(r, stoknoColumn).toInt()] += table->number(r, miktarColumn);
        // Only the part numbers are compared, because the server may round quantities; the order
        // then takes the basket's quantities.
        const auto sameParts = [](const std::map<int, double> &a, const std::map<int, double> &b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](const auto &x, const auto &y) { return x.first == y.first; });
        };
        if (!sameParts(inBasket, order.lines)) {
            std::lock_guard lock(mutex);
            result.failures.push_back(
                {"SepetVer2", u"the basket does not hold what was added"_s, 200, LoadClock::now()});
            continue;
        }
        order.lines = inBasket;
        // Each basket row is selected for ordering, and a failure abandons the round.
        for (int r = 0; r < table->rowCount() && ready; ++r)
            ready = client.call("SepetSecimGuncelle", {qint32(table->value(r, siranoColumn).toInt()), qint32(1)})
                        .has_value();
        if (!ready)
            continue;
        bool answered = false;
        auto placed = client.call(
            "SiparisKaydet", {record, carino, qint32(2), qint32(1), order.token, qint32(record.FSirano), qint32(1)},
            &answered);
        // An order counts as acknowledged only when the last value returned is the boolean true.
        const bool acknowledged =
            placed && !placed->empty() && std::get_if<bool>(&placed->back()) && std::get<bool>(placed->back());
        std::lock_guard lock(mutex);
        // An order that got an answer other than an acknowledgement is recorded nowhere; one that
        // got no answer may still have been stored, so it is kept as uncertain.
        if (acknowledged)
            result.acknowledged.push_back(order);
        else if (!answered)
            result.uncertain.push_back(order);
        // After an acknowledged order the basket is taken as empty, so the next round skips
        // SepetHepsiniSil.
        dirty = !acknowledged;
    }
}

} // namespace

// With no endpoints or no parts, no thread starts and the result is empty, since runDealer takes
// indexes modulo both sizes. All threads share one end time, and the function returns only after
// every dealer has stopped.
LoadResult runDealers(const std::vector<DealerAccount> &dealers, const LoadOptions &options,
                      const std::atomic<bool> *stop)
{
    LoadResult result;
    if (options.endpoints.empty() || options.parts.empty())
        return result;
    std::mutex mutex;
    const LoadClock::time_point end = LoadClock::now() + options.duration;
    std::vector<std::thread> threads;
    threads.reserve(dealers.size());
    for (std::size_t i = 0; i < dealers.size(); ++i)
        threads.emplace_back(runDealer, int(i), std::cref(dealers[i]), std::cref(options), end, stop, std::ref(result),
                             std::ref(mutex));
    for (std::thread &t : threads)
        t.join();
    return result;
}

namespace {

// Every stored order whose message starts with the tag: message → each order's lines.
std::optional<std::map<QString, std::vector<std::map<int, double>>>> storedOrders(const QString &dbUrl,
                                                                                  const QString &tag, QString &error)
{
    // Uses a connection of its own name; the inner block ends before removeDatabase, so no
    // QSqlDatabase handle is still alive when it runs.
    const QString name = u"order-audit"_s;
    std::optional<std::map<QString, std::vector<std::map<int, double>>>> stored;
    {
        QSqlDatabase db = openDatabase(dbUrl, name, true);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // LEFT JOIN keeps orders that have no lines, as an empty map, so they show up as
        // mismatches instead of vanishing; the LIKE pattern matches tokens that begin with the tag
        // and a dash.
        query.prepare(u"SELECT s.idno, s.aciklama, l.stokno, l.miktar FROM siparisler s"
                      u" LEFT JOIN siparis_satirlari l ON l.idno = s.idno WHERE s.aciklama LIKE ?"
                      u" ORDER BY s.idno"_s);
        query.addBindValue(QString(tag + u"-%"_s));
        if (!query.exec()) {
            error = query.lastError().text();
        } else {
            std::map<qint64, std::pair<QString, std::map<int, double>>> byOrder;
            while (query.next()) {
                // Rows are grouped by order id first, then orders with the same message are
                // collected together: two stored copies of one token give a vector of two maps.
                auto &order = byOrder[query.value(0).toLongLong()];
                order.first = query.value(1).toString();
                if (!query.value(2).isNull())
                    order.second[query.value(2).toInt()] += query.value(3).toDouble();
            }
            // A present but empty map means the query worked and nothing matched.
            stored.emplace();
            for (auto &[idno, order] : byOrder)
                (*stored)[order.first].push_back(order.second);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return stored;
}

} // namespace

// If the orders cannot be read, every acknowledged order is counted as lost.
OrderAudit auditOrders(const QString &dbUrl, const LoadResult &result, const QString &tag)
{
    OrderAudit audit;
    audit.acknowledged = int(result.acknowledged.size());
    QString error;
    const auto found = storedOrders(dbUrl, tag, error);
    if (!found) {
        audit.problems << u"the orders could not be read: "_s + error;
        audit.lost = audit.acknowledged;
        return audit;
    }
    const auto &stored = *found;

    // A missing acknowledged order is lost, while a missing uncertain one is no problem; a stored
    // uncertain one counts in uncertainStored. More than one copy counts as duplicated, and a copy
    // whose lines differ counts as partial, once per order.
    auto check = [&](const PlacedOrder &order, bool acknowledged) {
        const auto found = stored.find(order.token);
        const std::size_t copies = found == stored.end() ? 0 : found->second.size();
        if (copies == 0) {
            if (acknowledged) {
                ++audit.lost;
                audit.problems << u"lost: "_s + order.token;
            }
            return;
        }
        if (!acknowledged)
            ++audit.uncertainStored;
        if (copies > 1) {
            ++audit.duplicated;
            audit.problems << u"stored %1 times: "_s.arg(copies) + order.token;
        }
        for (const auto &lines : found->second) {
            if (lines != order.lines) {
                ++audit.partial;
                audit.problems << u"other lines than ordered: "_s + order.token;
                break;
            }
        }
    };
    std::set<QString> known;
    for (const PlacedOrder &order : result.acknowledged) {
        check(order, true);
        known.insert(order.token);
    }
    for (const PlacedOrder &order : result.uncertain) {
        check(order, false);
        known.insert(order.token);
    }
    // Tokens that were stored but appear in neither list, such as orders the server answered
    // without acknowledging, are reported but not counted.
    for (const auto &[token, copies] : stored) {
        if (!known.contains(token))
            audit.problems << u"stored, but never sent or refused: "_s + token;
    }
    return audit;
}

// Inserts count dealers numbered from 90001, each with a customer, an active user of type 3 on
// that customer and a registered computer; count 2 gives YUKBAYI90001 and YUKBAYI90002. It stops
// at the first failed insert and returns that error, and the rows already inserted stay.
Protocol::Expected<std::vector<DealerAccount>> addDealers(const QSqlDatabase &db, int count)
{
    std::vector<DealerAccount> dealers;
    QSqlQuery query(db);
    // One query object is reused for every insert, so lastError() below describes the one that
    // failed.
    auto run = [&](const QString &sql, const QVariantList &binds) -> bool {
        query.prepare(sql);
        for (const QVariant &bind : binds)
            query.addBindValue(bind);
        return query.exec();
    };
    for (int i = 0; i < count; ++i) {
        const int number = 90001 + i;
        DealerAccount dealer{u"YUKBAYI%1"_s.arg(number), u"Y%1-sifre"_s.arg(number), u"PC-YUK-%1"_s.arg(number)};
        const bool ok =
            run(u"INSERT INTO cariler (carino, carikod, cariadi) VALUES (?, ?, ?)"_s,
                {number, u"120.90.%1"_s.arg(number), u"YÜK BAYİ %1 OTO"_s.arg(number)}) &&
            run(u"INSERT INTO kullanicilar (sirano, adi, sifre, aktif, tipi, carino, demo) VALUES (?, ?, ?, 1, 3, ?, 0)"_s,
                {number, dealer.name, dealer.password, number}) &&
            run(u"INSERT INTO bilgisayarlar (bilgisayarid, kullanici, kayit_tarihi) VALUES (?, ?, ?)"_s,
                {dealer.computerId, number, u"2025-03-10 09:00:00"_s});
        if (!ok)
            return Protocol::makeError(u"dealer %1: "_s.arg(number) + query.lastError().text());
        dealers.push_back(dealer);
    }
    return dealers;
}

// Returns at most count parts that are not on campaign and have no customer-specific price, lowest
// stokno first; a failed query gives an empty list.
std::vector<CataloguePart> plainParts(const QSqlDatabase &db, int count)
{
    std::vector<CataloguePart> parts;
    QSqlQuery query(db);
    query.prepare(u"SELECT stokno, barkod, adi FROM stoklar WHERE kampanya = 0"
                  u" AND stokno NOT IN (SELECT stokno FROM cari_ozel_fiyatlar) ORDER BY stokno LIMIT ?"_s);
    query.addBindValue(count);
    if (!query.exec())
        return parts;
    while (query.next())
        parts.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return parts;
}

// The setup starts as an error and is replaced only when the database opens, and the connection is
// closed before removeDatabase. Getting fewer plain parts than asked for is an error too.
Protocol::Expected<DealerSetup> prepareDealers(const QString &dbUrl, int dealers, int parts)
{
    const QString name = u"dealer-setup"_s;
    Protocol::Expected<DealerSetup> setup = Protocol::makeError(u"the database could not be opened: "_s + dbUrl);
    {
        QSqlDatabase db = openDatabase(dbUrl, name);
        if (db.isOpen()) {
            auto added = addDealers(db, dealers);
            if (!added)
                setup = added.error();
            else
                setup = DealerSetup{std::move(*added), plainParts(db, parts)};
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (setup && int(setup->parts.size()) < parts)
        return Protocol::makeError(u"only %1 plain parts, %2 wanted"_s.arg(setup->parts.size()).arg(parts));
    return setup;
}

} // namespace Support
