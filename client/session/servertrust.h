#pragma once

#include <QList>
#include <QString>

class QSslCertificate;

namespace Session {

// The certificate file pinned with --server-cert is the application server's. The server's
// web pages (pictures, request form) come from the same host over https, so Qt's own web
// traffic trusts that file too, besides the system's store, which the other hosts (address
// echo, payment page, downloads) need. Call once a QCoreApplication exists; without a
// pinned file nothing changes.
void trustPinnedCertificateForWeb();

// For a web view that refused a certificate: true when the chain the server presented is
// valid for hostName with the pinned file trusted (false without a pinned file).
bool passesWithPinnedCertificate(const QList<QSslCertificate> &chain, const QString &hostName);

} // namespace Session
