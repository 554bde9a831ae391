/*
 * Tests the data grid widget, starting with the pure weight-based width functions and then a
 * fixture grid built over the stock table. The fixture tests cover sizing, fitting to content,
 * header sorting, column customisation, saved layouts, keyboard and mouse activation, empty-list
 * text, caption and cell text fitting, tool tips, header value filters and spreadsheet export.
 * Each fixture test starts from gridColumns(), the stock table, a 1030×500 size and a shown window
 * with pending events processed. Expected pixel widths therefore follow from that width. Export
 * tests write into the fixture's temporary directory and read the workbook back as JSON, with
 * dialogs and status notes captured instead of shown.
 */
#include "client/widgets/datagrid.h"
#include "client/widgets/griddelegate.h"
#include "client/widgets/gridexport.h"
#include "client/widgets/gridheader.h"
#include "client/widgets/gridview.h"
#include "client/widgets/filterpopup.h"
#include "client/widgets/kolonboyutla.h"
#include "client/widgets/xlsworkbook.h"

#include "client/session/messagedialog.h"
#include "client/session/statusnote.h"

#include "gridfixture.h"
#include "xlsreadback.h"

#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardPaths>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Widgets;

namespace {

// Worked example: 1030 less 30 leaves 1000 pixels. The hidden weight 9 is left out of the sum, and
// 1000 / 25 = 40, so the first column gets 3 × 40 = 120. In the two-column case 100 less 30 leaves
// 70, so each gets trunc(70 / 2) = 35.
TEST(KolonBoyutla, WeightTimesWholeUnitOfTheWidthLessThirty)
{
    // Each case gives per-column weights and visibility, the grid's width and the widths expected
    // back, with 0 for every hidden column.
    const struct
    {
        std::vector<int> weights;
        std::vector<bool> visible;
        int width;
        std::vector<int> expected;
    } cases[] = {
        // 1030 pixels, visible weights summing to 25: trunc(1000 / 25) = 40 pixels per point.
        {{3, 2, 2, 9, 1, 17}, {true, true, true, false, true, true}, 1030, {120, 80, 80, 0, 40, 680}},
        // The fraction is dropped: trunc(1001 / 25) is still 40.
        {{3, 2, 20}, {true, true, true}, 1031, {120, 80, 800}},
        {{1, 1}, {true, true}, 100, {35, 35}},
        {{1, 1}, {true, true}, 30, {0, 0}},  // nothing left to share
        {{0, 0}, {true, true}, 500, {0, 0}}, // no weight: no division by zero
        {{2}, {false}, 500, {0}},
    };
    // The width is streamed into the failure message so a failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(KolonBoyutla(c.weights, c.visible, c.width), c.expected) << c.width;
}

// Worked example for the third case: 1000 / 10 = 100 per point. The first column's 100 is below
// its 150, so it is pinned, leaving 850 / 9 = 94. The second column's 94 is then below its 95 and
// is pinned too. That leaves 755 / 8 = 94, so the last column gets 94 × 8 = 752.
TEST(KolonBoyutla, ALeastWidthIsKeptAndTheRestIsSharedByWeight)
{
    // Same shape as the sizing cases above, plus a least width per column that a column never goes
    // below.
    const struct
    {
        std::vector<int> weights;
        std::vector<bool> visible;
        std::vector<int> least;
        int width;
        std::vector<int> expected;
    } cases[] = {
        // Every share is enough: the plain proportional widths.
        {{3, 2, 5}, {true, true, true}, {100, 50, 10}, 1030, {300, 200, 500}},
        // The second column needs 260: it gets it, and 740 goes to weights 3 + 5 (92 each).
        {{3, 2, 5}, {true, true, true}, {100, 260, 10}, 1030, {276, 260, 460}},
        // Pinning one column makes another fall short in turn.
        {{1, 1, 8}, {true, true, true}, {150, 95, 0}, 1030, {150, 95, 752}},
        // The least widths alone are wider than the grid: each gets its own, the grid scrolls.
        {{1, 1}, {true, true}, {400, 300}, 330, {400, 300}},
        // A hidden column stays at 0 whatever its least width.
        {{1, 1}, {true, false}, {10, 900}, 230, {200, 0}},
    };
    // The width is streamed so a failing case names itself.
    for (const auto &c : cases)
        EXPECT_EQ(fitColumnWidths(c.weights, c.visible, c.least, c.width), c.expected) << c.width;
}

// STOK_STOKNO and KALAN are hidden and fixed, and TARIH is hidden but not fixed, so only TARIH can
// be switched on by the user. DURUM and SATICI give no weight, and the sizing test's sum of 9
// shows each counts as 1.
std::vector<ColumnSpec> gridColumns()
{
    std::vector<ColumnSpec> c;
    c.push_back({.name = u"STOK_STOKNO"_s, .visible = false, .fixed = true});
    c.push_back({.name = u"ADI"_s, .caption = u"Açıklama"_s, .weight = 3, .summary = Summary::Count});
    c.push_back({.name = u"MIKTAR"_s, .caption = u"Miktar"_s, .weight = 2, .summary = Summary::Sum});
    c.push_back({.name = u"FIYAT"_s, .caption = u"Fiyat"_s, .weight = 2});
    c.push_back({.name = u"TARIH"_s, .caption = u"Tarih"_s, .visible = false});
    // DURUM is drawn through its icon map, which names the value 1 "Var" and 0 "Yok". The header
    // filter and the export both show these names.
    c.push_back({.name = u"DURUM"_s,
                 .caption = u"İSTANBUL DEPO"_s,
                 .kind = CellKind::IconMap,
                 .icons = {{1, u"Var"_s, {}}, {0, u"Yok"_s, {}}}});
    c.push_back({.name = u"SATICI"_s, .caption = u"Satıcı"_s});
    c.push_back({.name = u"KALAN"_s, .visible = false, .fixed = true});
    return c;
}

// Every test gets a fresh grid and a fresh temporary directory, so no saved layout or width
// carries over between tests.
class DataGridTest : public ::testing::Test
{
protected:
    DataGridTest()
    {
        grid.setColumns(gridColumns());
        grid.setTable(stockTable());
        grid.resize(1030, 500);
        grid.show();
        // Lets the show and resize events be handled, so the view and header have real sizes
        // before a test reads or sets widths.
        QCoreApplication::processEvents();
    }

