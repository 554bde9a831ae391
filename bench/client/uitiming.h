#pragma once

// What the client benchmarks time on the UI thread: the first paint of a grid after its
// answer has arrived, and the longest stall of the event loop, seen by a 1 ms heartbeat.

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>

// Notes the first paint of the grid after the answer has arrived.
class PaintWatch final : public QObject
{
public:
    bool armed = false;
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (armed && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Starts the clock and a 1 ms heartbeat; the longest gap between beats is the UI thread's
// longest stall.
class StallMeter final
{
public:
    StallMeter()
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout, &m_heartbeat, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_maxGap = std::max(m_maxGap, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_heartbeat.start();
    }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double longestStallMs() const { return double(m_maxGap) / 1e6; }
    void stop() { m_heartbeat.stop(); }

private:
    QElapsedTimer m_clock;
    QTimer m_heartbeat;
    qint64 m_last = 0;
    qint64 m_maxGap = 0;
};
