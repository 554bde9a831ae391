// `varsel-b2b call`: its printed form, and the real binary against the real server.
#include "realserver.h"

#include "client/app/callcommand.h"
#include "client/server/servermethods.h"

#include <QProcess>

using namespace Qt::StringLiterals;
using Protocol::ColumnInfo;
using Protocol::ColumnKind;

// `formatTable` prints the column names, then the kind names, then one tab-separated line per row.
// The three rows cover one full row, one all-null row and one row of edge values.
TEST(CallOutput, TableLinesWithEveryKindNullsAndEscapes)
{
    Protocol::ClientTable table;
    // One column per kind listed here, so the printed form of each of these kinds is checked once.
    const std::pair<const char *, ColumnKind> columns[] = {
        {"ADI", ColumnKind::Text},       {"ADET", ColumnKind::Int32},     {"BUYUK", ColumnKind::Int64},
        {"FIYAT", ColumnKind::Float},    {"TUTAR", ColumnKind::Currency}, {"SECILI", ColumnKind::Bool},
        {"TARIH", ColumnKind::DateTime}, {"RESIM", ColumnKind::Bytes},
    };
    for (const auto &[name, kind] : columns) {
        ColumnInfo info;
        info.name = QString::fromLatin1(name);
        info.kind = kind;
        // The type code comes from the kind, so each column carries the code that kind uses by
        // default.
        info.typeCode = Protocol::defaultTypeCode(kind);
        table.addColumn(info);
    }
    table.appendRow({u"ön\tarka\nsatır\\son"_s, 7, qint64(1) << 40, 0.1, 125.5, true,
                     QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6, 7)), QByteArray("\x00\xff\x10", 3)});
    // A null `QVariant` prints as \N in every kind, which keeps it apart from the empty text and
    // empty bytes of the next row.
    table.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // `-2147483647 - 1` is the int32 minimum written so it stays an int, and it prints as
    // -2147483648. 1e21 prints as "1e+21". Empty text and empty bytes print as nothing between the
    // tabs.
    table.appendRow({u""_s, -2147483647 - 1, qint64(-1), 1e21, -0.5, false, QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                     QByteArray()});
    table.applyMoneyFormat(); // the display format changes nothing of the printed values

    const std::string expected =
        "ADI\tADET\tBUYUK\tFIYAT\tTUTAR\tSECILI\tTARIH\tRESIM\n"
        "text\tint32\tint64\tfloat\tcurrency\tbool\tdatetime\tbytes\n"
        "ön\\tarka\\nsatır\\\\son\t7\t1099511627776\t0.1\t125.5\ttrue\t2024-02-29T13:45:06.007\t00ff10\n"
        "\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
        "\t-2147483648\t-1\t1e+21\t-0.5\tfalse\t1899-12-30T00:00:00.000\t\n";
    EXPECT_EQ(App::formatTable(table), expected);
}

