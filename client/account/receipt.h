#pragma once

#include "client/server/connection.h"

#include "protocol/expected.h"
#include "protocol/value.h"

#include <QString>

namespace Account {

// Where a receipt is saved in folder: "sanalposodeme<sirano>.pdf", or, when an older copy of
// that name is there and cannot be removed, the first free "sanalposodeme<sirano>-<n>.pdf",
// so an outdated receipt is never taken for the one just fetched.
QString receiptPath(const QString &folder, qint32 sirano);

// Saves a fetched receipt in folder (whole or not at all); the path it was saved under.
Protocol::Expected<QString> saveReceipt(const QString &folder, qint32 sirano, const Protocol::Stream &stream);

// "PDF Al": fetches the receipt on con (a single plain open), saves it in the user's documents
// folder and opens it with the desktop's program. Every failure is shown as "Hata" and nothing
// is opened then; gives the path opened, or empty.
QString fetchAndOpenReceipt(Server::Connection &con, qint32 sirano);

} // namespace Account
