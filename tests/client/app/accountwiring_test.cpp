// The account's entries in the main window, signed in as a dealer against the real server:
// the "Bakiyeler" tab makes and fills its window each time it is shown, "Raporlar" opens the
// reports window, and "Siparişleri Göster" of the stock list opens the order lines of the
// part it names.

#include "mainwindow_fixture.h"

#include "client/account/accountcalls.h"
#include "client/account/bakiyesiparisler.h"
#include "client/account/raporform.h"
#include "client/account/tumsiparisler.h"
#include "client/app/account_wiring.h"
#include "client/app/generalmenu.h"
#include "client/app/tabhost.h"
#include "client/widgets/datagrid.h"
#include "tests/support/uiwait.h"

namespace AppTest {
namespace {

TEST_F(MainWindow, AccountEntriesOpenTheirWindowsWithTheServersRows)
{
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    const App::AccountViews views = App::installAccount(*form);
    form->show();
    const qint32 carino = form->sbilgi().FCARINO;
    Server::Connection bagc = form->bagc().copy();

    // Bakiyeler: a window of the customer's open balances while the tab is shown, none after.
    auto expected = Account::BakiyelerVer2(bagc, carino);
    ASSERT_TRUE(expected.has_value()) << expected.error().message.toStdString();
    ASSERT_GT(expected->rowCount(), 0) << "the demo dealer has no open balances to show";
    EXPECT_EQ(views.balances(), nullptr);
    form->tabs()->setCurrent(App::TabId::Bakiyeler);
    ASSERT_TRUE(Support::waitFor([&] { return views.balances() != nullptr; }));
    ASSERT_TRUE(Support::waitFor([&] { return views.balances()->grid()->table().rowCount() == expected->rowCount(); }))
        << "rows shown: " << views.balances()->grid()->table().rowCount() << ", the server's: " << expected->rowCount();
    form->tabs()->setCurrent(App::TabId::StokListesi);
    EXPECT_TRUE(Support::waitFor([&] { return views.balances() == nullptr; })) << "the window outlived its tab";

    // Raporlar: the reports window, modal over the main window.
    bool reportsOpened = false;
    Support::OnModal<Account::raporform> reports([&](Account::raporform *window) {
        reportsOpened = window->isVisible();
        window->reject();
    });
    form->Genelmenu()->R1()->trigger();
    EXPECT_TRUE(reportsOpened);

    // Siparişleri Göster: the order lines of the part named, the server's rows for it.
    auto all = Account::TumSiparislerVer(bagc, carino, 0);
    ASSERT_TRUE(all.has_value()) << all.error().message.toStdString();
    const int stoknoColumn = all->columnIndex(u"STOKNO");
    ASSERT_GE(stoknoColumn, 0);
    ASSERT_GT(all->rowCount(), 0) << "the demo dealer has no order lines to show";
    const auto stokno = qint32(all->integer(0, stoknoColumn));
    auto lines = Account::TumSiparislerVer(bagc, carino, stokno);
    ASSERT_TRUE(lines.has_value());
    int shownRows = -1;
    qint32 shownPart = -1;
    Support::OnModal<Account::tumsiparisler> movements([&](Account::tumsiparisler *window) {
        shownPart = window->stokno();
        shownRows = window->grid()->table().rowCount();
        window->reject();
    });
    App::orderMovementsAction (*form)(stokno);
    EXPECT_EQ(shownPart, stokno);
    EXPECT_EQ(shownRows, lines->rowCount());
    EXPECT_TRUE(m_answerer.shown().isEmpty()) << m_answerer.shown().first().text.toStdString();
}

} // namespace
} // namespace AppTest
