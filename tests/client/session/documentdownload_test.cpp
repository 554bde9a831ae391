/*
 * Tests saving a downloaded document stream and opening it. Session::saveDocumentIn is called
 * directly on a temporary folder. Before each case an older file of the same name is written
 * there, and a refused save must leave it as it was. Session::saveAndOpenDocument runs with fake
 * platform services installed: their documents folder receives the file, their URL list records
 * what is opened, and a ScriptedAnswerer records the error dialogs.
 */
#include "client/platform/fakeservices.h"
#include "client/session/documentdownload.h"
#include "client/session/messagedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// the same.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Nine header bytes are padded with 'x' up to size. For example, pdfBytes(10) is the header and
// one 'x', and a size under nine cuts the header short.
QByteArray pdfBytes(qsizetype size)
{
    QByteArray bytes("%PDF-1.4\n");
    bytes.resize(size, 'x');
    return bytes;
}

// The whole document or nothing: an older file of the same name survives every refusal.
TEST(DocumentDownload, SavesOnlyAWholeStream)
{
    const QByteArray whole = pdfBytes(5000); // several blocks and a short last one
    // Each case pairs the size the stream announces with the bytes it carries. A save is expected
    // only where the two agree and are not empty; for example, 5001 announced against 5000 carried
    // is refused.
    struct
    {
        const char *name;
        Protocol::Stream stream;
        bool saved;
    } cases[] = {
        {"whole", {5000, whole}, true},          {"one byte short", {5001, whole}, false},
        {"one byte long", {4999, whole}, false}, {"empty", {0, {}}, false},
        {"empty with a size", {100, {}}, false}, {"exactly one block", {1024, pdfBytes(1024)}, true},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh folder, so one case's leftovers cannot satisfy the next case's
        // file count.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"rapor7.pdf"_s);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older copy");
        old.close();

        const auto result = Session::saveDocumentIn(folder.path(), u"rapor7.pdf"_s, c.stream);
        EXPECT_EQ(result.has_value(), c.saved) << c.name;
        EXPECT_EQ(readAll(path), c.saved ? c.stream.bytes : QByteArray("older copy")) << c.name;
        if (!c.saved) {
            // The error is read only for refusals, and its message must begin with this prefix.
            EXPECT_TRUE(result.error().message.startsWith(u"Belge kaydedilemedi"_s)) << c.name;
        }
        // No temporary file is left beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << c.name;
    }
}

TEST(DocumentDownload, RefusesAnUnknownOrUnwritableFolderAndNamesWithAFolder)
{
    const Protocol::Stream stream{10, pdfBytes(10)};
    EXPECT_FALSE(Session::saveDocumentIn({}, u"rapor6.pdf"_s, stream));
    QTemporaryDir folder;
    // A name that climbs out of the folder is refused, as are an empty folder path and an empty
    // name.
    EXPECT_FALSE(Session::saveDocumentIn(folder.path(), u"../rapor6.pdf"_s, stream));
    EXPECT_FALSE(Session::saveDocumentIn(folder.path(), QString(), stream));

    if (::geteuid() != 0) { // root writes through permissions
        // The folder can be read and searched but not written, so the file cannot be created in
        // it.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto result = Session::saveDocumentIn(folder.path(), u"rapor6.pdf"_s, stream);
        EXPECT_FALSE(result);
        // Write permission is given back so QTemporaryDir can remove the folder when it goes out
        // of scope.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A folder that is a file cannot be made.
    const QString blocker = folder.filePath(u"dosya"_s);
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(Session::saveDocumentIn(blocker + u"/alt"_s, u"rapor6.pdf"_s, stream));
}

TEST(DocumentDownload, SavesInTheDocumentsFolderOpensAndReportsFailures)
{
    Platform::FakeServices fake;
    Platform::ScopedServices scope(fake);
    // Dialogs go to this answerer and are recorded instead of shown.
    Session::ScriptedAnswerer answers;

    const QString saved = Session::saveAndOpenDocument(u"rapor1240.pdf"_s, Protocol::Stream{20, pdfBytes(20)});
    EXPECT_EQ(saved, QDir(fake.documents).filePath(u"rapor1240.pdf"_s));
    ASSERT_EQ(fake.openedUrls().size(), 1);
    EXPECT_EQ(fake.openedUrls().front().toLocalFile(), saved);
    EXPECT_TRUE(answers.shown().isEmpty());

    // The call's own failure and a short stream are both shown as "Hata"; nothing is opened.
    EXPECT_TRUE(Session::saveAndOpenDocument(u"rapor6.pdf"_s, Protocol::makeError(u"Rapor bulunamadı"_s)).isEmpty());
    // Twenty bytes against an announced 21 are reported like the call's own error, and no file is
    // left behind.
    EXPECT_TRUE(Session::saveAndOpenDocument(u"rapor6.pdf"_s, Protocol::Stream{21, pdfBytes(20)}).isEmpty());
    ASSERT_EQ(answers.shown().size(), 2);
    EXPECT_EQ(answers.shown()[0].text, u"Rapor bulunamadı"_s);
    EXPECT_EQ(answers.shown()[0].kind, Session::DialogKind::Error);
    EXPECT_EQ(answers.shown()[1].kind, Session::DialogKind::Error);
    // Only the first document was opened.
    EXPECT_EQ(fake.openedUrls().size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(fake.documents).filePath(u"rapor6.pdf"_s)));

    // Without a documents folder nothing lands in the working folder or the root.
    fake.documents.clear();
    EXPECT_TRUE(Session::saveAndOpenDocument(u"rapor6.pdf"_s, Protocol::Stream{20, pdfBytes(20)}).isEmpty());
    EXPECT_FALSE(QFile::exists(u"rapor6.pdf"_s));
    EXPECT_FALSE(QFile::exists(u"/rapor6.pdf"_s));
}

} // namespace
