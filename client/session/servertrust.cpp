#include "servertrust.h"

#include "client/server/serversession.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

namespace Session {

void trustPinnedCertificateForWeb()
{
#if QT_CONFIG(ssl)
    const QString file = Server::ServerSession::instance().pinnedCertificate();
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> pinned = QSslCertificate::fromPath(file, QSsl::Pem);
    if (pinned.isEmpty())
        return; // the command line has already refused such a file
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(pinned);
    QSslConfiguration::setDefaultConfiguration(configuration);
#endif
}

bool passesWithPinnedCertificate(const QList<QSslCertificate> &chain, const QString &hostName)
{
#if QT_CONFIG(ssl)
    if (chain.isEmpty() || Server::ServerSession::instance().pinnedCertificate().isEmpty())
        return false;
    // The default configuration holds the pinned file since trustPinnedCertificateForWeb().
    return QSslCertificate::verify(chain, hostName).isEmpty();
#else
    Q_UNUSED(chain);
    Q_UNUSED(hostName);
    return false;
#endif
}

} // namespace Session