    // The layout file sits inside the temporary directory, so each test starts with nothing saved.
    QString iniPath() const { return dir.filePath(u"grids.ini"_s); }

    // Declared before grid, so the grid is destroyed first and the directory is removed only after
    // it.
    QTemporaryDir dir;
    DataGrid grid;
};

// Expected widths are weight × 111 from the fixture's 1030-pixel width.
TEST_F(DataGridTest, ProportionalSizingOverTheGridsWidth)
{
    // Visible weights: 3 + 2 + 2 + 1 (DURUM) + 1 (SATICI) = 9; trunc(1000 / 9) = 111.
    grid.kolonBoyutla();
    EXPECT_EQ(grid.columnWidth(u"ADI"_s), 333);
    EXPECT_EQ(grid.columnWidth(u"MIKTAR"_s), 222);
    EXPECT_EQ(grid.columnWidth(u"SATICI"_s), 111);
    grid.setColumnVisible(u"SATICI"_s, false); // 8 → 125
    grid.kolonBoyutla();
    EXPECT_EQ(grid.columnWidth(u"ADI"_s), 375);

    // A column of weight 0 that the user switches on stays visible.
    std::vector<ColumnSpec> columnSpecs = gridColumns();
    // Index 4 is TARIH. With weight 0 it takes no share of the spare width, so once shown its
    // width must come from its least width alone.
    columnSpecs[4].weight = 0;
    grid.setColumns(columnSpecs);
    grid.setColumnVisible(u"TARIH"_s, true);
    grid.kolonBoyutla();
    const int tarih = grid.model()->columnOf(u"TARIH");
    EXPECT_EQ(grid.columnWidth(u"TARIH"_s), grid.leastWidth(tarih));
    // The least width of a date column holds at least one dd.MM.yyyy date in the view's font.
    EXPECT_GE(grid.columnWidth(u"TARIH"_s), QFontMetrics(grid.view()->font()).horizontalAdvance(u"01.03.2024"_s));

    // The spy is made after setup, so only the resize below can account for the signal.
    QSignalSpy sizing(&grid, &DataGrid::sizingNeeded);
    grid.resize(800, 500);
    EXPECT_GE(sizing.count(), 1);
}

TEST_F(DataGridTest, FitToContentMeasuresCaptionsAndTheRowsInView)
{
    // Narrowing ADI to 5 pixels first means the fit must widen it from the captions and rows.
    grid.setColumnWidth(u"ADI"_s, 5);
    grid.fitColumnsToContent();
    const QFontMetrics fm(grid.view()->font());
    EXPECT_GE(grid.columnWidth(u"ADI"_s), fm.horizontalAdvance(u"İnce kayış"_s));
    EXPECT_GE(grid.columnWidth(u"FIYAT"_s), fm.horizontalAdvance(u"2.000.000,00"_s));
}

// A narrow grid: the amounts, dates and codes keep their widest value whole on one line, no
// caption is cut, the descriptions give up their room, and the grid scrolls sideways.
TEST_F(DataGridTest, ANarrowGridCutsNoAmountDateOrCaptionAndScrollsSideways)
{
    // Puts a wide amount and a negative one with a sign into FIYAT, so the widest amount text is
    // known.
    Protocol::ClientTable table = stockTable();
    table.setValue(0, table.columnIndex(u"FIYAT"), 15780123.45);
    table.setValue(1, table.columnIndex(u"FIYAT"), -2500000.0);
    grid.setTable(std::move(table));
    // Filter buttons are on so the captions must also leave room for them.
    grid.setFilterButtons(true);
    grid.setColumnVisible(u"TARIH"_s, true);
    // Checked once at the fixture's width and once at 420 pixels, where the least widths cannot
    // all fit.
    for (int width : {1030, 420}) {
        grid.resize(width, 300);
        QCoreApplication::processEvents();
        // processEvents around sizing lets the resize and the new widths be laid out before they
        // are measured.
        grid.kolonBoyutla();
        QCoreApplication::processEvents();
        const QFont font = grid.view()->font();
        for (int c = 0; c < grid.model()->columnCount(); ++c) {
            if (grid.view()->isColumnHidden(c))
                continue;
            EXPECT_FALSE(grid.header()->captionLayout(c).cut) << width << " " << c;
            // Only columns the model marks as kept whole are held to their widest value; the
            // others may be cut.
            if (!grid.model()->keepsWhole(c))
                continue;
            for (int row = 0; row < grid.model()->table().rowCount(); ++row) {
                const QString text = grid.model()->displayText(row, c);
                EXPECT_GE(grid.view()->columnWidth(c), GridDelegate::wholeTextWidth(text, font, grid.view()))
                    << width << " " << text.toStdString();
            }
        }
    }
    // Checked after the 420-pixel pass, where the kept widths exceed the viewport.
    EXPECT_GT(grid.view()->horizontalScrollBar()->maximum(), 0);
    // The widest amount is the negative one with its sign.
    const int fiyat = grid.model()->columnOf(u"FIYAT");
    // widestTexts gives the texts a column is measured by, so the negative amount must be among
    // FIYAT's.
    EXPECT_TRUE(grid.model()->widestTexts(fiyat, grid.view()->fontMetrics()).contains(u"-2.500.000,00"_s));
    // A description stands for its longest words: "amortisör" is among them, "kayış" is not.
    const QStringList words = grid.model()->widestTexts(grid.model()->columnOf(u"ADI"), grid.view()->fontMetrics());
    EXPECT_TRUE(words.contains(u"amortisör"_s)) << words.join(u'|').toStdString();
    EXPECT_FALSE(words.contains(u"İnce kayış"_s));
}

// A list with given widths (the statement's) is widened, never narrowed, where a new table's
// amounts or dates would not fit.
TEST_F(DataGridTest, GivenWidthsGrowToANewTablesWidestValues)
{
    // Given widths are set before the table is replaced: two far too narrow and one generous.
    grid.setColumnVisible(u"TARIH"_s, true);
    grid.setColumnWidth(u"TARIH"_s, 20);
    grid.setColumnWidth(u"FIYAT"_s, 20);
    grid.setColumnWidth(u"ADI"_s, 400);
    // Loading the same table again is enough to trigger the widening. ADI at 400 is already wide
    // enough and must not be narrowed.
    grid.setTable(stockTable());
    const QFontMetrics fm(grid.view()->font());
    EXPECT_GE(grid.columnWidth(u"TARIH"_s), fm.horizontalAdvance(u"01.03.2024"_s));
    EXPECT_GE(grid.columnWidth(u"FIYAT"_s), fm.horizontalAdvance(u"2.000.000,00"_s));
    EXPECT_EQ(grid.columnWidth(u"ADI"_s), 400);

    // An empty list still shows its captions whole.
    grid.setColumnWidth(u"DURUM"_s, 10);
    Protocol::ClientTable empty = stockTable();
    empty.clearRows();
    grid.setTable(std::move(empty));
    EXPECT_FALSE(grid.header()->captionLayout(grid.model()->columnOf(u"DURUM")).cut);
}

// A left click in the middle of a section sorts by that column unless header sorting is switched
// off.
TEST_F(DataGridTest, HeaderClicksSortUnlessSortingIsOff)
{
    QHeaderView *header = grid.view()->horizontalHeader();
    const int miktar = grid.model()->columnOf(u"MIKTAR");
    // The midpoint of MIKTAR's section in header viewport coordinates, so the click lands inside
    // it whatever the column order.
    const QPoint middle(header->sectionViewportPosition(miktar) + header->sectionSize(miktar) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(grid.model()->sortColumn(), miktar);
    // Model row 0 is mapped back to its table row before reading the quantity, since sorting
    // changes only the model's order.
    EXPECT_EQ(grid.model()->table().integer(grid.model()->tableRow(0), 2), 1); // smallest quantity first

    // The sort is cleared first, so a sort column still at -1 after the click proves the click did
    // nothing.
    grid.model()->sort(-1);
    grid.setSortingByHeader(false); // the statement keeps the server's order
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(grid.model()->sortColumn(), -1);
}

TEST_F(DataGridTest, CustomisationOffersNeitherFixedNorWithdrawnColumns)
{
    // The fixed STOK_STOKNO and KALAN are left out. The rest follow gridColumns' order, hidden
    // TARIH included.
    EXPECT_EQ(grid.customisableColumns(),
              (QStringList{u"ADI"_s, u"MIKTAR"_s, u"FIYAT"_s, u"TARIH"_s, u"DURUM"_s, u"SATICI"_s}));
    // A user-type rule shows a fixed column and offers it; another withdraws one.
    grid.setColumnVisible(u"KALAN"_s, true);
    // Showing and offering a fixed column makes it customisable.
    grid.setColumnOffered(u"KALAN"_s, true);
    grid.setColumnOffered(u"DURUM"_s, false);
    // Withdrawing a column removes it from the list even though it was visible before.
    grid.setColumnVisible(u"DURUM"_s, false);
    const QStringList offered = grid.customisableColumns();
    EXPECT_TRUE(offered.contains(u"KALAN"_s));
    EXPECT_FALSE(offered.contains(u"DURUM"_s));

    // Each menu action carries the column name as its data and the caption as its text. Its check
    // state follows visibility, and checking it shows the column.
    auto menu = grid.customisationMenu();
    QAction *tarih = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == u"TARIH"_s)
            tarih = a;
    }
    ASSERT_NE(tarih, nullptr);
    EXPECT_EQ(tarih->text(), u"Tarih"_s);
    EXPECT_FALSE(tarih->isChecked());
    tarih->setChecked(true);
    EXPECT_TRUE(grid.isColumnVisible(u"TARIH"_s));
}

