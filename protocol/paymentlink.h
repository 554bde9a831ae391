#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Protocol {

// What the payment page is opened with. The page shows the name and balance as they come;
// the signature ties them and the customer number to a user who may pay for that customer,
// so an address with another customer's number is refused.
struct PaymentLink
{
    qint32 carino = 0;
    QString sube = QStringLiteral("MERKEZ");
    QString firmasi;   // customer name
    QString bakiye;    // balance, as CariDurumVer gave it
    QString kullanici; // the signing user
    qint64 zaman = 0;  // seconds since 1970 (UTC) when the address was made
    QString imza;      // hex HMAC-SHA256 of the fields above, keyed with the user's payment key
};

// The text that is signed: the fields in a fixed order, one per line.
QByteArray paymentSignedText(const PaymentLink &link);
// key: the signing user's paymentKey (passwordhash.h), never the password itself, so an
// address that is seen gives no password: each guess at it costs a whole Argon2id run.
QString paymentSignature(const PaymentLink &link, const QByteArray &key);

// https://HOST/tahsilkart.html?carino=..&sube=MERKEZ&firmasi=..&bakiye=..&kullanici=..&zaman=..&imza=..
// in this order, every value percent-encoded as a query value (so "&", "#", "+" and blanks
// in a name arrive whole). base is the scheme and host, with or without a trailing "/".
QUrl paymentAddress(const QString &base, const PaymentLink &link);

// The link a query names (decoded); the signature is not checked here.
PaymentLink paymentLinkFrom(const QString &query);

} // namespace Protocol
