/*
 * Starts the server binary as a child process with fork and execv, reads the single line it prints
 * on standard output to learn its two ports, and stops it with SIGTERM and then SIGKILL. spawn,
 * readLine and reap serve both the long-lived server held by AppServer and runTool, which runs a
 * subcommand to its end and collects all its output. The AppServer constructor does all the work:
 * it prepares the database, spawns the server, waits up to the start timeout for the first line
 * and parses it. The accessors only report what it recorded, and the destructor stops the process
 * unless it is already known to have exited.
 */
#include "appserver.h"

#include "testdatabase.h"

#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace Support {

namespace {

using Clock = std::chrono::steady_clock;

// Handle to a spawned process; -1 in either field means nothing was spawned, and the caller owns
// out and must close it.
struct Child
{
    pid_t pid = -1;
    int out = -1; // read end of the child's standard output
};

// fork/exec rather than QProcess: no application object or event loop is needed, and the
// child gets SIGTERM if the test process dies before it could stop the server.
bool spawn(const QStringList &args, Child &child, QString &error)
{
    const QString program = appServerPath();
    if (program.isEmpty()) {
        error = u"B2B_APPSERVER is not set"_s;
        return false;
    }
    // storage owns the bytes that argv points into, so it must live until execv; argv ends with a
    // null pointer as execv requires, with the program path as argv[0].
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString &arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any exec'd program; dup2 below gives the child a copy
    // on stdout without that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Taken before fork so the child can tell whether its parent has already died.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The death signal only fires for a parent that dies after this call; if the parent died
        // between fork and here, getppid no longer matches and the child quits instead of running
        // unsupervised.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached only if execv failed; the caller then sees exit code 127 through reap.
        _exit(127);
    }
    // The parent must drop the write end, or readLine would never see the end of output when the
    // child exits.
    close(fds[1]);
    child.pid = pid;
    child.out = fds[0];
    return true;
}

