/*
 * Runs the Python SMTP relay as a child process on a loopback port and reads back, from a
 * temporary folder, the messages it stored, each as a numbered .eml file beside a .env file with
 * its envelope. The constructor fixes the port and the folder. start() makes a certificate first
 * when TLS is asked for, launches the script and waits for its "ready" line. mails() and
 * waitForMails() read the folder at any time, and the helpers at the end take one stored message
 * apart.
 */
#include "mailrelay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Support {

struct MailRelay::Private
{
    Options options;
    // Removed together with the relay, so the stored mails and the certificate last as long as the
    // object.
    QTemporaryDir folder;
    QProcess process;
    QString error;
};

// Binding to port 0 lets the kernel pick a free port; the socket is closed at once, so the port is
// only free at that moment, and 0 means none could be had.
std::uint16_t freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

MailRelay::MailRelay()
    : MailRelay(Options{})
{}

MailRelay::MailRelay(Options options)
    : d(std::make_unique<Private>())
{
    d->options = std::move(options);
    // Chosen once here, so stop() and then start() again keep the same url().
    if (d->options.port == 0)
        d->options.port = freeLoopbackPort();
    QDir(d->folder.path()).mkpath(u"mails"_s);
}

MailRelay::~MailRelay()
{
    stop();
}

QString MailRelay::error() const
{
    return d->error;
}

std::uint16_t MailRelay::port() const
{
    return d->options.port;
}

QString MailRelay::url() const
{
    return u"smtp://127.0.0.1:%1"_s.arg(d->options.port);
}

QString MailRelay::certificate() const
{
    return d->options.tls ? d->folder.filePath(u"relay.pem"_s) : QString();
}

bool MailRelay::start()
{
    const QString source = qEnvironmentVariable("B2B_SOURCE_DIR");
    QStringList args{source + u"/tests/support/smtprelay.py"_s, u"--port"_s, QString::number(d->options.port),
                     u"--dir"_s, d->folder.filePath(u"mails"_s)};
    if (d->options.tls) {
        // Made once per relay; a later start() reuses the same certificate and key.
        if (!QFile::exists(certificate())) {
            // A certificate of our own for 127.0.0.1, which the server is told to trust.
            QProcess openssl;
            openssl.start(u"openssl"_s,
                          {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                           u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s,
                           d->folder.filePath(u"relay.key"_s), u"-out"_s, certificate()});
            // Waits up to 60 seconds; a time-out or a failing exit ends start() with openssl's
            // error output.
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
                d->error = u"openssl: "_s + QString::fromUtf8(openssl.readAllStandardError());
                return false;
            }
        }
        args << u"--tls-cert"_s << certificate() << u"--tls-key"_s << d->folder.filePath(u"relay.key"_s);
    }
    if (!d->options.refuse.isEmpty())
        args << u"--refuse"_s << d->options.refuse;
    if (d->options.delaySeconds > 0)
        args << u"--delay"_s << QString::number(d->options.delaySeconds);
    // Debian's python, which has the aiosmtpd package, whatever else is first on the path.
    d->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The script's error output is forwarded to the test's own, so standard output carries only
    // what start() reads below.
    d->process.start(u"/usr/bin/python3"_s, args);
    if (!d->process.waitForStarted(10000)) {
        d->error = u"python3 başlatılamadı: "_s + d->process.errorString();
        return false;
    }
    // Waits, 30 seconds at a time, until the script prints a line or stops running.
    while (d->process.state() == QProcess::Running && !d->process.canReadLine())
        d->process.waitForReadyRead(30000);
    // The first line must be "ready"; anything else, or the script's exit, stops the process and
    // fails start().
    if (d->process.readLine().trimmed() != "ready") {
        d->error = u"smtprelay.py hazır olmadı"_s;
        stop();
        return false;
    }
    return true;
}

void MailRelay::stop()
{
    // Returns at once after a failed start or an earlier stop(), so the destructor may call it in
    // any state.
    if (d->process.state() == QProcess::NotRunning)
        return;
    d->process.terminate();
    if (!d->process.waitForFinished(10000)) {
        d->process.kill();
        d->process.waitForFinished(5000);
    }
}

