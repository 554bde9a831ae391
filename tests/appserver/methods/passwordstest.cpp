// Passwords at rest: the hash and the payment key, what the seeded rows keep, and a row from
// before hashes that its user's next sign-in turns into one, on a real database (SQLite, and
// PostgreSQL in the _postgres run) through the gate every call passes.

#include "appserver/methods/gate.h"
#include "appserver/store/database.h"
#include "appserver/store/passwords.h"
#include "appserver/store/sql.h"
#include "protocol/passwordhash.h"
#include "tests/support/testdatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sodium.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks how passwords are kept and checked: the argon2id hash and its salt, the 32-byte payment
// key derived from user name and password, the seeded users, and the rewriting of plaintext or
// weaker rows at sign-in. The pure functions are tested directly. The rest runs through
// Methods::Gate against one database shared by the whole Passwords suite, so each test changes a
// different user's row (BAYI2, BAYI4, TEMSILCI2) and none depends on another's order. kParameters
// is the prefix every current hash must start with: algorithm, version, memory cost in KiB, passes
// and lanes, as in libsodium's encoded string.
const QString kParameters = u"$argon2id$v=19$m=19456,t=2,p=1$"_s;

TEST(PasswordHash, HashesVerifyOnlyTheirOwnPassword)
{
    // A fixed salt makes the hash reproducible, which the seeded rows rely on; the salt must have
    // the expected length, and the five-byte "short" salt yields an empty string instead of a
    // hash.
    const QByteArray salt(Protocol::kSaltBytes, 'x');
    const QString made = Protocol::hashPasswordWithSalt(u"1234"_s, salt);
    EXPECT_TRUE(made.startsWith(kParameters)) << made.toStdString();
    EXPECT_EQ(Protocol::hashPasswordWithSalt(u"1234"_s, salt), made) << "the seed's hashes are the same every run";
    EXPECT_NE(Protocol::hashPasswordWithSalt(u"1234"_s, QByteArray(Protocol::kSaltBytes, 'y')), made);
    EXPECT_TRUE(Protocol::hashPasswordWithSalt(u"1234"_s, "short").isEmpty());

    // hashPassword draws a salt of its own, so two hashes of the same password differ yet both
    // start with kParameters; the non-ASCII letter also exercises how the text is encoded before
    // hashing.
    const QString random = Protocol::hashPassword(u"Şifre 1"_s);
    EXPECT_TRUE(random.startsWith(kParameters));
    EXPECT_NE(Protocol::hashPassword(u"Şifre 1"_s), random) << "every hash has its own salt";

    // Each case points at one of the two hashes above. Matching is exact: one changed digit, an
    // extra digit, a trailing space, an empty password, upper case with a dotted İ, or Ş written
    // as S all fail.
    const struct
    {
        const QString *hash;
        QString password;
        bool matches;
    } cases[] = {
        {&made, u"1234"_s, true},       {&made, u"1235"_s, false},      {&made, u"12345"_s, false},
        {&made, QString(), false},      {&made, u"1234 "_s, false},     {&random, u"Şifre 1"_s, true},
        {&random, u"ŞİFRE 1"_s, false}, {&random, u"Sifre 1"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Protocol::passwordHashMatches(*c.hash, c.password), c.matches) << c.password.toStdString();

    // What is no hash of ours matches nothing, whatever it holds.
    for (const QString &stored : {u"1234"_s, QString(), u"$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaA"_s,
                                  QString(kParameters + u"bm90$bm90"_s)})
        EXPECT_FALSE(Protocol::passwordHashMatches(stored, u"1234"_s)) << stored.toStdString();
}

// paymentKey gives 32 bytes from name and password. It normalises the name, so " bayi " and "BAYI"
// give the same key, and it changes with either name or password. The four password bytes never
// appear in it, and an empty password gives an empty key.
TEST(PasswordHash, PaymentKeyIsSlowlyMadeOfNameAndPassword)
{
    const QByteArray key = Protocol::paymentKey(u"BAYI"_s, u"1234"_s);
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(Protocol::paymentKey(u" bayi "_s, u"1234"_s), key) << "the name as the row keeps it";
    EXPECT_NE(Protocol::paymentKey(u"BAYI2"_s, u"1234"_s), key) << "each user has his own salt";
    EXPECT_NE(Protocol::paymentKey(u"BAYI"_s, u"1235"_s), key);
    EXPECT_FALSE(key.contains("1234"));
    EXPECT_TRUE(Protocol::paymentKey(u"BAYI"_s, QString()).isEmpty());
}

// The suite's database is opened once in SetUpTestSuite and kept in static pointers, so row
// changes made by one test are seen by the tests after it.
class Passwords : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_place = new Support::TestDatabase(s_dir->filePath(u"p.db"_s));
        ASSERT_FALSE(s_place->url().isEmpty()) << s_place->error().toStdString();
        Store::OpenOptions options;
        options.seedParts = 20;
        auto opened = Store::Database::open(s_place->url(), options);
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        // release() hands the Database from its owner to the static raw pointer; TearDownTestSuite
        // deletes it, then the test database, then the directory, the reverse of the order of
        // creation.
        s_db = opened->release();
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        delete s_place;
        delete s_dir;
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void; a failed query is recorded and an invalid QVariant returned, whose
    // toString() is empty.
    static QVariant value(const QString &sql, const QVariantList &binds = {})
    {
        auto v = Store::scalar(s_db->connection(), sql, binds);
        EXPECT_TRUE(v) << (v ? std::string() : v.error().message.toStdString());
        return v ? *v : QVariant();
    }
    // A fatal failure here returns only from this helper, not from the calling test, which goes on
    // to its next check.
    static void run(const QString &sql, const QVariantList &binds = {})
    {
        auto done = Store::exec(s_db->connection(), sql, binds);
        ASSERT_TRUE(done) << done.error().message.toStdString();
    }
    // The sifre column of the user whose name matches exactly; empty when there is no such row.
    static QString stored(const QString &name)
    {
        return value(u"SELECT sifre FROM kullanicilar WHERE adi = ?"_s, {name}).toString();
    }

    // A sign-in on a gate of its own (nothing kept from an earlier one): the status, and the
    // password the caller is taken to have proved.
    static std::pair<int, QString> signIn(const QString &name, const QString &password)
    {
        // A new Gate per call, so no throttle count or earlier success carries over from one
        // sign-in to the next; the address is from the range reserved for documentation.
        Methods::Gate gate;
        auto verified = gate.verify(s_db->connection(), {name, password}, u"192.0.2.1"_s, {}, "oturum");
        // A refusal carries its status (401 for a wrong password here) and no password; otherwise
        // the Caller's password is the text the gate accepted, which these tests expect to be the
        // typed password, not the stored hash.
        if (const auto *refusal = std::get_if<Methods::Refusal>(&verified))
            return {refusal->status, QString()};
        return {200, std::get<Methods::Caller>(verified).password};
    }

    static QTemporaryDir *s_dir;
    static Support::TestDatabase *s_place;
    static Store::Database *s_db;
};

