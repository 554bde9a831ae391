// Who may call what, against the real server: every operation that names a customer or one of
// his documents by number is answered only to a caller with credentials who may use that
// customer, and the password of a user goes only to whoever gives it.

#include "methodcalls.h"

#include "tests/support/httpclient.h"

#include "protocol/catalogue.h"
#include "protocol/codec.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <iostream>
#include <thread>
#include <tuple>

using namespace MethodTests;
using namespace Qt::StringLiterals;

namespace {

struct NumberedCall
{
    const char *operation;
    Values inputs;
};

class Access : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (!s_server->ok())
            return;
        const Calls calls(*s_server);
        s_owner = calls.login(u"BAYI2"_s);
        s_dealer = calls.login(u"BAYI"_s);
        s_rep = calls.login(u"TEMSILCI"_s);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    // Every operation that names a customer, an order, a statement row, a card payment or a
    // basket line by number, with numbers of BAYI2's customer account.
    static std::vector<NumberedCall> victimsCalls()
    {
        const DatabaseView db(*s_server);
        const qint32 carino = s_owner.FCARINO;
        const auto first = [&](const QString &sql) {
            const QVariant v = db.scalar(sql, {carino});
            EXPECT_TRUE(v.isValid()) << sql.toStdString();
            return qint32(v.toInt());
        };
        const qint32 order = first(u"SELECT MIN(idno) FROM siparisler WHERE carino = ?"_s);
        const qint32 invoiceRow =
            first(u"SELECT MIN(idno) FROM cari_hareketler WHERE carino = ? AND fatura IS NOT NULL"_s);
        const qint32 collectionRow =
            first(u"SELECT MIN(idno) FROM cari_hareketler WHERE carino = ? AND tahsilat IS NOT NULL"_s);
        const qint32 payment = first(u"SELECT MIN(sirano) FROM sanalpos WHERE carino = ?"_s);
        const qint32 basketLine = first(u"SELECT MIN(sirano) FROM sepet WHERE carino = ?"_s);
        const qint32 part = first(u"SELECT MIN(stokno) FROM stok_hareketleri WHERE carino = ?"_s);
        const double today = oleDay(QDate::currentDate());
        return {
            {"YenilerVer2", {carino}},
            {"KampanyaliVer2", {carino, qint32(3)}},
            {"StokHareketVer", {carino, part}},
            {"SepetVer2", {carino}},
            {"SepetSecimGuncelle", {basketLine, qint32(1)}},
            {"CariVadeGunGecmismiBul", {carino}},
            {"OncekiSiparisler", {carino}},
            {"SiparisAyrintisi2", {carino, order}},
            {"SiparisAytintisiDip", {qint32(0), order}},
            {"CariEkstreVer", {carino}},
            {"FaturaGetir", {carino, invoiceRow}},
            {"FaturaAltGetir", {invoiceRow}},
            {"Tahsilat", {collectionRow}},
            {"SanalposSiranoVer", {collectionRow}},
            {"SAnalPosPdfVer", {payment}},
            {"BakiyelerVer2", {carino}},
            {"TumSiparislerVer", {carino, qint32(0)}},
            {"CariDurumVer", {carino}},
            // idno is the caller's own number; the customer is the victim's.
            {"RaporGetir", {qint32(6), qint32(6), qint32(0), carino, u"."_s, today, today}},
        };
    }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_owner;
    static Protocol::TSonucBilgisi s_dealer;
    static Protocol::TSonucBilgisi s_rep;
};

Support::AppServer *Access::s_server = nullptr;
Protocol::TSonucBilgisi Access::s_owner;
Protocol::TSonucBilgisi Access::s_dealer;
Protocol::TSonucBilgisi Access::s_rep;

// The caller's own user number where the call names one.
Values asCaller(Values inputs, const char *operation, const Protocol::TSonucBilgisi &caller)
{
    if (std::string_view(operation) == "RaporGetir")
        inputs[2] = qint32(caller.FSirano);
    return inputs;
}

