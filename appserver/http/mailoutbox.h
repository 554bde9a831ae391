#pragma once

#include "smtprelay.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Store {
class Database;
}

namespace Http {

// The state of a mail in the outbox (mail_kutusu.gonderildi).
enum class MailState {
    Waiting = 0, // not yet delivered; tried again at sonraki_deneme
    Sent = 1,    // the relay took it (gonderim, sunucu_cevabi)
    Failed = 2,  // the relay refused it for good, or every try failed (sunucu_cevabi says why)
    Sending = 3, // taken by a delivery in progress (kilit: since when)
};

struct OutboxOptions
{
    SmtpSettings smtp;
    std::chrono::seconds firstRetry{30};  // doubled after every failed try ...
    std::chrono::seconds lastRetry{3600}; // ... up to this
    int attempts = 10;                    // tries before a mail counts as failed
    std::chrono::milliseconds poll{1000}; // how often the outbox is looked at
};

// Delivers the outbox on a thread of its own: every waiting mail whose time has come is
// taken (so that several servers on one database never send one twice), composed, handed to
// the relay, and its state written back. The state lives in the database, so a restart
// carries on where the last run stopped; a mail taken by a run that died is waiting again
// once no delivery can still be busy with it.
class MailOutbox final
{
public:
    MailOutbox(Store::Database &db, OutboxOptions options);
    ~MailOutbox(); // stops after the mail in hand

    void start();
    void stop();

    // One pass over the outbox (the thread's work); returns how many mails were tried.
    int deliverDue();

    // Mails still waiting to be delivered.
    static int waitingCount(Store::Database &db);

private:
    void run(std::stop_token stop);
    void deliver(qint64 id);

    Store::Database &m_db;
    OutboxOptions m_options;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;
};

} // namespace Http
