#pragma once

// A real load balancer in front of test servers: Debian's HAProxy on a free loopback port,
// round robin over the given ports, with health checks that take a dead instance out within
// about a second (its port refuses at once) but a slow one only after ten seconds without an
// answer, and a connection that cannot be made retried on the other instance. A
// request already sent is never sent again: the balancer cannot know whether it was done.

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace ScaleTests {

class Balancer final
{
public:
    explicit Balancer(const std::vector<std::uint16_t> &ports);
    ~Balancer(); // stops HAProxy
    Balancer(const Balancer &) = delete;
    Balancer &operator=(const Balancer &) = delete;

    bool ok() const { return m_port != 0; }
    QString error() const { return m_error; }
    std::uint16_t port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    int m_pid = -1;
    std::uint16_t m_port = 0;
    QString m_error;
};

} // namespace ScaleTests
