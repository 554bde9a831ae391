/*
 * Connects the account views to the main window. Each tab view gets a host holding the main
 * connection, the session record and its own busy indicator, and the view loads when its tab is
 * shown. The balances tab is rebuilt each time it is shown and removed when it is left, tracked
 * through one shared guarded pointer. The balances window, order movements and reports are opened
 * through openers that read the main window's connection and record at call time.
 */
#include "account_wiring.h"

#include "busyindicator.h"
#include "mainwindow.h"
#include "searchbar.h"

#include "client/account/bakiyesiparisler.h"
#include "client/account/ekstreview.h"
#include "client/account/oncekiview.h"
#include "client/account/openbalances.h"
#include "client/account/raporform.h"
#include "client/account/tumsiparisler.h"
#include "client/salesrep/seccari.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace App {

namespace {

Account::AccountHost hostFor(TForm1 &form, BusyId busyId)
{
    BusyIndicator *busy = form.searchBar()->busy(busyId);
    Account::AccountHost host;
    host.bagc = &form.bagc();
    host.sbilgi = &form.sbilgi();
    // The indicator pointer is captured, so the search bar must outlive the view that holds this
    // host.
    host.busy = [busy](bool on) { busy->setVisible(on); };
    return host;
}

template<typename View> void loadWhenShown(TabHost *tabs, TabId tab, View *view)
{
    tabs->installView(tab, view);
    // The view is the connection's context, so the handler goes away together with the view.
    QObject::connect(tabs, &TabHost::tabShown, view, [view, tab](TabId shown) {
        if (shown == tab)
            view->load();
    });
}

} // namespace

AccountViews installAccount(TForm1 &form)
{
    AccountViews views;
    TabHost *tabs = form.tabs();
    TForm1 *main = &form;

    auto *onceki = new Account::OncekiView(hostFor(form, BusyId::PreviousOrders));
    loadWhenShown(tabs, TabId::OncekiSiparisler, onceki);
    QObject::connect(onceki, &Account::OncekiView::balancesRequested, main,
                     [main] { Account::showOpenBalances(main, main->bagc(), main->sbilgi()); });
    QObject::connect(onceki, &Account::OncekiView::allOrdersRequested, main,
                     [main] { Account::tumsiparisler::open(main, main->bagc(), main->sbilgi(), 0); });
    views.onceki = onceki;

    auto *ekstre = new Account::EkstreView(hostFor(form, BusyId::Statement));
    loadWhenShown(tabs, TabId::CariEkstre, ekstre);
    views.ekstre = ekstre;

    // The open balances live in their tab only while it is shown: a new window each time.
    auto *page = new QWidget;
    page->setObjectName(u"bakiyelerPage"_s);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    tabs->installView(TabId::Bakiyeler, page);
    // The guarded pointer is shared by the show handler, the leave handler and views.balances, so
    // all three see the same window. QPointer becomes null once that window is destroyed.
    auto current = std::make_shared<QPointer<Account::bakiyesiparisler>>();
    QObject::connect(tabs, &TabHost::tabShown, page, [main, page, pageLayout, current](TabId shown) {
        if (shown != TabId::Bakiyeler)
            return;
        // Whatever window is still there is deleted, including one only scheduled by deleteLater,
        // so the page holds at most one window. Deleting null does nothing.
        delete current->data();
        auto *window = new Account::bakiyesiparisler(main->bagc(), main->sbilgi(), Account::BalanceMode::Tab, page);
        *current = window;
        QObject::connect(window, &Account::bakiyesiparisler::loaded, main, &TForm1::accountChanged);
        pageLayout->addWidget(window);
        window->show();
        // The window is shown before loading starts.
        window->BakiyeAlalim();
    });
    QObject::connect(tabs, &TabHost::tabLeft, page, [current](TabId left) {
        if (left == TabId::Bakiyeler && !current->isNull())
            current->data()->deleteLater();
    });
    views.balances = [current] { return current->data(); };

    QObject::connect(main, &TForm1::reportsRequested, main,
                     [main] { Account::raporform::open(main, main->bagc(), main->sbilgi()); });
    return views;
}

void installRepresentativeBalances()
{
    SalesRep::setBalancesOpener(&Account::showOpenBalancesFor);
}

std::function<void(qint32 stokno)> orderMovementsAction(TForm1 &form)
{
    TForm1 *main = &form;
    // The form is captured by pointer, so it must outlive the returned action. Its connection and
    // record are read at each call.
    return [main](qint32 stokno) { Account::tumsiparisler::open(main, main->bagc(), main->sbilgi(), stokno); };
}

} // namespace App
