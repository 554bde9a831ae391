// The two mail operations against the real server: each mail lands in the outbox with
// every field exactly as sent but the password, which is never kept; refused mails leave no row.

#include "tests/appserver/account/methodcalls.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <iostream>

using namespace MethodTests;
using namespace Qt::StringLiterals;

namespace {

// Outbox column names in the order of the sixteen input fields. expectStored uses each index both
// for the sent value and as the failure label, so this list must stay aligned with the fields;
// index 13 is the password column.
const char *const kColumns[] = {"idsi",         "baslik",  "firmaadi", "adres1",    "adres2", "ilce",
                                "sehir",        "telefon", "fax",      "vd",        "vn",     "yetkili",
                                "kullaniciadi", "sifre",   "mail",     "kargoambar"};

// One server is shared by every test in the suite and is created and deleted once. Tests therefore
// compare row counts and cannot assume an empty outbox.
class Mails : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new Support::AppServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // If the shared server failed to start, each test stops here with its error instead of calling
    // a server that is not running.
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    Calls calls() const { return Calls(*s_server); }

    // Sixteen distinct texts, with the characters that break careless SQL or formats.
    static Values fields(const QString &tag)
    {
        Values values;
        for (int i = 0; i < 16; ++i)
            values.push_back(QString(tag + u" %1 'ş\"%%_; DROP TABLE mail_kutusu; --"_s.arg(i)));
        return values;
    }

    // Counts every outbox row, including rows left by earlier tests on the shared server.
    int outboxRows() const { return DatabaseView(*s_server).scalar(u"SELECT COUNT(*) FROM mail_kutusu"_s).toInt(); }

    // The stored row of a mail: the sixteen texts, konu, islem.
    void expectStored(qint32 id, const Values &sent, const QVariant &konu, const QString &operation) const
    {
        const DatabaseView view(*s_server);
        QSqlQuery query(view.db());
        // The list ends with ", " so the four fixed columns can follow at once, landing at
        // positions 16 to 19 after the sixteen texts.
        QString columns;
        for (const char *c : kColumns)
            columns += QLatin1StringView(c) + u", "_s;
        ASSERT_TRUE(query.prepare(u"SELECT "_s + columns +
                                  u"konu, islem, olusturma, gonderildi FROM mail_kutusu"
                                  u" WHERE id = ?"_s));
        query.addBindValue(id);
        ASSERT_TRUE(query.exec());
        ASSERT_TRUE(query.next()) << "no outbox row " << id;
        // sent[13] is the password, and its stored column must read as an empty string. toString
        // gives an empty string for a NULL too.
        for (int i = 0; i < 16; ++i) {
            // The password is never kept.
            const QString expected = i == 13 ? QString() : std::get<QString>(sent[size_t(i)]);
            EXPECT_EQ(query.value(i).toString(), expected) << kColumns[i];
        }
        // Nullness is compared on its own because toString turns both NULL and '' into an empty
        // string, and the next check alone could not tell them apart.
        EXPECT_EQ(query.value(16).isNull(), konu.isNull());
        EXPECT_EQ(query.value(16).toString(), konu.toString());
        EXPECT_EQ(query.value(17).toString(), operation);
        // olusturma only has to hold some value; its time is not checked.
        EXPECT_FALSE(query.value(18).toString().isEmpty());
        EXPECT_EQ(query.value(19).toInt(), 0) << "waiting to be delivered";
    }

    static Support::AppServer *s_server;
};

Support::AppServer *Mails::s_server = nullptr;

TEST_F(Mails, PasswordRequestIsStoredWithAllItsFields)
{
    const Values sent = fields(u"istek"_s);
    const Protocol::Value id = calls().value("MailGonserCari", sent);
    ASSERT_TRUE(std::holds_alternative<qint32>(id));
    // Where a message would be, the request says where it came from: no registered computer.
    expectStored(std::get<qint32>(id), sent,
                 u"DİKKAT: İstek, hiçbir kullanıcıya kayıtlı olmayan bir bilgisayardan geldi."_s,
                 u"MailGonserCari"_s);
}

