#pragma once

#include <string>

// Tells the service manager that started us (systemd, Type=notify) that the server is
// ready: a datagram on the socket named by $NOTIFY_SOCKET. Nothing happens when the
// variable is unset; a failure to send is returned as false and changes nothing else.
namespace Readiness {

bool notifyReady(const std::string &status);

} // namespace Readiness