TEST_F(DataGridTest, LayoutIsRememberedPerUserAndGridAndGoesBackToTheDefault)
{
    // Sizing comes before storage is set, so the defaults taken next hold the sized widths.
    grid.kolonBoyutla();
    grid.setLayoutStorage(iniPath(), u"bayi1"_s, u"stok"_s);
    const GridLayout defaults = grid.currentLayout();

    // The user moves a column, widens one and hides one.
    QHeaderView *header = grid.view()->horizontalHeader();
    // FIYAT is moved to visual position 1, the first place after STOK_STOKNO, which stays hidden.
    header->moveSection(header->visualIndex(grid.model()->columnOf(u"FIYAT")), 1);
    header->resizeSection(grid.model()->columnOf(u"ADI"), 250);
    // SATICI is hidden through the view itself, and the later resize brings that into the saved
    // layout too.
    grid.view()->setColumnHidden(grid.model()->columnOf(u"SATICI"), true);
    header->resizeSection(grid.model()->columnOf(u"ADI"), 251); // a user change saves the whole layout
    const GridLayout changed = grid.currentLayout();
    ASSERT_NE(changed, defaults);

    // A new grid with the same user and grid keys reads the saved order and widths back, even with
    // no table set.
    DataGrid again;
    again.setColumns(gridColumns());
    again.setLayoutStorage(iniPath(), u"bayi1"_s, u"stok"_s);
    EXPECT_EQ(again.visibleColumnsInOrder(), (QStringList{u"FIYAT"_s, u"ADI"_s, u"MIKTAR"_s, u"DURUM"_s}));
    EXPECT_EQ(again.columnWidth(u"ADI"_s), 251);

    // Another user key (bayi2) finds nothing saved and keeps the default order.
    DataGrid otherUser;
    otherUser.setColumns(gridColumns());
    otherUser.setLayoutStorage(iniPath(), u"bayi2"_s, u"stok"_s);
    EXPECT_EQ(otherUser.visibleColumnsInOrder(),
              (QStringList{u"ADI"_s, u"MIKTAR"_s, u"FIYAT"_s, u"DURUM"_s, u"SATICI"_s}));

    // Going back to the default also replaces what is stored, as the fresh grid below reads the
    // default again.
    again.restoreDefaultLayout();
    EXPECT_EQ(again.visibleColumnsInOrder(), (QStringList{u"ADI"_s, u"MIKTAR"_s, u"FIYAT"_s, u"DURUM"_s, u"SATICI"_s}));
    DataGrid afterReset;
    afterReset.setColumns(gridColumns());
    afterReset.setLayoutStorage(iniPath(), u"bayi1"_s, u"stok"_s);
    EXPECT_EQ(afterReset.visibleColumnsInOrder(), again.visibleColumnsInOrder());

    // A saved layout cannot show a fixed column the program keeps hidden.
    GridLayout forged = defaults;
    forged.hidden.removeAll(u"STOK_STOKNO"_s);
    again.applyLayout(forged);
    EXPECT_FALSE(again.isColumnVisible(u"STOK_STOKNO"_s));
}

