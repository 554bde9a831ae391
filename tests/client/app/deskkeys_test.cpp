/*
 * Checks the main window's keyboard moves for a type 4 user, whose campaign tab is withdrawn.
 * Three-row tables are put into the stock and basket tabs. Each case picks a tab, refills the
 * search box and sets both lists to row 2, then focuses a starting widget and sends one key. It
 * checks the tab and focus that follow, that the search box's text is selected when focus comes
 * back to it, and that Down lands on a list's first row.
 */
#include "mainwindow_fixture.h"

#include "client/app/searchbar.h"
#include "client/session/uppercaseedit.h"

#include <QStandardItemModel>
#include <QTableView>

namespace AppTest {
namespace {

using App::TabId;

// A list of three rows in a tab page, as the tabs' own views are.
QTableView *installList(App::TForm1 &form, TabId tab)
{
    // The model is parented to the view, so it lives as long as the view. Only column 0 gets text,
    // the row's number.
    auto *view = new QTableView;
    auto *model = new QStandardItemModel(3, 2, view);
    for (int row = 0; row < 3; ++row)
        model->setItem(row, 0, new QStandardItem(QString::number(row)));
    view->setModel(model);
    form.tabs()->installView(tab, view);
    return view;
}

TEST_F(MainWindow, KeysMoveBetweenSearchBoxListsAndTabs)
{
    // The representative's type 4 has no campaign tab: stepping passes over it.
    auto form = signIn(4);
    ASSERT_TRUE(form->signedIn());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The "past the withdrawn tab" case relies on this. From YeniStoklar, Ctrl+Tab must land on
    // Duyurular, skipping the hidden campaign tab.
    ASSERT_FALSE(form->tabs()->isTabShown(TabId::KampanyaliStoklar));

    Session::UppercaseEdit *araedit = form->searchBar()->araedit();
    QTableView *stock = installList(*form, TabId::StokListesi);
    QTableView *basket = installList(*form, TabId::Sepet);
    // Lets the events from installing the views run before any focus is set.
    QCoreApplication::processEvents();

    enum class Focus { SearchBox, StockList, BasketList, Button };
    struct Case
    {
        const char *what;
        TabId tab;
        Focus from;
        int key;
        Qt::KeyboardModifiers modifiers;
        TabId tabAfter;
        Focus focusAfter;
    };
    const Case cases[] = {
        {"F3 from a list", TabId::StokListesi, Focus::StockList, Qt::Key_F3, {}, TabId::StokListesi, Focus::SearchBox},
        {"Ctrl+F from a button", TabId::Sepet, Focus::Button, Qt::Key_F, Qt::ControlModifier, TabId::Sepet,
         Focus::SearchBox},
        {"Down into the stock list",
         TabId::StokListesi,
         Focus::SearchBox,
         Qt::Key_Down,
         {},
         TabId::StokListesi,
         Focus::StockList},
        {"Down into the basket", TabId::Sepet, Focus::SearchBox, Qt::Key_Down, {}, TabId::Sepet, Focus::BasketList},
        {"Down on a tab without a list",
         TabId::Duyurular,
         Focus::SearchBox,
         Qt::Key_Down,
         {},
         TabId::Duyurular,
         Focus::SearchBox},
        {"Escape in a list", TabId::Sepet, Focus::BasketList, Qt::Key_Escape, {}, TabId::Sepet, Focus::SearchBox},
        {"Ctrl+Tab", TabId::StokListesi, Focus::SearchBox, Qt::Key_Tab, Qt::ControlModifier, TabId::Sepet,
         Focus::SearchBox},
        {"Ctrl+Tab past the withdrawn tab", TabId::YeniStoklar, Focus::SearchBox, Qt::Key_Tab, Qt::ControlModifier,
         TabId::Duyurular, Focus::SearchBox},
        // From a list the keyboard goes on in the new page's list, or in the search box.
        {"Ctrl+Shift+Tab", TabId::Sepet, Focus::BasketList, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         TabId::StokListesi, Focus::StockList},
        {"Ctrl+PgDn", TabId::StokListesi, Focus::StockList, Qt::Key_PageDown, Qt::ControlModifier, TabId::Sepet,
         Focus::BasketList},
        {"Ctrl+Tab from a list to a page without one", TabId::Sepet, Focus::BasketList, Qt::Key_Tab,
         Qt::ControlModifier, TabId::OncekiSiparisler, Focus::SearchBox},
        {"Ctrl+PgUp round the start", TabId::StokListesi, Focus::SearchBox, Qt::Key_PageUp, Qt::ControlModifier,
         TabId::SanalPos, Focus::SearchBox},
    };
    // Maps each case's focus to its widget. Button stands for the search bar's Temizle button,
    // which is not part of any list.
    const auto widgetFor = [&](Focus focus) -> QWidget * {
        switch (focus) {
        case Focus::SearchBox: return araedit;
        case Focus::StockList: return stock;
        case Focus::BasketList: return basket;
        case Focus::Button: return form->searchBar()->temizleButton();
        }
        // Reached only for a value outside the enum.
        return nullptr;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form->tabs()->setCurrent(c.tab);
        // Deselecting makes a later selection of "BALATA" proof that the key selected it.
        araedit->setText(u"BALATA"_s);
        araedit->deselect();
        // Both lists start at row 2, so a current row of 0 afterwards shows Down moved to the
        // first row.
        stock->setCurrentIndex(stock->model()->index(2, 0));
        basket->setCurrentIndex(basket->model()->index(2, 0));
        QWidget *from = widgetFor(c.from);
        from->setFocus();
        // Focus arrives through window events, so it is polled for up to two seconds.
        ASSERT_TRUE(waitFor([&] { return from->hasFocus(); }, 2000));
        QTest::keyClick(from, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(form->tabs()->current(), c.tabAfter);
        QWidget *to = widgetFor(c.focusAfter);
        EXPECT_TRUE(to->hasFocus()) << "focus on "
                                    << (QApplication::focusWidget()
                                            ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
        // The selection check runs only when focus came back from elsewhere. Staying in the box
        // proves nothing about selection.
        if (c.focusAfter == Focus::SearchBox && c.from != Focus::SearchBox) {
            EXPECT_EQ(araedit->selectedText(), u"BALATA"_s) << "the search box's text is selected";
        }
        // In the case table, only list focuses reach this branch, which the cast relies on.
        if (c.from == Focus::SearchBox && c.focusAfter != Focus::SearchBox) {
            const auto *list = static_cast<QTableView *>(to);
            EXPECT_EQ(list->currentIndex().row(), 0) << "Down goes to the list's first row";
        }
    }
}

} // namespace
} // namespace AppTest
