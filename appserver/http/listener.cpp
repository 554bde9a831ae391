#include "listener.h"

#include "headertext.h"
#include "httpconnection.h"
#include "tls.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <string_view>

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace Qt::StringLiterals;

namespace Http {

namespace Detail {

bool isParseError(const beast::error_code &ec)
{
    static const auto &category = http::make_error_code(http::error::bad_target).category();
    return ec.category() == category && ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// The refusals the standard asks for on the header: an HTTP/1.1 request names its host
// exactly once; a transfer coding other than chunked cannot be decoded here.
std::optional<std::pair<Status, QString>> checkHeader(const Request &request)
{
    const auto hosts = request.count(http::field::host);
    if ((request.version() >= 11 && hosts == 0) || hosts > 1)
        return std::pair{Status::bad_request, u"Geçersiz HTTP isteği: Host başlığı yok ya da birden çok"_s};
    for (auto it = request.find(http::field::transfer_encoding);
         it != request.end() && it->name() == http::field::transfer_encoding; ++it) {
        std::string_view codings(it->value().data(), it->value().size());
        while (!codings.empty()) {
            const auto comma = codings.find(',');
            const std::string_view coding = trimmed(codings.substr(0, comma));
            if (!coding.empty() && !equalNoCase(coding, "chunked"))
                return std::pair{Status::not_implemented, u"Desteklenmeyen aktarım kodlaması"_s};
            codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
        }
    }
    return std::nullopt;
}

// An absolute-form target ("http://host:port/path?query", as proxies send it) is served as
// its path and query; its authority is the host the request is for.
void originForm(Request &request)
{
    const std::string_view target(request.target().data(), request.target().size());
    std::size_t scheme = 0;
    if (target.size() >= 7 && equalNoCase(target.substr(0, 7), "http://"))
        scheme = 7;
    else if (target.size() >= 8 && equalNoCase(target.substr(0, 8), "https://"))
        scheme = 8;
    if (scheme == 0)
        return;
    const std::size_t pathStart = target.find_first_of("/?", scheme);
    const std::string authority(target.substr(scheme, pathStart - scheme));
    std::string path = pathStart == std::string_view::npos ? std::string("/") : std::string(target.substr(pathStart));
    if (path.front() == '?')
        path.insert(path.begin(), '/');
    request.target(path);
    if (!authority.empty())
        request.set(http::field::host, authority);
}

QString unknownFailureText()
{
    return u"bilinmeyen hata"_s;
}

QString bodyTooLargeText()
{
    return u"İstek gövdesi çok büyük"_s;
}

QString headerTooLargeText()
{
    return u"İstek başlıkları çok büyük"_s;
}

QString badRequestText()
{
    return u"Geçersiz HTTP isteği"_s;
}

} // namespace Detail

Listener::Listener(net::io_context &io, Service &service, Limits limits, std::shared_ptr<net::ssl::context> tls)
    : m_io(io)
    , m_acceptor(net::make_strand(io))
    , m_service(service)
    , m_limits(limits)
    , m_tls(std::move(tls))
{}

bool Listener::listen(const tcp::endpoint &endpoint, std::string &error)
{
    beast::error_code ec;
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        m_acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        m_acceptor.bind(endpoint, ec);
    if (!ec)
        m_acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        beast::error_code ignored;
        m_acceptor.close(ignored);
        return false;
    }
    return true;
}

tcp::endpoint Listener::localEndpoint() const
{
    beast::error_code ec;
    return m_acceptor.local_endpoint(ec);
}

void Listener::start()
{
    net::dispatch(m_acceptor.get_executor(), [self = shared_from_this()] { self->accept(); });
}

void Listener::stop()
{
    net::post(m_acceptor.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->m_acceptor.close(ignored);
    });
}

void Listener::accept()
{
    m_acceptor.async_accept(net::make_strand(m_io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !self->m_acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors and the like: pause instead of spinning on the error.
            auto timer = std::make_shared<net::steady_timer>(self->m_acceptor.get_executor(),
                                                             std::chrono::milliseconds(100));
            timer->async_wait([self, timer](beast::error_code) { self->accept(); });
            return;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        if (self->m_tls) {
            startTlsConnection(std::move(socket), self->m_service, self->m_limits, *self->m_tls);
        } else {
            std::make_shared<Detail::Connection<beast::tcp_stream>>(std::move(socket), self->m_service,
                                                                    self->m_limits)
                ->start();
        }
        self->accept();
    });
}

} // namespace Http
