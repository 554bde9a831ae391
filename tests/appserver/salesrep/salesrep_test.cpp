// The customer selection's server side against the real server: which customers a user
// sees and finds, the state lists and their counts, and the PDF reports.

#include "tests/appserver/account/methodcalls.h"

#include <QSet>
#include <QSqlQuery>

using namespace MethodTests;
using namespace Qt::StringLiterals;
using Protocol::ColumnKind;

namespace {

// The fixture starts one server for the suite and signs in four users once. The records they get
// back are passed as the first input of the calls being tested. If the server did not start, the
// sign-ins are skipped and SetUp fails each test.
class SalesRep : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        if (!s_server->ok())
            return;
        const Calls calls(*s_server);
        s_rep = calls.login(u"TEMSILCI"_s);
        s_rep2 = calls.login(u"TEMSILCI2"_s);
        s_manager = calls.login(u"YONETICI"_s);
        s_dealer = calls.login(u"BAYI"_s);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    Calls calls() const { return Calls(*s_server); }
    // A report request goes with the credentials of the user it names by number (idno).
    Calls callsOf(const Values &reportRequest) const
    {
        // Index 2 of a report request is the user's number. std::get throws if it is not a qint32.
        // A number that matches none of the four users, such as 999999 or 7, falls back to the
        // default credentials.
        const qint32 idno = std::get<qint32>(reportRequest[2]);
        for (const Protocol::TSonucBilgisi *user : {&s_rep, &s_rep2, &s_manager, &s_dealer}) {
            if (user->FSirano == idno)
                return calls().as(user->FADI);
        }
        return calls();
    }

    // Collects the CARINO values of all rows. Duplicates collapse, so the sets can be compared
    // regardless of row order.
    QSet<qint64> customerNumbers(const Protocol::ClientTable &table) const
    {
        QSet<qint64> numbers;
        for (int r = 0; r < table.rowCount(); ++r)
            numbers.insert(integer(table, r, "CARINO"));
        return numbers;
    }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_rep, s_rep2, s_manager, s_dealer;
};

Support::AppServer *SalesRep::s_server = nullptr;
Protocol::TSonucBilgisi SalesRep::s_rep, SalesRep::s_rep2, SalesRep::s_manager, SalesRep::s_dealer;

TEST_F(SalesRep, CustomerListHasTheColumnsTheWindowShows)
{
    const Protocol::ClientTable all = calls().table("CariAra", {s_rep, QString()});
    ASSERT_GT(all.rowCount(), 0);
    const struct
    {
        const char *name;
        ColumnKind kind;
    } columns[] = {
        {"CARINO", ColumnKind::Int32},     {"CARIKOD", ColumnKind::Text},
        {"CARIADI", ColumnKind::Text},     {"SATICISI", ColumnKind::Text},
        {"TLBAKIYE", ColumnKind::Float},   {"DURUM", ColumnKind::Text},
        {"OZELKOD", ColumnKind::Text},     {"KOD5", ColumnKind::Text},
        {"TEL1", ColumnKind::Text},        {"IL", ColumnKind::Text},
        {"GSM", ColumnKind::Text},         {"SEPET", ColumnKind::Int32},
        {"YETKILI", ColumnKind::Text},     {"INDIRIM", ColumnKind::Float},
        {"VADE", ColumnKind::Int32},       {"VADEKONTROLAY", ColumnKind::Int32},
        {"VERGINO", ColumnKind::Text},     {"ADRES2", ColumnKind::Text},
        {"ALTGRUP", ColumnKind::Text},     {"FAX2", ColumnKind::Text},
        {"EMAIL", ColumnKind::Text},       {"ALINDI", ColumnKind::Int32},
        {"ONAYLANDI", ColumnKind::Int32},  {"GORULDU", ColumnKind::Int32},
        {"HAZIRLANDI", ColumnKind::Int32}, {"PARCALIHAZIRLANDI", ColumnKind::Int32},
    };
    for (const auto &c : columns) {
        const int index = all.columnIndex(QString::fromLatin1(c.name));
        // An ASSERT stops the loop on a missing column, so column() is never called with index -1.
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(all.column(index).kind, c.kind) << c.name;
    }
}

