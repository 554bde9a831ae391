#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace Http {

// Where and how the outbox hands its mails over.
struct SmtpSettings
{
    QString url;      // smtp://[user:password@]host[:port] (STARTTLS when offered) or smtps://...
    QString mailTo;   // the distributor's address
    QString mailFrom; // the envelope and From address; empty: mailTo
    QString caFile;   // certificates to trust besides the system's (a relay with its own CA)
    std::chrono::seconds timeout{60};
};

// What the relay made of one mail.
struct RelayOutcome
{
    enum class Kind {
        Accepted,  // the relay took it
        Transient, // worth trying again later: unreachable, timed out, 4xx
        Permanent, // the relay refused it for good (5xx)
    };
    Kind kind = Kind::Transient;
    QString answer; // the relay's last reply line, or why it could not be reached
};

// Sends one message through the relay with libcurl; blocks for at most settings.timeout.
RelayOutcome sendThroughRelay(const SmtpSettings &settings, const QByteArray &message);

// The URL without its password, for messages.
QString displayUrl(const QString &url);

} // namespace Http
