/*
 * Starts HAProxy as a child process in front of the given ports and stops it again on destruction.
 * The constructor picks a loopback port, writes a configuration naming that port and one checked
 * server per given port into the temporary directory, forks and execs haproxy on it, then polls
 * until the port accepts a connection or the child exits. m_port stays 0 on every failure path,
 * which is what ok() reads, and m_error holds the reason. m_pid stays set whenever a child may
 * still run, so the destructor can end it.
 */
#include "balancer.h"

#include <QFile>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace ScaleTests {

namespace {

// A port the system has just handed out and taken back: free unless someone is quicker.
std::uint16_t freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    // address{} leaves sin_port zero, so bind lets the kernel choose the port and getsockname
    // reads the choice back; on any failure the port stays 0.
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool accepts(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

} // namespace

Balancer::Balancer(const std::vector<std::uint16_t> &ports)
{
    const std::uint16_t port = freePort();
    QString config = uR"(global
    maxconn 2000
defaults
    mode http
    timeout connect 1s
    timeout client 60s
    timeout server 60s
    retries 3
    option redispatch
frontend varsel
    bind 127.0.0.1:%1
    default_backend instances
backend instances
    balance roundrobin
    option httpchk
    http-check send meth GET uri /datasnap/rest/DSAdmin/GetPlatformName ver HTTP/1.1 hdr Host localhost
    timeout check 10s
    default-server inter 500ms fall 2 rise 1
)"_s.arg(port);
    for (std::size_t i = 0; i < ports.size(); ++i)
        config += u"    server instance%1 127.0.0.1:%2 check\n"_s.arg(i).arg(ports[i]);
    const QString path = m_dir.filePath(u"haproxy.cfg"_s);
    {
        QFile file(path);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
            m_error = u"cannot write the HAProxy configuration"_s;
            return;
        }
        file.write(config.toUtf8());
    }
    const QByteArray file = QFile::encodeName(path);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    // The child dies with its parent through PR_SET_PDEATHSIG; the getppid check covers a parent
    // that ended before prctl took effect. _exit rather than exit keeps the child from running the
    // parent's exit handlers.
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::execlp("haproxy", "haproxy", "-q", "-db", "-f", file.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0) {
        m_error = u"cannot start HAProxy"_s;
        return;
    }
    // Up to 100 polls 100 ms apart, about ten seconds; a child that already exited is reaped here
    // and m_pid reset so the destructor leaves it alone.
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = u"HAProxy ended at its start (is it installed?)"_s;
            return;
        }
        if (accepts(port)) {
            m_port = port;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_error = u"HAProxy did not listen in time"_s;
}

Balancer::~Balancer()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // SIGTERM gets about five seconds (50 checks of 100 ms); a process still running is then
    // killed and reaped with a blocking wait.
    for (int i = 0; i < 50 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::waitpid(m_pid, &status, WNOHANG) == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
}

} // namespace ScaleTests
