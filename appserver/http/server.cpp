/*
 * Runs the two HTTP ports, the DataSnap REST service and the web service, over one io_context.
 * Private holds the options, the session keys and both services, which live as long as the Server.
 * listen parses the bind address, builds one TLS context when a certificate or key is given, and
 * opens the REST listener and then the web one. run starts both listeners and serves the
 * io_context on a thread pool until stop, which SIGINT or SIGTERM also calls.
 */
#include "server.h"

#include "restservice.h"
#include "sessions.h"
#include "tls.h"
#include "webservice.h"

#include <QString>
#include <QtGlobal>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <algorithm>
#include <csignal>
#include <thread>
#include <vector>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace Qt::StringLiterals;

namespace Http {

struct Server::Private
{
    // Members are initialised in declaration order, so options is filled before sessions reads its
    // secret and lifetime, and sessions before rest takes it.
    Private(Store::Database &db, const Methods::Registry &registry, ServerOptions opts)
        : options(std::move(opts))
        , sessions(options.sessionSecret, options.sessionLifetime)
        , rest(db, registry, sessions)
        , web(db, options.setupFile, options.updateFolder)
    {}

    ServerOptions options;
    SessionKeys sessions;
    RestService rest;
    WebService web;
    net::io_context io;
    std::shared_ptr<Listener> restListener;
    std::shared_ptr<Listener> webListener;
};

Server::Server(Store::Database &db, const Methods::Registry &registry, ServerOptions options)
    : d(std::make_unique<Private>(db, registry, std::move(options)))
{}

Server::~Server()
{
    // Connections still queued hold references to the services: end them first.
    d->io.stop();
    // The listeners go here; Private's members then go in reverse declaration order, io before the
    // services.
    d->restListener.reset();
    d->webListener.reset();
}

Protocol::Expected<Protocol::Done> Server::listen()
{
    boost::system::error_code ec;
    const auto address = net::ip::make_address(d->options.bind, ec);
    if (ec)
        return Protocol::makeError(u"Geçersiz adres: %1"_s.arg(QString::fromStdString(d->options.bind)));

    std::shared_ptr<net::ssl::context> tls;
    // Either setting alone asks for TLS; any error from serverTlsContext is returned as it is.
    if (!d->options.tlsCertificate.empty() || !d->options.tlsKey.empty()) {
        auto context = serverTlsContext(d->options.tlsCertificate, d->options.tlsKey);
        if (!context)
            return context.error();
        tls = std::move(*context);
    }
    // The listener is kept in the member even when listen fails.
    const auto open = [&](std::shared_ptr<Listener> &listener, Service &service, std::uint16_t port,
                          std::shared_ptr<net::ssl::context> context = nullptr) -> Protocol::Expected<Protocol::Done> {
        listener = std::make_shared<Listener>(d->io, service, d->options.limits, std::move(context));
        std::string error;
        if (!listener->listen(tcp::endpoint(address, port), error)) {
            return Protocol::makeError(u"%1 dinlenemiyor: %2"_s.arg(QString::fromStdString(
                                                                       endpointText(tcp::endpoint(address, port))),
                                                                   QString::fromStdString(error)));
        }
        return Protocol::Done{};
    };
    // One certificate for both ports: the clients' calls carry passwords, the web port the
    // payment page.
    if (auto opened = open(d->restListener, d->rest, d->options.port, tls); !opened)
        return opened;
    // The REST port opens first, and a failure there leaves the web port unopened; tls is moved on
    // its last use, both listeners sharing one context.
    return open(d->webListener, d->web, d->options.webPort, std::move(tls));
}

tcp::endpoint Server::restEndpoint() const
{
    // A default endpoint until listen has created the listener.
    return d->restListener ? d->restListener->localEndpoint() : tcp::endpoint();
}

tcp::endpoint Server::webEndpoint() const
{
    return d->webListener ? d->webListener->localEndpoint() : tcp::endpoint();
}

void Server::run()
{
    net::signal_set stopSignals(d->io, SIGINT, SIGTERM);
    // A cancelled wait, as when the io_context stops, has ec set and does not call stop again.
    stopSignals.async_wait([this](const boost::system::error_code &ec, int) {
        if (!ec)
            stop();
    });
    if (d->restListener)
        d->restListener->start();
    if (d->webListener)
        d->webListener->start();

    int count = d->options.threads;
    // hardware_concurrency may report 0, so the floor of 2 holds; with 8 cores there are 8
    // threads, 7 in the pool plus the caller.
    if (count <= 0)
        count = std::max(2, int(std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(count - 1));
    const auto serve = [this] {
        // A failure outside any request (a request's own exceptions never get here) costs
        // the connection it happened on, not the thread.
        for (;;) {
            try {
                d->io.run();
                return;
            } catch (const std::exception &e) {
                qWarning("varsel-appserver: %s", e.what());
            }
        }
    };
    for (int i = 1; i < count; ++i)
        pool.emplace_back(serve);
    // The calling thread serves as well, then joins the rest once its own run has returned.
    serve();
    for (auto &thread : pool)
        thread.join();
}

void Server::stop()
{
    // The listeners stop accepting before the io_context stops, which makes run return on every
    // thread.
    if (d->restListener)
        d->restListener->stop();
    if (d->webListener)
        d->webListener->stop();
    d->io.stop();
}

bool isValidAddress(const std::string &address)
{
    boost::system::error_code ec;
    net::ip::make_address(address, ec);
    return !ec;
}

std::string endpointText(const tcp::endpoint &endpoint)
{
    const auto address = endpoint.address();
    std::string text = address.is_v6() ? '[' + address.to_string() + ']' : address.to_string();
    return text + ':' + std::to_string(endpoint.port());
}

} // namespace Http
