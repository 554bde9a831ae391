#pragma once

#include "protocol/expected.h"

#include <QString>

#include <boost/system/error_code.hpp>

#include <chrono>
#include <memory>

namespace boost::asio::ssl {
class context;
}
struct ssl_st;

namespace Server {

// TLS settings of the connections to an https server: TLS 1.2 and newer, the peer's
// certificate verified. Without a pinned file the trust anchors are the system's store
// (as OpenSSL finds it: /etc/ssl/certs, or SSL_CERT_FILE / SSL_CERT_DIR); with one they are
// exactly the certificates in that PEM file, a server's own certificate as well as a
// certificate authority. An unreadable file, or one without a certificate, is an error.
Protocol::Expected<std::shared_ptr<boost::asio::ssl::context>> clientTlsContext(const QString &pinnedFile);

// Names the host for one connection: the server name it asks for (SNI) and the name or
// address its certificate must be issued to.
Protocol::Expected<Protocol::Done> prepareTlsConnection(ssl_st *ssl, const QString &host);

// Why a TLS handshake failed, in the user's words; a certificate that did not pass says so
// first ("Sunucunun sertifikası doğrulanamadı ...").
QString tlsFailureText(ssl_st *ssl, const boost::system::error_code &ec, const QString &host,
                       std::chrono::milliseconds timeout);

} // namespace Server
