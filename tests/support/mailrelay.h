#pragma once

// Support::MailRelay runs tests/support/smtprelay.py (Debian's python3-aiosmtpd) on loopback
// as a real SMTP server for the outbox to deliver to, and reads back what it accepted.
//
//     Support::MailRelay relay({.tls = true});
//     ASSERT_TRUE(relay.start()) << relay.error();
//     ... --smtp relay.url() --smtp-ca relay.certificate() ...
//     auto mails = relay.waitForMails(1);

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace Support {

struct RelayedMail
{
    QByteArray content; // the message as it arrived
    QString mailFrom;
    QStringList rcptTo;
    bool startTls = false;
};

class MailRelay final
{
public:
    struct Options
    {
        bool tls = false; // offer STARTTLS with a certificate made for 127.0.0.1
        QString refuse;   // answer every message with this reply, e.g. "550 5.7.1 ..."
        double delaySeconds = 0;
        std::uint16_t port = 0; // 0: a free one (kept across stop() and start())
    };

    MailRelay();
    explicit MailRelay(Options options);
    ~MailRelay();
    MailRelay(const MailRelay &) = delete;
    MailRelay &operator=(const MailRelay &) = delete;

    bool start();
    void stop();
    QString error() const;

    std::uint16_t port() const;
    QString url() const;         // smtp://127.0.0.1:PORT
    QString certificate() const; // the PEM file to trust, when tls

    QList<RelayedMail> mails() const;
    // Waits until at least count mails have arrived (or the time-out); returns what arrived.
    QList<RelayedMail> waitForMails(int count, std::chrono::seconds timeout = std::chrono::seconds(30)) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A free TCP port on 127.0.0.1 at the moment of asking.
std::uint16_t freeLoopbackPort();

// The header's value with RFC 2047 encoded words (UTF-8, B or Q) decoded and folded lines joined.
QString headerValue(const QByteArray &message, const QByteArray &name);
// The body of a single-part message, its base64 or quoted-printable transfer encoding undone.
QString bodyText(const QByteArray &message);

} // namespace Support
