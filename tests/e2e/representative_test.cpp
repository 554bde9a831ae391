// The sales representative's day, end to end: the login typed in lower case, the customer
// window at once, a customer found by part of a Turkish name, the typical order for that
// customer, and "Başka Cari Seç" to another customer and back out with "Vazgeç".

#include "orderflow.h"

#include "client/app/basket_wiring.h"
#include "client/app/headerpanel.h"
#include "client/app/salesrep_wiring.h"
#include "client/notices/badges.h"
#include "client/salesrep/seccari.h"

namespace E2E {
namespace {

struct Customer
{
    qint32 carino = 0;
    QString cariadi;
};

// Finds customers by a typed text in the customer window and chooses the row given.
Customer chooseIn(SalesRep::seccari *w, const QString &typed, int row)
{
    Customer chosen;
    QSignalSpy loaded(w, &SalesRep::seccari::loaded);
    w->NEdit1()->setFocus();
    w->NEdit1()->clear();
    typeText(w->NEdit1(), typed);
    QTest::keyClick(w->NEdit1(), Qt::Key_Return);
    if (!loaded.wait(30000))
        return chosen;
    const Protocol::ClientTable &t = w->grid()->table();
    if (row >= t.rowCount())
        return chosen;
    w->grid()->setCurrentTableRow(row);
    chosen = {qint32(t.integer(row, t.columnIndex(u"CARINO"))), t.text(row, t.columnIndex(u"CARIADI"))};
    QTest::mouseClick(w->secButton(), Qt::LeftButton);
    return chosen;
}

class Representative : public AppTest::MainWindow
{
};

TEST_F(Representative, ChoosesACustomerOrdersForItAndChangesCustomer)
{
    const OrderedPart part = partWithPicture(s_server->dbPath());
    ASSERT_FALSE(part.barkod.isEmpty());
    App::installLoginCustomerChoice(); // the program's own chooser, not the fixture's

    // The login, typed in lower case as a user does; the customer window comes up at once.
    const Support::DemoUser &user = s_users.at(2);
    m_fake.serial = AppTest::serialFor(2);
    Customer first;
    OnModal<SalesRep::seccari> atLogin([&](SalesRep::seccari *w) { first = chooseIn(w, u"kılıç"_s, 0); });
    auto form = std::make_unique<App::TForm1>(typedLogin(user.name.toLower(), user.password.toLower()));
    ASSERT_TRUE(atLogin.ran());
    ASSERT_TRUE(form->signedIn());
    ASSERT_GT(first.carino, 0);
    EXPECT_EQ(form->sbilgi().FCARINO, first.carino);
    EXPECT_EQ(form->sbilgi().FCariAdi, first.cariadi);
    QSignalSpy started(form.get(), &App::TForm1::startupFinished);
    ASSERT_TRUE(started.wait(30000));
    EXPECT_EQ(form->header()->cariadilbl()->text(), first.cariadi);

    Basket::SepetView *basket = App::installBasket(*form);
    const App::CatalogueViews views = App::installCatalogue(*form, {.addToBasket = App::basketAddAction(basket)});
    App::installCustomerChange(*form);
    form->resize(1400, 900);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    m_answerer.clear();

    // Exactly as a dealer orders; the order is the chosen customer's.
    orderOnePart(*form, views, basket, part, m_answerer);
    expectNewestOrderHolds(form->bagc().copy(), first.carino, part);
    ASSERT_GT(views.stockList->grid()->table().rowCount(), 0);

    // Another customer, with a line of his own in the basket.
    QPushButton *change = form->searchBar()->musteritus();
    ASSERT_TRUE(change->isVisible());
    Customer second;
    OnModal<SalesRep::seccari> other([&](SalesRep::seccari *w) { second = chooseIn(w, u"KILIC"_s, 1); });
    QTest::mouseClick(change, Qt::LeftButton);
    ASSERT_TRUE(other.ran());
    ASSERT_GT(second.carino, 0);
    ASSERT_NE(second.carino, first.carino);
    EXPECT_EQ(form->sbilgi().FCARINO, second.carino);
    EXPECT_EQ(form->header()->cariadilbl()->text(), second.cariadi);
    EXPECT_EQ(form->header()->kullanicilbl()->text(), form->sbilgi().FADI);
    // Nothing of the first customer stays: the stock list is empty, the basket is the second's.
    EXPECT_EQ(views.stockList->grid()->table().rowCount(), 0);
    EXPECT_EQ(form->tabs()->caption(TabId::StokListesi), u"0=Stok Listesi"_s);
    EXPECT_EQ(form->tabs()->current(), TabId::StokListesi);
    EXPECT_EQ(form->focusWidget(), form->searchBar()->araedit()); // the focus it gets back when active
    Server::Connection c = form->bagc().copy();
    ASSERT_TRUE(c.open());
    auto served = Server::TServerMethods1Client(c).SepetVer2(second.carino);
    c.close();
    ASSERT_TRUE(served);
    EXPECT_EQ(basket->sepet().rowCount(), served->rowCount());
    EXPECT_EQ(form->tabs()->caption(TabId::Sepet), u"%1=Sepet"_s.arg(served->rowCount()));
    for (int row = 0; row < basket->sepet().rowCount(); ++row)
        EXPECT_EQ(basket->sepet().integer(row, basket->sepet().columnIndex(u"CARINO")), second.carino);
    // Every badge is read again for the second customer: the counts the server gives for him.
    ASSERT_TRUE(c.open());
    auto badges = Server::TServerMethods1Client(c).BalonGetir(form->sbilgi());
    c.close();
    ASSERT_TRUE(badges);
    const std::vector<Notices::BadgeCaptions> expected = Notices::badgeCaptions(*badges);
    ASSERT_FALSE(expected.empty());
    const auto badgesShown = [&] {
        return form->tabs()->caption(TabId::Bakiyeler) == expected[0].bakiyeler &&
               form->tabs()->caption(TabId::YeniStoklar) == expected[0].yeniler &&
               form->tabs()->caption(TabId::KampanyaliStoklar) == expected[0].kampanyali;
    };
    EXPECT_TRUE(waitFor(badgesShown, 10000))
        << form->tabs()->caption(TabId::Bakiyeler).toStdString() << " / " << expected[0].bakiyeler.toStdString();

    // "Vazgeç" from the main window closes the customer window and the program goes on.
    OnModal<SalesRep::seccari> cancel(
        [](SalesRep::seccari *w) { QTest::mouseClick(w->vazgecButton(), Qt::LeftButton); });
    QTest::mouseClick(change, Qt::LeftButton);
    ASSERT_TRUE(cancel.ran());
    EXPECT_TRUE(m_exits.isEmpty());
    EXPECT_EQ(form->sbilgi().FCARINO, second.carino);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace E2E
