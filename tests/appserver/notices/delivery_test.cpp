// The outbox delivered to a real SMTP server (python3-aiosmtpd on loopback): what arrives,
// STARTTLS, a relay that is down and then up, a relay that refuses, and a restart.

#include "tests/appserver/account/methodcalls.h"
#include "tests/support/mailrelay.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace MethodTests;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The one recipient every server built by deliveringTo is given. Tests compare the relay's RCPT TO
// list and the To header against it, so any smuggled address would show up as a difference.
const QString kDistributor = u"siparis@varsel.test"_s;

// A server that delivers to the relay, tries again after 1 s and gives up on a try after timeout s.
Support::AppServer::Options deliveringTo(const Support::MailRelay &relay, QString dbUrl = {}, int timeout = 5)
{
    Support::AppServer::Options options;
    // An empty dbUrl is passed on unchanged. The restart test hands in a shared sqlite path here
    // so a second server can reuse the first one's outbox.
    options.dbUrl = std::move(dbUrl);
    options.extraArgs = {u"--smtp"_s,       relay.url(), u"--mail-to"_s,      kDistributor,
                         u"--smtp-retry"_s, u"1"_s,      u"--smtp-timeout"_s, QString::number(timeout)};
    // A relay started without TLS has an empty certificate, and then no --smtp-ca is given. A TLS
    // relay's certificate is passed so the server can verify the relay during STARTTLS.
    if (!relay.certificate().isEmpty())
        options.extraArgs << u"--smtp-ca"_s << relay.certificate();
    return options;
}

// The sixteen card texts of a mail; the title and the password as given.
Values mailFields(const QString &title, const QString &password)
{
    // The order matters because tests index into the list: index 12 is the user name and index 13
    // is the password. MailGonserCariNormal takes one more value, pushed after these sixteen.
    return {u"PC-7"_s,
            title,
            u"Öz Yedek Parça & Tic."_s,
            u"Atatürk Cad. 5"_s,
            u"Kat 2"_s,
            u"Çankaya"_s,
            u"Ankara"_s,
            u"0312 000 00 00"_s,
            u"0312 000 00 01"_s,
            u"Çankaya VD"_s,
            u"1234567890"_s,
            u"Ayşe Işık"_s,
            u"ayse"_s,
            password,
            u"ayse@ozyedek.test"_s,
            u"Yurtiçi"_s};
}

