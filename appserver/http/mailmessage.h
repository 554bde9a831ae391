#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Http {

// One row of the outbox as the mail operations stored it.
struct OutboxMail
{
    qint64 id = 0;
    QString operation; // "MailGonserCari" (password change request) or "MailGonserCariNormal"
    QString created;   // when the customer sent it, as stored
    QString idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, mail,
        kargoambar;
    QString konu; // the message body as the client encodes it (empty for the request)
};

// The lines of a message body that the client sent joined with "," (a line holding a quote,
// a comma or a blank or control character comes in double quotes, its quotes doubled).
QStringList decodeMessageLines(const QString &konu);

// A mailbox address we are willing to write into a header: local@domain, printable ASCII,
// no blanks, quotes, angle brackets or line breaks.
bool isPlainAddress(const QString &address);

// The whole message (headers and body, CRLF line ends) for the distributor. The subject is
// written as an encoded word and the body in base64, so nothing the customer typed can
// start a header line or end the message. The customer's password never appears in it.
QByteArray composeMail(const OutboxMail &mail, const QString &from, const QString &to, const QDateTime &now);

} // namespace Http
