#pragma once

#include <QString>

#include <functional>

namespace Session {

// A short note of what an action has done ("Sepete eklendi: ..."), shown for a while in the
// main window's status line: never modal and never answered, so it does not stop the work
// the way a message box would. Without a status line (tests, windowless runs) it goes nowhere.
using StatusSink = std::function<void(const QString &text)>;

// The main window installs its status line; an empty sink removes it. UI thread only.
void installStatusSink(StatusSink sink);
void showStatus(const QString &text);

} // namespace Session