// Polls until the condition holds or the time runs out.
bool eventually(const std::function<bool()> &condition, std::chrono::seconds timeout = 30s)
{
    // steady_clock is used so that a change of wall-clock time cannot stretch or cut the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so a condition that already holds returns true
    // without sleeping. Each miss costs 100 ms until the deadline has passed.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// One outbox row as the tests read it. state is the gonderildi column: the tests below expect 0
// while waiting, 1 once sent and 2 after a refusal. tries is deneme and answer is the relay's
// reply text.
struct OutboxRow
{
    // A row that could not be read keeps -1, so a missing row never matches a state of 0, 1 or 2
    // that a test waits for.
    int state = -1;
    int tries = 0;
    QString answer;
};

OutboxRow outboxRow(const Support::AppServer &server, qint32 id)
{
    // A fresh DatabaseView on every call lets polling through eventually see the server's latest
    // commits. A failed prepare or exec, or an unknown id, returns the default row.
    const DatabaseView view(server);
    QSqlQuery query(view.db());
    OutboxRow row;
    if (query.prepare(u"SELECT gonderildi, deneme, sunucu_cevabi FROM mail_kutusu WHERE id = ?"_s)) {
        query.addBindValue(id);
        if (query.exec() && query.next())
            row = OutboxRow{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString()};
    }
    return row;
}

qint32 send(const Support::AppServer &server, const char *operation, const Values &inputs)
{
    const Protocol::Value id = Calls(server).value(operation, inputs);
    // Gives the new outbox id, or 0 when the answer is not a qint32. The callers' ASSERT_GT(id, 0)
    // then turns that 0 into a failure.
    return std::holds_alternative<qint32>(id) ? std::get<qint32>(id) : 0;
}

TEST(MailDelivery, MessageArrivesOverStartTlsWithItsHeadersAndBody)
{
    // tls = true makes the relay offer STARTTLS, and deliveringTo then also passes the relay's
    // certificate.
    Support::MailRelay relay({.tls = true});
    ASSERT_TRUE(relay.start()) << relay.error().toStdString();
    Support::AppServer server(deliveringTo(relay));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    // A title with a line break that tries to add a recipient, a body in the client's encoding.
    Values message = mailFields(u"Sipariş sorusu\r\nBcc: kotu@niyet.test"_s, u"gizli-sifre-123"_s);
    // The body is sent as comma-separated quoted fields. Each field becomes one line and a doubled
    // quote becomes one quote, so "x""y" arrives as x"y, as the body check below expects.
    message.push_back(u"\"Merhaba, iyi günler\",\"x\"\"y\",son satır"_s);
    const qint32 id = send(server, "MailGonserCariNormal", message);
    ASSERT_GT(id, 0);

    const auto mails = relay.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    const Support::RelayedMail &mail = mails.first();
    EXPECT_TRUE(mail.startTls) << "the relay offers STARTTLS, so it is used";
    EXPECT_EQ(mail.rcptTo, QStringList{kDistributor}) << "no recipient smuggled in through the title";
    EXPECT_EQ(Support::headerValue(mail.content, "To"), u"<"_s + kDistributor + u">"_s);
    // In the expected subject the title's CR and LF each became a space, giving two spaces before
    // "Bcc". It is followed by " - " and the company name from field 2.
    EXPECT_EQ(Support::headerValue(mail.content, "Subject"),
              u"Sipariş sorusu  Bcc: kotu@niyet.test - Öz Yedek Parça & Tic."_s);
    EXPECT_TRUE(Support::headerValue(mail.content, "Bcc").isEmpty());
    EXPECT_EQ(Support::headerValue(mail.content, "Reply-To"), u"<ayse@ozyedek.test>"_s);
    const QString body = Support::bodyText(mail.content);
    EXPECT_TRUE(body.contains(u"Merhaba, iyi günler\r\nx\"y\r\nson satır\r\n"_s)) << body.toStdString();
    EXPECT_TRUE(body.contains(u"Firma Adı: Öz Yedek Parça & Tic."_s));
    EXPECT_TRUE(body.contains(u"İlçe/Şehir: Çankaya / Ankara"_s));
    EXPECT_TRUE(body.contains(u"Yetkili: Ayşe Işık"_s));
    // The password is checked in the decoded body and again in the raw message, which also covers
    // every header.
    EXPECT_FALSE(body.contains(u"gizli-sifre-123"_s));
    EXPECT_FALSE(mail.content.contains("gizli-sifre-123"));

    // The relay receives the mail before the outbox row is updated, so the row is polled rather
    // than read once. One try with a 250 answer means the first attempt succeeded.
    ASSERT_TRUE(eventually([&] { return outboxRow(server, id).state == 1; }));
    EXPECT_EQ(outboxRow(server, id).tries, 1);
    EXPECT_TRUE(outboxRow(server, id).answer.startsWith(u"250"_s)) << outboxRow(server, id).answer.toStdString();
}

TEST(MailDelivery, PasswordRequestArrivesWithoutThePassword)
{
    Support::MailRelay relay;
    ASSERT_TRUE(relay.start()) << relay.error().toStdString();
    Support::AppServer server(deliveringTo(relay));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    // MailGonserCari takes only the sixteen fields and no body. Its mail instead says where the
    // request came from; here PC-7 is registered to no user.
    ASSERT_GT(send(server, "MailGonserCari", mailFields(u"Şifre Değiştirme İsteği"_s, u"eski-sifre-987"_s)), 0);
    const auto mails = relay.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(Support::bodyText(mails.first().content)
                    .contains(u"DİKKAT: İstek, hiçbir kullanıcıya kayıtlı olmayan bir bilgisayardan geldi."_s));
    EXPECT_FALSE(mails.first().startTls) << "this relay offers no STARTTLS";
    EXPECT_EQ(Support::headerValue(mails.first().content, "Subject"),
              u"Şifre Değiştirme İsteği - Öz Yedek Parça & Tic."_s);
    const QString body = Support::bodyText(mails.first().content);
    EXPECT_TRUE(body.contains(u"Kullanıcı Adı: ayse"_s));
    EXPECT_TRUE(body.contains(u"Kargo Ambar: Yurtiçi"_s));
    EXPECT_FALSE(body.contains(u"eski-sifre-987"_s));
}

// A password change request says whether it came from the computer of the user it names.
TEST(MailDelivery, PasswordRequestSaysWhoseComputerItCameFrom)
{
    Support::MailRelay relay;
    ASSERT_TRUE(relay.start()) << relay.error().toStdString();
    Support::AppServer server(deliveringTo(relay));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // At least two seeded users are needed: one owns PC-7 and the other is named by a request sent
    // from it.
    ASSERT_GE(server.users().size(), 2);
    const QString owner = server.users().at(0).name;
    const QString other = server.users().at(1).name;
    ASSERT_TRUE(server.registerComputer(u"PC-7"_s, owner));

    struct Case
    {
        QString named;
        QString says;
    };
    // The owner is named in lower case, so the first text appears only if matching a name to the
    // registered computer ignores case.
    const Case cases[] = {
        {owner.toLower(), u"İstek, bu kullanıcıya kayıtlı bilgisayardan geldi."_s},
        {other, u"DİKKAT: İstek, bu kullanıcının değil %1 kullanıcısının bilgisayarından geldi."_s.arg(owner)},
    };
    for (const Case &c : cases) {
        Values fields = mailFields(u"Şifre Değiştirme İsteği"_s, QString());
        // Index 12 is the user-name field. The name in the request, compared with the computer's
        // owner, decides which text the body carries.
        fields[12] = c.named;
        ASSERT_GT(send(server, "MailGonserCari", fields), 0) << c.named.toStdString();
    }
    const auto mails = relay.waitForMails(2);
    ASSERT_EQ(mails.size(), 2);
    for (const Case &c : cases) {
        // The two mails may arrive in either order, so each case is searched for among all the
        // mails rather than matched by position.
        const bool found = std::any_of(mails.cbegin(), mails.cend(), [&](const Support::RelayedMail &m) {
            const QString body = Support::bodyText(m.content);
            return body.contains(u"Kullanıcı Adı: "_s + c.named) && body.contains(c.says);
        });
        EXPECT_TRUE(found) << c.named.toStdString();
    }
}

TEST(MailDelivery, RelayDownThenUpDeliversExactlyOnce)
{
    Support::MailRelay relay; // not started yet: nothing listens on its port
    // The server starts even though nothing answers at the relay's address; delivery fails only
    // once it is tried.
    Support::AppServer server(deliveringTo(relay));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    Values message = mailFields(u"Bekleyen mail"_s, QString());
    message.push_back(u"tek satır"_s);
    const qint32 id = send(server, "MailGonserCariNormal", message);
    ASSERT_GT(id, 0);
    // The first try cannot connect. It leaves state 0 and records the connection error as the
    // answer, and deliveringTo's 1 s retry keeps trying.
    ASSERT_TRUE(eventually([&] { return outboxRow(server, id).tries >= 1; }));
    const OutboxRow waiting = outboxRow(server, id);
    EXPECT_EQ(waiting.state, 0) << "a relay that cannot be reached is tried again";
    EXPECT_FALSE(waiting.answer.isEmpty());

    // Starting the relay now lets one of the later retries succeed.
    ASSERT_TRUE(relay.start()) << relay.error().toStdString();
    ASSERT_EQ(relay.waitForMails(1).size(), 1);
    ASSERT_TRUE(eventually([&] { return outboxRow(server, id).state == 1; }));
    // Several more passes of the outbox: nothing is sent again.
    QThread::msleep(3000);
    // With a 1 s retry, 3 s cover several passes. A second mail here would mean a row already
    // marked sent was picked up again.
    EXPECT_EQ(relay.mails().size(), 1);
}

TEST(MailDelivery, RefusedMailIsMarkedFailedWithTheRelaysAnswer)
{
    // The relay answers with a 5xx reply. The server must treat this as final (state 2), unlike
    // the unreachable relay, which is tried again.
    Support::MailRelay relay({.refuse = u"550 5.7.1 Bu alici icin mail kabul edilmiyor"_s});
    ASSERT_TRUE(relay.start()) << relay.error().toStdString();
    Support::AppServer server(deliveringTo(relay));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    const qint32 id = send(server, "MailGonserCari", mailFields(u"Şifre Değiştirme İsteği"_s, QString()));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(eventually([&] { return outboxRow(server, id).state == 2; }));
    const OutboxRow row = outboxRow(server, id);
    EXPECT_EQ(row.tries, 1) << "a permanent refusal is not tried again";
    EXPECT_TRUE(row.answer.startsWith(u"550 5.7.1"_s)) << row.answer.toStdString();
    EXPECT_TRUE(relay.mails().isEmpty());
}

TEST(MailDelivery, SlowRelayIsTriedAgainAfterItsTimeOut)
{
    // The relay takes 4 s to answer while the server gives up after 1 s, so every try times out
    // before any confirmation comes.
    Support::MailRelay slow({.delaySeconds = 4});
    ASSERT_TRUE(slow.start()) << slow.error().toStdString();
    Support::AppServer server(deliveringTo(slow, {}, 1)); // gives up on a relay after 1 s
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    const qint32 id = send(server, "MailGonserCari", mailFields(u"Şifre Değiştirme İsteği"_s, QString()));
    ASSERT_GT(id, 0);
    // 20 s leave room for several rounds of a 1 s timeout followed by a 1 s retry wait.
    ASSERT_TRUE(eventually([&] { return outboxRow(server, id).tries >= 1; }, 20s));
    const OutboxRow row = outboxRow(server, id);
    EXPECT_NE(row.state, 1) << "a mail the relay did not confirm is not reported as sent";
    EXPECT_NE(row.state, 2) << "a time-out is tried again";
}

TEST(MailDelivery, MailsWaitWithoutRelayAndGoOutAfterRestart)
{
    QTemporaryDir folder; // the database outlives the first server
    // Both servers open this one file. The file lives in the temporary folder, which is removed
    // when folder goes out of scope at the end of the test.
    const QString dbUrl = u"sqlite:"_s + folder.filePath(u"varsel.db"_s);
    qint32 id = 0;
    {
        // Without extra arguments the server has no --smtp, so the mail must wait untried. After
        // 1.5 s both state and tries are still 0.
        Support::AppServer::Options options;
        options.dbUrl = dbUrl;
        Support::AppServer withoutRelay(options);
        ASSERT_TRUE(withoutRelay.ok()) << withoutRelay.error().toStdString();
        id = send(withoutRelay, "MailGonserCari", mailFields(u"Şifre Değiştirme İsteği"_s, QString()));
        ASSERT_GT(id, 0);
        QThread::msleep(1500);
        EXPECT_EQ(outboxRow(withoutRelay, id).state, 0);
        EXPECT_EQ(outboxRow(withoutRelay, id).tries, 0);
    }
    // withoutRelay was destroyed at the closing brace, so only the restarted server uses the file,
    // and it must pick up the row left waiting.
    Support::MailRelay relay;
    ASSERT_TRUE(relay.start()) << relay.error().toStdString();
    Support::AppServer restarted(deliveringTo(relay, dbUrl));
    ASSERT_TRUE(restarted.ok()) << restarted.error().toStdString();
    ASSERT_EQ(relay.waitForMails(1).size(), 1);
    ASSERT_TRUE(eventually([&] { return outboxRow(restarted, id).state == 1; }));
}

} // namespace
