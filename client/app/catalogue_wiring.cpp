/*
 * Builds the catalogue's three list views (the stock list and the new and campaign product lists),
 * puts each in its tab of the main window and wires it to the form, the search bar and the actions
 * the caller passes in. Each view gets a context made of one of the search bar's busy indicators,
 * the form's bagc and sbilgi, and callbacks that act on its tab, and then has the form's column
 * rules applied. The product lists call load() whenever their tab is shown, while the form drives
 * the stock list through hooks it keeps. Actions the caller leaves empty are not connected, and
 * equivalents asked for from either product list are shown by the stock list.
 */
#include "catalogue_wiring.h"

#include "busyindicator.h"
#include "mainwindow.h"
#include "searchbar.h"

#include "client/catalogue/productlistview.h"
#include "client/catalogue/stocklistview.h"
#include "client/session/uppercaseedit.h"

namespace App {

namespace {

// Each rule shows its column when its action is Show and hides it for any other action.
template<typename View> void applyColumnRules(View *view, const std::vector<ColumnRule> &rules)
{
    for (const ColumnRule &rule : rules)
        view->setColumnRule(rule.column, rule.action == ColumnAction::Show);
}

// The new and campaign lists share this setup and differ only in kind, tab, busy indicator and
// column-rule list.
Catalogue::ProductListView *installProductList(TForm1 &form, Catalogue::ProductListView::Kind kind, TabId tab,
                                               BusyId busy, ListId list, const CatalogueActions &actions)
{
    auto *view = new Catalogue::ProductListView(kind);
    TabHost *tabs = form.tabs();
    view->setContext({
        .busy = form.searchBar()->busy(busy),
        .bagc = &form.bagc(),
        .sbilgi = &form.sbilgi(),
        .setCaption = [tabs, tab](const QString &caption) { tabs->setCaption(tab, caption); },
    });
    applyColumnRules(view, form.columnRules(list));
    tabs->installView(tab, view);
    // tabShown fires for every tab, so the id is compared; load() is called on each showing of
    // this tab, not just the first.
    QObject::connect(tabs, &TabHost::tabShown, view, [view, tab](TabId shown) {
        if (shown == tab)
            view->load();
    });
    // An empty std::function tests false, so a caller without a basket gets no connection.
    if (actions.addToBasket)
        QObject::connect(view, &Catalogue::ProductListView::addToBasketRequested, view, actions.addToBasket);
    QObject::connect(&form, &TForm1::customerChanged, view, &Catalogue::ProductListView::customerChanged);
    return view;
}

} // namespace

CatalogueViews installCatalogue(TForm1 &form, CatalogueActions actions)
{
    CatalogueViews views;
    TabHost *tabs = form.tabs();
    auto *stock = new Catalogue::StockListView;
    stock->setContext({
        .araedit = form.searchBar()->araedit(),
        .busy = form.searchBar()->busy(BusyId::StockSearch),
        .bagc = &form.bagc(),
        .sbilgi = &form.sbilgi(),
        .activateTab = [tabs] { tabs->setCurrent(TabId::StokListesi); },
        .setCaption = [tabs](const QString &caption) { tabs->setCaption(TabId::StokListesi, caption); },
    });
    applyColumnRules(stock, form.columnRules(ListId::StockList));
    tabs->installView(TabId::StokListesi, stock);
    // The form works the stock list only through these callbacks, each calling straight into the
    // view.
    form.setStockListHooks({
        .search = [stock] { stock->search(); },
        .isOpen = [stock] { return stock->isOpen(); },
        .empty = [stock] { stock->empty(); },
        .clearFilter = [stock] { stock->clearFilter(); },
        .resetRowCount = [stock] { stock->resetRowCount(); },
    });
    if (actions.addToBasket)
        QObject::connect(stock, &Catalogue::StockListView::addToBasketRequested, stock, actions.addToBasket);
    if (actions.showOrderMovements)
        QObject::connect(stock, &Catalogue::StockListView::orderMovementsRequested, stock, actions.showOrderMovements);
    // Asking for order balances only switches to the Bakiyeler tab.
    QObject::connect(stock, &Catalogue::StockListView::orderBalancesRequested, tabs,
                     [tabs] { tabs->setCurrent(TabId::Bakiyeler); });
    views.stockList = stock;

    // Installed after the stock list, because the loop below connects them to it.
    views.newList = installProductList(form, Catalogue::ProductListView::Kind::New, TabId::YeniStoklar, BusyId::NewList,
                                       ListId::NewList, actions);
    views.campaignList = installProductList(form, Catalogue::ProductListView::Kind::Campaign, TabId::KampanyaliStoklar,
                                            BusyId::CampaignList, ListId::CampaignList, actions);
    // The equivalents of a part of any list open in the stock list's window.
    for (Catalogue::ProductListView *list : {views.newList, views.campaignList})
        QObject::connect(list, &Catalogue::ProductListView::equivalentsRequested, stock,
                         &Catalogue::StockListView::showEquivalentsOf);
    return views;
}

} // namespace App