// Each representative sees his own customers only, the manager all of them, a dealer his
// own account.
TEST_F(SalesRep, EachUserSeesOnlyHisCustomers)
{
    const Protocol::ClientTable mine = calls().table("CariAra", {s_rep, QString()});
    const Protocol::ClientTable theirs = calls().table("CariAra", {s_rep2, QString()});
    const Protocol::ClientTable everyone = calls().table("CariAra", {s_manager, QString()});
    ASSERT_GT(mine.rowCount(), 0);
    ASSERT_GT(theirs.rowCount(), 0);
    for (int r = 0; r < mine.rowCount(); ++r) {
        EXPECT_EQ(text(mine, r, "SATICISI"), s_rep.FSaticiAdi);
    }
    for (int r = 0; r < theirs.rowCount(); ++r) {
        EXPECT_EQ(text(theirs, r, "SATICISI"), s_rep2.FSaticiAdi);
    }
    // The two representatives' lists must share no customer, and the manager's list must be
    // exactly their union.
    EXPECT_FALSE(customerNumbers(mine).intersects(customerNumbers(theirs)));
    EXPECT_EQ(customerNumbers(everyone), customerNumbers(mine) | customerNumbers(theirs));

    const Protocol::ClientTable own = calls().table("CariAra", {s_dealer, QString()});
    ASSERT_EQ(own.rowCount(), 1);
    EXPECT_EQ(integer(own, 0, "CARINO"), s_dealer.FCARINO);

    // The basket state list and its count follow the same rule.
    const Protocol::ClientTable baskets = calls().table("CariSepetVer", {s_rep, qint32(1)});
    // QSet::contains on a set is a subset test: every customer in basket list 1 must also be in
    // the representative's own list.
    EXPECT_TRUE(customerNumbers(mine).contains(customerNumbers(baskets)));
}

TEST_F(SalesRep, SearchFoldsTurkishLettersAndTakesAnyTextSafely)
{
    const Protocol::ClientTable all = calls().table("CariAra", {s_manager, QString()});
    ASSERT_GT(all.rowCount(), 0);
    // Customer 1 of the demo data is "ÖZTÜRK ...".
    const struct
    {
        QString search;
        int minimum; // rows at least
        int maximum; // rows at most
    } cases[] = {
        {QString(), all.rowCount(), all.rowCount()},
        {u"öztürk"_s, 2, all.rowCount() - 1},
        {u"ÖZTÜRK OTO"_s, 0, all.rowCount() - 1},
        {u"%"_s, 0, 0},
        {u"_"_s, 0, 0},
        {u"'; DROP TABLE cariler; --"_s, 0, 0},
        {u"\" OR 1=1 --"_s, 0, 0},
        {QString(10000, u'A'), 0, 0},
    };
    for (const auto &c : cases) {
        const Protocol::ClientTable found = calls().table("CariAra", {s_manager, c.search});
        EXPECT_GE(found.rowCount(), c.minimum) << c.search.left(40).toStdString();
        EXPECT_LE(found.rowCount(), c.maximum) << c.search.left(40).toStdString();
    }
    // Turkish letters, case and blanks around the text do not change what is found.
    const QSet<qint64> folded = customerNumbers(calls().table("CariAra", {s_manager, u"öztürk"_s}));
    EXPECT_TRUE(folded.contains(1));
    for (const QString &variant : {u"OZTURK"_s, u"ÖZTÜRK"_s, u"  Öztürk  "_s, u"oztÜrk"_s}) {
        EXPECT_EQ(customerNumbers(calls().table("CariAra", {s_manager, variant})), folded) << variant.toStdString();
    }
    // Repeating the unfiltered search after the odd inputs must still give the full row count.
    EXPECT_EQ(calls().table("CariAra", {s_manager, QString()}).rowCount(), all.rowCount()) << "nothing dropped";
}

