/*
 * Runs a loopback TCP listener whose accept loop has its own thread and hands each accepted
 * socket, with a connection index counting from 0, to the script on a new thread. That thread
 * shuts the socket down once the script returns. Sockets and threads are collected under the
 * mutex. The destructor shuts down the acceptor to end the accept loop and joins it, then shuts
 * down every connection socket and joins its thread. The static helpers let a script read one HTTP
 * request with Beast, write raw bytes and build a JSON answer.
 */
#include "rawpeer.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <sys/socket.h>

namespace ClientTest {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

RawPeer::RawPeer(Script script)
    : m_acceptor(m_ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0))
{
    // Port 0 lets the system pick a free port. Reading it back before the thread starts makes
    // port() valid as soon as construction returns.
    m_port = m_acceptor.local_endpoint().port();
    m_acceptThread = std::thread([this, script = std::move(script)] {
        for (int index = 0;; ++index) {
            auto socket = std::make_shared<tcp::socket>(m_ioc);
            boost::system::error_code ec;
            m_acceptor.accept(*socket, ec);
            if (ec)
                return;
            // The count is atomic so connections() can read it from the test thread while this
            // loop keeps accepting.
            ++m_accepted;
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(socket);
            // Each connection thread holds its own copy of the shared_ptr and the script, so both
            // stay alive for as long as the thread runs.
            m_threads.emplace_back([socket, script, index] {
                script(*socket, index);
                ::shutdown(socket->native_handle(), SHUT_RDWR); // the peer hangs up when its script ends
            });
        }
    });
}

RawPeer::~RawPeer()
{
    ::shutdown(m_acceptor.native_handle(), SHUT_RDWR); // wakes the blocked accept
    // Joined before the lock is taken, so no socket or thread can be appended while the vectors
    // are walked.
    m_acceptThread.join();
    std::lock_guard lock(m_mutex);
    for (auto &socket : m_sockets)
        ::shutdown(socket->native_handle(), SHUT_RDWR); // wakes blocked reads
    for (auto &thread : m_threads)
        thread.join();
}

bool RawPeer::readRequest(tcp::socket &socket, RawRequest &request)
{
    // Requests are small and read one at a time, so a fresh buffer per request is enough.
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> message;
    boost::system::error_code ec;
    // Any read error, including the client closing before a full request arrives, returns false
    // and leaves request untouched.
    http::read(socket, buffer, message, ec);
    if (ec)
        return false;
    request.target = std::string(message.target());
    request.pragma = std::string(message[http::field::pragma]);
    request.host = std::string(message[http::field::host]);
    request.contentType = std::string(message[http::field::content_type]);
    request.authorization = std::string(message[http::field::authorization]);
    request.body = message.body();
    return true;
}

void RawPeer::writeRaw(tcp::socket &socket, const std::string &bytes)
{
    boost::system::error_code ec;
    asio::write(socket, asio::buffer(bytes), ec);
}

std::string RawPeer::answer(int status, const std::string &body, const std::string &extraHeaders)
{
    // Content-Length is the body's byte count, so answer(200, "{}") announces 2 bytes.
    // extraHeaders must end each of its lines with CRLF, because only the blank line is added
    // after it.
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

std::uint16_t unusedPort()
{
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // The acceptor closes when this returns, which frees the port again.
    return acceptor.local_endpoint().port();
}

} // namespace ClientTest
