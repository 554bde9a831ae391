// What the accessibility bus sees of the drawn widgets: the tab bar's tabs, the grid's
// picture and check box cells, and the footer's summaries, read through Qt's accessibility
// interfaces as a screen reader or a test tool reads them.
#include "client/widgets/badgetabbar.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridfooter.h"
#include "client/widgets/gridview.h"

#include <QAccessible>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Widgets;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

QStringList childNames(QAccessibleInterface *iface)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    return names;
}

class TabBarAccessibility : public ::testing::Test
{
protected:
    TabBarAccessibility()
    {
        bar.addTab({}, u"12=Stok Listesi"_s);
        bar.addTab({}, u"3=Sepet"_s);
        bar.addTab({}, u"0=Önceki Siparişler"_s);
        bar.addTab({}, u"Kampanyalı Stoklar"_s);
        bar.addTab({}, u"1=2=Duyurular"_s);
        bar.resize(600, 100);
        bar.show();
    }

    BadgeTabBar bar;
};

TEST_F(TabBarAccessibility, EveryTabIsAPageTabNamedWithItsCount)
{
    QAccessibleInterface *list = accessible(&bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), 5);
    EXPECT_EQ(childNames(list), (QStringList{u"Stok Listesi (12)"_s, u"Sepet (3)"_s, u"Önceki Siparişler"_s,
                                             u"Kampanyalı Stoklar"_s, u"2=Duyurular (1)"_s}));
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *tab = list->child(i);
        EXPECT_EQ(tab->role(), QAccessible::PageTab) << i;
        EXPECT_EQ(tab->parent(), list) << i;
        EXPECT_EQ(list->indexOfChild(tab), i) << i;
        EXPECT_EQ(tab->rect().size(), bar.tabSize()) << i;
        // The same interface each time: the bus keeps one object per tab.
        EXPECT_EQ(list->child(i), tab) << i;
    }
    // A count that arrives later renames the tab.
    bar.setTabCaption(2, u"7=Önceki Siparişler"_s);
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), u"Önceki Siparişler (7)"_s);
}

