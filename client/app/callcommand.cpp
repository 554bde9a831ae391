/*
 * Implements the commands that run without windows: help, version, computer id and call. call
 * invokes one server operation and prints its answer. applyServerOptions runs first over the whole
 * argument list; it stores server address, certificate and web-root options in the session
 * singleton and returns the rest. isWindowlessCommand then checks the first remaining argument,
 * and runWindowlessCommand dispatches it. runCall matches positional values to the operation's
 * text, integer and floating parameters, and it can load a session record by computer id. It then
 * calls the operation on one connection and prints the last output. Failures print a prefixed
 * message on stderr and exit with 1; an unknown command exits with 2.
 */
#include "callcommand.h"

#include "client/platform/identity.h"
#include "client/server/callpatterns.h"
#include "client/server/connection.h"
#include "client/server/servermethods.h"
#include "client/server/serversession.h"
#include "client/server/tlsclient.h"

#include "protocol/catalogue.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <charconv>
#include <cstdio>
#include <system_error>

using namespace Qt::StringLiterals;

namespace App {

namespace {

// Each write is flushed, so output is not held back when stdout and stderr are interleaved or
// piped.
void print(FILE *to, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

void print(FILE *to, const QString &text)
{
    print(to, text.toStdString());
}

// Every failure is reported with the program prefix and gives exit code 1.
int fail(const QString &message)
{
    print(stderr, u"varsel-b2b: "_s + message + u'\n');
    return 1;
}

// Backslash is doubled, and tab, newline and carriage return are written as escapes. A cell
// therefore stays inside one tab-separated field and one line. The null marker \N also cannot be
// confused with a text that holds a backslash and N, which prints as \\N.
std::string escaped(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string escaped(const QString &text)
{
    return escaped(text.toStdString());
}

std::string number(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest form that reads back exactly
    return std::string(buf, r.ptr);
}

std::string dateTimeText(qint64 naiveMsecs)
{
    // The value is read as UTC, so no local time zone offset is added. The stored date and time
    // print unchanged, to the millisecond.
    return QDateTime::fromMSecsSinceEpoch(naiveMsecs, Qt::UTC).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s).toStdString();
}

std::string cellText(const Protocol::ClientTable &t, int row, int col)
{
    using Protocol::ColumnKind;
    // Nulls are checked before the column kind, so a column of any kind can print \N.
    if (t.isNull(row, col))
        return "\\N";
    switch (t.column(col).kind) {
    case ColumnKind::Text: return escaped(t.utf8(row, col));
    case ColumnKind::Int32:
    case ColumnKind::Int64: return std::to_string(t.integer(row, col));
    case ColumnKind::Float:
    case ColumnKind::Currency: return number(t.number(row, col));
    case ColumnKind::Bool: return t.boolean(row, col) ? "true" : "false";
    case ColumnKind::DateTime: return dateTimeText(t.dateTimeMsecs(row, col));
    // Binary cells print as lowercase hex, two digits per byte.
    case ColumnKind::Bytes: return t.bytes(row, col).toHex().toStdString();
    }
    // Reached only for a kind that the switch does not list; the cell prints empty.
    return {};
}

std::string fieldText(const QString &v)
{
    return escaped(v);
}
std::string fieldText(qint32 v)
{
    return std::to_string(v);
}
std::string fieldText(double v)
{
    return number(v);
}
std::string fieldText(bool v)
{
    return v ? "true" : "false";
}

// The record is taken by value, and its visit callback gets each field's name and value. Plain
// fields go through the fieldText overloads for text, 32-bit integer, double and bool. Only the
// TAcilisEkran list is recursed into, with a prefix that nests.
template<typename Record> void writeRecord(std::string &out, Record record, const std::string &prefix = {})
{
    record.visit([&](const char *name, auto &value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, QList<Protocol::TAcilisEkran>>) {
            // The array: its length, then each item's fields under NAME[i].
            out += prefix + name + '=' + std::to_string(value.size()) + '\n';
            for (qsizetype i = 0; i < value.size(); ++i)
                writeRecord(out, value[i], prefix + name + '[' + std::to_string(i) + "].");
        } else {
            out += prefix + name + '=' + fieldText(value) + '\n';
        }
    });
}

// Has one overload per alternative of Value. Scalars print on one line, tables go through
// formatTable, streams print as a checksum line, and records print as NAME=value lines.
struct ValuePrinter
{
    std::string &out;
    void operator()(std::monostate) const { out += "null\n"; }
    void operator()(const QString &v) const { out += escaped(v) + '\n'; }
    void operator()(qint32 v) const { out += std::to_string(v) + '\n'; }
    void operator()(qint64 v) const { out += std::to_string(v) + '\n'; }
    void operator()(double v) const { out += number(v) + '\n'; }
    void operator()(bool v) const { out += v ? "true\n" : "false\n"; }
    void operator()(const Protocol::ClientTable &t) const { out += formatTable(t); }
    void operator()(const Protocol::Stream &s) const
    {
        // A stream prints its announced size, the number of bytes actually received and their
        // SHA-256. A short transfer therefore shows as a size that differs from the byte count,
        // without dumping the data.
        out += "size=" + std::to_string(s.announcedSize) + " bytes=" + std::to_string(s.bytes.size()) +
               " sha256=" + QCryptographicHash::hash(s.bytes, QCryptographicHash::Sha256).toHex().toStdString() + '\n';
    }
    template<typename Record> void operator()(const Record &r) const { writeRecord(out, r); }
};

// The printed name of a parameter kind, for the usage line of an operation.
QString parameterList(const Protocol::Operation &op)
{
    // Only text, 32-bit integer and double parameters are listed. These are the same parameters
    // that runCall fills from positional values.
    QStringList names;
    for (const Protocol::Parameter &p : op.params) {
        if (p.kind == Protocol::ParamKind::Text || p.kind == Protocol::ParamKind::Int32 ||
            p.kind == Protocol::ParamKind::Double)
            names << QString::fromLatin1(p.name.data(), qsizetype(p.name.size()));
    }
    return names.join(u' ');
}

Protocol::Expected<Protocol::Value> readArgument(const Protocol::Parameter &p, const QString &text)
{
    const QString name = QString::fromLatin1(p.name.data(), qsizetype(p.name.size()));
    // Text parameters take the argument unchanged. A number must use the whole string: 12 is
    // accepted, but 12a, a leading space, a plus sign or an empty string are not. A value outside
    // the 32-bit range fails through from_chars' error code.
    if (p.kind == Protocol::ParamKind::Text)
        return Protocol::Value(text);
    const std::string s = text.toStdString();
    const char *end = s.data() + s.size();
    if (p.kind == Protocol::ParamKind::Int32) {
        qint32 v = 0;
        const auto r = std::from_chars(s.data(), end, v);
        if (s.empty() || r.ec != std::errc() || r.ptr != end)
            return Protocol::makeError(u"%1: 32 bitlik bir tamsayı değil: \"%2\""_s.arg(name, text));
        return Protocol::Value(v);
    }
    double v = 0;
    // Doubles are parsed with from_chars, so the decimal point is '.' whatever the locale.
    const auto r = std::from_chars(s.data(), end, v);
    if (s.empty() || r.ec != std::errc() || r.ptr != end)
        return Protocol::makeError(u"%1: bir sayı değil: \"%2\""_s.arg(name, text));
    return Protocol::Value(v);
}

int runCall(const QStringList &args)
{
    // The first argument names the operation, and that name must be found by findOperation.
    if (args.isEmpty())
        return fail(u"call: işlem adı eksik"_s);
    const QString name = args.first();
    const Protocol::Operation *op = Protocol::findOperation(name.toStdString());
    if (!op)
        return fail(u"call: bilinmeyen işlem: %1"_s.arg(name));

    QStringList positional;
    QString asId, user, password;
    bool haveAs = false, haveUser = false, havePassword = false;
    bool optionsEnded = false;
    // --as ID, --user NAME and --password PASSWORD, each also as --name=VALUE.
    const struct
    {
        QString name;
        QString *value;
        bool *given;
        QString missing;
    } options[] = {
        {u"--as"_s, &asId, &haveAs, u"bir bilgisayar kimliği"_s},
        {u"--user"_s, &user, &haveUser, u"bir kullanıcı adı"_s},
        {u"--password"_s, &password, &havePassword, u"bir şifre"_s},
    };
    // Options may appear anywhere among the values until a bare "--". After it every argument is
    // positional, even one that looks like an option. An option given twice keeps its last value.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!optionsEnded && a == u"--") {
            optionsEnded = true;
            continue;
        }
        bool taken = false;
        for (const auto &option : options) {
            // Once an option has matched this argument, the rest of the option table is skipped.
            if (optionsEnded || taken)
                break;
            if (a == option.name) {
                // The spaced form takes the next argument as its value, whatever that argument is.
                // An option at the end with nothing after it is an error.
                if (i + 1 >= args.size())
                    return fail(u"call: %1 %2 bekliyor"_s.arg(option.name, option.missing));
                *option.value = args[++i];
            } else if (a.startsWith(option.name + u'=')) {
                *option.value = a.mid(option.name.size() + 1);
            } else {
                continue;
            }
            *option.given = true;
            taken = true;
        }
        if (!taken)
            positional << a;
    }
    // Credentials must come as a pair. One without the other is refused before any connection is
    // made.
    if (haveUser != havePassword)
        return fail(u"call: --user ve --password birlikte verilir"_s);

