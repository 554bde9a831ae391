// The same schema and seed on PostgreSQL. Runs when a cluster is given (see
// tests/support/testdatabase.h: ./test starts one) on which the test may create databases;
// skipped otherwise.

#include "storefixture.h"

#include "appserver/store/sql.h"
#include "appserver/store/users.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace StoreTest {
namespace {

// Each test gets its own PostgreSQL database, named from the process id. SetUp creates it through
// an admin connection and TearDown drops it. StoreFixture::SetUp still runs, so the SQLite store
// `db` is there to compare against.
class Postgres : public StoreFixture
{
protected:
    void SetUp() override
    {
        // An empty admin URL means no cluster was given. GTEST_SKIP returns from SetUp, so neither
        // the base SetUp nor the test body runs, and m_admin stays invalid for TearDown.
        const QString admin = Support::postgresAdminUrl();
        if (admin.isEmpty())
            GTEST_SKIP() << "no PostgreSQL cluster is given (B2B_TEST_POSTGRES_URL or B2B_TEST_POSTGRES_URL_FILE)";
        StoreFixture::SetUp();

        QUrl url(admin);
        // The process id keeps two test programs on the same cluster from using the same database
        // name.
        m_name = u"varsel_store_test_%1"_s.arg(QCoreApplication::applicationPid());
        m_admin = Support::openDatabase(admin, u"pg-admin"_s);
        ASSERT_TRUE(m_admin.isOpen()) << m_admin.lastError().text().toStdString();
        // The name is made here from the process id, never from outside input.
        (void)Store::exec(m_admin, u"DROP DATABASE IF EXISTS "_s + m_name);
        // CREATE fails if the name already exists. The unchecked DROP IF EXISTS just before it
        // clears a database left behind by an earlier run with the same process id.
        auto created = Store::exec(m_admin, u"CREATE DATABASE "_s + m_name);
        ASSERT_TRUE(created) << created.error().message.toStdString();
        // The URL keeps the admin's scheme, credentials, host and port, and only its path is
        // replaced, so the store under test connects to the new database.
        url.setPath(u"/"_s + m_name);
        m_url = url.toString();
    }

    void TearDown() override
    {
        // This is invalid when SetUp skipped before adding the connection. WITH (FORCE) drops the
        // database even if other sessions are still connected to it.
        if (m_admin.isValid()) {
            m_admin.close();
            m_admin.open();
            (void)Store::exec(m_admin, u"DROP DATABASE IF EXISTS "_s + m_name + u" WITH (FORCE)"_s);
            m_admin.close();
        }
        // The handle is released first, so no QSqlDatabase copy of the named connection is alive
        // when it is removed.
        m_admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"pg-admin"_s);
    }

    QString m_name;
    QString m_url;
    QSqlDatabase m_admin;
};

// The store is opened with the same seed size and anchor as the SQLite fixture, so the two engines
// should hold identical rows table by table.
TEST_F(Postgres, HoldsTheSameSeedAndGeneratesKeysAfterIt)
{
    Store::OpenOptions options;
    options.seedParts = kParts;
    options.seedAnchor = anchor();
    {
        auto opened = Store::Database::open(m_url, options);
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        Store::Database &pg = **opened;
        EXPECT_TRUE(pg.isPostgres());

        for (const QString &table : {u"stoklar"_s, u"cariler"_s, u"kullanicilar"_s, u"siparis_satirlari"_s,
                                     u"cari_hareketler"_s, u"sepet"_s}) {
            // This is the column each table's digest is ordered by: carino for cariler, stokno for
            // stoklar, idno for cari_hareketler, and sirano for all others.
            const QString key = table == u"cariler"_s           ? u"carino"_s
                                : table == u"stoklar"_s         ? u"stokno"_s
                                : table == u"cari_hareketler"_s ? u"idno"_s
                                                                : u"sirano"_s;
            EXPECT_EQ(digest(pg.connection(), table, key), digest(db->connection(), table, key)) << table.toStdString();
        }
        // sanalpos is compared on its own because it holds binary data, which each engine stores
        // in a different column type.
        EXPECT_EQ(digest(pg.connection(), u"sanalpos"_s, u"sirano"_s),
                  digest(db->connection(), u"sanalpos"_s, u"sirano"_s))
            << "bytes survive both engines";

        // New rows get keys after the seeded ones.
        const qint64 last = count(pg.connection(), u"SELECT MAX(sirano) FROM sepet"_s);
        // The returned id must lie above the largest seeded sirano. That can only hold if the
        // identity sequence was moved past the seeded keys rather than starting from 1.
        auto id =
            Store::insertReturningId(pg.connection(), u"INSERT INTO sepet (carino, stokno, tarih) VALUES (?, ?, ?)"_s,
                                     {1, 1, u"2025-03-10 10:00:00"_s}, u"sirano"_s);
        ASSERT_TRUE(id) << id.error().message.toStdString();
        EXPECT_GT(*id, last);

        ASSERT_TRUE(pg.registerComputer(u"PC-PG"_s, u"BAYI"_s));
        ASSERT_TRUE(pg.registerComputer(u"PC-PG"_s, u"BAYI2"_s)) << "registering again moves the computer";
        auto user = Store::sessionUserForComputer(pg.connection(), u"PC-PG"_s);
        ASSERT_TRUE(user && user->has_value());
        EXPECT_EQ((*user)->name, u"BAYI2"_s);
        // BAYI2 is bound to customer 2 in the seed, and the session lookup reads that from the new
        // registration.
        EXPECT_EQ((*user)->customerNo, 2);
        EXPECT_EQ(pg.demoUsers().size(), db->demoUsers().size());
    }
    // A second open finds the schema and keeps the data.
    auto again = Store::Database::open(m_url, options);
    ASSERT_TRUE(again) << again.error().message.toStdString();
    // If the second open seeded again, or recreated the schema, this count would differ from
    // kParts.
    EXPECT_EQ(count((*again)->connection(), u"SELECT COUNT(*) FROM stoklar"_s), kParts);
}

} // namespace
} // namespace StoreTest
