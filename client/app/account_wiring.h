#pragma once

#include <QtGlobal>

#include <functional>

namespace Account {
class EkstreView;
class OncekiView;
class bakiyesiparisler;
} // namespace Account

namespace App {

class TForm1;

// The customer's account in the main window: the previous orders in `sonceki` and the statement
// in `sccariekstre` (each loaded when its tab is shown), the open balances embedded in
// `sTabbakiyeler` (made and loaded when the tab is shown, dropped when it is left), and the
// reports window behind "Raporlar". Call once after the login, before the window is shown.
struct AccountViews
{
    Account::OncekiView *onceki = nullptr;
    Account::EkstreView *ekstre = nullptr;
    // The open balances now in their tab; nullptr while the tab is not shown.
    std::function<Account::bakiyesiparisler *()> balances;
};
AccountViews installAccount(TForm1 &form);

// "Bakiyelerini Göster" of the representative's customer window: the open balances of the
// customer chosen there. Call before the login, which may open that window.
void installRepresentativeBalances();

// "Siparişleri Göster" of the stock list: the order lines of one part (give it to
// installCatalogue as its showOrderMovements action).
std::function<void(qint32 stokno)> orderMovementsAction(TForm1 &form);

} // namespace App