    std::vector<const Protocol::Parameter *> sent;
    for (const Protocol::Parameter &p : op->params) {
        if (p.kind == Protocol::ParamKind::Text || p.kind == Protocol::ParamKind::Int32 ||
            p.kind == Protocol::ParamKind::Double)
            sent.push_back(&p);
    }
    // The number of values must equal the number of text, integer and double parameters. Example:
    // an operation with a session record, two integers and an out parameter needs exactly two
    // values.
    if (qsizetype(sent.size()) != positional.size())
        return fail(u"call: %1 %2 değer bekliyor (%3), %4 verildi"_s.arg(name)
                        .arg(sent.size())
                        .arg(parameterList(*op))
                        .arg(positional.size()));

    std::vector<Protocol::Value> arguments;
    for (size_t i = 0; i < sent.size(); ++i) {
        // All values are parsed before connecting, so a malformed number fails without contacting
        // the server.
        auto v = readArgument(*sent[i], positional[qsizetype(i)]);
        if (!v)
            return fail(u"call: "_s + v.error().message);
        arguments.push_back(std::move(*v));
    }

    Server::ServerSession &session = Server::ServerSession::instance();
    session.applyProductionValues();
    if (haveUser)
        session.setCredentials(user, password);
    Server::Connection connection(session.connectionParams(), &session);