QList<RelayedMail> MailRelay::mails() const
{
    QList<RelayedMail> out;
    const QDir dir(d->folder.filePath(u"mails"_s));
    QStringList names = dir.entryList({u"*.eml"_s}, QDir::Files);
    // Numeric order by the part before the first dot, so "9.eml" comes before "10.eml", which a
    // text sort would put the other way.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.section(u'.', 0, 0).toInt() < b.section(u'.', 0, 0).toInt();
    });
    for (const QString &name : std::as_const(names)) {
        RelayedMail mail;
        QFile content(dir.filePath(name));
        // An unreadable file still gives an entry, with empty content.
        if (content.open(QIODevice::ReadOnly))
            mail.content = content.readAll();
        QFile envelope(dir.filePath(name.section(u'.', 0, 0) + u".env"_s));
        if (envelope.open(QIODevice::ReadOnly)) {
            // Envelope lines are "from: " once, "to: " per recipient, and "tls: yes" when startTls
            // should be set.
            for (const QString &line : QString::fromUtf8(envelope.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                if (line.startsWith(u"from: "_s))
                    mail.mailFrom = line.mid(6);
                else if (line.startsWith(u"to: "_s))
                    mail.rcptTo.append(line.mid(4));
                else if (line == u"tls: yes"_s)
                    mail.startTls = true;
            }
        }
        out.append(mail);
    }
    return out;
}

QList<RelayedMail> MailRelay::waitForMails(int count, std::chrono::seconds timeout) const
{
    // Polls every 100 ms; at the time-out it returns what is there, which can be fewer than count,
    // and it can also be more.
    const auto end = std::chrono::steady_clock::now() + timeout;
    QList<RelayedMail> found = mails();
    while (found.size() < count && std::chrono::steady_clock::now() < end) {
        QThread::msleep(100);
        found = mails();
    }
    return found;
}

namespace {

QByteArray headerBlock(const QByteArray &message)
{
    // The header ends at the first blank line, CRLF or bare LF; with none, the whole message
    // counts as header.
    qsizetype end = message.indexOf("\r\n\r\n");
    if (end < 0)
        end = message.indexOf("\n\n");
    return end < 0 ? message : message.left(end);
}

QString decodeWords(const QString &raw)
{
    // Only UTF-8 encoded words match; words in other charsets stay in the text as written.
    static const QRegularExpression word(u"=\\?UTF-8\\?([BbQq])\\?([^?]*)\\?="_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = word.globalMatch(raw);
    while (it.hasNext()) {
        const auto m = it.next();
        // Text before the first word is kept even when blank, since last is still 0 then.
        const QString between = raw.mid(last, m.capturedStart() - last);
        // Blanks between two encoded words are not part of the text.
        if (!(last > 0 && between.trimmed().isEmpty()))
            out += between;
        const QByteArray payload = m.captured(2).toLatin1();
        QByteArray bytes;
        if (m.captured(1).toUpper() == u"B"_s) {
            bytes = QByteArray::fromBase64(payload);
        } else {
            QByteArray q = payload;
            // In Q encoding "_" is a space and "=XX" a byte, so "x_y=3D" becomes "x y=".
            q.replace('_', ' ');
            bytes = QByteArray::fromPercentEncoding(q, '=');
        }
        out += QString::fromUtf8(bytes);
        last = m.capturedEnd();
    }
    return out + raw.mid(last);
}

} // namespace

QString headerValue(const QByteArray &message, const QByteArray &name)
{
    const QList<QByteArray> lines = headerBlock(message).split('\n');
    QString value;
    bool inside = false;
    // The first header of that name is taken; lines starting with a space or tab continue it and
    // are joined with their blank kept, and the next header ends it.
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (inside && (line.startsWith(' ') || line.startsWith('\t'))) {
            value += QString::fromLatin1(line);
            continue;
        }
        if (inside)
            break;
        // Matches "name:" case-insensitively, so "Subject" does not match a line "Subject-Extra:
        // x".
        if (line.toLower().startsWith(QByteArray(name.toLower() + ':'))) {
            inside = true;
            // Read as Latin-1, so non-ASCII text comes out right only through encoded words.
            value = QString::fromLatin1(line.mid(name.size() + 1)).trimmed();
        }
    }
    return decodeWords(value);
}

QString bodyText(const QByteArray &message)
{
    qsizetype start = message.indexOf("\r\n\r\n");
    // Only a CRLF blank line starts the body here; without one the body is empty.
    const QByteArray body = start < 0 ? QByteArray() : message.mid(start + 4);
    const QString encoding = headerValue(message, "Content-Transfer-Encoding").toLower();
    if (encoding == u"base64"_s)
        return QString::fromUtf8(QByteArray::fromBase64(body));
    if (encoding == u"quoted-printable"_s) {
        QByteArray joined = body;
        // Soft line breaks ("=" at a line's end) are removed before the "=XX" bytes are decoded.
        joined.replace("=\r\n", "");
        return QString::fromUtf8(QByteArray::fromPercentEncoding(joined, '='));
    }
    // Any other encoding, or none, is taken as UTF-8 text.
    return QString::fromUtf8(body);
}

} // namespace Support
