#pragma once

namespace Account {
class OncekiView;
}
namespace Basket {
class SepetView;
}

namespace App {

class TForm1;

// The quick order in the main window: "Hızlı Sipariş" of the basket tab and of the general
// menu, Ctrl+Shift+V anywhere in the window (the clipboard's list is read at once), and
// "Tekrar Sipariş" of the previous orders and of the order detail window. One window at a
// time; it stays open beside the main window until closed.
void installQuickOrder(TForm1 &form, Basket::SepetView *basket, Account::OncekiView *onceki);

} // namespace App