    // The BuyukGetir lookup and the operation both go through the one proxy that callWithPlainOpen
    // gives on this connection.
    auto outputs = Server::callWithPlainOpen(
        connection, [&](Server::TServerMethods1Client &proxy) -> Protocol::Expected<std::vector<Protocol::Value>> {
            Protocol::TSonucBilgisi record;
            // Without --as, each session parameter gets a default-constructed record. With --as,
            // the record found for that computer id is copied in. A missing result, or one whose
            // FVarmi is false, stops the call.
            if (haveAs) {
                auto found = proxy.BuyukGetir(asId);
                if (!found)
                    return found.error();
                if (!found->has_value() || !(*found)->FVarmi)
                    return Protocol::makeError(u"%1 kimliğine kayıtlı kullanıcı yok"_s.arg(asId));
                record.Kopyala(**found);
            }
            std::vector<Protocol::Value> inputs;
            size_t next = 0;
            // Inputs follow the operation's parameter order. Session parameters take the record,
            // OutInt64 parameters are skipped, and every other parameter takes the next parsed
            // value.
            for (const Protocol::Parameter &p : op->params) {
                if (p.kind == Protocol::ParamKind::Session)
                    inputs.emplace_back(record); // each object parameter gets a copy of its own
                else if (p.kind != Protocol::ParamKind::OutInt64)
                    inputs.push_back(arguments[next++]);
            }
            return proxy.call(op->name, std::move(inputs));
        });
    if (!outputs)
        return fail(u"call %1: %2"_s.arg(name, outputs.error().message));
    // Only the last output is printed. formatOutputs drops the earlier ones, such as a stream's
    // announced size.
    print(stdout, formatOutputs(*outputs));
    return 0;
}

} // namespace