// Activation signals carry table row numbers, so the row numbers checked here are table rows, not
// view rows.
TEST_F(DataGridTest, DoubleClickAndEnterActivateTheFocusedRowAndTypingSearches)
{
    QSignalSpy activated(&grid, &DataGrid::rowActivated);
    QSignalSpy current(&grid, &DataGrid::currentRowChanged);
    GridView *view = grid.view();
    view->setFocus();
    // Setting the current row by table row also moves the table's own current row.
    grid.setCurrentTableRow(3);
    EXPECT_EQ(grid.table().currentRow(), 3); // the table's current row follows the focus
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3);

    const QRect cell = view->visualRect(grid.model()->index(1, grid.model()->columnOf(u"ADI")));
    // A single click first makes row 1 current, so the double click activates that row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(1).at(0).toInt(), 1);

    // Typing in the focused "Açıklama" column moves to the first row starting with it.
    view->setCurrentIndex(grid.model()->index(0, grid.model()->columnOf(u"ADI")));
    // "zi" leads to table row 5, the first row whose text in that column starts with it.
    QTest::keyClicks(view, u"zi"_s);
    EXPECT_EQ(grid.currentTableRow(), 5);
    EXPECT_EQ(view->searchText(), u"zi"_s);
    // Escape empties the search text, and the current-row spy shows the search moved the row.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->searchText().isEmpty());
    EXPECT_GE(current.count(), 1);

    // Shift pressed on its own for a capital keeps what was typed before it.
    view->setCurrentIndex(grid.model()->index(0, grid.model()->columnOf(u"ADI")));
    QTest::keyClicks(view, u"zin"_s);
    // A bare Shift press and release must not reset the search, so "zin" plus a capital C still
    // matches row 5.
    QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(view, 'C', Qt::ShiftModifier);
    QTest::keyRelease(view, Qt::Key_Shift);
    EXPECT_EQ(view->searchText(), u"zinC"_s);
    EXPECT_EQ(grid.currentTableRow(), 5);
}

