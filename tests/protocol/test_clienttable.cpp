#include "protocol/clienttable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Protocol;

namespace {

ClientTable sampleTable()
{
    ClientTable t;
    t.addColumn({QStringLiteral("STOKNO"), ColumnKind::Int32, 6});
    t.addColumn({QStringLiteral("ADI"), ColumnKind::Text, 26});
    t.addColumn({QStringLiteral("FIYAT"), ColumnKind::Float, 7});
    t.addColumn({QStringLiteral("TUTAR"), ColumnKind::Currency, 25});
    t.appendRow({1201, QStringLiteral("FREN BALATASI"), 125.5, 10.0});
    t.appendRow({1202, QVariant(), 80.0, QVariant()});
    t.appendRow({1203, QStringLiteral("ŞANZIMAN YAĞI"), 0.1, 1.0});
    return t;
}

} // namespace

TEST(ClientTable, readsCellsByKindAndKeepsNulls)
{
    const ClientTable t = sampleTable();
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.integer(0, 0), 1201);
    EXPECT_EQ(t.text(0, 1), QStringLiteral("FREN BALATASI"));
    EXPECT_EQ(t.text(2, 1), QStringLiteral("ŞANZIMAN YAĞI"));
    EXPECT_TRUE(t.isNull(1, 1));
    EXPECT_FALSE(t.value(1, 1).isValid());
    EXPECT_TRUE(t.isNull(1, 3));
    EXPECT_FALSE(t.isNull(1, 2));
    EXPECT_DOUBLE_EQ(t.number(0, 2), 125.5);
}

TEST(ClientTable, findsColumnsByNameIgnoringCase)
{
    const ClientTable t = sampleTable();
    EXPECT_EQ(t.columnIndex(u"fiyat"), 2);
    EXPECT_EQ(t.columnIndex(u"YOK"), -1);
}

TEST(ClientTable, moneyFormatGoesToFloatColumnsOnly)
{
    ClientTable t = sampleTable();
    t.applyMoneyFormat();
    EXPECT_FALSE(t.column(0).moneyFormat);
    EXPECT_FALSE(t.column(1).moneyFormat);
    EXPECT_TRUE(t.column(2).moneyFormat);
    EXPECT_FALSE(t.column(3).moneyFormat); // currency keeps its own display
}

TEST(ClientTable, editingATextCellKeepsTheOtherRows)
{
    ClientTable t = sampleTable();
    t.setValue(0, 1, QStringLiteral("X"));
    t.setValue(1, 1, QStringLiteral("ÇOK DAHA UZUN BİR AD"));
    EXPECT_EQ(t.text(0, 1), QStringLiteral("X"));
    EXPECT_EQ(t.text(1, 1), QStringLiteral("ÇOK DAHA UZUN BİR AD"));
    EXPECT_FALSE(t.isNull(1, 1));
    EXPECT_EQ(t.text(2, 1), QStringLiteral("ŞANZIMAN YAĞI"));
    t.setValue(2, 1, QVariant());
    EXPECT_TRUE(t.isNull(2, 1));
    EXPECT_EQ(t.text(1, 1), QStringLiteral("ÇOK DAHA UZUN BİR AD"));
}

TEST(ClientTable, cursorWalksRowsAndStopsPastTheEnd)
{
    ClientTable t = sampleTable();
    ASSERT_TRUE(t.first());
    EXPECT_EQ(t.field(u"STOKNO").toInt(), 1201);
    EXPECT_TRUE(t.next());
    EXPECT_TRUE(t.next());
    EXPECT_FALSE(t.next());
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.field(u"STOKNO").isValid());

    ClientTable empty;
    EXPECT_FALSE(empty.first());
    EXPECT_TRUE(empty.eof());
}

TEST(ClientTable, clearRowsKeepsColumns)
{
    ClientTable t = sampleTable();
    t.clearRows();
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.columnCount(), 4);
    t.appendRow({1, QStringLiteral("A"), 1.0, 2.0});
    EXPECT_EQ(t.text(0, 1), QStringLiteral("A"));
}

// Small tables keep their cells in blocks each thread keeps for its next tables: a table made
// on one thread and freed on another, and one freed as its thread ends (after the kept blocks
// are gone), keep every cell and free every block once.
TEST(ClientTable, smallTablesMadeAndFreedOnAnyThreadKeepTheirCells)
{
    const auto numbered = [](int n) {
        ClientTable t = sampleTable();
        t.appendRow({n, QString::number(n), double(n) / 4, QVariant()});
        return t;
    };
    const auto check = [](const ClientTable &t, int n) {
        return t.rowCount() == 4 && t.integer(3, 0) == n && t.text(3, 1) == QString::number(n) &&
               t.number(3, 2) == double(n) / 4 && t.isNull(3, 3) && t.text(0, 1) == QStringLiteral("FREN BALATASI");
    };
    std::vector<ClientTable> made;
    std::thread maker([&] {
        for (int n = 0; n < 2000; ++n) {
            ClientTable passing = numbered(-n); // made and freed here
            made.push_back(numbered(n));
        }
    });
    maker.join();
    int intact = 0;
    std::thread reader([&] {
        for (int n = 0; n < int(made.size()); ++n)
            intact += check(made[size_t(n)], n);
        made.clear(); // freed on a thread that did not make them
        for (int n = 0; n < 2000; ++n)
            intact += check(numbered(n), n);
    });
    reader.join();
    EXPECT_EQ(intact, 4000);

    bool lateIntact = false;
    std::thread ending([&] {
        thread_local ClientTable late;
        late.clear(); // made here, before the kept blocks, so destroyed after them
        late = numbered(7);
        numbered(8); // a table freed here: the kept blocks come with it
        lateIntact = check(late, 7);
    });
    ending.join();
    EXPECT_TRUE(lateIntact);
}