// `formatOutputs` prints the output values of one operation. A procedure prints nothing, a scalar
// prints one line, a null object prints "null", and a record prints one name=value line per field.
TEST(CallOutput, ScalarsRecordsAndStreams)
{
    Protocol::TSiparisDipAyrinti dip;
    dip.FSizinMesaj = u"iki\nsatır"_s;
    dip.FDurumu = u"Onaylandı"_s;
    Protocol::TAcilisEkranlariki ekranlar;
    // The second screen leaves `FResim` empty, so its line ends right after the '='.
    ekranlar.FEkranlar = {Protocol::TAcilisEkran{1, u"ff"_s, u"Yeni"_s, u"#YENİ#"_s},
                          Protocol::TAcilisEkran{2, {}, u"Kampanya"_s, u"#KAMPANYA#"_s}};

    struct Case
    {
        const char *what;
        std::vector<Protocol::Value> outputs;
        std::string expected;
    };
    // Stream case: 10 is the announced size and bytes=3 is the length actually held, and the
    // digest covers those three bytes. Record case: fields print in their declared order, unset
    // ones with nothing after '='. Array case: a count line comes first, then every element's
    // fields with the array name and index in front.
    const Case cases[] = {
        {"procedure", {}, ""},
        {"text", {u"a\tb"_s}, "a\\tb\n"},
        {"integer", {qint32(-5)}, "-5\n"},
        {"boolean", {false}, "false\n"},
        {"null object", {std::monostate()}, "null\n"},
        {"stream after its size",
         {qint64(10), Protocol::Stream{10, QByteArray("abc")}},
         "size=10 bytes=3 sha256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"},
        {"record",
         {dip},
         "FSizinMesaj=iki\\nsatır\nFDurumu=Onaylandı\nFVeren=\nFKargo=\nFBizimMesaj=\nFTeslimCinsi=\n"
         "FKargoCinsi=\nFSaticiNotu=\n"},
        {"record with an array",
         {ekranlar},
         "FEkranlar=2\n"
         "FEkranlar[0].FSiraNo=1\nFEkranlar[0].FResim=ff\nFEkranlar[0].FBaslik=Yeni\nFEkranlar[0].FArama=#YENİ#\n"
         "FEkranlar[1].FSiraNo=2\nFEkranlar[1].FResim=\nFEkranlar[1].FBaslik=Kampanya\n"
         "FEkranlar[1].FArama=#KAMPANYA#\n"},
    };
    for (const Case &c : cases) {
        // The trace names the failing case, since every case runs through the same assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(App::formatOutputs(c.outputs), c.expected);
    }
}

namespace {

struct ClientRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built client binary with `args`, waiting up to 60000 ms. On a timeout the process is
// killed and waited for again so it does not outlive the test. The result then keeps `exitCode` at
// -1 and says "did not finish".
ClientRun runClient(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(VARSEL_B2B_BINARY), args);
    ClientRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = u"did not finish"_s;
        return run;
    }
    // A crash or kill gives -1, so it can never pass for the codes 0, 1 or 2 that the tests
    // expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process has ended and are decoded as UTF-8, which the
    // Turkish text in the output needs.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// Fixture over the shared real server; `s_server` and `s_user` come from `RealServer`.
class CallCommand : public ClientTest::RealServer
{
protected:
    // The address as host:port, the form the `--server` option takes.
    static QString server()
    {
        return QString::fromStdString(s_server->host()) + u':' + QString::number(s_server->port());
    }
    // The dealer's name and password, as a script passes them.
    static QStringList credentials() { return {u"--user"_s, s_user.name, u"--password"_s, s_user.password}; }
};

// Four runs of one operation: with the dealer's credentials, without any, for an unregistered
// computer, and with an empty identifier.
TEST_F(CallCommand, BuyukGetirPrintsTheRecordFieldByFieldOrNull)
{
    // The record goes to its own user's name and password; anyone else learns only that the
    // computer is registered.
    const ClientRun found =
        runClient(QStringList{u"call"_s, u"BuyukGetir"_s, registeredId(), u"--server"_s, server()} + credentials());
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    const QStringList lines = found.out.split(u'\n', Qt::SkipEmptyParts);

    QStringList expectedNames;
    // `visit` walks the fields of a default record in order. The printed lines must match that
    // order one to one, each starting with its field name and '='.
    Protocol::TSonucBilgisi().visit([&](const char *name, auto &) { expectedNames << QString::fromLatin1(name); });
    ASSERT_EQ(lines.size(), expectedNames.size()) << found.out.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(expectedNames[i] + u'=')) << lines[i].toStdString();
    EXPECT_TRUE(lines.contains(u"FADI="_s + s_user.name));
    // No credentials here: the record still comes back, with `FVarmi` true but `FADI` empty. The
    // newlines around each expected text make it match a whole line.
    const ClientRun stranger = runClient({u"call"_s, u"BuyukGetir"_s, registeredId(), u"--server"_s, server()});
    ASSERT_EQ(stranger.exitCode, 0) << stranger.err.toStdString();
    EXPECT_TRUE(stranger.out.contains(u"\nFVarmi=true\n"_s)) << stranger.out.toStdString();
    EXPECT_TRUE(stranger.out.contains(u"\nFADI=\n"_s)) << stranger.out.toStdString();

    const ClientRun unknown = runClient({u"call"_s, u"BuyukGetir"_s, u"NO-SUCH-PC"_s, u"--server"_s, server()});
    ASSERT_EQ(unknown.exitCode, 0) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.contains(u"\nFVarmi=false\n"_s)) << unknown.out.toStdString();

    // An empty identifier yields the null object, so the whole output is exactly "null\n".
    const ClientRun missing = runClient({u"call"_s, u"BuyukGetir"_s, u""_s, u"--server"_s, server()});
    ASSERT_EQ(missing.exitCode, 0) << missing.err.toStdString();
    EXPECT_EQ(missing.out, u"null\n"_s);
}

