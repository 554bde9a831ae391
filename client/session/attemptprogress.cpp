#include "attemptprogress.h"

#include "client/platform/services.h"

#include <QApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace Session {

QString attemptText(const QString &error, int attempt, int attempts)
{
    return u"Sunucuya bağlanılamadı: %1\nDeneme %2 / %3"_s.arg(error).arg(attempt).arg(attempts);
}

AttemptProgress::~AttemptProgress()
{
    end();
}

void AttemptProgress::failed(const DialogRequest &request)
{
    if (!m_dialog) {
        QWidget *owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        m_dialog = new QProgressDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_dialog->setObjectName(u"baglantiDenemeleri"_s);
        m_dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setCancelButton(nullptr);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(420);
        Platform::services().beep(Platform::Sound::Error);
    }
    m_dialog->setRange(0, std::max(request.attempts, request.attempt));
    m_dialog->setValue(request.attempt);
    m_dialog->setLabelText(attemptText(request.text, request.attempt, request.attempts));
    m_dialog->show();
    // Painted now: on the UI thread the attempts block the event loop between them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QProgressDialog *AttemptProgress::dialog() const
{
    return m_dialog.data();
}

void AttemptProgress::end()
{
    delete m_dialog.data();
}

} // namespace Session