// Two header lines come first, the column names and then the kind names, followed by one
// tab-separated line per row. Every line ends in a newline, even when there are no rows.
std::string formatTable(const Protocol::ClientTable &table)
{
    std::string out;
    for (int c = 0; c < table.columnCount(); ++c)
        out += (c ? "\t" : "") + escaped(table.column(c).name);
    out += '\n';
    for (int c = 0; c < table.columnCount(); ++c)
        out += (c ? "\t" : "") + Protocol::columnKindName(table.column(c).kind).toStdString();
    out += '\n';
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c)
                out += '\t';
            out += cellText(table, r, c);
        }
        out += '\n';
    }
    return out;
}

std::string formatOutputs(const std::vector<Protocol::Value> &outputs)
{
    // The announced size of a stream travels as an out parameter before it; the stream's own
    // line shows it, so only the return value is printed.
    std::string out;
    // An empty output list prints nothing.
    if (!outputs.empty())
        std::visit(ValuePrinter{out}, outputs.back());
    return out;
}

QString usageText()
{
    return u"Kullanım:\n"
           "  varsel-b2b [SEÇENEKLER]    pencereleri açar (giriş, ardından ana pencere)\n"
           "  varsel-b2b --help          bu yardım\n"
           "  varsel-b2b --version       programın sürümü\n"
           "  varsel-b2b --computer-id   bu bilgisayarın kimliği\n"
           "  varsel-b2b call İŞLEM [DEĞER...] [--server [https://]SUNUCU[:PORT]] [--as KİMLİK]\n"
           "                 [--user AD --password ŞİFRE]\n"
           "      bir sunucu işlemini çağırır ve cevabını yazar. Değerler işlemin metin, tamsayı ve\n"
           "      ondalık parametrelerine sırayla gider; oturum kaydı parametresi --as ile verilen\n"
           "      bilgisayar kimliğinin kaydıdır (BuyukGetir), --as yoksa boş bir kayıttır.\n"
           "      --user ve --password her çağrıyla giden kullanıcı adı ve şifredir; cari, belge,\n"
           "      sipariş ya da sepet satırı numarası alan işlemler ve kaydın şifresi bunları ister.\n"
           "      Tablo: sekmeyle ayrılmış satırlar (kolon adları, kolon türleri, her satır; boş \\N).\n"
           "      Kayıt: ALAN=değer satırları. Akış: size=N bytes=M sha256=HEX. Hata: çıkış kodu 1.\n"
           "\n"
           "Seçenekler (SEÇENEK DEĞER ya da SEÇENEK=DEĞER; \"--\" seçeneklerin sonudur):\n"
           "  --server [https://]SUNUCU[:PORT]\n"
           "                             uygulama sunucusu (öntanımlı: programın kendi sunucusu);\n"
           "                             https:// ile TLS üzerinden, sertifikası doğrulanarak\n"
           "  --server-cert DOSYA        https sunucusu için yalnız bu sertifikalara (PEM: sunucunun\n"
           "                             kendi sertifikası ya da onu veren makamınki) güvenilir\n"
           "  --web-root ADRES           web sayfalarının kökü (istek formu, ödeme sayfası, resimler)\n"
           "  --ip-service ADRES         dış IP adresini söyleyen servis; ortam: VARSEL_IP_SERVICE\n"
           "  --download-host ADRES      güncelleme kurulumunun indirildiği sunucu; ortam:\n"
           "                             VARSEL_DOWNLOAD_HOST\n"
           "  --payment-host ADRES       kartla ödeme sayfasının sunucusu; ortam: VARSEL_PAYMENT_HOST\n"
           "  Komut satırındaki seçenek ortam değişkeninden önce gelir. ADRES http:// ya da\n"
           "  https:// ile başlar.\n"_s;
}

