#pragma once

#include "protocol/expected.h"

#include <QStringList>

namespace Session {

// Takes --ip-service URL, --download-host URL and --payment-host URL (also written
// --option=URL) out of the arguments, wherever they stand up to a "--", and points the address
// lookup, the setup download and the payment page there. The environment variables
// VARSEL_IP_SERVICE, VARSEL_DOWNLOAD_HOST and VARSEL_PAYMENT_HOST do the same and yield to
// the command line. The rest of the arguments comes back; a missing or
// non-web address is an error.
Protocol::Expected<QStringList> applySessionOptions(const QStringList &arguments);

} // namespace Session