TEST_F(Access, EveryNumberOfAnotherCustomerIsRefused)
{
    const std::vector<NumberedCall> calls = victimsCalls();
    int made = 0;
    int refused = 0;
    // The numbers are real: their owner gets every answer.
    for (const NumberedCall &c : calls) {
        SCOPED_TRACE(c.operation);
        auto answer = Calls(*s_server).as(s_owner.FADI).call(c.operation, asCaller(c.inputs, c.operation, s_owner));
        EXPECT_TRUE(answer) << answer.error().message.toStdString();
    }
    // A dealer of another account and a representative whom the customer is not assigned to.
    for (const Protocol::TSonucBilgisi *other : {&s_dealer, &s_rep}) {
        const Calls as = Calls(*s_server).as(other->FADI);
        for (const NumberedCall &c : calls) {
            SCOPED_TRACE(std::string(c.operation) + " as " + other->FADI.toStdString());
            auto answer = as.call(c.operation, asCaller(c.inputs, c.operation, *other));
            ++made;
            if (!answer && as.lastStatus() == 403)
                ++refused;
            ASSERT_FALSE(answer);
            EXPECT_EQ(as.lastStatus(), 403) << answer.error().message.toStdString();
        }
    }
    std::cout << "calls refused across customers: " << refused << " of " << made << '\n';
    EXPECT_EQ(refused, made);
}

