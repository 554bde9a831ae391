#pragma once

// Window-test helpers: waiting on the event loop, answering the next modal window as a user
// would, and typing text that QTest::keyClicks cannot (it takes Latin-1 letters only).

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace Support {

// Runs the event loop until the condition holds; false when the time ran out first.
inline bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Runs `act` on the next modal window of type W once it is up, from the loop its exec() runs.
template<typename W> class OnModal final
{
public:
    explicit OnModal(std::function<void(W *)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!w || m_done)
                return;
            m_done = true;
            m_timer.stop();
            m_act(w);
        });
        m_timer.start(10);
    }
    bool ran() const { return m_done; }

private:
    std::function<void(W *)> m_act;
    QTimer m_timer;
    bool m_done = false;
};

// Types text as key presses carrying it, Turkish letters included.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace Support
