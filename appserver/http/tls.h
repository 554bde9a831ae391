#pragma once

#include "listener.h"

#include "protocol/expected.h"

#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>

namespace Http {

// The server's TLS settings from a certificate chain and its private key, both PEM files:
// TLS 1.2 and newer only. The error names the file and says what is wrong with it: missing
// or unreadable, not PEM, or a key that does not belong to the certificate.
Protocol::Expected<std::shared_ptr<boost::asio::ssl::context>> serverTlsContext(const std::string &certificateFile,
                                                                                const std::string &keyFile);

// Serves one accepted connection as HTTP over TLS (the listener's TLS half, built apart).
void startTlsConnection(boost::asio::ip::tcp::socket &&socket, Service &service, const Limits &limits,
                        boost::asio::ssl::context &context);

} // namespace Http
