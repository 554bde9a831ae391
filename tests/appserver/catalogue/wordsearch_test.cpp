// The stock search by several words against the real server, on a catalogue large enough to
// hold what a counter asks for (pads for a Kangoo, Renault brake parts): the words in any
// order and case, codes typed with or without their separators, the ranking, long pasted
// texts, and the equivalents the seed gives (parts of several brands sharing an OE number).

#include "searchreference.h"

#include "tests/appserver/account/methodcalls.h"

#include "appserver/store/folding.h"

#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace MethodTests;
using namespace Qt::StringLiterals;
using CatalogueTests::expectedSearch;
using CatalogueTests::plainCode;

namespace {

std::vector<int> stockNumbers(const Protocol::ClientTable &table)
{
    std::vector<int> out;
    const int col = table.columnIndex(u"STOK_STOKNO");
    for (int r = 0; r < table.rowCount(); ++r)
        out.push_back(int(table.integer(r, col)));
    return out;
}

std::set<int> asSet(const std::vector<int> &numbers)
{
    return {numbers.cbegin(), numbers.cend()};
}

class WordSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Support::AppServer::Options options;
        options.parts = 6000;
        s_server = new Support::AppServer(options);
        if (!s_server->ok())
            return;
        s_dealer = Calls(*s_server).login(u"BAYI"_s);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    std::vector<int> search(const QString &typed) const
    {
        return stockNumbers(Calls(*s_server).table("StokAraGetirZerva", {typed, s_dealer}));
    }
    std::vector<int> expected(const QString &typed) const
    {
        const DatabaseView view(*s_server);
        return expectedSearch(view.db(), typed);
    }
    // The parts whose own columns say so, read without the search column.
    std::set<int> partsWhere(const QString &condition, const QVariantList &binds = {}) const
    {
        const DatabaseView view(*s_server);
        QSqlQuery query(view.db());
        query.prepare(u"SELECT stokno FROM stoklar WHERE "_s + condition);
        for (const QVariant &bind : binds)
            query.addBindValue(bind);
        std::set<int> out;
        if (!query.exec())
            ADD_FAILURE() << "query failed: " << condition.toStdString();
        while (query.next())
            out.insert(query.value(0).toInt());
        return out;
    }
    // The parts with this OE number (as their OE number or one of the others), by its plain form.
    std::set<int> partsWithOem(const QString &plain) const
    {
        const DatabaseView view(*s_server);
        QSqlQuery query(view.db());
        std::set<int> out;
        if (!query.exec(u"SELECT stokno, oemno, oem1, oem2, oem3, oem4 FROM stoklar"_s))
            ADD_FAILURE() << "query failed";
        while (query.next()) {
            for (int c = 1; c <= 5; ++c) {
                if (!query.value(c).toString().isEmpty() && plainCode(query.value(c).toString()) == plain)
                    out.insert(query.value(0).toInt());
            }
        }
        return out;
    }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_dealer;
};

Support::AppServer *WordSearch::s_server = nullptr;
Protocol::TSonucBilgisi WordSearch::s_dealer;

TEST_F(WordSearch, EveryWordInAnyOrderAndCaseFindsThePartsHoldingThemAll)
{
    struct Case
    {
        QStringList typed;  // spellings that must answer the same parts
        QString condition;  // parts that must be among them, by their own columns
    };
    const Case cases[] = {
        {{u"balata kangoo"_s, u"KANGOO BALATA"_s, u"Kangoo  Balata"_s, u"balata\tkangoo"_s},
         u"adi LIKE '%BALATASI%' AND model LIKE '%KANGOO%'"_s},
        {{u"fren balata renault"_s, u"RENAULT FREN BALATA"_s, u"renault balata fren"_s},
         u"adi LIKE '%FREN BALATASI%' AND marka = 'RENAULT'"_s},
        {{u"amortisör ön focus"_s, u"FOCUS AMORTISOR ON"_s}, u"adi LIKE 'ÖN AMORTİSÖR%' AND model LIKE '%FOCUS%'"_s},
        {{u"şanzıman yağı motul"_s, u"MOTUL SANZIMAN YAGI"_s}, u"adi LIKE 'ŞANZIMAN YAĞI%' AND uretici = 'MOTUL'"_s},
        {{u"filtre mann 1.6 tdci"_s, u"1.6 TDCI MANN FİLTRE"_s},
         u"adi LIKE '%FİLTRESİ%' AND uretici = 'MANN' AND model LIKE '%1.6 TDCI%'"_s},
        {{u"balata muadil"_s, u"MUADİL BALATA"_s}, u"adi LIKE '%BALATASI%' AND ozelkod = 'MUADİL'"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.front().toStdString());
        const std::set<int> must = partsWhere(c.condition);
        ASSERT_FALSE(must.empty()) << "the catalogue has no such part: " << c.condition.toStdString();
        std::set<int> first;
        for (const QString &typed : c.typed) {
            SCOPED_TRACE(typed.toStdString());
            const std::vector<int> found = search(typed);
            EXPECT_EQ(found, expected(typed));
            const std::set<int> set = asSet(found);
            EXPECT_TRUE(std::includes(set.cbegin(), set.cend(), must.cbegin(), must.cend()));
            if (first.empty())
                first = set;
            EXPECT_EQ(set, first) << "another order or spelling of the same words";
        }
    }
    // A word no part holds empties the answer, wherever it stands.
    EXPECT_TRUE(search(u"balata kangoo xyzq"_s).empty());
    EXPECT_TRUE(search(u"xyzq balata"_s).empty());
}

