// The typical order, end to end, as a dealer goes through it: the login window, a part code in
// the search box, a double-click in the stock list, the quantity in the add dialog with its
// price panel and picture, the basket with its ticks and totals, "Gönder", the choices in the
// confirmation window, "Siparişiniz Gönderildi !", and the order as the server lists it.

#include "orderflow.h"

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
}

} // namespace
} // namespace E2E