// The binary's output is compared with `formatTable` and `formatOutputs` applied to what the proxy
// returns in this process for the same calls.
TEST_F(CallCommand, TableAndStreamPrintWhatTheProxyReads)
{
    Server::ServerSession session;
    session.setCredentials(s_user.name, s_user.password);
    Server::Connection connection(params(), &session);
    ASSERT_TRUE(connection.open());
    Server::TServerMethods1Client proxy(connection);
    const auto statement = proxy.CariEkstreVer(s_user.customerNo);
    ASSERT_TRUE(statement) << statement.error().message.toStdString();
    // With at least one row, the per-line column check below has real data to test.
    ASSERT_GT(statement->rowCount(), 0) << "the demo data has a statement for every dealer";
    const auto banner = proxy.BannerResimVer2();
    ASSERT_TRUE(banner) << banner.error().message.toStdString();

    const ClientRun table = runClient(
        QStringList{u"call"_s, u"CariEkstreVer"_s, QString::number(s_user.customerNo), u"--server"_s, server()} +
        credentials());
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    EXPECT_EQ(table.out.toStdString(), App::formatTable(*statement));
    const QStringList lines = table.out.split(u'\n', Qt::SkipEmptyParts);
    // Two header lines plus one line per row. `SkipEmptyParts` drops the empty piece after the
    // final newline.
    ASSERT_EQ(lines.size(), 2 + statement->rowCount());
    const qsizetype columns = lines[0].split(u'\t').size();
    EXPECT_EQ(columns, statement->columnCount());
    // Every line splits into the same number of fields, which holds only because tabs inside
    // values print escaped.
    for (const QString &line : lines)
        EXPECT_EQ(line.split(u'\t').size(), columns) << line.toStdString();

    // The stream operation is called without credentials.
    const ClientRun stream = runClient({u"call"_s, u"BannerResimVer2"_s, u"--server"_s, server()});
    ASSERT_EQ(stream.exitCode, 0) << stream.err.toStdString();
    // The call command prints a stream as its announced size followed by the stream, so the
    // expectation is built the same way.
    EXPECT_EQ(stream.out.toStdString(), App::formatOutputs({banner->announcedSize, *banner}));
    EXPECT_TRUE(stream.out.startsWith(u"size="_s + QString::number(banner->announcedSize) + u" bytes="_s +
                                      QString::number(banner->bytes.size()) + u" sha256="_s));
}

// Builds the expected table by calling `BalonGetir` directly with the registered computer's
// record, then runs the command three ways: with `--as` and credentials, with `--as` alone, and
// with neither.
TEST_F(CallCommand, SessionParameterIsTheRecordOfTheComputerGivenWithAs)
{
    // BalonGetir needs the record of a real user: with --as and his credentials the command
    // sends the dealer's; without credentials the record comes without its password, and
    // without --as it is a fresh record: the server refuses both.
    Server::ServerSession session;
    session.setCredentials(s_user.name, s_user.password);
    Server::Connection connection(params(), &session);
    ASSERT_TRUE(connection.open());
    Server::TServerMethods1Client proxy(connection);
    const auto record = proxy.BuyukGetir(registeredId());
    ASSERT_TRUE(record && record->has_value());
    const auto expected = proxy.BalonGetir(**record);
    ASSERT_TRUE(expected) << expected.error().message.toStdString();

    const ClientRun run = runClient(
        QStringList{u"call"_s, u"BalonGetir"_s, u"--as"_s, registeredId(), u"--server"_s, server()} + credentials());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), App::formatTable(*expected));

    // Same `--as` but no credentials: the run must fail with exit code 1 and the server's session
    // message on standard error.
    const ClientRun withoutPassword =
        runClient({u"call"_s, u"BalonGetir"_s, u"--as"_s, registeredId(), u"--server"_s, server()});
    EXPECT_EQ(withoutPassword.exitCode, 1);
    EXPECT_TRUE(withoutPassword.err.contains(u"Oturum bilgisi geçersiz"_s)) << withoutPassword.err.toStdString();

    // Without `--as` the command fails with exit code 1 and prints nothing on standard output.
    const ClientRun fresh = runClient({u"call"_s, u"BalonGetir"_s, u"--server"_s, server()});
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_TRUE(fresh.out.isEmpty());
}

