#include "restservice.h"

#include "appserver/methods/access.h"
#include "appserver/methods/registry.h"
#include "appserver/store/database.h"
#include "appserver/store/dataversions.h"
#include "protocol/codec.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <optional>

namespace http = boost::beast::http;
using namespace Qt::StringLiterals;

namespace Http {

namespace {

constexpr std::string_view kPrefix = "/datasnap/rest/";
constexpr std::string_view kJson = "application/json; charset=UTF-8";

// The method segment of the path: a quoted name is called exactly as written; an unquoted
// one gets the verb's prefix, as DataSnap maps verbs (so an unquoted POST asks for "updateName").
std::string_view methodName(http::verb verb, std::string_view segment, std::string &storage)
{
    for (std::string_view quote : {std::string_view("%22"), std::string_view("\"")}) {
        if (segment.size() >= 2 * quote.size() && segment.starts_with(quote) && segment.ends_with(quote))
            return segment.substr(quote.size(), segment.size() - 2 * quote.size());
    }
    std::string_view prefix;
    switch (verb) {
    case http::verb::post:
        prefix = "update";
        break;
    case http::verb::put:
        prefix = "accept";
        break;
    case http::verb::delete_:
        prefix = "cancel";
        break;
    default:
        break;
    }
    storage.assign(prefix);
    storage += segment;
    return storage;
}

QString notFound(std::string_view className, std::string_view method)
{
    return u"%1.%2 sunucu yöntemi bulunamadı"_s.arg(QString::fromUtf8(className.data(), qsizetype(className.size())),
                                                    QString::fromUtf8(method.data(), qsizetype(method.size())));
}

template<typename Text> void answer(Response &response, Status status, Text body)
{
    response.result(status);
    response.set(http::field::content_type, kJson);
    response.body() = std::move(body);
}

void answerKept(Response &response, AnswerCache::Body kept)
{
    response.result(Status::ok);
    response.set(http::field::content_type, kJson);
    response.body().share(std::move(kept));
}

// The computer identifier a request carries: a parameter of the login and the card and mail
// calls, a field of a session record.
QString computerIdOf(std::string_view operation, const std::vector<Protocol::Value> &inputs)
{
    std::size_t index = 0;
    if (operation == "MobilCariBilgisiGetir")
        index = 1;
    else if (operation != "BuyukGetir" && operation != "MailGonserCari" && operation != "MailGonserCariNormal")
        index = inputs.size();
    if (index < inputs.size()) {
        if (const auto *id = std::get_if<QString>(&inputs[index]))
            return *id;
    }
    for (const Protocol::Value &input : inputs) {
        if (const auto *record = std::get_if<Protocol::TSonucBilgisi>(&input))
            return record->FBILGISAYARID;
    }
    return {};
}

// The gate keeps a passed check as long as the session it was made in lives.
Methods::Gate::Options gateOptions(const SessionKeys &sessions)
{
    Methods::Gate::Options options;
    options.sessionLifetime = std::chrono::ceil<std::chrono::seconds>(sessions.lifetime());
    return options;
}

} // namespace

RestService::RestService(Store::Database &db, const Methods::Registry &registry, const SessionKeys &sessions)
    : m_db(db)
    , m_registry(registry)
    , m_sessions(sessions)
    , m_gate(gateOptions(sessions))
{}

void RestService::refuse(const Methods::Refusal &refusal, Response &response)
{
    answer(response, Status(refusal.status), Protocol::encodeError(refusal.message));
    if (refusal.status == 401)
        response.set(http::field::www_authenticate, R"(Basic realm="Varsel B2B")");
    if (refusal.retryAfter.count() > 0)
        response.set(http::field::retry_after, std::to_string(refusal.retryAfter.count()));
}

void RestService::reject(Status status, const QString &message, Response &response)
{
    answer(response, status, Protocol::encodeError(message));
}

void RestService::handle(const Request &request, const boost::asio::ip::address &peer, Response &response)
{
    std::string_view path(request.target().data(), request.target().size());
    path = path.substr(0, path.find('?'));
    if (!path.starts_with(kPrefix))
        return reject(Status::not_found, u"Bu adreste hizmet yok"_s, response);
    path.remove_prefix(kPrefix.size());

    // /Class/Method with an optional trailing slash; parameters travel in the body only.
    const auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return reject(Status::not_found, u"Bu adreste hizmet yok"_s, response);
    const std::string_view className = path.substr(0, slash);
    std::string_view segment = path.substr(slash + 1);
    if (segment.ends_with('/'))
        segment.remove_suffix(1);
    if (segment.empty() || segment.find('/') != std::string_view::npos)
        return reject(Status::not_found, u"Parametreler adreste değil istek gövdesinde gönderilir"_s, response);

    const auto pragma = request[http::field::pragma];
    // The session the client goes on with: a passed credential check is kept with it.
    std::string session(sessionIdFromPragma(std::string_view(pragma.data(), pragma.size())));
    switch (m_sessions.check(std::string_view(pragma.data(), pragma.size()))) {
    case SessionKeys::State::Invalid:
        return answer(response, Status::forbidden,
                      Protocol::encodeSessionExpired(u"Oturum bulunamadı ya da süresi doldu"_s));
    case SessionKeys::State::Absent:
    case SessionKeys::State::Renew: {
        const std::string issued = m_sessions.issue();
        session = sessionIdFromPragma(issued);
        response.set(http::field::pragma, issued);
        break;
    }
    case SessionKeys::State::Valid:
        break;
    }

    std::string storage;
    const std::string_view name = methodName(request.method(), segment, storage);
    if (className == "DSAdmin") {
        // Monitoring may ask with GET as well as POST; it touches no database.
        if (name == "GetPlatformName" || (request.method() == http::verb::get && segment == "GetPlatformName")) {
            std::string body = R"({"result":[")";
            body += kPlatformName;
            body += R"("]})";
            return answer(response, Status::ok, std::move(body));
        }
        return reject(Status::internal_server_error, notFound(className, name), response);
    }
    if (className != "TServerMethods1")
        return reject(Status::internal_server_error, notFound(className, name), response);
    if (request.method() != http::verb::post) {
        response.set(http::field::allow, "POST");
        return reject(Status::method_not_allowed, u"Sunucu yöntemleri POST ile çağrılır"_s, response);
    }
    callMethod(request, name, QString::fromStdString(peer.to_string()), session, response);
}

