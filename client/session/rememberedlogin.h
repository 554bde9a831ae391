#pragma once

#include "settingsfile.h"

#include "protocol/expected.h"

#include <optional>

namespace Platform {
class Services;
}

namespace Session {

// The remembered login. ayar.ini holds the user name and "hatırla"; the password goes to the
// desktop's keyring under the user name when there is a keyring, and stays in the file only
// when there is none or the keyring refuses it. The keyring holds the password of the one
// name the file remembers, and only while "hatırla" is on.

// ayar.ini with, when "hatırla" is on, the password from the keyring. A password still in
// the file (written before there was a keyring, or while it refused) is moved: the file is
// rewritten without it only once the keyring has taken it, so it is never lost. nullopt
// when there is no file.
std::optional<LoginSettings> readRememberedLogin(const QString &path, Platform::Services &services);

// Remembers a matched login. Without a keyring the whole login goes to the file, "hatırla"
// or not. With one, the password goes to the keyring ("hatırla" on) or leaves it ("hatırla"
// off), and the file keeps it only when the keyring refused to take it. The result is
// that of writing the file.
Protocol::Expected<Protocol::Done> writeRememberedLogin(const QString &path, const LoginSettings &login,
                                                        Platform::Services &services);

} // namespace Session
