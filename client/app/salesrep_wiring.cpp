/*
 * Installs the representative's customer choice: a chooser that the login calls with AtLogin, and
 * a handler for the main window's change request.
 */
#include "salesrep_wiring.h"

#include "mainwindow.h"

#include "client/account/openbalances.h"
#include "client/salesrep/seccari.h"
#include "client/session/girisform.h"

namespace App {

void installLoginCustomerChoice()
{
    // "Bakiyelerini Göster": the focused customer's open balances, maximized and modal.
    SalesRep::setBalancesOpener(&Account::showOpenBalancesFor);
    // Installed before login, so the session calls back into SalesRep without depending on it
    // directly.
    Session::setCustomerChooser([](QWidget *owner, Server::Connection &bag, Protocol::TSonucBilgisi &bilgim) {
        return SalesRep::chooseCustomer(owner, bag, bilgim, SalesRep::ChoiceMode::AtLogin);
    });
}

void installCustomerChange(TForm1 &form)
{
    QObject::connect(&form, &TForm1::customerChangeRequested, &form, [&form] {
        SalesRep::chooseCustomer(&form, form.bagc(), form.sbilgi(), SalesRep::ChoiceMode::FromMainWindow);
        // Runs whether or not a customer was chosen, because chooseCustomer's result is not read.
        form.applyCustomerChange();
    });
}

} // namespace App