QTemporaryDir *Passwords::s_dir = nullptr;
Support::TestDatabase *Passwords::s_place = nullptr;
Store::Database *Passwords::s_db = nullptr;

// Every seeded row must be either a demo user with a current hash and a payment key for the shared
// demo password "1234", or a user who is not a demo user with no password at all. Seven demo users
// are expected, and BAYI must sign in with "1234".
TEST_F(Passwords, TheSeedKeepsNoPasswordAsTyped)
{
    auto rows = Store::exec(s_db->connection(), u"SELECT adi, sifre, odeme_anahtari, demo FROM kullanicilar"_s);
    ASSERT_TRUE(rows);
    int demoUsers = 0;
    while (rows->next()) {
        SCOPED_TRACE(rows->value(0).toString().toStdString());
        const QString sifre = rows->value(1).toString();
        if (rows->value(3).toInt() != 1) {
            // The users behind the order history sign in nowhere until they are given a password.
            EXPECT_TRUE(sifre.isEmpty()) << sifre.toStdString();
            continue;
        }
        ++demoUsers;
        EXPECT_TRUE(sifre.startsWith(kParameters)) << sifre.toStdString();
        // The column keeps the key as the lowercase hex that QByteArray::toHex produces, so the
        // comparison is between strings.
        EXPECT_EQ(rows->value(2).toString(),
                  QString::fromLatin1(Protocol::paymentKey(rows->value(0).toString(), u"1234"_s).toHex()))
            << "a demo user can open the payment page at once";
    }
    EXPECT_EQ(demoUsers, 7);
    EXPECT_EQ(signIn(u"BAYI"_s, u"1234"_s), std::pair(200, u"1234"_s));
}

