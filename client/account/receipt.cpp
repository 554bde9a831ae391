/*
 * Saves a virtual-POS receipt fetched from the server as a PDF in a folder, then opens it.
 * receiptPath picks a file name and clears any older copy. saveReceipt chooses between that path
 * and the plain name, depending on whether the stream arrived whole. fetchAndOpenReceipt runs the
 * fetch, the save and the desktop open in turn and reports the first failure.
 */
#include "receipt.h"

#include "accountcalls.h"
#include "accountmath.h"

#include "client/session/documentdownload.h"
#include "client/session/folders.h"
#include "client/session/messagedialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Account {

QString receiptPath(const QString &folder, qint32 sirano)
{
    const QString path = receiptFileName(folder, sirano);
    // If the file is missing, or is removed successfully, the plain name is free. Only a leftover
    // copy that cannot be deleted moves the search on to numbered names.
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return path;
    // Names with suffixes -1 up to -999 are tried in turn. If all of them exist, the plain name is
    // used.
    for (int n = 1; n < 1000; ++n) {
        const QString fresh =
            QDir::toNativeSeparators(QDir(folder).filePath(u"sanalposodeme%1-%2.pdf"_s.arg(sirano).arg(n)));
        if (!QFileInfo::exists(fresh))
            return fresh;
    }
    return path;
}

Protocol::Expected<QString> saveReceipt(const QString &folder, qint32 sirano, const Protocol::Stream &stream)
{
    // Nothing is removed before the whole receipt is here: a failed fetch keeps the old copy.
    if (stream.announcedSize <= 0 || stream.bytes.size() != stream.announcedSize)
        return Session::saveDocumentIn(folder, QFileInfo(receiptFileName(folder, sirano)).fileName(), stream);
    return Session::saveDocumentIn(folder, QFileInfo(receiptPath(folder, sirano)).fileName(), stream);
}

QString fetchAndOpenReceipt(Server::Connection &con, qint32 sirano)
{
    const Protocol::Expected<Protocol::Stream> fetched = SAnalPosPdfVer(con, sirano);
    if (!fetched) {
        Session::plainMessage(fetched.error().message, Session::DialogKind::Error);
        return {};
    }
    const Protocol::Expected<QString> saved = saveReceipt(Session::documentsFolder(), sirano, *fetched);
    if (!saved) {
        Session::MessageDialog(saved.error().message, Session::DialogKind::Error, Session::DialogButton::Ok);
        return {};
    }
    // The saved path is returned even when opening fails, because the file is on disk by then.
    if (!Session::openDocument(*saved)) {
        Session::MessageDialog(u"Makbuz kaydedildi ama açılamadı:\n"_s + *saved, Session::DialogKind::Error,
                               Session::DialogButton::Ok);
    }
    return *saved;
}

} // namespace Account
