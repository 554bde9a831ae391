#include "webtrust.h"

#include "servertrust.h"

#ifdef B2B_HAVE_WEBENGINE
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#endif

namespace Session {

void acceptPinnedServerCertificate(QWebEnginePage *page)
{
#ifdef B2B_HAVE_WEBENGINE
    QObject::connect(page, &QWebEnginePage::certificateError, page, [](const QWebEngineCertificateError &error) {
        if (passesWithPinnedCertificate(error.certificateChain(), error.url().host())) {
            QWebEngineCertificateError accepted = error;
            accepted.acceptCertificate();
        }
    });
#else
    (void)page;
#endif
}

} // namespace Session
