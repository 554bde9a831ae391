#include "webservice.h"

#include "headertext.h"
#include "setupprogram.h"

#include <QFile>
#include <QUrlQuery>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace http = boost::beast::http;
namespace net = boost::asio;
using namespace Qt::StringLiterals;

namespace Http {

namespace {

void answerText(Response &response, Status status, std::string body)
{
    response.result(status);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::move(body);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

std::string callerAddress(std::string_view forwardedFor, const net::ip::address &peer)
{
    net::ip::address address = peer;
    if (!forwardedFor.empty()) {
        std::string_view first = forwardedFor.substr(0, forwardedFor.find(','));
        while (!first.empty() && first.front() == ' ')
            first.remove_prefix(1);
        while (!first.empty() && first.back() == ' ')
            first.remove_suffix(1);
        boost::system::error_code ec;
        const auto given = net::ip::make_address(first, ec);
        if (!ec)
            address = given;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

WebService::WebService(Store::Database &db, const QString &setupFile, std::string updateFolder)
    : m_requestForm(db)
    , m_pictures(db)
    , m_payment(db)
    , m_updates(std::move(updateFolder))
{
    if (!setupFile.isEmpty()) {
        m_setupPath = QFile::encodeName(setupFile).toStdString();
        return;
    }
    m_builtInSetup = std::make_unique<QTemporaryFile>();
    if (m_builtInSetup->open()) {
        const std::string &bytes = setupProgram();
        m_builtInSetup->write(bytes.data(), qint64(bytes.size()));
        m_builtInSetup->flush();
        m_setupPath = QFile::encodeName(m_builtInSetup->fileName()).toStdString();
    }
}

void WebService::reject(Status status, const QString &message, Response &response)
{
    answerText(response, status, utf8(message) + '\n');
}

void WebService::handle(const Request &request, const net::ip::address &peer, Response &response)
{
    const std::string_view target(request.target().data(), request.target().size());
    const auto mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    const http::verb verb = request.method();
    const bool isGet = verb == http::verb::get;

    if (equalNoCase(path, "/formmailgonder.aspx")) {
        if (verb == http::verb::post)
            return m_requestForm.submit(request, QString::fromStdString(callerAddress({}, peer)), response);
        if (isGet)
            return m_requestForm.show(query, response);
    } else if (equalNoCase(path, "/ip")) {
        if (isGet) {
            const auto forwarded = request["X-Forwarded-For"];
            response.set(http::field::cache_control, "no-store");
            return answerText(response, Status::ok,
                              callerAddress(std::string_view(forwarded.data(), forwarded.size()), peer));
        }
    } else if (equalNoCase(path, "/exe/VarselSetup.exe") || equalNoCase(path, "/exe/VarselSetup-nolength.exe")) {
        if (isGet)
            return setupDownload(request, query, equalNoCase(path, "/exe/VarselSetup.exe"), response);
    } else if (path.starts_with("/exe/")) {
        if (isGet) {
            if (!m_updates.serve(path.substr(5), response))
                reject(Status::not_found, u"Güncelleme dosyası bulunamadı."_s, response);
            return;
        }
    } else if (equalNoCase(path, "/resimgoster.ashx")) {
        if (isGet)
            return m_pictures.serve(query, response);
    } else if (equalNoCase(path, "/tahsilkart.html")) {
        if (verb == http::verb::post)
            return m_payment.submit(request, QString::fromStdString(callerAddress({}, peer)), response);
        if (isGet)
            return m_payment.show(query, response);
    } else {
        return reject(Status::not_found, u"Sayfa bulunamadı."_s, response);
    }
    const bool withForm = equalNoCase(path, "/formmailgonder.aspx") || equalNoCase(path, "/tahsilkart.html");
    response.set(http::field::allow, withForm ? "GET, POST" : "GET");
    reject(Status::method_not_allowed, u"Bu adres bu yöntemle çağrılamaz."_s, response);
}

// ?nolength=1 sends the same bytes chunked, without a length, as some servers do. The file
// is read a block at a time while it is sent: however large it is, it never sits in memory.
void WebService::setupDownload(const Request &request, std::string_view query, bool withLength, Response &response)
{
    const QUrlQuery parsed(QString::fromUtf8(query.data(), qsizetype(query.size())));
    if (parsed.queryItemValue(u"nolength"_s) == u"1"_s)
        withLength = false;
    const int fd = m_setupPath.empty() ? -1 : ::open(m_setupPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info
    {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return reject(Status::not_found, u"Kurulum programı şu an indirilemiyor."_s, response);
    }
    response.result(Status::ok);
    response.set(http::field::content_type, "application/octet-stream");
    response.set(http::field::content_disposition, "attachment; filename=\"VarselSetup.exe\"");
    response.body().stream(fd, std::uint64_t(info.st_size));
    // HTTP/1.0 knows no chunks: such a client gets the length.
    if (!withLength && request.version() >= 11)
        response.chunked(true);
}

} // namespace Http
