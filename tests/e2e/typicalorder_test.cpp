// The typical order, end to end, as a dealer goes through it: the login window, a part code in
// the search box, a double-click in the stock list, the quantity in the add dialog with its
// price panel and picture, the basket with its ticks and totals, "Gönder", the choices in the
// confirmation window, "Siparişiniz Gönderildi !", the order as the server lists it, and the
// order at once in "Önceki Siparişler" with its detail.

#include "orderflow.h"

#include "client/account/ayrintisiparis.h"
#include "client/account/oncekiview.h"
#include "client/account/ordersummary.h"
#include "client/app/account_wiring.h"
#include "client/app/basket_wiring.h"

namespace E2E {
namespace {

class TypicalOrder : public AppTest::MainWindow
{
};

TEST_F(TypicalOrder, FromThePartCodeToTheOrderOnTheServer)
{
    const OrderedPart part = partWithPicture(s_server->dbPath());
    ASSERT_FALSE(part.barkod.isEmpty());

    // The login window, typed into; then the program's own installation of the two areas.
    std::unique_ptr<App::TForm1> form = signIn(3);
    ASSERT_TRUE(form && form->signedIn());
    Basket::SepetView *basket = App::installBasket(*form);
    const App::CatalogueViews views = App::installCatalogue(*form, {.addToBasket = App::basketAddAction(basket)});
    const App::AccountViews account = App::installAccount(*form);
    // With every page in place the window still fits a 1366 x 768 screen, so the basket's
    // "Gönder" and the legend stay in sight when it is maximized there.
    EXPECT_LE(form->minimumSizeHint().height(), 768);
    EXPECT_LE(form->minimumSizeHint().width(), 1366);
    form->resize(1400, 900);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    m_answerer.clear();

    orderOnePart(*form, views, basket, part, m_answerer);
    expectNewestOrderHolds(form->bagc().copy(), form->sbilgi().FCARINO, part);

    // "Önceki Siparişler" lists it at once, newest first; a double-click opens its detail with
    // the one line, the totals and the note typed in the confirmation.
    QSignalSpy ordersLoaded(account.onceki, &Account::OncekiView::loaded);
    Widgets::BadgeTabBar *bar = form->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(TabId::OncekiSiparisler)).center());
    ASSERT_TRUE(ordersLoaded.wait(30000));
    const Protocol::ClientTable &orders = account.onceki->grid()->table();
    ASSERT_GT(orders.rowCount(), 0);
    qint32 newest = 0;
    for (int row = 0; row < orders.rowCount(); ++row)
        newest = std::max(newest, qint32(orders.integer(row, orders.columnIndex(u"IDNO"))));
    int detailLines = 0;
    QString detailGrand, detailNote, detailBarkod;
    OnModal<Account::ayrinti_siparis> detail([&](Account::ayrinti_siparis *w) {
        const Protocol::ClientTable &lines = w->grid()->table();
        detailLines = lines.rowCount();
        if (detailLines > 0)
            detailBarkod = lines.text(0, lines.columnIndex(u"BARKOD"));
        detailGrand = w->summary()->total(4)->text();
        detailNote = w->summary()->sizin()->toPlainText();
        QTest::mouseClick(w->summary()->kapat(), Qt::LeftButton);
    });
    doubleClickCell(account.onceki->grid(), rowWhere(orders, u"IDNO", newest), u"IDNO"_s);
    ASSERT_TRUE(detail.ran());
    EXPECT_EQ(detailLines, 1);
    EXPECT_EQ(detailBarkod, part.barkod);
    EXPECT_FALSE(detailGrand.isEmpty());
    EXPECT_EQ(detailNote, u"Saat 10dan once"_s);
}

} // namespace
} // namespace E2E