TEST_F(WordSearch, CodesAreFoundWithOrWithoutTheirSeparators)
{
    // An OE number written with a dash (ddddd-dLLdd) and one written with blanks.
    const DatabaseView view(*s_server);
    const QString dashed =
        view.scalar(u"SELECT oemno FROM stoklar WHERE oemno LIKE '_____-_____' ORDER BY stokno"_s).toString();
    const QString blanks =
        view.scalar(u"SELECT oemno FROM stoklar WHERE oemno LIKE '__ __ ___ ___' ORDER BY stokno"_s).toString();
    ASSERT_FALSE(dashed.isEmpty());
    ASSERT_FALSE(blanks.isEmpty());

    for (const QString &oem : {dashed, blanks}) {
        const QString plain = plainCode(oem);
        const std::set<int> owners = partsWithOem(plain);
        ASSERT_FALSE(owners.empty());
        QString withBlank = plain;
        withBlank.insert(5, u' ');
        QString withDash = plain;
        withDash.insert(5, u'-');
        QString withDots = plain;
        withDots.insert(2, u'.').insert(7, u'.');
        QString spaced = oem;
        spaced.replace(u'-', u' ');
        const QString spellings[] = {oem, plain, plain.toLower(), withBlank, withDash, withDots, spaced,
                                     u"  "_s + withBlank.toLower() + u"  "_s};
        for (const QString &typed : spellings) {
            SCOPED_TRACE(typed.toStdString());
            const std::vector<int> found = search(typed);
            EXPECT_EQ(found, expected(typed));
            const std::set<int> set = asSet(found);
            EXPECT_TRUE(std::includes(set.cbegin(), set.cend(), owners.cbegin(), owners.cend()));
            if (typed.trimmed().contains(u' ')) {
                // Several words: the parts with the code itself come first.
                ASSERT_GE(found.size(), owners.size());
                EXPECT_EQ(asSet({found.cbegin(), found.cbegin() + qsizetype(owners.size())}), owners);
            }
        }
    }
}

TEST_F(WordSearch, RanksTheExactCodeFirstThenTheNamesThatStartWithTheFirstWord)
{
    // An OE number typed as its groups: the groups alone occur in many other parts' codes, so
    // the answer is longer than the parts with the number, which lead it.
    const DatabaseView view(*s_server);
    QSqlQuery oems(view.db());
    ASSERT_TRUE(oems.exec(u"SELECT oemno FROM stoklar WHERE oemno LIKE '_ ___ ___' ORDER BY stokno"_s));
    int ranked = 0;
    for (int tried = 0; oems.next() && ranked < 2 && tried < 30; ++tried) {
        const QString oem = oems.value(0).toString();
        const std::set<int> owners = partsWithOem(plainCode(oem));
        const std::vector<int> found = search(oem);
        ASSERT_EQ(found, expected(oem)) << oem.toStdString();
        ASSERT_GE(found.size(), owners.size());
        EXPECT_EQ(asSet({found.cbegin(), found.cbegin() + qsizetype(owners.size())}), owners) << oem.toStdString();
        if (found.size() > owners.size() && *std::min_element(found.cbegin() + qsizetype(owners.size()), found.cend()) <
                                                 *std::max_element(owners.cbegin(), owners.cend()))
            ++ranked; // the order is the ranking's, not the stock numbers'
    }
    EXPECT_GT(ranked, 0) << "no OE number whose words also match other parts with lower numbers";

    // "arka fren": the rear pads (named ARKA ...) before the drums and the front parts whose
    // other names say ARKA.
    const std::vector<int> found = search(u"arka fren"_s);
    EXPECT_EQ(found, expected(u"arka fren"_s));
    const std::set<int> named = partsWhere(u"adi LIKE 'ARKA%'"_s);
    std::size_t leading = 0;
    while (leading < found.size() && named.count(found[leading]))
        ++leading;
    EXPECT_GT(leading, 0u);
    EXPECT_LT(leading, found.size());
    for (std::size_t i = leading; i < found.size(); ++i)
        EXPECT_EQ(named.count(found[i]), 0u) << "a part named ARKA after the others";
}