// The search reads the customers' texts from what it keeps in memory: a name changed in the
// database (by this server or by the distributor's own programs) is found under the new name
// at once, and no longer under the old one.
TEST_F(SalesRep, SearchFollowsAChangedName)
{
    ASSERT_TRUE(customerNumbers(calls().table("CariAra", {s_manager, u"öztürk"_s})).contains(1));
    const DatabaseView view(*s_server, true);
    const QString before = view.scalar(u"SELECT cariadi FROM cariler WHERE carino = 1"_s).toString();
    QSqlQuery rename(view.db());
    // The new name is written straight into the database, and the search must find it through the
    // folded, partial text "caglayan kardes".
    ASSERT_TRUE(rename.exec(u"UPDATE cariler SET cariadi = 'ÇAĞLAYAN KARDEŞLER' WHERE carino = 1"_s));
    EXPECT_EQ(customerNumbers(calls().table("CariAra", {s_manager, u"caglayan kardes"_s})), QSet<qint64>{1});
    EXPECT_FALSE(customerNumbers(calls().table("CariAra", {s_manager, u"öztürk"_s})).contains(1));
    // The old name is put back as a bound value, so later searches for "öztürk" that expect
    // customer 1 still find it.
    rename.prepare(u"UPDATE cariler SET cariadi = ? WHERE carino = 1"_s);
    rename.addBindValue(before);
    ASSERT_TRUE(rename.exec());
    EXPECT_TRUE(customerNumbers(calls().table("CariAra", {s_manager, u"öztürk"_s})).contains(1));
}

// The state lists hold the customers with something in that state, and the counts on the
// buttons are the sums of the list's columns.
TEST_F(SalesRep, StateListsAndButtonCountsAgree)
{
    const Protocol::ClientTable mine = calls().table("CariAra", {s_rep, QString()});
    const Protocol::Value counted = calls().value("TusSonuclariVer", {s_rep});
    const auto *counts = std::get_if<Protocol::TTusSonuclari>(&counted);
    ASSERT_NE(counts, nullptr);
    const struct
    {
        qint32 n;
        const char *column;
        qint32 expected;
    } states[] = {{2, "ALINDI", counts->FAlindi},         {3, "ONAYLANDI", counts->FOnaylandi},
                  {4, "GORULDU", counts->FGoruldu},       {5, "PARCALIHAZIRLANDI", counts->FParcaliHazirlandi},
                  {6, "HAZIRLANDI", counts->FHazirlandi}, {7, "SEVKEDILDI", counts->FSevkEdildi}};
    for (const auto &s : states) {
        qint64 sum = 0;
        QSet<qint64> with;
        for (int r = 0; r < mine.rowCount(); ++r) {
            sum += integer(mine, r, s.column);
            if (integer(mine, r, s.column) > 0)
                with.insert(integer(mine, r, "CARINO"));
        }
        EXPECT_EQ(sum, s.expected) << s.column;
        EXPECT_EQ(customerNumbers(calls().table("CariSepetVer", {s_rep, s.n})), with) << s.column;
    }
    EXPECT_GT(counts->FSevkEdildi, 0);

    // List 1 is the baskets list. Each of its rows must have a positive SEPET, and its length must
    // equal SepetSayisi.
    const Protocol::ClientTable baskets = calls().table("CariSepetVer", {s_rep, qint32(1)});
    for (int r = 0; r < baskets.rowCount(); ++r) {
        EXPECT_GT(integer(baskets, r, "SEPET"), 0);
    }
    const Protocol::Value basketCount = calls().value("SepetSayisi", {s_rep});
    ASSERT_TRUE(std::holds_alternative<qint32>(basketCount));
    EXPECT_EQ(std::get<qint32>(basketCount), baskets.rowCount());
    EXPECT_GT(baskets.rowCount(), 0);

    // State numbers outside 1 to 7, including 0, negatives and the largest qint32, must give an
    // empty table that still has a CARINO column.
    for (const qint32 n : {qint32(0), qint32(8), qint32(-1), qint32(2147483647)}) {
        const Protocol::ClientTable none = calls().table("CariSepetVer", {s_rep, n});
        EXPECT_EQ(none.rowCount(), 0) << n;
        EXPECT_TRUE(none.hasColumn(u"CARINO")) << n;
    }
}

