#pragma once

namespace Notices {
class SanalPosView;
}

namespace App {

class TForm1;

// "Mail Gönder" and "Şifre Değiştirme İsteği" of the general menu open their windows modally
// over the main window; the payment tab `ss` gets its view, which opens the payment page each
// time the tab is shown. Call once after the login.
Notices::SanalPosView *installMailAndPayment(TForm1 &form);

} // namespace App
