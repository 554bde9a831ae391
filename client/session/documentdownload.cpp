#include "documentdownload.h"

#include "folders.h"
#include "messagedialog.h"

#include "client/platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Session {

namespace {

constexpr qint64 kBlock = 1024;

Protocol::Error notSaved(const QString &why)
{
    return Protocol::makeError(u"Belge kaydedilemedi: "_s + why);
}

} // namespace

Protocol::Expected<QString> saveDocumentIn(const QString &folder, const QString &fileName,
                                           const Protocol::Stream &stream)
{
    // A name with a folder in it would let the caller's text choose where the file goes.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"."_s || fileName == u".."_s)
        return notSaved(u"dosya adı geçersiz."_s);
    if (folder.isEmpty())
        return notSaved(u"belgeler klasörü bulunamadı."_s);
    if (stream.bytes.isEmpty())
        return notSaved(u"sunucu boş bir belge gönderdi."_s);
    if (stream.bytes.size() != stream.announcedSize)
        return notSaved(u"belge eksik geldi (%1 bayt beklendi, %2 bayt alındı)."_s.arg(stream.announcedSize)
                            .arg(stream.bytes.size()));

    if (!QDir().mkpath(folder))
        return notSaved(u"%1 klasörü oluşturulamadı."_s.arg(QDir::toNativeSeparators(folder)));

    const QString path = QDir(folder).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notSaved(file.errorString());
    // Written in blocks, as the stream is copied from the wire; a short write stops at once.
    for (qint64 at = 0; at < stream.bytes.size(); at += kBlock) {
        const qint64 length = std::min(kBlock, stream.bytes.size() - at);
        if (file.write(stream.bytes.constData() + at, length) != length) {
            const QString why = file.errorString();
            file.cancelWriting();
            return notSaved(why);
        }
    }
    if (!file.commit())
        return notSaved(file.errorString());
    return QFileInfo(path).absoluteFilePath();
}

Protocol::Expected<QString> saveDocument(const QString &fileName, const Protocol::Stream &stream)
{
    return saveDocumentIn(documentsFolder(), fileName, stream);
}

bool openDocument(const QString &path)
{
    return Platform::services().openUrl(QUrl::fromLocalFile(path));
}

QString saveAndOpenDocument(const QString &fileName, const Protocol::Expected<Protocol::Stream> &fetched)
{
    if (!fetched) {
        MessageDialog(fetched.error().message, DialogKind::Error, DialogButton::Ok);
        return {};
    }
    const auto saved = saveDocument(fileName, *fetched);
    if (!saved) {
        MessageDialog(saved.error().message, DialogKind::Error, DialogButton::Ok);
        return {};
    }
    if (!openDocument(*saved))
        MessageDialog(u"Belge kaydedildi, ancak açılamadı:\r\n"_s + QDir::toNativeSeparators(*saved),
                      DialogKind::Warning, DialogButton::Ok);
    return *saved;
}

} // namespace Session