TEST_F(TabBarAccessibility, OnlyTheCurrentTabIsSelectedAndPressMakesATabCurrent)
{
    QAccessibleInterface *list = accessible(&bar);
    ASSERT_NE(list, nullptr);
    QSignalSpy changed(&bar, &BadgeTabBar::currentChanged);
    for (int pressed : {1, 4, 0}) {
        QAccessibleActionInterface *action = list->child(pressed)->actionInterface();
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(bar.currentIndex(), pressed);
        for (int i = 0; i < list->childCount(); ++i) {
            const QAccessible::State state = list->child(i)->state();
            EXPECT_TRUE(state.selectable) << i;
            EXPECT_EQ(bool(state.selected), i == pressed) << "pressed " << pressed << ", tab " << i;
        }
    }
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(TabBarAccessibility, AHiddenTabIsNoChildAndCannotBePressed)
{
    QAccessibleInterface *list = accessible(&bar);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface *duyurular = list->child(4);
    QAccessibleInterface *kampanya = list->child(3);
    bar.setTabVisible(3, false);
    EXPECT_EQ(list->childCount(), 4);
    EXPECT_EQ(childNames(list),
              (QStringList{u"Stok Listesi (12)"_s, u"Sepet (3)"_s, u"Önceki Siparişler"_s, u"2=Duyurular (1)"_s}));
    EXPECT_EQ(list->indexOfChild(duyurular), 3);
    EXPECT_EQ(list->indexOfChild(kampanya), -1);
    kampanya->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(bar.currentIndex(), 0);
}

// A small basket-like table: the "Seç" check box, a status picture, a text and an owner-drawn cell.
Protocol::ClientTable basketTable()
{
    using Protocol::ColumnInfo;
    using Protocol::ColumnKind;
    Protocol::ClientTable t;
    auto add = [&t](const QString &name, ColumnKind kind) {
        ColumnInfo info;
        info.name = name;
        info.kind = kind;
        info.typeCode = Protocol::defaultTypeCode(kind);
        t.addColumn(info);
    };
    add(u"SEC"_s, ColumnKind::Int32);
    add(u"DURUM"_s, ColumnKind::Int32);
    add(u"STOKADI"_s, ColumnKind::Text);
    add(u"MIKTAR"_s, ColumnKind::Int32);
    add(u"TUTAR"_s, ColumnKind::Float);
    t.appendRow({1, 1, u"Fren balatası"_s, 2, 1234.5});
    t.appendRow({0, 7, u"Yağ filtresi"_s, 5, 10.0});
    t.appendRow({QVariant(), QVariant(), u"Silecek"_s, 1, 0.25});
    t.applyMoneyFormat();
    return t;
}

std::vector<ColumnSpec> basketGridColumns()
{
    std::vector<ColumnSpec> c;
    c.push_back({.name = u"SEC"_s, .caption = u"Seç"_s, .kind = CellKind::CheckBox});
    c.push_back({.name = u"DURUM"_s,
                 .caption = u"Durum"_s,
                 .kind = CellKind::IconMap,
                 .icons = {{1, u"Stok mevcut"_s, {}}, {6, u"Yok"_s, {}}, {7, u"Kritik Seviye"_s, {}}}});
    c.push_back({.name = u"STOKADI"_s, .caption = u"Açıklama"_s, .summary = Summary::Count});
    c.push_back({.name = u"MIKTAR"_s, .caption = u"Miktar"_s, .summary = Summary::Sum});
    c.push_back({.name = u"TUTAR"_s, .caption = u"Tutar"_s, .summary = Summary::Sum});
    c.push_back({.name = u"BILGI"_s, .caption = u"Bilgi"_s, .kind = CellKind::OwnerDrawn, .sortable = false});
    return c;
}

class GridAccessibility : public ::testing::Test
{
protected:
    GridAccessibility()
    {
        grid.setColumns(basketGridColumns());
        grid.setCellPainter(
            u"BILGI"_s, [](QPainter *, const QStyleOptionViewItem &, const Protocol::ClientTable &, int) {},
            [](const Protocol::ClientTable &table, int row) -> QString {
                return u"Adet: "_s + QString::number(table.integer(row, 3));
            });
        grid.setTable(basketTable());
        grid.setFooterVisible(true);
        grid.resize(900, 300);
        grid.show();
    }

    QAccessibleInterface *cell(int row, int column)
    {
        QAccessibleInterface *view = accessible(grid.view());
        if (!view || !view->tableInterface())
            return nullptr;
        return view->tableInterface()->cellAt(row, column);
    }

    DataGrid grid;
};

TEST_F(GridAccessibility, DrawnCellsAreReadAsWordsAndCheckBoxesByTheirState)
{
    struct Case
    {
        int row;
        int column;
        QString name;
        bool checkable;
        bool checked;
    };
    const Case cases[] = {
        {0, 0, {}, true, true},                 // "Seç" ticked
        {1, 0, {}, true, false},                // unticked, told apart from an empty cell
        {2, 0, {}, true, false},                // a null choice reads as unticked
        {0, 1, u"Stok mevcut"_s, false, false}, // status picture: its name
        {1, 1, u"Kritik Seviye"_s, false, false},
        {2, 1, {}, false, false},                 // no status: truly empty
        {0, 2, u"Fren balatası"_s, false, false}, // text cells keep their text
        {0, 4, u"1.234,50"_s, false, false},
        {1, 5, u"Adet: 5"_s, false, false}, // owner-drawn: the list's words
    };
    for (const Case &c : cases) {
        QAccessibleInterface *iface = cell(c.row, c.column);
        ASSERT_NE(iface, nullptr) << c.row << "," << c.column;
        EXPECT_EQ(iface->text(QAccessible::Name), c.name) << c.row << "," << c.column;
        const QAccessible::State state = iface->state();
        EXPECT_EQ(bool(state.checkable), c.checkable) << c.row << "," << c.column;
        EXPECT_EQ(bool(state.checked), c.checked) << c.row << "," << c.column;
    }
}

TEST_F(GridAccessibility, PressesOnACheckBoxCellStillReachTheView)
{
    // A check box cell says it is checkable, yet the delegate must not take presses on the box
    // for itself: anywhere in the cell a press makes it the current cell and a click is
    // reported, as for any cell (the lists toggle "Seç" themselves; the model is read-only).
    QSignalSpy clicked(grid.view(), &QAbstractItemView::clicked);
    const QModelIndex sec = grid.model()->index(1, 0);
    const QRect box = grid.view()->visualRect(sec);
    int clicks = 0;
    for (int x = box.left() + 1; x < box.right(); x += 3, ++clicks) {
        grid.view()->setCurrentIndex(grid.model()->index(0, 2));
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(x, box.center().y()));
        EXPECT_EQ(grid.view()->currentIndex(), sec) << "pressed at x " << x - box.left();
    }
    EXPECT_EQ(clicked.size(), clicks);
    EXPECT_EQ(sec.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GridAccessibility, FooterSummariesAreReadWithTheirCaptions)
{
    QAccessibleInterface *footer = accessible(grid.footer());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->role(), QAccessible::Footer);
    EXPECT_EQ(childNames(footer), (QStringList{u"Açıklama: 3"_s, u"Miktar: 8"_s, u"Tutar: 1.244,75"_s}));
    QAccessibleInterface *tutar = footer->child(2);
    EXPECT_EQ(tutar->text(QAccessible::Value), u"1.244,75"_s);
    EXPECT_FALSE(tutar->rect().isEmpty());
    EXPECT_EQ(footer->childAt(tutar->rect().center().x(), tutar->rect().center().y()), tutar);

    // A hidden column's summary is not read; the sums follow the rows the filter lets through.
    grid.setColumnVisible(u"MIKTAR"_s, false);
    grid.model()->setValueFilter(grid.model()->columnOf(u"SEC"_s), {});
    EXPECT_EQ(childNames(footer), (QStringList{u"Açıklama: 0"_s, u"Tutar: 0,00"_s}));
    EXPECT_EQ(footer->indexOfChild(tutar), 1);
}

} // namespace
