/*
 * Two entry points open the balance-orders window and block until it closes. The first uses Modal
 * mode and is sized to the screen around its owner; the second uses Representative mode and opens
 * maximised. Each loads the list before showing it.
 */
#include "openbalances.h"

#include "bakiyesiparisler.h"

namespace Account {

void showOpenBalances(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi)
{
    bakiyesiparisler window(bagc, sbilgi, BalanceMode::Modal, owner);
    window.BakiyeAlalim();
    window.Goster(owner);
    window.exec();
}

void showOpenBalancesFor(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &recordCopy)
{
    bakiyesiparisler window(bagc, recordCopy, BalanceMode::Representative, owner);
    window.BakiyeAlalim();
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

} // namespace Account