// A record the user may not use is refused by every operation that takes it.
TEST_F(SalesRep, ForeignOrForgedRecordsAreRefused)
{
    Protocol::TSonucBilgisi notHis = s_rep;
    notHis.FCARINO = 2;
    Protocol::TSonucBilgisi otherDealer = s_dealer;
    otherDealer.FCARINO = 2;
    // A wrong password counts against its user: TEMSILCI2, whom no later test signs in as.
    Protocol::TSonucBilgisi forged = s_rep2;
    forged.FSIFRE = u"x"_s;
    Protocol::TSonucBilgisi inactive = s_dealer;
    inactive.FSirano = 7; // PASIF, inactive in the demo data
    inactive.FADI = u"PASIF"_s;
    inactive.FSIFRE = u"1234"_s;
    // The cases are another customer under a valid user, a wrong password, an inactive user, and
    // no record at all (monostate). Each of the four operations must fail with a non-empty
    // message.
    const Protocol::Value records[] = {notHis, otherDealer, forged, inactive, std::monostate{}};
    for (const Protocol::Value &record : records) {
        for (const auto &[operation, inputs] :
             std::initializer_list<std::pair<const char *, Values>>{{"CariAra", {record, QString()}},
                                                                    {"CariSepetVer", {record, qint32(1)}},
                                                                    {"SepetSayisi", {record}},
                                                                    {"TusSonuclariVer", {record}}}) {
            auto answer = calls().call(operation, inputs);
            ASSERT_FALSE(answer) << operation;
            EXPECT_FALSE(answer.error().message.isEmpty());
        }
    }
}

TEST_F(SalesRep, ReportsArePdfsOfTheAnnouncedSize)
{
    // Dates are sent as OLE day numbers, and "before" is 120 days earlier than "today".
    const double today = oleDay(QDate::currentDate());
    const double before = oleDay(QDate::currentDate().addDays(-120));
    const qint32 customer = 1; // one of TEMSILCI's
    const struct
    {
        const char *what;
        Values inputs;
    } cases[] = {
        {"customer summary", {qint32(6), qint32(6), s_rep.FSirano, customer, s_rep.FSaticiAdi, today, today}},
        {"receivables of all", {qint32(6), qint32(6), s_manager.FSirano, qint32(0), s_manager.FADI, today, today}},
        {"receivables of one representative",
         {qint32(6), qint32(6), s_manager.FSirano, qint32(0), s_rep.FSaticiAdi, today, today}},
        {"receivables with a dot", {qint32(6), qint32(6), s_rep.FSirano, qint32(0), u"."_s, today, today}},
        {"sales table", {qint32(7), qint32(7), s_rep.FSirano, customer, s_rep.FSaticiAdi, before, today}},
        {"sales table, reversed range", {qint32(7), qint32(7), s_rep.FSirano, customer, u"."_s, today, before}},
    };
    for (const auto &c : cases) {
        auto answer = callsOf(c.inputs).call("RaporGetir", c.inputs);
        ASSERT_TRUE(answer) << c.what << ": " << answer.error().message.toStdString();
        ASSERT_EQ(answer->size(), 2u);
        const qint64 size = std::get<qint64>(answer->at(0));
        const auto &stream = std::get<Protocol::Stream>(answer->at(1));
        EXPECT_TRUE(stream.bytes.startsWith("%PDF-")) << c.what;
        // Trailing whitespace is trimmed before the end marker is checked. The announced size must
        // be the exact length of the stream.
        EXPECT_TRUE(stream.bytes.trimmed().endsWith("%%EOF")) << c.what;
        EXPECT_EQ(size, stream.bytes.size()) << c.what;
    }
}

TEST_F(SalesRep, ReportRequestsOutsideTheUsersReachAreRefused)
{
    const double today = oleDay(QDate::currentDate());
    const struct
    {
        const char *what;
        Values inputs;
    } cases[] = {
        {"an unknown report", {qint32(99), qint32(99), s_rep.FSirano, qint32(1), u"."_s, today, today}},
        {"another representative's customer", {qint32(6), qint32(6), s_rep.FSirano, qint32(2), u"."_s, today, today}},
        {"another customer for a dealer", {qint32(6), qint32(6), s_dealer.FSirano, qint32(2), u"."_s, today, today}},
        {"an unknown user", {qint32(6), qint32(6), qint32(999999), qint32(1), u"."_s, today, today}},
        {"an inactive user", {qint32(6), qint32(6), qint32(7), qint32(4), u"."_s, today, today}},
        {"no customer for the sales table", {qint32(7), qint32(7), s_rep.FSirano, qint32(0), u"."_s, today, today}},
        {"an absurd date", {qint32(6), qint32(6), s_rep.FSirano, qint32(1), u"."_s, 1e9, 1e9}},
    };
    for (const auto &c : cases) {
        auto answer = callsOf(c.inputs).call("RaporGetir", c.inputs);
        ASSERT_FALSE(answer) << c.what;
        EXPECT_FALSE(answer.error().message.isEmpty()) << c.what;
    }
}

} // namespace
