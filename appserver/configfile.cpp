#include "configfile.h"

#include <QFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace ConfigFile {

namespace {

// The value of --config FILE or --config=FILE, if given before a "--".
std::optional<QString> configPath(const QStringList &arguments, QString *error)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--"_s)
            break;
        if (a.startsWith(u"--config="_s))
            return a.mid(9);
        if (a == u"--config"_s) {
            if (i + 1 >= arguments.size()) {
                *error = u"--config bir dosya adı bekliyor"_s;
                return QString();
            }
            return arguments[i + 1];
        }
    }
    return std::nullopt;
}

bool isOptionName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'-') || name == u"config"_s)
        return false;
    for (QChar c : name) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    }
    return true;
}

} // namespace

Protocol::Expected<QStringList> withConfigFile(const QStringList &arguments)
{
    QString error;
    const std::optional<QString> path = configPath(arguments, &error);
    if (!error.isEmpty())
        return Protocol::makeError(error);
    if (!path)
        return arguments;

    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return Protocol::makeError(u"Ayar dosyası okunamıyor: %1: %2"_s.arg(*path, file.errorString()));
    QStringList fromFile;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString name = line.left(equals).trimmed();
        if (equals < 0 || !isOptionName(name)) {
            return Protocol::makeError(
                u"%1:%2: \"seçenek = değer\" bekleniyordu: %3"_s.arg(*path, QString::number(lineNumber), line));
        }
        fromFile << u"--"_s + name + u'=' + line.mid(equals + 1).trimmed();
    }
    QStringList out = arguments.mid(0, 1);
    out << fromFile << arguments.mid(1);
    return out;
}

} // namespace ConfigFile