// The cases run in order on one grid, each building on the state the one before left.
TEST_F(DataGridTest, AnEmptyListSaysWhyItIsEmpty)
{
    GridView *view = grid.view();
    const int durum = grid.model()->columnOf(u"DURUM");
    struct Case
    {
        const char *what;
        std::function<void()> act;
        QString text;
    };
    const Case cases[] = {
        {"rows shown", [] {}, QString()},
        {"a filter no row passes", [&] { grid.model()->setValueFilter(durum, {"nothing"}); },
         u"Süzgece uyan kayıt yok"_s},
        {"loading", [&] { grid.setEnabled(false); }, QString()},
        {"no rows at all",
         [&] {
             grid.setEnabled(true);
             grid.model()->clearFilters();
             Protocol::ClientTable empty = stockTable();
             empty.clearRows();
             grid.setTable(std::move(empty));
         },
         u"Bu listede kayıt yok"_s},
    };
    // Each step changes the grid and then checks the view's empty-list text. A filtered-out list
    // and a truly empty one have different texts, and a disabled (loading) grid or one with rows
    // shows none.
    for (const Case &c : cases) {
        c.act();
        EXPECT_EQ(view->emptyText(), c.text) << c.what;
    }
}

// All widths come from one fixed font, so the expected lines and elisions are measured the same
// way the layout measures them.
TEST(HeaderCaption, WrapsWholeWordsAndCutsOnlyWhatDoesNotFit)
{
    const QFontMetrics fm(QFont(u"DejaVu Sans"_s, 10));
    const int istanbul = fm.horizontalAdvance(u"İSTANBUL"_s);
    const int whole = fm.horizontalAdvance(u"İSTANBUL DEPO"_s);
    struct Case
    {
        QString caption;
        int width;
        int lines;
        QStringList expected;
        bool cut;
    };
    // Cases show that a caption wraps only at whole words and that runs of spaces are dropped. A
    // cut happens when the lines run out (0 lines forces it), or when a single word is wider than
    // the width, even with a second line to spare. An empty caption has no lines and no cut.
    const std::vector<Case> cases = {
        {u"İSTANBUL DEPO"_s, whole, 1, {u"İSTANBUL DEPO"_s}, false},
        {u"İSTANBUL DEPO"_s, istanbul, 2, {u"İSTANBUL"_s, u"DEPO"_s}, false},
        {u"  İSTANBUL   DEPO "_s, istanbul, 2, {u"İSTANBUL"_s, u"DEPO"_s}, false},
        {u"İSTANBUL DEPO"_s, whole - 1, 1, {fm.elidedText(u"İSTANBUL DEPO"_s, Qt::ElideRight, whole - 1)}, true},
        {u"İSTANBUL DEPO"_s, istanbul, 0, {fm.elidedText(u"İSTANBUL DEPO"_s, Qt::ElideRight, istanbul)}, true},
        {u"Kampanyalı"_s,
         fm.horizontalAdvance(u"Kamp"_s),
         2,
         {fm.elidedText(u"Kampanyalı"_s, Qt::ElideRight, fm.horizontalAdvance(u"Kamp"_s))},
         true},
        {QString(), 50, 2, {}, false},
    };
    for (const Case &c : cases) {
        const HeaderCaption got = layoutHeaderCaption(c.caption, fm, c.width, c.lines);
        EXPECT_EQ(got.lines, c.expected) << c.caption.toStdString() << " " << c.width;
        EXPECT_EQ(got.cut, c.cut) << c.caption.toStdString() << " " << c.width;
    }
}

