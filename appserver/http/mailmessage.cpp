#include "mailmessage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace Http {

QStringList decodeMessageLines(const QString &konu)
{
    QStringList lines;
    if (konu.isEmpty())
        return lines;
    QString line;
    qsizetype i = 0;
    const qsizetype n = konu.size();
    while (i <= n) {
        line.clear();
        if (i < n && konu.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (konu.at(i) == u'"') {
                    if (i + 1 < n && konu.at(i + 1) == u'"') {
                        line += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                line += konu.at(i++);
            }
            // Anything between a closing quote and the next comma belongs to the line too.
            while (i < n && konu.at(i) != u',')
                line += konu.at(i++);
        } else {
            while (i < n && konu.at(i) != u',')
                line += konu.at(i++);
        }
        lines.append(line);
        ++i; // past the comma (or the end)
    }
    return lines;
}

bool isPlainAddress(const QString &address)
{
    // \A and \z: "$" would also match before a final line feed, and let it through.
    static const QRegularExpression pattern(
        u"\\A[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]{1,64}@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\z"_s);
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

namespace {

// Whatever a header value came from (the settings, a stored row), it holds no line break nor
// any other control character: one would end the header and start another.
QByteArray headerValue(const QString &text)
{
    QByteArray value = text.toLatin1();
    value.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return value;
}

// A header value of free text: line breaks become blanks, then one RFC 2047 encoded word per
// piece of at most 45 bytes of UTF-8 (whole characters), so no line grows past 78.
QByteArray encodedWords(const QString &text)
{
    QString flat = text;
    for (QChar &c : flat) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    QByteArray out;
    QByteArray piece;
    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + piece.toBase64() + "?=";
        piece.clear();
    };
    for (qsizetype i = 0; i < flat.size(); ++i) {
        qsizetype len = flat.at(i).isHighSurrogate() && i + 1 < flat.size() ? 2 : 1;
        const QByteArray bytes = flat.mid(i, len).toUtf8();
        if (piece.size() + bytes.size() > 45)
            flush();
        piece += bytes;
        i += len - 1;
    }
    flush();
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QString bodyText(const OutboxMail &mail)
{
    const bool request = mail.operation == u"MailGonserCari"_s;
    QStringList text;
    if (request) {
        text << u"B2B programından şifre değiştirme isteği geldi."_s;
        if (!mail.konu.isEmpty())
            text << mail.konu; // whether it came from the named user's own computer
        text << QString();
    } else {
        text << u"B2B programından müşteri mesajı:"_s << QString();
        text << decodeMessageLines(mail.konu);
        text << QString() << u"-----"_s;
    }
    const auto field = [&text](const QString &caption, const QString &value) { text << caption + u": "_s + value; };
    field(u"Firma Adı"_s, mail.firmaadi);
    field(u"Adres"_s, mail.adres1);
    field(u"Adres2"_s, mail.adres2);
    field(u"İlçe/Şehir"_s, mail.ilce + u" / "_s + mail.sehir);
    field(u"Telefon/Fax"_s, mail.telefon + u" / "_s + mail.fax);
    field(u"Vergi Dairesi / No"_s, mail.vd + u" / "_s + mail.vn);
    field(u"Yetkili"_s, mail.yetkili);
    field(u"Kullanıcı Adı"_s, mail.kullaniciadi);
    field(u"Mail"_s, mail.mail);
    if (request)
        field(u"Kargo Ambar"_s, mail.kargoambar);
    field(u"Bilgisayar ID"_s, mail.idsi);
    field(u"Gönderim"_s, mail.created);
    if (request)
        text << QString() << u"Şifre güvenlik nedeniyle bu iletide yer almaz."_s;
    return text.join(u"\r\n"_s) + u"\r\n"_s;
}

} // namespace

QByteArray composeMail(const OutboxMail &mail, const QString &from, const QString &to, const QDateTime &now)
{
    const QByteArray fromAddress = headerValue(from);
    const QByteArray toAddress = headerValue(to);
    QByteArray head;
    // A numeric zone offset, which every reader understands (Qt would write the zone's name).
    head += "Date: " + QLocale::c().toString(now, u"ddd, dd MMM yyyy HH:mm:ss"_s).toLatin1();
    const int offset = now.offsetFromUtc() / 60;
    head += QByteArray(offset < 0 ? " -" : " +") + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') +
            QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + "\r\n";
    head += "From: " + encodedWords(u"Varsel B2B"_s) + " <" + fromAddress + ">\r\n";
    head += "To: <" + toAddress + ">\r\n";
    if (isPlainAddress(mail.mail))
        head += "Reply-To: <" + headerValue(mail.mail) + ">\r\n";
    const QString subject = mail.firmaadi.trimmed().isEmpty() ? mail.baslik : mail.baslik + u" - "_s + mail.firmaadi;
    head += "Subject: " + encodedWords(subject) + "\r\n";
    const QByteArray domain = toAddress.mid(toAddress.indexOf('@') + 1);
    head += "Message-ID: <varsel-b2b." + QByteArray::number(mail.id) + '.' +
            QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain + ">\r\n";
    head += "X-Varsel-Islem: " + headerValue(mail.operation) + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: text/plain; charset=UTF-8\r\n";
    head += "Content-Transfer-Encoding: base64\r\n";
    return head + "\r\n" + base64Lines(bodyText(mail).toUtf8());
}

} // namespace Http
