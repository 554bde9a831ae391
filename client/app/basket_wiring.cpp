/*
 * Creates the basket tab view and gives it a host of callbacks into the main window's tab strip,
 * busy indicator and search field. It also applies the basket's column rules and wires the view's
 * loading, customer-change and order-placed signals.
 */
#include "basket_wiring.h"

#include "busyindicator.h"
#include "mainwindow.h"
#include "searchbar.h"

#include "client/basket/sepetview.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/datagrid.h"

namespace App {

Basket::SepetView *installBasket(TForm1 &form)
{
    TabHost *tabs = form.tabs();
    SearchBar *bar = form.searchBar();
    BusyIndicator *busy = bar->busy(BusyId::Basket);
    Session::UppercaseEdit *araedit = bar->araedit();

    Basket::SepetHost host;
    host.bagc = &form.bagc();
    host.sbilgi = &form.sbilgi();
    host.busy = [busy](bool on) { busy->setVisible(on); };
    host.setCaption = [tabs](const QString &caption) { tabs->setCaption(TabId::Sepet, caption); };
    // Does nothing while the search field is disabled. Otherwise it selects the field's text, so
    // typing replaces the previous search.
    host.focusSearch = [araedit] {
        if (!araedit->isEnabled())
            return;
        araedit->selectAll();
        araedit->setFocus();
    };
    auto *view = new Basket::SepetView(std::move(host));

    for (const ColumnRule &rule : form.columnRules(ListId::Basket)) {
        // Any action other than Show hides the column and also removes it from the column chooser.
        const bool show = rule.action == ColumnAction::Show;
        view->grid()->setColumnVisible(rule.column, show);
        view->grid()->setColumnOffered(rule.column, show);
    }
    tabs->installView(TabId::Sepet, view);
    QObject::connect(tabs, &TabHost::tabShown, view, [view](TabId shown) {
        if (shown == TabId::Sepet)
            view->load();
    });
    QObject::connect(&form, &TForm1::customerChanged, view, &Basket::SepetView::customerChanged);
    // A placed order changes the account, so it triggers the main window's accountChanged.
    QObject::connect(view, &Basket::SepetView::orderPlaced, &form, &TForm1::accountChanged);
    return view;
}

std::function<void(const Catalogue::StockRow &)> basketAddAction(Basket::SepetView *basket)
{
    // The basket pointer is captured, so the basket must outlive the action.
    return [basket](const Catalogue::StockRow &row) { basket->addOrChange(row); };
}

} // namespace App
