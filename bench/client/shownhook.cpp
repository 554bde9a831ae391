// Preloaded into a program (LD_PRELOAD) to tell when its first window is on the screen: at the
// first paint of a top-level widget whose class is B2B_BENCH_SHOWN_CLASS (or inherits it), it
// prints "shown" on standard output and ends the process at once. Whoever started the program
// reads the time from its own start to that line: the whole start-up, the loading of every
// library included, of the real program and of its yardstick alike.
//   LD_PRELOAD=build-release/bench/client/libb2b_bench_shownhook.so
//     B2B_BENCH_SHOWN_CLASS=Session::girisform build-release/client/app/varsel-b2b
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

class ShownWatch final : public QObject
{
public:
    explicit ShownWatch(QByteArray className)
        : m_className(std::move(className))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || !widget->inherits(m_className.constData()))
            return false;
        m_seen = true;
        // After this paint has been delivered: the window is drawn, not only about to be.
        QMetaObject::invokeMethod(
            this,
            [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                _exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QByteArray m_className;
    bool m_seen = false;
};

void installShownWatch()
{
    const QByteArray className = qgetenv("B2B_BENCH_SHOWN_CLASS");
    if (className.isEmpty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new ShownWatch(className));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installShownWatch)