TEST_F(WordSearch, LongPastedTextsAnswerByTheirFirstWords)
{
    // 200 words, 10,000 characters: the first eight distinct words are used, the rest (here
    // words no part holds) are not looked at.
    const QString first = u"balata kangoo renault fren ön disk re f"_s;
    QString many = first;
    for (int i = 0; many.size() < 10000; ++i)
        many += u" zq"_s + QString::number(i).rightJustified(4, u'0') + u"-xw"_s + QString::number(i);
    ASSERT_GE(many.split(u' ').size(), 200);
    const std::vector<int> found = search(many);
    EXPECT_EQ(found, expected(many));
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(found, search(first));

    // Words that alone match almost everything, then one that matches nothing.
    QString wide;
    for (int i = 0; wide.size() < 10000; ++i)
        wide += u"A E I O U 1 2 3 "_s;
    EXPECT_EQ(search(wide), expected(wide));
    EXPECT_FALSE(search(wide).empty());
    EXPECT_TRUE(search(u"A E I O U 1 2 ZQXW "_s + wide).empty());

    // One word of 10,000 characters, and a 10,000-character word among others: no part holds it.
    EXPECT_TRUE(search(QString(10000, u'7')).empty());
    EXPECT_TRUE(search(u"balata "_s + QString(10000, u'A')).empty());
    // Separators alone are no word.
    EXPECT_EQ(asSet(search(u"balata - kangoo /"_s)), asSet(search(u"balata kangoo"_s)));
}

TEST_F(WordSearch, AnOeNumberFindsEveryPartSharingIt)
{
    // The seed gives equivalents: one OE number and name from several brands, some out at both
    // depots while another is in stock.
    struct Part
    {
        int stokno;
        QString adi;
        QString brand;
        bool out;     // "Yok" at both depots
        bool inStock; // in stock at either
    };
    std::map<QString, std::vector<Part>> byOem; // by the OE number as printed
    std::map<QString, std::set<int>> byPlainCode; // every OE number of every part, plain
    {
        const DatabaseView view(*s_server);
        QSqlQuery rows(view.db());
        ASSERT_TRUE(rows.exec(u"SELECT stokno, oemno, adi, uretici, durum, durum2, oem1, oem2, oem3, oem4"
                              u" FROM stoklar"_s));
        while (rows.next()) {
            const int stokno = rows.value(0).toInt();
            const int d1 = rows.value(4).toInt();
            const int d2 = rows.value(5).toInt();
            byOem[rows.value(1).toString()].push_back(
                {stokno, rows.value(2).toString(), rows.value(3).toString(), d1 == 0 && d2 == 0, d1 == 1 || d2 == 1});
            for (const int c : {1, 6, 7, 8, 9}) {
                if (!rows.value(c).toString().isEmpty())
                    byPlainCode[plainCode(rows.value(c).toString())].insert(stokno);
            }
        }
    }
    int shared = 0;
    int severalBrands = 0;
    int outBesideInStock = 0;
    for (const auto &[oem, parts] : byOem) {
        if (parts.size() < 2)
            continue;
        ++shared;
        std::set<QString> brands;
        bool out = false;
        bool inStock = false;
        for (const Part &part : parts) {
            brands.insert(part.brand);
            out = out || part.out;
            inStock = inStock || part.inStock;
            // One part of one vehicle: the parts sharing an OE number share the name.
            EXPECT_EQ(part.adi, parts.front().adi) << oem.toStdString();
        }
        severalBrands += brands.size() > 1 ? 1 : 0;
        outBesideInStock += out && inStock ? 1 : 0;
        if (shared <= 25 || (out && inStock && outBesideInStock <= 5)) {
            // Found by the OE number as the client normalises it, and as printed.
            const std::set<int> &owners = byPlainCode[plainCode(oem)];
            ASSERT_GE(owners.size(), parts.size());
            for (const QString &typed : {plainCode(oem), oem}) {
                SCOPED_TRACE(typed.toStdString());
                const std::set<int> found = asSet(search(typed));
                EXPECT_TRUE(std::includes(found.cbegin(), found.cend(), owners.cbegin(), owners.cend()));
            }
        }
    }
    EXPECT_GT(shared, 100);
    EXPECT_GT(severalBrands, 100);
    EXPECT_GT(outBesideInStock, 10);
}

} // namespace
