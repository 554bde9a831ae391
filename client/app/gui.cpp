#include "gui.h"

#include "account_wiring.h"
#include "basket_wiring.h"
#include "catalogue_wiring.h"
#include "mail_wiring.h"
#include "mainwindow.h"
#include "quickorder_wiring.h"
#include "salesrep_wiring.h"
#include "varselstyle.h"

#include "client/session/guistart.h"
#include "client/session/messagedialog.h"

#include "client/basket/sepetview.h"
#include "client/catalogue/stocklistview.h"

#include <QApplication>

namespace App {

int runMainWindow()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return 2;
    // Without its style the program still works, in the platform's look.
    if (const auto styled = applyBuiltInStyle(*app); !styled)
        Session::plainMessage(styled.error().message, Session::DialogKind::Error);

    installLoginCustomerChoice();
    installRepresentativeBalances();
    TForm1 form(Session::runLogin);
    if (!form.signedIn())
        return 0;
    // A double-click in any product list opens the basket's add/change dialog.
    Basket::SepetView *basket = installBasket(form);
    const CatalogueViews catalogue =
        installCatalogue(form, {.addToBasket = basketAddAction(basket), .showOrderMovements = orderMovementsAction(form)});
    // "Muadiller" of the add dialog opens in the stock list's window of equivalents.
    QObject::connect(basket, &Basket::SepetView::equivalentsRequested, catalogue.stockList,
                     &Catalogue::StockListView::showEquivalentsOf);
    installCustomerChange(form);
    installMailAndPayment(form);
    const AccountViews account = installAccount(form);
    installQuickOrder(form, basket, account.onceki);
    form.showMaximized();
    return app->exec();
}

} // namespace App
