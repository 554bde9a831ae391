// The distributor's mail as the outbox writes it: whatever the customer's fields hold, no
// header gains a line, a bare line feed included.

#include "appserver/http/mailmessage.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The lines of the header block, split where CRLF ends them.
QList<QByteArray> headerLines(const QByteArray &message)
{
    const qsizetype end = message.indexOf("\r\n\r\n");
    const QByteArray block = message.left(end);
    QList<QByteArray> lines;
    for (qsizetype from = 0; from <= block.size();) {
        qsizetype to = block.indexOf("\r\n", from);
        if (to < 0)
            to = block.size();
        lines.append(block.mid(from, to - from));
        from = to + 2;
    }
    return lines;
}

TEST(MailHeaders, NoLineBreakOfAFieldReachesTheHeaders)
{
    const struct
    {
        const char *what;
        QString mail;
        QString replyTo; // the header's value; empty: no Reply-To at all
    } cases[] = {
        {"plain address", u"ayse@ozyedek.test"_s, u"<ayse@ozyedek.test>"_s},
        {"bare line feed at the end", u"ayse@ozyedek.test\n"_s, {}},
        {"bare line feed and a header", u"ayse@ozyedek.test\nBcc: kotu@niyet.test"_s, {}},
        {"carriage return and line feed", u"ayse@ozyedek.test\r\nBcc: kotu@niyet.test"_s, {}},
        {"bare carriage return", u"ayse@ozyedek.test\rBcc: kotu@niyet.test"_s, {}},
        {"line feed in the middle", u"ayse@oz\nyedek.test"_s, {}},
        {"angle brackets", u"a>b@c.test"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Http::OutboxMail mail;
        mail.id = 7;
        mail.operation = u"MailGonserCariNormal\nBcc: x@y.test"_s;
        mail.baslik = u"Konu\nBcc: x@y.test"_s;
        mail.firmaadi = u"Firma"_s;
        mail.mail = c.mail;
        mail.konu = u"mesaj"_s;
        const QByteArray message =
            Http::composeMail(mail, u"b2b@varsel.test\r\nBcc: from@x.test"_s, u"siparis@varsel.test\n"_s,
                              QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
        QByteArray replyTo;
        for (const QByteArray &line : headerLines(message)) {
            // A header of its own ("Name: value") or the folded rest of one; no other break.
            EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << line.toStdString();
            EXPECT_TRUE(line.startsWith(' ') || line.indexOf(": ") > 0) << line.toStdString();
            EXPECT_FALSE(line.startsWith("Bcc")) << line.toStdString();
            if (line.startsWith("Reply-To: "))
                replyTo = line.mid(10).trimmed();
        }
        EXPECT_EQ(QString::fromLatin1(replyTo), c.replyTo);
    }
}

} // namespace
