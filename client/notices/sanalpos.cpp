#include "sanalpos.h"

#include "client/platform/services.h"
#include "client/server/callpatterns.h"
#include "client/session/addresses.h"
#include "client/session/browser.h"
#include "client/session/messagedialog.h"
#include "client/session/webtrust.h"

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

#ifdef B2B_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

using namespace Qt::StringLiterals;

namespace Notices {

bool SanalPosView::hasWebView()
{
#ifdef B2B_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

SanalPosView::SanalPosView(SanalPosHost host, QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(host))
{
    setObjectName(u"sanalpos"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
#ifdef B2B_HAVE_WEBENGINE
    auto *view = new QWebEngineView(this);
    Session::acceptPinnedServerCertificate(view->page());
    connect(view, &QWebEngineView::loadFinished, this, &SanalPosView::pageLoaded);
    m_view = view;
#else
    m_note = new QLabel(this);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_view = m_note;
#endif
    m_view->setObjectName(u"sitem"_s);
    layout->addWidget(m_view);
}

QString SanalPosView::fetchBalance()
{
    if (!m_host.bagc || !m_host.sbilgi)
        return {};
    Server::Connection copy = m_host.bagc->copy();
    if (!Server::openWithRetry(copy, false))
        return {};
    QString balance;
    {
        Server::TServerMethods1Client proxy(copy);
        if (auto fetched = proxy.CariDurumVer(m_host.sbilgi->FCARINO))
            balance = *fetched;
    }
    copy.close();
    return balance;
}

void SanalPosView::open()
{
    m_lastOpening.reset();
    const QString balance = fetchBalance();
    if (balance.isEmpty()) {
        Session::MessageDialog(balanceFailureText(), Session::DialogKind::Error, Session::DialogButton::Ok);
        if (m_host.showStockList)
            m_host.showStockList();
        return;
    }
    m_lastAddress =
        paymentPageAddress(Session::paymentHost(), *m_host.sbilgi, balance, QDateTime::currentSecsSinceEpoch());
    const QString chrome = Session::chromePath();
    const PaymentOpening opening = choosePaymentOpening(hasWebView(), chrome);
    m_lastOpening = opening;
    switch (opening) {
    case PaymentOpening::InTab:
#ifdef B2B_HAVE_WEBENGINE
        static_cast<QWebEngineView *>(m_view)->setUrl(m_lastAddress);
#endif
        return;
    case PaymentOpening::Chrome:
        // The address is encoded already; Chrome gets it as it stands, maximized.
        if (Platform::services().startProgram(chrome,
                                              {u"--start-maximized"_s, m_lastAddress.toString(QUrl::FullyEncoded)})) {
            if (m_note)
                m_note->setText(u"Ödeme sayfası tarayıcınızda açıldı."_s);
            return;
        }
        break;
    case PaymentOpening::DefaultBrowser:
        if (Platform::services().openUrl(m_lastAddress)) {
            if (m_note)
                m_note->setText(u"Ödeme sayfası tarayıcınızda açıldı."_s);
            return;
        }
        break;
    }
    Session::MessageDialog(unsafeSystemText(), Session::DialogKind::Warning, Session::DialogButton::Ok);
}

} // namespace Notices
