#include "linuxkeyring.h"

#ifdef B2B_HAVE_KEYCHAIN

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Platform::LinuxKeyring {

namespace {

// Long enough for a keyring that asks the user to unlock it, short enough not to hold up
// a login whose keyring service has hung.
constexpr auto kTimeout = 5s;

QString service()
{
    return u"varseloto"_s;
}

// User names are upper case (the login's edits make them so); this key never is one.
QString probeKey()
{
    return u"varsel-b2b-keyring-probe"_s;
}

enum class State { Unknown, Present, Absent };
std::atomic<State> g_state{State::Unknown};

struct Outcome
{
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text; // what a read found
};

// Starts the job and waits for it. The job deletes itself once it ends, even after the
// wait gave up on it.
Outcome run(QKeychain::Job *job)
{
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job *finished) {
        outcome.answered = true;
        outcome.error = finished->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            outcome.text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(kTimeout, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!outcome.answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome.answered)
        g_state = State::Absent;
    return outcome;
}

Outcome readEntry(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(service());
    job->setInsecureFallback(false);
    job->setKey(key);
    return run(job);
}

} // namespace

bool available()
{
    if (g_state == State::Unknown) {
        const Outcome probe = readEntry(probeKey());
        const bool present =
            probe.answered && (probe.error == QKeychain::NoError || probe.error == QKeychain::EntryNotFound);
        g_state = present ? State::Present : State::Absent;
    }
    return g_state == State::Present;
}

std::optional<QString> read(const QString &user)
{
    if (!available())
        return std::nullopt;
    const Outcome outcome = readEntry(user);
    if (!outcome.answered || outcome.error != QKeychain::NoError)
        return std::nullopt;
    return outcome.text;
}

bool write(const QString &user, const QString &password)
{
    if (!available())
        return false;
    auto *job = new QKeychain::WritePasswordJob(service());
    job->setInsecureFallback(false);
    job->setKey(user);
    job->setTextData(password);
    const Outcome outcome = run(job);
    return outcome.answered && outcome.error == QKeychain::NoError;
}

bool remove(const QString &user)
{
    if (!available())
        return false;
    auto *job = new QKeychain::DeletePasswordJob(service());
    job->setInsecureFallback(false);
    job->setKey(user);
    const Outcome outcome = run(job);
    return outcome.answered && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound);
}

} // namespace Platform::LinuxKeyring

#else

namespace Platform::LinuxKeyring {

bool available()
{
    return false;
}

std::optional<QString> read(const QString &)
{
    return std::nullopt;
}

bool write(const QString &, const QString &)
{
    return false;
}

bool remove(const QString &)
{
    return false;
}

} // namespace Platform::LinuxKeyring

#endif