TEST_F(Mails, MessageIsStoredWithAllItsFieldsAndBody)
{
    const struct
    {
        const char *what;
        QString body;
    } cases[] = {
        {"the body encoding of two lines", u"\"a b\",c"_s},
        {"quotes and percent signs", u"\"x\"\"y\",100%,'; DELETE FROM mail_kutusu; --"_s},
        {"10,000 characters", QString(10000, u'ğ')},
        {"trailing blanks", u"son satır   "_s},
    };
    // The 10,000-character body is accepted here, while RefusedMailsLeaveNoRow expects a body of
    // 10,001 characters to be refused.
    for (const auto &c : cases) {
        Values sent = fields(QString::fromLatin1(c.what));
        sent.push_back(c.body);
        const Protocol::Value id = calls().value("MailGonserCariNormal", sent);
        ASSERT_TRUE(std::holds_alternative<qint32>(id)) << c.what;
        // The body is removed again so that sent holds only the sixteen fields expectStored
        // compares. The body itself is checked through konu.
        sent.pop_back();
        expectStored(std::get<qint32>(id), sent, c.body, u"MailGonserCariNormal"_s);
    }
}

TEST_F(Mails, RefusedMailsLeaveNoRow)
{
    // The starting count is read first because the shared server may hold rows from other tests.
    // The last check only asks that no row was added.
    const int before = outboxRows();
    struct Case
    {
        const char *what;
        const char *operation;
        Values inputs;
    };
    std::vector<Case> cases;
    Values noComputer = fields(u"a"_s);
    // An identifier of blanks only counts as missing.
    noComputer[0] = u"   "_s;
    cases.push_back({"no computer identifier", "MailGonserCari", noComputer});
    Values noTitle = fields(u"b"_s);
    noTitle[1] = QString();
    cases.push_back({"no title", "MailGonserCari", noTitle});
    Values longField = fields(u"c"_s);
    longField[2] = QString(5000, u'x');
    cases.push_back({"a field of 5,000 characters", "MailGonserCari", longField});
    Values overField = fields(u"c2"_s);
    // 501 characters in an address field and 1,001 in the title are one over the sizes, 500 and
    // 1,000, that MailFlood sends and expects to be accepted.
    overField[3] = QString(501, u'ş');
    cases.push_back({"an address of 501 characters", "MailGonserCari", overField});
    Values overTitle = fields(u"c3"_s);
    overTitle[1] = QString(1001, u't');
    cases.push_back({"a title of 1,001 characters", "MailGonserCari", overTitle});
    Values emptyBody = fields(u"d"_s);
    // A body of nothing but spaces and a line break counts as empty.
    emptyBody.push_back(u"  \r\n "_s);
    cases.push_back({"an empty body", "MailGonserCariNormal", emptyBody});
    Values hugeBody = fields(u"e"_s);
    hugeBody.push_back(QString(200001, u'y'));
    cases.push_back({"a body of 200,001 characters", "MailGonserCariNormal", hugeBody});
    Values overBody = fields(u"f"_s);
    overBody.push_back(QString(10001, u'y'));
    cases.push_back({"a body of 10,001 characters", "MailGonserCariNormal", overBody});

    for (const Case &c : cases) {
        auto answer = calls().call(c.operation, c.inputs);
        // Each refusal must come back as an error carrying a message, never as an id.
        ASSERT_FALSE(answer) << c.what;
        EXPECT_FALSE(answer.error().message.isEmpty()) << c.what;
    }
    EXPECT_EQ(outboxRows(), before);
}