// The font is 13-pixel bold, and fitting must leave that pixel size unchanged in every case.
TEST(GridCellText, WordsWrapInTallRowsAndNothingIsWrittenSmaller)
{
    QFont base(u"DejaVu Sans"_s);
    base.setPixelSize(13);
    base.setBold(true);
    // Builds a view item option with the base font and its metrics, the text and a cell rectangle
    // of the given size.
    auto option = [&base](const QString &text, int width, int height) {
        QStyleOptionViewItem o;
        o.font = base;
        o.fontMetrics = QFontMetrics(base);
        o.text = text;
        o.rect = QRect(0, 0, width, height);
        return o;
    };
    // Widths are given in units of one amount's width, so the cases hold whatever the font
    // renders.
    const int amount = QFontMetrics(base).horizontalAdvance(u"1.845,20"_s);
    struct Case
    {
        QString text;
        int width;
        int height;
        bool whole;
        bool wraps;
        bool cut;
    };
    // The whole flag marks text that must stay on one line, such as amounts and codes: it never
    // wraps and is cut when too narrow. Other text wraps only when the row is tall enough for more
    // than one line. It is cut when 20 pixels leave one line, or when 40 pixels cannot take all
    // the words.
    const Case cases[] = {
        {u"1.845,20"_s, amount + 20, 60, true, false, false},                             // fits
        {u"1.845,20"_s, amount / 3, 60, true, false, true},                               // cut, never smaller
        {u"97 77 039 581"_s, amount, 60, true, false, true},                              // a code never wraps
        {u"ÖN FREN BALATASI SOL"_s, 2 * amount, 60, false, true, false},                  // words wrap
        {u"ÖN FREN BALATASI SOL"_s, amount, 20, false, false, true},                      // one line: cut
        {u"ÖN FREN BALATASI SOL ARKA SAĞ TAKIM DİSKLİ"_s, amount, 40, false, true, true}, // too many words
    };
    for (const Case &c : cases) {
        QStyleOptionViewItem o = option(c.text, c.width, c.height);
        GridDelegate::fitText(o, c.whole);
        EXPECT_EQ(o.font.pixelSize(), 13) << c.text.toStdString();
        EXPECT_EQ(bool(o.features & QStyleOptionViewItem::WrapText), c.wraps) << c.text.toStdString();
        // What is left out after fitting decides the cell's tool tip.
        EXPECT_EQ(GridDelegate::textCut(o), c.cut) << c.text.toStdString() << " " << c.width;
    }
}

TEST_F(DataGridTest, ACellThatCannotShowItsWholeTextOffersItAsToolTip)
{
    // ADI is made 30 pixels wide with 20-pixel rows, so its text can be neither shown whole nor
    // wrapped.
    const int adi = grid.model()->columnOf(u"ADI");
    const int satici = grid.model()->columnOf(u"SATICI");
    grid.setColumnWidth(u"ADI"_s, 30);
    grid.setRowHeight(20);
    QCoreApplication::processEvents();
    // Sends a tool tip help event to the cell's centre in the viewport and returns whatever text
    // the tool tip then holds.
    auto hover = [this](int row, int column) {
        const QPoint at = grid.view()->visualRect(grid.model()->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, grid.view()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid.view()->viewport(), &help);
        return QToolTip::text();
    };
    // (A hidden tip keeps its text for a moment: the cell shown whole is asked first.)
    EXPECT_TRUE(hover(3, satici).isEmpty()) << "a text shown whole has no tool tip";
    // The model's full display text, which the cut cell must offer in full.
    const QString cut = grid.model()->index(3, adi).data().toString(); // "İnce kayış"
    EXPECT_EQ(hover(3, adi), cut);
    // The tip is hidden so later tests do not see its text.
    QToolTip::hideText();
}

