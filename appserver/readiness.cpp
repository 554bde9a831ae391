/*
 * Builds a "READY=1" datagram, with a STATUS line when the status text is not empty, and sends it
 * once over a new Unix datagram socket to the address in NOTIFY_SOCKET. An unset or empty variable
 * counts as success. A malformed address, a socket that cannot be opened or a short send returns
 * false.
 */
#include "readiness.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Readiness {

bool notifyReady(const std::string &status)
{
    const char *socketName = std::getenv("NOTIFY_SOCKET");
    if (!socketName || !*socketName)
        return true;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(socketName);
    // A path, or an abstract socket written with a leading '@'.
    if ((socketName[0] != '/' && socketName[0] != '@') || length >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketName, length);
    // The leading '@' becomes a NUL byte, the abstract-socket form. The length still counts that
    // byte, so the name is not NUL-terminated.
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0';
    // The address length covers exactly the name's bytes, which an abstract name needs because any
    // byte after it would be part of the name.
    const auto addressLength = socklen_t(offsetof(sockaddr_un, sun_path) + length);

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    std::string message = "READY=1\n";
    if (!status.empty())
        message += "STATUS=" + status + '\n';
    const ssize_t sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&address), addressLength);
    ::close(fd);
    return sent == ssize_t(message.size());
}

} // namespace Readiness