// Makes a row from before hashes: plaintext '4321' and no payment key. A wrong guess leaves it
// untouched; the right one is accepted and rewrites the row as a current hash plus the key for
// BAYI2 and 4321. Later sign-ins are checked against the hash, and a hash already at current
// settings is not rewritten.
TEST_F(Passwords, ARowFromBeforeHashesSignsInAndKeepsAHashFromThen)
{
    run(u"UPDATE kullanicilar SET sifre = '4321', odeme_anahtari = '' WHERE adi = 'BAYI2'"_s);
    EXPECT_EQ(signIn(u"BAYI2"_s, u"4322"_s).first, 401);
    EXPECT_EQ(stored(u"BAYI2"_s), u"4321"_s) << "a wrong password changes nothing";

    EXPECT_EQ(signIn(u"BAYI2"_s, u"4321"_s), std::pair(200, u"4321"_s));
    const QString hash = stored(u"BAYI2"_s);
    EXPECT_TRUE(hash.startsWith(kParameters)) << hash.toStdString();
    EXPECT_TRUE(Protocol::passwordHashMatches(hash, u"4321"_s));
    EXPECT_EQ(value(u"SELECT odeme_anahtari FROM kullanicilar WHERE adi = 'BAYI2'"_s).toString(),
              QString::fromLatin1(Protocol::paymentKey(u"BAYI2"_s, u"4321"_s).toHex()));

    // From then on the hash signs him in, and nothing else does.
    EXPECT_EQ(signIn(u"BAYI2"_s, u"4321"_s).first, 200);
    EXPECT_EQ(signIn(u"BAYI2"_s, u"4322"_s).first, 401);
    EXPECT_EQ(stored(u"BAYI2"_s), hash) << "a hash of today's settings is kept as it is";

    // The session record is checked the same way.
    Protocol::TSonucBilgisi record;
    // verifyRecord takes row number, name and password from a session record and is expected to
    // accept and refuse as sign-in does, so a trailing space in FSIFRE is refused.
    record.FSirano = value(u"SELECT sirano FROM kullanicilar WHERE adi = 'BAYI2'"_s).toInt();
    record.FADI = u"BAYI2"_s;
    record.FSIFRE = u"4321"_s;
    Methods::Gate gate;
    EXPECT_TRUE(
        std::holds_alternative<Methods::Caller>(gate.verifyRecord(s_db->connection(), record, u"192.0.2.1"_s, {})));
    record.FSIFRE = u"4321 "_s;
    EXPECT_TRUE(
        std::holds_alternative<Methods::Refusal>(gate.verifyRecord(s_db->connection(), record, u"192.0.2.1"_s, {})));
}

TEST_F(Passwords, ANewPasswordLeavesNothingOfTheOldOneRemembered)
{
    // Found right once, so remembered; then the row gets another password.
    ASSERT_EQ(signIn(u"BAYI4"_s, u"1234"_s).first, 200);
    ASSERT_TRUE(Store::passwordMatches(stored(u"BAYI4"_s), u"1234"_s));
    // keptPassword returns the new hash and its payment key together, and the UPDATE writes both
    // in one statement so the two columns change at once.
    const Store::KeptPassword next = Store::keptPassword(u"BAYI4"_s, u"9753"_s);
    run(u"UPDATE kullanicilar SET sifre = ?, odeme_anahtari = ? WHERE adi = 'BAYI4'"_s, {next.hash, next.paymentKey});
    EXPECT_EQ(signIn(u"BAYI4"_s, u"1234"_s).first, 401);
    EXPECT_FALSE(Store::passwordMatches(stored(u"BAYI4"_s), u"1234"_s));
    EXPECT_EQ(signIn(u"BAYI4"_s, u"9753"_s).first, 200);
}