TEST_F(DataGridTest, NarrowHeadersWrapAndOfferTheirWholeCaptionAsToolTip)
{
    GridHeader *header = grid.header();
    const int durum = grid.model()->columnOf(u"DURUM");
    const QFontMetrics fm(header->font());
    // Wide enough for its longer word: the caption takes two lines of the 40-pixel header.
    grid.setColumnWidth(u"DURUM"_s, fm.horizontalAdvance(u"İSTANBUL"_s) + 16);
    EXPECT_EQ(header->captionLayout(durum).lines, (QStringList{u"İSTANBUL"_s, u"DEPO"_s}));
    EXPECT_TRUE(header->captionToolTip(durum).isEmpty());

    // A weight-1 column at a small screen's width: the caption is cut and its tool tip is whole.
    grid.setColumnWidth(u"DURUM"_s, 40);
    EXPECT_TRUE(header->captionLayout(durum).cut);
    EXPECT_EQ(header->captionToolTip(durum), u"İSTANBUL DEPO"_s);
    EXPECT_TRUE(header->captionToolTip(grid.model()->columnOf(u"ADI")).isEmpty());
    const QPoint inside(header->sectionViewportPosition(durum) + 5, header->height() / 2);
    // Sending the help event to the header viewport shows the same whole caption as captionToolTip
    // gives.
    QHelpEvent help(QEvent::ToolTip, inside, header->viewport()->mapToGlobal(inside));
    QCoreApplication::sendEvent(header->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), u"İSTANBUL DEPO"_s);
    QToolTip::hideText();

    // With filter buttons, the narrow section keeps its width for the caption until the mouse
    // is over it or its column is filtered; a wide one always shows its button.
    grid.setFilterButtons(true);
    grid.setColumnWidth(u"DURUM"_s, 50);
    EXPECT_TRUE(header->filterButtonRect(durum).isEmpty());
    EXPECT_FALSE(header->filterButtonRect(grid.model()->columnOf(u"ADI")).isEmpty());
    QTest::mouseMove(header->viewport(), inside);
    EXPECT_FALSE(header->filterButtonRect(durum).isEmpty());
}