// Reads until a line break, the end of the output or the deadline; false on the last two.
bool readLine(int fd, std::string &buffer, std::string &line, Clock::time_point deadline)
{
    // Bytes after a line break stay in buffer for the next call: with buffer "a\nb", line becomes
    // "a" and buffer "b". Each poll waits only for the time left, so a child that writes without
    // line breaks still ends at the deadline.
    for (;;) {
        if (const auto nl = buffer.find('\n'); nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        // A signal interrupting poll or read only retries, with the remaining time recomputed.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of output, because the child closed stdout or exited; a negative value is
        // a read error.
        if (n <= 0)
            return false;
        buffer.append(chunk, std::size_t(n));
    }
}

// Waits for the child until the deadline; its exit code, -1 when killed or still running.
int reap(pid_t pid, Clock::time_point deadline, bool *exited = nullptr)
{
    for (;;) {
        int status = 0;
        // WNOHANG makes this a poll every 10 ms, so a deadline of now makes a single check. A
        // waitpid error other than EINTR, such as the child already being reaped, also counts as
        // exited.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            if (exited)
                *exited = true;
            // A child ended by a signal gives -1 even though exited is true.
            return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= deadline) {
            if (exited)
                *exited = false;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Sends SIGTERM and waits up to 10 s; only then does it send SIGKILL and wait up to 10 s more to
// reap the process.
void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    bool exited = false;
    reap(pid, Clock::now() + std::chrono::seconds(10), &exited);
    if (!exited) {
        kill(pid, SIGKILL);
        reap(pid, Clock::now() + std::chrono::seconds(10));
    }
}

bool parseEndpoint(const std::string &text, std::uint16_t &port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    bool ok = false;
    const uint value = QString::fromStdString(text.substr(colon + 1)).toUInt(&ok);
    // port is written even when invalid, so callers must go by the return value; 0 and values
    // above 65535 are refused.
    port = std::uint16_t(value);
    return ok && value > 0 && value < 65536;
}

} // namespace

QString appServerPath()
{
    return qEnvironmentVariable("B2B_APPSERVER");
}

// Members are destroyed in reverse order, so database goes before dir, which holds its files.
struct AppServer::Private
{
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> database; // the one this server made, when none was given
    QString dbPath;
    QString dbUrl;
    pid_t pid = -1;
    // Mutable so that the const running() can record a reaped child; once true, pid no longer
    // names a child of this process and is not signalled.
    mutable bool exited = false;
    // 0 until the first line is parsed; ok() treats 0 as not listening.
    std::uint16_t port = 0;
    std::uint16_t webPort = 0;
    bool https = false;
    QString error;
};

AppServer::AppServer()
    : AppServer(Options{})
{}

// Every failure before the first line is parsed returns early, with error set and port left at 0.
AppServer::AppServer(Options options)
    : d(std::make_unique<Private>())
{
    if (!d->dir.isValid()) {
        d->error = u"no temporary folder: "_s + d->dir.errorString();
        return;
    }
    if (options.dbUrl.isEmpty()) {
        d->database = std::make_unique<TestDatabase>(d->dir.filePath(u"varsel.db"_s));
        d->dbUrl = d->database->url();
        if (d->dbUrl.isEmpty()) {
            d->error = d->database->error();
            return;
        }
        // Strips the 7-character "sqlite:" prefix, so "sqlite:/tmp/x/varsel.db" gives
        // "/tmp/x/varsel.db"; any other URL leaves dbPath empty.
        if (d->dbUrl.startsWith(u"sqlite:"_s))
            d->dbPath = d->dbUrl.mid(7);
    } else {
        d->dbUrl = options.dbUrl;
        if (d->dbUrl.startsWith(u"sqlite:"_s))
            d->dbPath = d->dbUrl.mid(7);
    }
    // Port 0 lets the server choose free ports, which it reports in its first line; dbUrl()
    // already returns the value set above.
    QStringList args{u"--db"_s, dbUrl(),         u"--bind"_s, u"127.0.0.1"_s, u"--port"_s,
                     u"0"_s,    u"--web-port"_s, u"0"_s,      u"--parts"_s,   QString::number(options.parts)};
    // Either option alone turns TLS on and passes both flags, with the missing one as an empty
    // argument.
    if (!options.tlsCertificate.isEmpty() || !options.tlsKey.isEmpty()) {
        args << u"--tls-cert"_s << options.tlsCertificate << u"--tls-key"_s << options.tlsKey;
        d->https = true;
    }
    args += options.extraArgs;

    Child child;
    if (!spawn(args, child, d->error))
        return;
    d->pid = child.pid;
    std::string buffer;
    std::string line;
    // Waits up to startTimeout for the server's first line, which carries both ports.
    const bool gotLine = readLine(child.out, buffer, line, Clock::now() + options.startTimeout);
    close(child.out); // the server prints nothing more; a full pipe must never block it
    if (!gotLine) {
        // The output ended or the time ran out; a process that is ending gets a moment.
        bool exited = false;
        const int code = reap(d->pid, Clock::now() + std::chrono::seconds(5), &exited);
        d->exited = exited;
        d->error = exited ? u"varsel-appserver ended with exit code %1 before listening"_s.arg(code)
                          : u"varsel-appserver did not report listening in time"_s;
        return;
    }
    // listening on ADDRESS:PORT web ADDRESS:WEBPORT
    const QStringList words = QString::fromStdString(line).split(u' ');
    if (words.size() != 5 || words.at(0) != u"listening"_s || words.at(3) != u"web"_s ||
        !parseEndpoint(words.at(2).toStdString(), d->port) || !parseEndpoint(words.at(4).toStdString(), d->webPort)) {
        d->error = u"unexpected first line: "_s + QString::fromStdString(line);
        // Zeroing both ports keeps ok() false; the process keeps running and the destructor stops
        // it.
        d->port = d->webPort = 0;
    }
}

AppServer::~AppServer()
{
    // A child that was already reaped is not signalled again, since its pid may belong to another
    // process by now.
    if (d->pid > 0 && !d->exited)
        stop(d->pid);
}

bool AppServer::ok() const
{
    return d->error.isEmpty() && d->port != 0;
}

QString AppServer::error() const
{
    return d->error;
}

std::string AppServer::host() const
{
    // Matches the --bind address the constructor passes.
    return "127.0.0.1";
}

std::uint16_t AppServer::port() const
{
    return d->port;
}

std::uint16_t AppServer::webPort() const
{
    return d->webPort;
}

QString AppServer::webRoot() const
{
    return (d->https ? u"https://127.0.0.1:%1/"_s : u"http://127.0.0.1:%1/"_s).arg(d->webPort);
}

bool AppServer::https() const
{
    return d->https;
}

QString AppServer::dbPath() const
{
    return d->dbPath;
}

QString AppServer::dbUrl() const
{
    return d->dbUrl;
}

qint64 AppServer::pid() const
{
    return d->pid;
}

bool AppServer::running() const
{
    // A deadline of now makes reap a single non-blocking check; an exit it finds is cached in
    // d->exited, so later calls and the destructor skip the pid.
    if (d->pid <= 0 || d->exited)
        return false;
    reap(d->pid, Clock::now(), &d->exited);
    return !d->exited;
}

// Only the exit code is judged; the tool's output is collected but not inspected.
bool AppServer::registerComputer(const QString &computerId, const QString &userName, QString *error) const
{
    QString output;
    const int code = runTool({u"register-computer"_s, computerId, u"--user"_s, userName, u"--db"_s, dbUrl()}, &output);
    if (code != 0 && error)
        *error = u"register-computer ended with exit code %1"_s.arg(code);
    return code == 0;
}

QList<DemoUser> AppServer::users() const
{
    QString output;
    QList<DemoUser> users;
    if (runTool({u"users"_s, u"--db"_s, dbUrl()}, &output) != 0)
        return users;
    // Each line must hold exactly five tab-separated cells (name, password, type, customer number,
    // customer name). Other lines are skipped, and a failed run gives an empty list.
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() != 5)
            continue;
        users.append(DemoUser{cells.at(0), cells.at(1), cells.at(2).toInt(), cells.at(3).toInt(), cells.at(4)});
    }
    return users;
}

// One deadline covers both reading and waiting. A tool still running at the deadline is stopped
// and reported as -1, as is one that could not be spawned.
int AppServer::runTool(const QStringList &args, QString *output, std::chrono::seconds timeout)
{
    Child child;
    QString error;
    if (!spawn(args, child, error))
        return -1;
    const auto deadline = Clock::now() + timeout;
    std::string all;
    std::string line;
    while (readLine(child.out, all, line, deadline)) {
        if (output)
            *output += QString::fromStdString(line) + u'\n';
    }
    // readLine leaves a last line without a line break in all, so it is appended as it is.
    if (output && !all.empty())
        *output += QString::fromStdString(all);
    // Closing before reaping means a tool that is still writing gets a broken pipe rather than
    // blocking on a full one.
    close(child.out);
    bool exited = false;
    const int code = reap(child.pid, deadline, &exited);
    if (!exited) {
        stop(child.pid);
        return -1;
    }
    return code;
}

} // namespace Support
