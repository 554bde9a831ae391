#pragma once

namespace App {

class TForm1;

// The representative's customer window at login: installed before the main window is made,
// so the login opens it for user types 1 and 2.
void installLoginCustomerChoice();

// "Başka Cari Seç": the customer window from the main window; chosen or not, the window's
// views follow the session's customer afterwards. Call once after the login.
void installCustomerChange(TForm1 &form);

} // namespace App