TEST_F(DataGridTest, HeaderFilterListsValuesAndFiltersTheRows)
{
    grid.setFilterButtons(true);
    grid.setFooterVisible(true);
    const int durum = grid.model()->columnOf(u"DURUM");
    // openFilter returns the popup widget, which is cast so its list and apply can be used.
    auto *popup = qobject_cast<FilterPopup *>(grid.openFilter(durum, QPoint(10, 10)));
    ASSERT_NE(popup, nullptr);
    QListWidget *list = popup->list();
    // "(Tümü)", then the values in their order with their names; unnamed values as numbers.
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels.append(list->item(i)->text());
    EXPECT_EQ(labels, (QStringList{u"(Tümü)"_s, u"Yok"_s, u"Var"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    // Unticking "(Tümü)" unticks every value. Ticking "Var" alone then leaves "(Tümü)" partly
    // checked.
    list->item(0)->setCheckState(Qt::Unchecked); // none
    list->item(2)->setCheckState(Qt::Checked);   // "Var"
    EXPECT_EQ(list->item(0)->checkState(), Qt::PartiallyChecked);
    // Applying keeps only the rows whose DURUM is 1. The three that pass sum to 22 in the MIKTAR
    // footer, which counts only the filtered rows.
    popup->apply();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_TRUE(grid.model()->hasValueFilter(durum));
    EXPECT_EQ(grid.model()->summaryText(grid.model()->columnOf(u"MIKTAR")), u"22"_s);

    // Ticking everything again removes the filter.
    auto *again = qobject_cast<FilterPopup *>(grid.openFilter(durum, QPoint(10, 10)));
    // Ticking "(Tümü)" ticks every value, and applying with all ticked drops the filter, bringing
    // back all 8 rows.
    again->list()->item(0)->setCheckState(Qt::Checked);
    again->apply();
    EXPECT_FALSE(grid.model()->hasValueFilter(durum));
    EXPECT_EQ(grid.model()->rowCount(), 8);
}

// Adds a helper that exports the fixture grid to a chosen path and reads the written workbook
// back.
class ExportTest : public DataGridTest
{
protected:
    QJsonArray exportedRows(const QString &chosen)
    {
        // The chooser lambda stands in for the save dialog and returns the given path; an empty
        // string means the user cancelled.
        const QString written = exportGridToSpreadsheet(grid, [&](QWidget *) { return chosen; });
        // The written file takes the name xlsFileName derives from the chosen one, such as
        // rapor.xlsx becoming rapor.xls.
        EXPECT_EQ(written, Spreadsheet::xlsFileName(chosen));
        QString error;
        const QJsonObject book = readWorkbookBack(written, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Rows of the first sheet. Each cell is an object with the text under "t" or a number
        // under "n".
        return book.value(u"sheets").toArray()[0].toObject().value(u"rows").toArray();
    }
    // Its shown() list records the dialogs raised during a test, with their kind and text.
    Session::ScriptedAnswerer answerer;
};

TEST_F(ExportTest, WritesTheShownColumnsAndEveryRowWithGroupsExpanded)
{
    // Sorted by quantity descending, grouped by SATICI and with every group collapsed, yet the
    // export must still write every row.
    grid.model()->sort(grid.model()->columnOf(u"MIKTAR"), Qt::DescendingOrder);
    grid.setGroupColumn(u"SATICI"_s);
    grid.model()->collapseAll();
    const QJsonArray rows = exportedRows(dir.filePath(u"rapor.xlsx"_s));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"rapor.xls"_s)));
    // Header: visible columns in order, the grouping column not among them.
    QStringList header;
    for (const QJsonValue &v : rows[0].toArray())
        header.append(v.toObject().value(u"t").toString());
    EXPECT_EQ(header, (QStringList{u"Açıklama"_s, u"Miktar"_s, u"Fiyat"_s, u"İSTANBUL DEPO"_s}));
    // One header row, three group rows and the 8 data rows.
    ASSERT_EQ(rows.size(), 1 + 3 + 8);
    // The empty seller's group comes first and holds one row, so Ali's group header is row 3 and
    // his first row is row 4.
    EXPECT_EQ(rows[1].toArray()[0].toObject().value(u"t").toString(), u"Satıcı : (Boş)"_s);
    EXPECT_EQ(rows[3].toArray()[0].toObject().value(u"t").toString(), u"Satıcı : Ali"_s);
    // Ali's rows by quantity, descending, as numbers; the mark as its name.
    EXPECT_EQ(rows[4].toArray()[1].toObject().value(u"n").toDouble(), 9.0);
    EXPECT_EQ(rows[4].toArray()[0].toObject().value(u"t").toString(), u"İnce kayış"_s);
    EXPECT_EQ(rows[4].toArray()[2].toObject().value(u"n").toDouble(), 10.0);
    EXPECT_EQ(rows[4].toArray()[3].toObject().value(u"t").toString(), u"Var"_s);
    // A save that succeeds raises no dialog.
    EXPECT_TRUE(answerer.shown().isEmpty());
}

TEST_F(ExportTest, ASaveNamesItsFileInTheStatusLineAndSuggestsADatedName)
{
    QStringList notes;
    // The sink collects status notes into the local list.
    Session::installStatusSink([&notes](const QString &text) { notes << text; });
    const QString chosen = dir.filePath(u"rapor"_s);
    // A chosen name with no extension gets ".xls" appended, and the note shows the path with
    // native separators.
    EXPECT_EQ(exportGridToSpreadsheet(grid, [&](QWidget *) { return chosen; }), chosen + u".xls"_s);
    EXPECT_EQ(notes, QStringList{u"Excel dosyası kaydedildi: "_s + QDir::toNativeSeparators(chosen + u".xls"_s)});
    // An empty chooser result writes nothing and adds no note.
    EXPECT_TRUE(exportGridToSpreadsheet(grid, [](QWidget *) { return QString(); }).isEmpty());
    EXPECT_EQ(notes.size(), 1) << "a cancelled save says nothing";
    // Resetting the sink stops it writing into the local list after the test returns.
    Session::installStatusSink({});

    // A fixed day keeps the suggested names the same on every run.
    const QDate day(2026, 12, 12);
    // The expected folder is the documents location, or the home folder when that is empty or
    // missing.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir(documents).exists())
        documents = QDir::homePath();
    struct Case
    {
        QString list, file;
    };
    // Slash and colon turn into hyphens, and a blank list name becomes "Liste". The day is
    // appended as yyyy-MM-dd with the .xls extension.
    const Case cases[] = {
        {u"Sepet"_s, u"Sepet 2026-12-12.xls"_s},
        {u"Sipariş Ayrıntısı"_s, u"Sipariş Ayrıntısı 2026-12-12.xls"_s},
        {u"Cari/Ekstre: 1"_s, u"Cari-Ekstre- 1 2026-12-12.xls"_s},
        {u"  "_s, u"Liste 2026-12-12.xls"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(suggestedExcelPath(c.list, day), QDir(documents).filePath(c.file)) << c.list.toStdString();
}

TEST_F(ExportTest, CancelWritesNothingAndAFailureIsShownAsAnError)
{
    // A cancel writes nothing and, unlike a failure, shows no dialog.
    EXPECT_TRUE(exportGridToSpreadsheet(grid, [](QWidget *) { return QString(); }).isEmpty());
    EXPECT_TRUE(answerer.shown().isEmpty());

    // The path lies in a folder "yok" that was never made, so the write fails.
    const QString blocked = dir.filePath(u"yok/rapor"_s);
    EXPECT_TRUE(exportGridToSpreadsheet(grid, [&](QWidget *) { return blocked; }).isEmpty());
    // The failure raises exactly one error dialog with some text, and no file is left behind.
    ASSERT_EQ(answerer.shown().size(), 1);
    EXPECT_EQ(answerer.shown()[0].kind, Session::DialogKind::Error);
    EXPECT_FALSE(answerer.shown()[0].text.isEmpty());
    EXPECT_FALSE(QFile::exists(blocked + u".xls"_s));
}

} // namespace
