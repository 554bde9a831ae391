#include "rememberedlogin.h"

#include "client/platform/services.h"

namespace Session {

std::optional<LoginSettings> readRememberedLogin(const QString &path, Platform::Services &services)
{
    std::optional<LoginSettings> login = readLoginSettings(path);
    if (!login || !services.keyringAvailable())
        return login;

    if (!login->sifre.isEmpty()) {
        if (services.writePassword(login->isim, login->sifre)) {
            LoginSettings rest = *login;
            rest.sifre.clear();
            // Should the rewrite fail, the password is in both places and the next start
            // tries again; nothing is lost.
            (void)writeLoginSettings(path, rest);
        }
        return login;
    }
    if (login->hatirla)
        login->sifre = services.readPassword(login->isim).value_or(QString());
    return login;
}

Protocol::Expected<Protocol::Done> writeRememberedLogin(const QString &path, const LoginSettings &login,
                                                        Platform::Services &services)
{
    if (!services.keyringAvailable())
        return writeLoginSettings(path, login);

    // A former user's password has no place in the keyring once the file forgets his name.
    if (const auto before = readLoginSettings(path); before && !before->isim.isEmpty() && before->isim != login.isim)
        services.deletePassword(before->isim);

    LoginSettings file = login;
    if (!login.hatirla) {
        services.deletePassword(login.isim);
        file.sifre.clear();
    } else if (services.writePassword(login.isim, login.sifre)) {
        file.sifre.clear();
    }
    return writeLoginSettings(path, file);
}

} // namespace Session
