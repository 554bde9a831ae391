#pragma once

#include "protocol/expected.h"
#include "protocol/value.h"

#include <QString>

namespace Session {

// Every PDF the program fetches (reports, receipts, documents) is kept the same way: the
// whole stream the server announced, or nothing. The file is written beside its final name
// and renamed into place, so a short stream, a full disk or a crash never leaves a
// half-written document under the name a user opens.

// Writes stream into folder/fileName. Refused with a Turkish text when the stream is empty,
// when its length differs from the announced size, when the folder is unknown or the file
// cannot be written; an older file of the same name is then left as it was.
Protocol::Expected<QString> saveDocumentIn(const QString &folder, const QString &fileName,
                                           const Protocol::Stream &stream);

// The same in the user's documents folder.
Protocol::Expected<QString> saveDocument(const QString &fileName, const Protocol::Stream &stream);

// Opens a saved document with the desktop's default program for it.
bool openDocument(const QString &path);

// Saves and opens a document a server call brought back; every failure, the call's own
// included, is shown to the user as "Hata". Gives the saved path, or empty.
QString saveAndOpenDocument(const QString &fileName, const Protocol::Expected<Protocol::Stream> &fetched);

} // namespace Session
