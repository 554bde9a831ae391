#pragma once

#include "client/server/connection.h"

#include "protocol/records.h"

class QWidget;

namespace Account {

// "Sipariş Bakiyeleriniz" of the previous orders: the open balances of the session's customer
// in a modal window centred over owner.
void showOpenBalances(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi);

// "Bakiyelerini Göster" of a representative's customer list: the open balances of the customer
// whose number stands in recordCopy's CARINO (a copy of the session record), in a maximized
// modal window on the main connection. Returns when the window is closed.
void showOpenBalancesFor(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &recordCopy);

} // namespace Account