TEST_F(Access, NumbersNeedCredentialsThatMatch)
{
    const Values own{qint32(s_dealer.FCARINO)};
    const struct
    {
        const char *what;
        QString user;
        QString password;
        int status;
    } cases[] = {
        {"none", QString(), QString(), 401},
        {"wrong password", s_dealer.FADI, u"9999"_s, 401},
        {"unknown user", u"KIMSEYOK"_s, demoPassword(), 401},
        {"inactive user", u"PASIF"_s, demoPassword(), 401},
        {"right", s_dealer.FADI, demoPassword(), 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Calls as = Calls(*s_server).as(c.user, c.password);
        auto answer = as.call("OncekiSiparisler", own);
        EXPECT_EQ(answer ? 200 : as.lastStatus(), c.status);
    }
    // Another user's number in a report request is refused even for the manager.
    const double today = oleDay(QDate::currentDate());
    const Calls manager(*s_server);
    auto report =
        manager.call("RaporGetir", {qint32(6), qint32(6), qint32(s_rep.FSirano), qint32(0), u"."_s, today, today});
    ASSERT_FALSE(report);
    EXPECT_EQ(manager.lastStatus(), 403);
}

TEST_F(Access, ThePasswordAndTheCardGoOnlyToTheirOwner)
{
    const struct
    {
        const char *what;
        QString user;
        QString password;
        QString expected;
    } cases[] = {
        {"no credentials", QString(), QString(), QString()},
        {"wrong password", u"BAYI2"_s, u"1111"_s, QString()},
        {"another user's right ones", u"BAYI"_s, demoPassword(), QString()},
        {"the owner", u"BAYI2"_s, demoPassword(), demoPassword()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Calls as = Calls(*s_server).as(c.user, c.password);
        const bool owner = !c.expected.isEmpty();
        const Protocol::Value record = as.value("BuyukGetir", {u"PC-BAYI2"_s});
        ASSERT_TRUE(std::holds_alternative<Protocol::TSonucBilgisi>(record));
        const auto &r = std::get<Protocol::TSonucBilgisi>(record);
        EXPECT_TRUE(r.FVarmi);
        EXPECT_EQ(r.FADI, owner ? u"BAYI2"_s : QString());
        EXPECT_EQ(r.FSIFRE, c.expected);
        EXPECT_EQ(r.FCARINO, owner ? s_owner.FCARINO : 0);
        EXPECT_EQ(r.FCariAdi.isEmpty(), !owner);
        EXPECT_EQ(r.FSaticiAdi.isEmpty(), !owner);
        // The card: balance, tax number, phones, address and contact only for its own user.
        const Protocol::Value card = as.value("MobilCariBilgisiGetir", {qint32(0), u"PC-BAYI2"_s});
        ASSERT_TRUE(std::holds_alternative<Protocol::TMobilCariBilgisi>(card));
        const auto &k = std::get<Protocol::TMobilCariBilgisi>(card);
        EXPECT_EQ(k.FSIFRE, c.expected);
        EXPECT_EQ(k.FBILGISAYARID, u"PC-BAYI2"_s);
        if (owner) {
            for (const QString *field : {&k.FVERGIDAIRESI, &k.FADRES1, &k.FSEHIR, &k.FCARIADI, &k.FKULLANICIADI})
                EXPECT_FALSE(field->isEmpty());
        } else {
            for (const QString *field : {&k.FVERGINO, &k.FVERGIDAIRESI, &k.FTEL1, &k.FADRES1, &k.FSEHIR,
                                         &k.FYETKILI, &k.FCARIADI, &k.FKULLANICIADI, &k.FSATICIADI})
                EXPECT_TRUE(field->isEmpty()) << field->toStdString();
            EXPECT_EQ(k.FCARINO, 0);
            EXPECT_TRUE(k.FTLBORC == 0 && k.FTLALACAK == 0 && k.FTLBAKIYE == 0);
            EXPECT_TRUE(k.FTEL2.isEmpty() && k.FGSM.isEmpty() && k.FFAX1.isEmpty() && k.FEMAIL.isEmpty());
        }
    }
}

TEST_F(Access, ARecordOfAnotherCustomerIsRefusedWith403)
{
    // The dealer's own record naming BAYI2's account, and his own record with BAYI2's account
    // beside it; nothing of BAYI2's changes.
    Protocol::TSonucBilgisi theirs = s_dealer;
    theirs.FCARINO = s_owner.FCARINO;
    const qint32 victim = qint32(s_owner.FCARINO);
    const qint32 part = qint32(DatabaseView(*s_server).scalar(u"SELECT MIN(stokno) FROM stoklar"_s).toInt());
    const NumberedCall calls[] = {
        {"StokAraGetirZerva", {u"FREN"_s, theirs}},
        {"SepetSayisi", {theirs}},
        {"SepetHepsiniSil", {theirs}},
        {"SepetEkle2",
         {s_dealer, victim, part, u"X"_s, u"Y"_s, 1.0, 20.0, 10.0, 0.0, qint32(0), qint32(0), 0.0, 0.0, 0.0}},
        {"SiparisKaydet", {s_dealer, victim, qint32(2), qint32(1), QString(), qint32(0), qint32(1)}},
    };
    const auto basket = [&] {
        return DatabaseView(*s_server).scalar(u"SELECT COUNT(*) FROM sepet WHERE carino = ?"_s, {victim}).toInt();
    };
    const int before = basket();
    const Calls as = Calls(*s_server).as(s_dealer.FADI);
    for (const NumberedCall &c : calls) {
        SCOPED_TRACE(c.operation);
        auto answer = as.call(c.operation, c.inputs);
        ASSERT_FALSE(answer);
        EXPECT_EQ(as.lastStatus(), 403) << answer.error().message.toStdString();
    }
    EXPECT_EQ(basket(), before);
}

TEST_F(Access, AnInactiveUserHearsTheSameWhateverPasswordHeGives)
{
    Protocol::TSonucBilgisi record;
    record.FSirano = DatabaseView(*s_server).scalar(u"SELECT sirano FROM kullanicilar WHERE adi = 'PASIF'"_s).toInt();
    record.FADI = u"PASIF"_s;
    ASSERT_GT(record.FSirano, 0);
    const auto answerTo = [&](const QString &password) {
        const Calls header = Calls(*s_server).as(u"PASIF"_s, password);
        auto byHeader = header.call("OncekiSiparisler", {qint32(0)});
        EXPECT_FALSE(byHeader);
        record.FSIFRE = password;
        const Calls none(*s_server, QString());
        auto byRecord = none.call("SepetSayisi", {record});
        EXPECT_FALSE(byRecord);
        return std::tuple(header.lastStatus(), byHeader ? QString() : byHeader.error().message, none.lastStatus(),
                          byRecord ? QString() : byRecord.error().message);
    };
    const auto right = answerTo(demoPassword());
    EXPECT_EQ(std::get<0>(right), 401);
    EXPECT_EQ(std::get<1>(right), u"Kullanıcı hesabı etkin değil"_s);
    EXPECT_EQ(right, answerTo(u"9999"_s));
    EXPECT_EQ(right, answerTo(u"0000"_s));
}

// The server keeps which customers a representative has; a change of them written behind its
// back (the distributor's own programs assign customers) counts from the next call on.
TEST_F(Access, ARepresentativesCustomersFollowTheirAssignments)
{
    const DatabaseView view(*s_server, true);
    const int repNo = view.scalar(u"SELECT saticino FROM kullanicilar WHERE sirano = ?"_s, {s_rep.FSirano}).toInt();
    const int carino = view.scalar(u"SELECT MIN(carino) FROM satici_cariler WHERE saticino = ?"_s, {repNo}).toInt();
    ASSERT_GT(carino, 0);
    const auto change = [&](const QString &sql) {
        QSqlQuery query(view.db());
        ASSERT_TRUE(query.prepare(sql));
        query.addBindValue(repNo);
        query.addBindValue(carino);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    };
    Protocol::TSonucBilgisi record = s_rep;
    record.FCARINO = carino;
    const Calls as = Calls(*s_server).as(s_rep.FADI);
    const auto searchable = [&] {
        auto answer = as.call("StokAraGetirZerva", {u"FREN"_s, record});
        EXPECT_TRUE(answer || as.lastStatus() == 403) << answer.error().message.toStdString();
        return bool(answer);
    };
    ASSERT_TRUE(searchable());
    ASSERT_TRUE(searchable()); // now from what the server keeps
    change(u"DELETE FROM satici_cariler WHERE saticino = ? AND carino = ?"_s);
    EXPECT_FALSE(searchable());
    EXPECT_FALSE(searchable());
    change(u"INSERT INTO satici_cariler (saticino, carino) VALUES (?, ?)"_s);
    EXPECT_TRUE(searchable());
}

// The throttle over the wire, on a server of its own so that no other test's failures count.
class Guessing : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_server = new Support::AppServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    static Support::HttpReply post(const char *operation, const Values &inputs, const QString &user,
                                   const QString &password)
    {
        const Protocol::Operation &op = Protocol::operation(operation);
        Support::Headers headers;
        if (!user.isEmpty())
            headers.push_back(basicAuthorization(user, password));
        return Support::httpPost(s_server->host(), s_server->port(), Protocol::methodPath("datasnap/", op),
                                 *Protocol::encodeRequest(op, inputs), headers);
    }

    static Support::AppServer *s_server;
};

Support::AppServer *Guessing::s_server = nullptr;

TEST_F(Guessing, AfterTheFreeFailuresEvenTheRightPasswordWaits)
{
    const Protocol::TSonucBilgisi dealer = Calls(*s_server).login(u"BAYI"_s);
    const Values own{qint32(dealer.FCARINO)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post("OncekiSiparisler", own, u"BAYI"_s, u"000%1"_s.arg(i)).status, 401) << i;
    const Support::HttpReply waits = post("OncekiSiparisler", own, u"BAYI"_s, demoPassword());
    EXPECT_EQ(waits.status, 429);
    EXPECT_EQ(waits.header("Retry-After"), "1");
    EXPECT_EQ(Protocol::decodeErrorAnswer(waits.status, waits.body).message,
              u"Hatalı giriş denemeleri nedeniyle beklemeniz gerekiyor. Lütfen 1 saniye sonra tekrar deneyiniz."_s);
    // The login's BuyukGetir hears the same, so the login window can say it.
    EXPECT_EQ(post("BuyukGetir", {u"PC-BAYI"_s}, u"BAYI"_s, demoPassword()).status, 429);
}

TEST_F(Guessing, ASessionRecordIsAPasswordToo)
{
    Protocol::TSonucBilgisi record = Calls(*s_server).login(u"BAYI2"_s);
    const QString right = record.FSIFRE;
    ASSERT_EQ(right, demoPassword());
    // Another name in the record does not escape the count of the user it names by number.
    const QString names[] = {u"BAYI2"_s, u"X"_s, u"Y"_s};
    for (const QString &name : names) {
        record.FADI = name;
        record.FSIFRE = u"0000"_s;
        EXPECT_EQ(post("SepetSayisi", {record}, QString(), QString()).status, 401);
    }
    record.FADI = u"BAYI2"_s;
    record.FSIFRE = right;
    EXPECT_EQ(post("SepetSayisi", {record}, QString(), QString()).status, 429);
}

TEST_F(Guessing, ParallelGuessesGetNoFurtherThanTheFreeOnes)
{
    Calls(*s_server).login(u"BAYI4"_s);
    constexpr int kGuesses = 16;
    std::vector<int> statuses(kGuesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < kGuesses; ++i) {
        threads.emplace_back([&statuses, i] {
            statuses[std::size_t(i)] = post("CariDurumVer", {qint32(3)}, u"BAYI4"_s, u"%1"_s.arg(5000 + i)).status;
        });
    }
    for (std::thread &t : threads)
        t.join();
    const auto checked = std::count(statuses.begin(), statuses.end(), 401);
    EXPECT_LE(checked, 3);
    EXPECT_EQ(checked + std::count(statuses.begin(), statuses.end(), 429), kGuesses);
}

} // namespace