TEST_F(Passwords, AHashOfWeakerSettingsIsMadeAgainAtSignIn)
{
    // An argon2id hash made with one pass and 8 MiB (8192 KiB), below the two passes and 19456 KiB
    // of kParameters; the 4 is the length of "1234", not a cost.
    char weaker[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str_alg(weaker, "1234", 4, 1, 8 * 1024 * 1024, crypto_pwhash_ALG_ARGON2ID13), 0);
    run(u"UPDATE kullanicilar SET sifre = ? WHERE adi = 'TEMSILCI2'"_s, {QString::fromLatin1(weaker)});
    EXPECT_TRUE(Protocol::passwordHashOutdated(QString::fromLatin1(weaker)));
    // A wrong password must not start a rehash, so the weaker string stays as it was; only the
    // right one replaces it with a hash at current settings, which still verifies afterwards.
    EXPECT_EQ(signIn(u"TEMSILCI2"_s, u"1235"_s).first, 401);
    EXPECT_EQ(stored(u"TEMSILCI2"_s), QString::fromLatin1(weaker));
    EXPECT_EQ(signIn(u"TEMSILCI2"_s, u"1234"_s).first, 200);
    EXPECT_TRUE(stored(u"TEMSILCI2"_s).startsWith(kParameters));
    EXPECT_EQ(signIn(u"TEMSILCI2"_s, u"1234"_s).first, 200);
}

TEST(PasswordsOfAnOlderDatabase, EveryUserSignsInAndGetsHisHash)
{
    // A database from before hashes: no payment key column, every password as typed.
    QTemporaryDir dir;
    Support::TestDatabase place(dir.filePath(u"old.db"_s));
    ASSERT_FALSE(place.url().isEmpty()) << place.error().toStdString();
    Store::OpenOptions options;
    options.seedParts = 20;
    {
        // The first connection lives only in this block and is gone before the second open.
        // Dropping odeme_anahtari and setting every password to 'eski-' plus the name (BAYI gets
        // eski-BAYI) turns the seeded data into a database from before hashes.
        auto made = Store::Database::open(place.url(), options);
        ASSERT_TRUE(made) << made.error().message.toStdString();
        const QSqlDatabase db = (*made)->connection();
        for (const QString &sql : {u"ALTER TABLE kullanicilar DROP COLUMN odeme_anahtari"_s,
                                   u"UPDATE kullanicilar SET sifre = 'eski-' || adi"_s})
            ASSERT_TRUE(Store::exec(db, sql)) << sql.toStdString();
    }
    // Opening the altered file again must succeed and leave an odeme_anahtari column, since the
    // loop below reads it.
    auto opened = Store::Database::open(place.url(), options);
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    const QSqlDatabase db = (*opened)->connection();
    auto names = Store::exec(db, u"SELECT adi FROM kullanicilar WHERE aktif = 1 AND demo = 1 ORDER BY sirano"_s);
    ASSERT_TRUE(names);
    QStringList users;
    while (names->next())
        users.append(names->value(0).toString());
    // Only active demo users are signed in; six are expected. Each gets a fresh gate so earlier
    // sign-ins add no throttle counts.
    ASSERT_EQ(users.size(), 6);
    for (const QString &name : users) {
        SCOPED_TRACE(name.toStdString());
        Methods::Gate gate;
        // Each old plaintext password is accepted and the row is replaced at once by a current
        // hash and the key for the same name and old password.
        const auto verified = gate.verify(db, {name, u"eski-"_s + name}, u"192.0.2.1"_s, {}, {});
        EXPECT_TRUE(std::holds_alternative<Methods::Caller>(verified));
        auto row = Store::exec(db, u"SELECT sifre, odeme_anahtari FROM kullanicilar WHERE adi = ?"_s, {name});
        ASSERT_TRUE(row && row->next());
        EXPECT_TRUE(row->value(0).toString().startsWith(kParameters));
        EXPECT_EQ(row->value(1).toString(), QString::fromLatin1(Protocol::paymentKey(name, u"eski-"_s + name).toHex()));
    }
}

} // namespace