Protocol::Expected<QStringList> applyServerOptions(const QStringList &arguments)
{
    QStringList rest;
    Server::ServerSession &session = Server::ServerSession::instance();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        QString value;
        // Each of the three options is recognised in its spaced form or its = form. Any other
        // argument is passed on in order, as is everything after a bare "--", including the "--"
        // itself.
        const bool isServer = a == u"--server" || a.startsWith(u"--server=");
        const bool isCertificate = a == u"--server-cert" || a.startsWith(u"--server-cert=");
        const bool isWebRoot = a == u"--web-root" || a.startsWith(u"--web-root=");
        if (optionsEnded || !(isServer || isCertificate || isWebRoot)) {
            optionsEnded = optionsEnded || a == u"--";
            rest << a;
            continue;
        }
        if (a.contains(u'=')) {
            // Everything after the first '=' is the value, so a value that itself contains '=' is
            // kept whole.
            value = a.section(u'=', 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return Protocol::makeError(u"%1 bir değer bekliyor"_s.arg(a));
        }
        if (isServer) {
            Server::HostPort hp;
            if (!Server::parseHostPort(value, hp))
                return Protocol::makeError(u"--server: geçersiz sunucu adresi: \"%1\""_s.arg(value));
            session.setServerOverride(hp.host, hp.port, hp.https);
        } else if (isCertificate) {
            // Read now, so that a wrong file name stops the program before any window.
            if (const auto pinned = Server::clientTlsContext(value); !pinned)
                return Protocol::makeError(u"--server-cert: "_s + pinned.error().message);
            session.setPinnedCertificate(value);
        } else {
            // Only the scheme is checked; the rest of the address is taken as given.
            if (!value.startsWith(u"http://") && !value.startsWith(u"https://"))
                return Protocol::makeError(u"--web-root: http:// ya da https:// ile başlamalı: \"%1\""_s.arg(value));
            session.setWebRootOverride(value);
        }
    }
    return rest;
}

bool isWindowlessCommand(const QStringList &arguments)
{
    // Only the first argument is checked, so a command word placed after another argument is not
    // recognised as a command.
    if (arguments.isEmpty())
        return false;
    const QString &first = arguments.first();
    return first == u"--help" || first == u"-h" || first == u"--version" || first == u"--computer-id" ||
           first == u"call";
}

int runWindowlessCommand(const QStringList &arguments)
{
    // value(0) gives an empty string for an empty list, and that falls through to the
    // unknown-command message.
    const QString command = arguments.value(0);
    if (command == u"--help" || command == u"-h") {
        print(stdout, usageText());
        return 0;
    }
    if (command == u"--version") {
        print(stdout, u"varsel-b2b %1\n"_s.arg(QStringLiteral(VARSEL_B2B_VERSION)));
        return 0;
    }
    if (command == u"--computer-id") {
        print(stdout, Platform::computerIdentifier() + u'\n');
        return 0;
    }
    // The arguments after "call" go to runCall, which takes the operation name from the first of
    // them.
    if (command == u"call")
        return runCall(arguments.mid(1));
    print(stderr, u"varsel-b2b: bilinmeyen komut: %1\n"_s.arg(command) + usageText());
    // An unknown command exits with 2, which is different from the 1 that a failed call gives.
    return 2;
}

} // namespace App
