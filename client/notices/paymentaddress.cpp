#include "paymentaddress.h"

#include "protocol/passwordhash.h"
#include "protocol/paymentlink.h"

using namespace Qt::StringLiterals;

namespace Notices {

QUrl paymentPageAddress(const QUrl &host, const Protocol::TSonucBilgisi &bilgi, const QString &bakiye, qint64 now)
{
    Protocol::PaymentLink link;
    link.carino = bilgi.FCARINO;
    link.firmasi = bilgi.FCariAdi;
    link.bakiye = bakiye;
    link.kullanici = bilgi.FADI;
    link.zaman = now;
    // Never keyed with the password itself: an address left in a browser's history must not
    // give it away to a quick search of four digits.
    link.imza = Protocol::paymentSignature(link, Protocol::paymentKey(bilgi.FADI, bilgi.FSIFRE));
    return Protocol::paymentAddress(host.toString(QUrl::RemoveQuery | QUrl::RemoveFragment), link);
}

PaymentOpening choosePaymentOpening(bool hasWebView, const QString &chromePath)
{
    if (hasWebView)
        return PaymentOpening::InTab;
    if (!chromePath.trimmed().isEmpty())
        return PaymentOpening::Chrome;
    return PaymentOpening::DefaultBrowser;
}

QString balanceFailureText()
{
    return u"Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"_s;
}

QString unsafeSystemText()
{
    return u"Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"_s;
}

} // namespace Notices