// A flood on a server of its own: one computer identifier, then made-up ones, all from one
// address and without credentials, each mail as large as a mail may be.
TEST(MailFlood, IsRefusedAndTheDatabaseGrowsBoundedly)
{
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The empty user name makes these calls carry no credentials.
    const Calls anonymous(server, QString());
    // Each mail is at the size limits: a 1,000-character title, 500 characters in every other
    // field and a 10,000-character body. All of them are two-byte characters in UTF-8.
    const auto mail = [](const QString &computer) {
        Values values;
        for (int i = 0; i < 16; ++i)
            values.push_back(QString(i == 1 ? 1000 : 500, u'ğ'));
        values[0] = computer;
        values.push_back(QString(10000, u'ş'));
        return values;
    };
    const auto rows = [&server] {
        return DatabaseView(server).scalar(u"SELECT COUNT(*) FROM mail_kutusu"_s).toInt();
    };
    // The -wal file is added because, with write-ahead logging, new rows can sit in the log before
    // they reach the main file.
    const auto bytes = [&server] {
        qint64 total = 0;
        for (const QString &suffix : {QString(), u"-wal"_s})
            total += QFileInfo(server.dbPath() + suffix).size();
        return total;
    };
    const int rowsBefore = rows();
    const qint64 bytesBefore = bytes();

    int accepted = 0;
    QString refusal;
    // Of 40 mails from one identifier, 5 are accepted. The rest are refused with a message asking
    // to try again some minutes later.
    for (int i = 0; i < 40; ++i) {
        auto answer = anonymous.call("MailGonserCariNormal", mail(u"SEL-PC"_s));
        accepted += answer ? 1 : 0;
        if (!answer)
            refusal = answer.error().message;
    }
    EXPECT_EQ(accepted, 5) << "per computer identifier in an hour";
    EXPECT_TRUE(refusal.contains(u"dakika sonra tekrar deneyiniz"_s)) << refusal.toStdString();
    // New identifiers get past the per-computer limit but not the per-address limit. The total
    // therefore reaches 10, so only 5 of these 40 are taken.
    for (int i = 0; i < 40; ++i)
        accepted += anonymous.call("MailGonserCariNormal", mail(u"SEL-PC-%1"_s.arg(i))).has_value() ? 1 : 0;
    EXPECT_EQ(accepted, 10) << "per address in an hour";
    EXPECT_EQ(rows(), rowsBefore + 10);
    // dbPath is empty when the server keeps no database file, and then growth cannot be measured.
    if (!server.dbPath().isEmpty()) {
        const qint64 grown = bytes() - bytesBefore;
        std::cout << "database growth under the flood: " << grown << " bytes for 80 mails sent\n";
        // Each accepted mail holds about 18,000 two-byte characters, roughly 36 KB. Ten rows stay
        // well under 1 MiB, but 80 stored mails would pass that limit.
        EXPECT_LT(grown, 1 << 20);
    }
}

// Sixteen distinct plain texts, like Mails::fields but without the special characters, for servers
// outside that fixture.
Values plainFields(const QString &tag)
{
    Values values;
    for (int i = 0; i < 16; ++i)
        values.push_back(QString(tag + u" %1"_s.arg(i)));
    return values;
}

TEST(MailFlood, AFullOutboxRefusesNewMailInTurkish)
{
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    {
        // Mails waiting for a relay that never came, put in the way the outbox keeps them.
        const DatabaseView db(server, true);
        QSqlQuery insert(db.db());
        // The recursive CTE counts i from 1 to 500, giving 500 rows that wait unsent (gonderildi
        // 0), each with its own identifier.
        ASSERT_TRUE(insert.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                                u" INSERT INTO mail_kutusu (olusturma, islem, idsi, baslik, gonderildi)"
                                u" SELECT '2026-01-01 00:00:00', 'MailGonserCari', 'PC-' || i, 'x', 0 FROM n"_s))
            << insert.lastError().text().toStdString();
    }
    Values sent = plainFields(u"dolu"_s);
    sent.push_back(u"mesaj"_s);
    auto answer = Calls(server).call("MailGonserCariNormal", sent);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message,
              u"Gönderilmeyi bekleyen ileti sayısı sınıra ulaştı; iletiniz alınamadı. Lütfen daha sonra tekrar "
              u"deneyiniz."_s);
    // The count is still 500, so the refused mail added no row.
    EXPECT_EQ(DatabaseView(server).scalar(u"SELECT COUNT(*) FROM mail_kutusu"_s).toInt(), 500);
}

} // namespace
