#pragma once

// Throw-away certificates for the TLS tests, made with the openssl command in a temporary
// folder: a certificate authority, a server certificate it issued for 127.0.0.1 (with its
// key), and, to be refused, a second authority that issued nothing the server holds and a
// key that belongs to no certificate. Nothing here is trusted by the system.
//
//     Support::Certificates certs;
//     ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
//     options.tlsCertificate = certs.serverCertificate(); options.tlsKey = certs.serverKey();

#include <QString>

#include <memory>

namespace Support {

class Certificates final
{
public:
    Certificates();
    ~Certificates();
    Certificates(const Certificates &) = delete;
    Certificates &operator=(const Certificates &) = delete;

    bool ok() const;
    QString error() const;

    QString authority() const;         // PEM of the authority's certificate
    QString serverCertificate() const; // PEM, issued by authority() for IP 127.0.0.1 only
    QString serverKey() const;         // PEM, unencrypted
    QString otherAuthority() const;    // PEM of an authority that issued nothing here
    QString otherKey() const;          // PEM, a key of no certificate here
    QString folder() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Support