// Every failure leaves standard output empty, puts text on standard error and exits with 1. Only
// the malformed server address exits with 2.
TEST_F(CallCommand, FailuresGoToStandardErrorWithExitCodeOne)
{
    struct Case
    {
        const char *what;
        QStringList args;
        int exitCode;
    };
    // Port 1 on the loopback address is the unreachable case. "host:port" is the malformed address
    // that gives exit code 2.
    const Case cases[] = {
        {"server not reachable", {u"call"_s, u"KayanYaziGetir"_s, u"--server"_s, u"127.0.0.1:1"_s}, 1},
        {"unknown operation", {u"call"_s, u"YokBoyleBirIslem"_s, u"--server"_s, server()}, 1},
        {"argument not an integer", {u"call"_s, u"EnVer"_s, u"on"_s, u"--server"_s, server()}, 1},
        {"too few arguments", {u"call"_s, u"KampanyaliVer2"_s, u"1"_s, u"--server"_s, server()}, 1},
        {"unregistered --as", {u"call"_s, u"SepetSayisi"_s, u"--as"_s, u"NO-SUCH-PC"_s, u"--server"_s, server()}, 1},
        {"a customer's number without credentials", {u"call"_s, u"SepetVer2"_s, u"1"_s, u"--server"_s, server()}, 1},
        {"--user without --password", {u"call"_s, u"SepetVer2"_s, u"1"_s, u"--user"_s, u"BAYI"_s}, 1},
        {"bad server address", {u"call"_s, u"KayanYaziGetir"_s, u"--server"_s, u"host:port"_s}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ClientRun run = runClient(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(run.err.trimmed().isEmpty());
    }
    // `cases[0]` (server not reachable) and `cases[5]` (customer number without credentials) run
    // again to check the exact message text.
    const ClientRun refused = runClient(cases[0].args);
    EXPECT_TRUE(refused.err.contains(u"Sunucu bağlantıyı reddetti"_s)) << refused.err.toStdString();
    const ClientRun anonymous = runClient(cases[5].args);
    EXPECT_TRUE(anonymous.err.contains(u"kullanıcı adı ve şifre gerekli"_s)) << anonymous.err.toStdString();
}

// With the display variables and the platform override removed, `--help`, `--version` and
// `--computer-id` must still exit normally with code 0.
TEST(WindowlessCommands, RunWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &command : {u"--help"_s, u"--version"_s, u"--computer-id"_s}) {
        SCOPED_TRACE(command.toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VARSEL_B2B_BINARY), {command});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Only `--computer-id` may print nothing; empty output fails the other two commands.
        EXPECT_FALSE(out.trimmed().isEmpty() && command != u"--computer-id"_s);
        // Only the help text is checked against the option list.
        if (command != u"--help"_s)
            continue;
        // Every option the program takes is in its help, those of the windows included.
        for (const QString &option :
             {u"--server"_s, u"--web-root"_s, u"--ip-service"_s, u"--download-host"_s, u"VARSEL_IP_SERVICE"_s,
              u"VARSEL_DOWNLOAD_HOST"_s, u"--version"_s, u"--computer-id"_s, u"call"_s, u"--as"_s})
            EXPECT_TRUE(out.contains(option)) << option.toStdString();
    }
}
