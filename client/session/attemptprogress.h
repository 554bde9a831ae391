#pragma once

#include "messagedialog.h"

#include <QPointer>
#include <QString>

class QProgressDialog;

namespace Session {

// The failed attempts of one open with retry, counted in one window instead of a box per
// attempt: the last error in the user's words, "Deneme 3 / 11" and a bar that fills with the
// attempts. It has no button (the attempts run their course, half a second apart) and keeps
// the other windows from input while it is up, as the boxes did.
class AttemptProgress final
{
public:
    AttemptProgress() = default;
    AttemptProgress(const AttemptProgress &) = delete;
    AttemptProgress &operator=(const AttemptProgress &) = delete;
    ~AttemptProgress();

    void failed(const DialogRequest &request);
    void end();
    QProgressDialog *dialog() const;

private:
    QPointer<QProgressDialog> m_dialog;
};

// "Sunucuya bağlanılamadı: <error>\nDeneme <attempt> / <attempts>"
QString attemptText(const QString &error, int attempt, int attempts);

} // namespace Session
