/*
 * Builds and reads payment page addresses. paymentSignedText joins the link's fields in a fixed
 * order, and paymentSignature computes an HMAC-SHA256 of that text under the given key, written as
 * hex. paymentAddress puts the fields and the signature into a percent-encoded query.
 * paymentLinkFrom parses such a query back into a PaymentLink without checking imza.
 */
#include "paymentlink.h"

#include <QMessageAuthenticationCode>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace Protocol {

QByteArray paymentSignedText(const PaymentLink &link)
{
    // imza is left out, since it is computed over this text. Numbers are written as decimal
    // digits.
    return QByteArray::number(link.carino) + '\n' + link.sube.toUtf8() + '\n' + link.firmasi.toUtf8() + '\n' +
           link.bakiye.toUtf8() + '\n' + link.kullanici.toUtf8() + '\n' + QByteArray::number(link.zaman);
}

QString paymentSignature(const PaymentLink &link, const QByteArray &key)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(paymentSignedText(link), key, QCryptographicHash::Sha256).toHex());
}

QUrl paymentAddress(const QString &base, const PaymentLink &link)
{
    // Everything but unreserved characters is escaped, whatever QUrl would leave as it is.
    const auto value = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QString address = base;
    if (!address.endsWith(u'/'))
        address += u'/';
    address += u"tahsilkart.html?carino="_s + QString::number(link.carino) + u"&sube="_s + value(link.sube) +
               u"&firmasi="_s + value(link.firmasi) + u"&bakiye="_s + value(link.bakiye) + u"&kullanici="_s +
               value(link.kullanici) + u"&zaman="_s + QString::number(link.zaman) + u"&imza="_s + value(link.imza);
    return QUrl(address, QUrl::StrictMode);
}

PaymentLink paymentLinkFrom(const QString &query)
{
    QString text = query;
    // A "+" is read as a space, as form encoding writes it, before QUrlQuery decodes the rest. An
    // encoded plus (%2B) still decodes to "+".
    text.replace(u'+', u"%20"_s);
    const QUrlQuery parsed(text);
    const auto value = [&parsed](const QString &key) { return parsed.queryItemValue(key, QUrl::FullyDecoded); };
    PaymentLink link;
    // A missing or non-numeric carino or zaman becomes 0, and a missing text field becomes empty,
    // replacing sube's default "MERKEZ".
    link.carino = value(u"carino"_s).toInt();
    link.sube = value(u"sube"_s);
    link.firmasi = value(u"firmasi"_s);
    link.bakiye = value(u"bakiye"_s);
    link.kullanici = value(u"kullanici"_s);
    link.zaman = value(u"zaman"_s).toLongLong();
    link.imza = value(u"imza"_s);
    return link;
}

} // namespace Protocol
