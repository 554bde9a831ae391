#pragma once

// One served connection, for the listener's two units only: listener.cpp makes the plain
// one, tlsconnection.cpp the one over TLS. Each instantiation is built in its own unit, so
// the slow Beast templates of the two build side by side and no other unit sees asio/ssl.

#include "listener.h"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <array>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace Http::Detail {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// How long a rejected client may go on sending before the socket is closed under it.
inline constexpr std::chrono::seconds kDrainTime{5};

bool isParseError(const beast::error_code &ec);
// The refusals the standard asks for on the header; nullopt when it may be served.
std::optional<std::pair<Status, QString>> checkHeader(const Request &request);
// An absolute-form target is served as its path and query, its authority as the host.
void originForm(Request &request);
QString unknownFailureText();
QString bodyTooLargeText();
QString headerTooLargeText();
QString badRequestText();

// One connection of plain HTTP (Stream = beast::tcp_stream) or HTTP over TLS
// (beast::ssl_stream<beast::tcp_stream>).
template<typename Stream> class Connection final : public std::enable_shared_from_this<Connection<Stream>>
{
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;
    using std::enable_shared_from_this<Connection<Stream>>::shared_from_this;

public:
    template<typename... TlsContext>
    Connection(tcp::socket &&socket, Service &service, const Limits &limits, TlsContext &...context)
        : m_stream(std::move(socket), context...)
        , m_service(service)
        , m_limits(limits)
    {
        beast::error_code ec;
        m_peer = lowest().socket().remote_endpoint(ec).address();
        // Beast reads at most the buffer's free room (512 bytes when it is empty): with this
        // room a request with its session record arrives in one read instead of three.
        m_buffer.reserve(kReadRoom);
    }

    void start()
    {
        net::dispatch(m_stream.get_executor(), [self = shared_from_this()] {
            if constexpr (kTls) {
                // A peer that connects and says nothing, or speaks plain HTTP, is let go
                // after the handshake time: it never reaches a request.
                self->lowest().expires_after(self->m_limits.handshake);
                self->m_stream.async_handshake(Stream::server, [self](beast::error_code ec) {
                    if (ec)
                        return self->close();
                    self->read();
                });
            } else {
                self->read();
            }
        });
    }

private:
    beast::tcp_stream &lowest() { return beast::get_lowest_layer(m_stream); }

    void read()
    {
        m_parser.emplace();
        m_parser->body_limit(m_limits.bodyBytes);
        m_parser->header_limit(m_limits.headerBytes);
        lowest().expires_after(m_limits.idle);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    // What the header alone decides is answered before the body is read.
    void onHeader(const beast::error_code &ec)
    {
        if (ec)
            return onRead(ec);
        if (auto refusal = checkHeader(m_parser->get()))
            return reject(refusal->first, refusal->second);
        originForm(m_parser->get());
        if (m_parser->is_done())
            return serve();
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(const beast::error_code &ec)
    {
        if (!ec)
            return serve();
        if (ec == http::error::body_limit)
            return reject(Status::payload_too_large, bodyTooLargeText());
        if (ec == http::error::header_limit)
            return reject(Status::request_header_fields_too_large, headerTooLargeText());
        if (isParseError(ec))
            return reject(Status::bad_request, badRequestText());
        // The peer closed, reset or went quiet: nothing to answer.
        close();
    }

    void serve()
    {
        const Request &request = m_parser->get();
        m_response = {};
        m_response.version(request.version());
        m_response.keep_alive(request.keep_alive());
        try {
            m_service.handle(request, m_peer, m_response);
        } catch (const std::exception &e) {
            answerFailure(request, QString::fromUtf8(e.what()));
        } catch (...) {
            answerFailure(request, unknownFailureText());
        }
        if (!m_response.chunked())
            m_response.prepare_payload();
        write(m_response.keep_alive());
    }

    void answerFailure(const Request &request, const QString &what)
    {
        m_response = {};
        m_response.version(request.version());
        m_response.keep_alive(request.keep_alive());
        m_service.reject(Status::internal_server_error, what, m_response);
    }

    // The request could not be read to its end, so the stream is out of step: answer, then
    // close. The rest of what the client sends is read and dropped for a while, so that it
    // sees the answer instead of a reset.
    void reject(Status status, const QString &message)
    {
        m_response = {};
        m_response.version(11);
        m_service.reject(status, message, m_response);
        m_response.keep_alive(false);
        m_response.prepare_payload();
        write(false);
    }

    void write(bool keepAlive)
    {
        lowest().expires_after(m_limits.idle);
        http::async_write(m_stream, m_response,
                          [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
                              self->onWrite(ec, keepAlive);
                          });
    }

    void onWrite(const beast::error_code &ec, bool keepAlive)
    {
        if (ec)
            return close();
        if (keepAlive) {
            m_response.body().clear();
            return read();
        }
        if constexpr (kTls) {
            // The peer learns of the end by TLS's own close message.
            lowest().expires_after(kDrainTime);
            m_stream.async_shutdown([self = shared_from_this()](beast::error_code) { self->close(); });
        } else {
            beast::error_code ignored;
            m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            m_stream.expires_after(kDrainTime);
            drain();
        }
    }

    void drain()
    {
        m_stream.async_read_some(net::buffer(m_scratch),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec)
                                         return self->close();
                                     self->drain();
                                 });
    }

    void close()
    {
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    Stream m_stream;
    Service &m_service;
    const Limits m_limits;
    net::ip::address m_peer;
    static constexpr std::size_t kReadRoom = 16 * 1024;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    Response m_response;
    std::array<char, 16 * 1024> m_scratch;
};

} // namespace Http::Detail
