#pragma once

#include <QString>

#include <optional>

// The desktop's keyring (the Secret Service or KWallet, through QtKeychain), made
// synchronous: each call waits for its answer in a local event loop that takes no user
// input, for a few seconds at most. A keyring that does not answer in time counts as
// absent for the rest of the run, so a hung service costs the login one wait, not one per
// call. Built without QtKeychain, there is never a keyring.
namespace Platform::LinuxKeyring {

bool available();
std::optional<QString> read(const QString &user);
bool write(const QString &user, const QString &password);
bool remove(const QString &user);

} // namespace Platform::LinuxKeyring