void RestService::callMethod(const Request &request, std::string_view name, const QString &peer,
                             std::string_view session, Response &response)
{
    const Protocol::Operation *op = Protocol::findOperation(name);
    if (!op)
        return reject(Status::internal_server_error, notFound("TServerMethods1", name), response);

    // Every input is decoded and every credential in it checked before anything is answered:
    // a kept answer too goes only to a caller whose credentials passed the throttle now, or
    // an identical request could try passwords past it (a hit would tell the right one).
    auto decoded = Protocol::decodeRequest(*op, request.body());
    if (!decoded)
        return reject(Status::internal_server_error, decoded.error().message, response);
    const std::vector<Protocol::Value> &inputs = *decoded;
    const QString computerId = computerIdOf(op->name, inputs);

    // Who calls. The login's BuyukGetir and the customer card are answered to anyone, with the
    // password only for its owner; every other call with credentials needs them right.
    const bool anyone = op->name == "BuyukGetir" || op->name == "MobilCariBilgisiGetir";
    std::optional<Methods::Caller> caller;
    if (const auto authorization = request[http::field::authorization]; !authorization.empty()) {
        const auto credentials =
            Methods::basicCredentials(std::string_view(authorization.data(), authorization.size()));
        if (credentials) {
            // Only the login learns that an inactive user gave his password (the client compares
            // it); every other call refuses him whatever password he gave.
            const auto inactive = anyone ? Methods::Gate::Inactive::Checked : Methods::Gate::Inactive::Refused;
            auto verified = m_gate.verify(m_db.connection(), *credentials, peer, computerId, session, inactive);
            if (const auto *refusal = std::get_if<Methods::Refusal>(&verified)) {
                if (!anyone || refusal->status != 401)
                    return refuse(*refusal, response);
            } else {
                caller = std::get<Methods::Caller>(verified);
            }
        } else if (!anyone) {
            return refuse({401, u"Kimlik bilgisi okunamadı: yalnızca Basic kabul edilir"_s, {}}, response);
        }
    }
    if (caller && !caller->active && !anyone)
        return refuse({401, u"Kullanıcı hesabı etkin değil"_s, {}}, response);

    // A session record is a password too: checked under the same throttle as the credentials.
    for (const Protocol::Value &input : inputs) {
        if (const auto *record = std::get_if<Protocol::TSonucBilgisi>(&input)) {
            auto verified = m_gate.verifyRecord(m_db.connection(), *record, peer, session);
            if (const auto *refusal = std::get_if<Methods::Refusal>(&verified))
                return refuse(*refusal, response);
            // A record of another customer than the caller's is refused as a number is: 403.
            if (auto refusal =
                    Methods::mayUseRecord(m_db, std::get<Methods::Caller>(verified), op->name, *record, inputs))
                return refuse(*refusal, response);
        }
    }

    // A customer or a document named by number: only for whom it belongs to.
    if (Methods::namesByNumber(op->name)) {
        if (!caller)
            return refuse(Methods::credentialsMissing(), response);
        if (auto refusal = Methods::mayName(m_db, *caller, op->name, inputs))
            return refuse(*refusal, response);
    }

    // A list that is kept: the versions are read before the answer is made, so a kept answer is
    // never older than the versions it is kept with. The request's bytes carry its session
    // record, so a kept answer goes again only to the one who sent the same record.
    const Methods::Method *method = m_registry.find(op->name);
    const bool keep = method && method->keep == Methods::Keep::WhileDataUnchanged;
    qint64 version = -1;
    // A list that is kept only reads: its versions are read once and its statements see one
    // state of the database.
    std::optional<Store::Database::RequestScope> scope;
    if (keep) {
        scope.emplace(m_db);
        auto versions = m_db.dataVersions();
        if (!versions)
            return reject(Status::internal_server_error, versions.error().message, response);
        version = versions->all;
        if (auto kept = m_answers.find(name, request.body(), version))
            return answerKept(response, std::move(kept));
    }

    if (!method || !method->handler) {
        return reject(Status::internal_server_error,
                      u"not implemented: "_s + QString::fromUtf8(name.data(), qsizetype(name.size())), response);
    }

    Methods::CallContext context{m_db, caller ? &*caller : nullptr, peer, &m_mailLimits};
    auto outputs = method->handler(context, inputs);
    scope.reset();
    if (!outputs)
        return reject(Status::internal_server_error, outputs.error().message, response);

    // A method that answers out of its signature is a fault here, not something to send.
    const std::size_t expected = std::size_t(op->outputCount()) + (op->result == Protocol::ResultKind::None ? 0 : 1);
    if (outputs->size() != expected) {
        return reject(Status::internal_server_error,
                      u"%1 yanıtı imzasına uymuyor"_s.arg(QString::fromUtf8(name.data(), qsizetype(name.size()))),
                      response);
    }
    Protocol::JsonText body = Protocol::writeResponse(*op, *outputs);
    if (!keep)
        return answer(response, Status::ok, std::move(body));
    auto kept = std::make_shared<const Protocol::JsonText>(std::move(body));
    m_answers.keep(name, request.body(), version, kept);
    answerKept(response, std::move(kept));
}

} // namespace Http
