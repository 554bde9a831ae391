#pragma once

#include "protocol/records.h"

#include <QString>
#include <QUrl>

namespace Notices {

// The payment page's address for the session's customer and the balance CariDurumVer gave:
// the host, "/tahsilkart.html?carino=", the customer number, "&sube=MERKEZ&firmasi=", the
// customer name, "&bakiye=", the balance, then the signing user, the time and the signature
// (which a page that does not check them ignores). Every value is percent-encoded, so a name
// with "&", "#", "+", blanks or Turkish letters arrives whole.
QUrl paymentPageAddress(const QUrl &host, const Protocol::TSonucBilgisi &bilgi, const QString &bakiye, qint64 now);

// Where the page is opened.
enum class PaymentOpening {
    InTab,          // the tab's own web view
    Chrome,         // Google Chrome or Chromium, maximized
    DefaultBrowser, // the desktop's browser
};
PaymentOpening choosePaymentOpening(bool hasWebView, const QString &chromePath);

// "Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"
QString balanceFailureText();
// "Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"
QString unsafeSystemText();

} // namespace Notices
