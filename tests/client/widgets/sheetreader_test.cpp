// Reading lists back: the program's own .xls export (small, and large enough for its shared
// strings to run over CONTINUE records), the .xlsx template, an .xlsx written by another
// program with deflated members, CSV in UTF-8 and Windows-1254, and files that are no list,
// damaged or password-protected.

#include "client/widgets/compoundfile.h"
#include "client/widgets/sheetreader.h"
#include "client/widgets/tablesheet.h"
#include "client/widgets/xlsworkbook.h"
#include "client/widgets/xlsxwriter.h"
#include "client/widgets/ziparchive.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Protocol::ClientTable;
using Protocol::ColumnInfo;
using Protocol::ColumnKind;

namespace {

// The table has five columns of int, text and float kinds, each with its kind's default type code.
// Rows alternate 0 and 1 in the first column, and the names carry Turkish letters, so a round trip
// also checks the text encoding.
ClientTable basketLike(int rows)
{
    ClientTable t;
    for (const auto &[name, kind] :
         std::initializer_list<std::pair<QString, ColumnKind>>{{u"SEC"_s, ColumnKind::Int32},
                                                               {u"BARKOD"_s, ColumnKind::Text},
                                                               {u"STOKADI"_s, ColumnKind::Text},
                                                               {u"MIKTAR"_s, ColumnKind::Float},
                                                               {u"NETBIRIMFIYAT"_s, ColumnKind::Float}}) {
        ColumnInfo info;
        info.name = name;
        info.kind = kind;
        info.typeCode = Protocol::defaultTypeCode(kind);
        t.addColumn(info);
    }
    for (int r = 0; r < rows; ++r)
        t.appendRow({r % 2, u"KOD-%1"_s.arg(r), u"ÖN FREN BALATASI ŞĞÜ %1"_s.arg(r), double(r + 1), 12.5 + r});
    return t;
}

// The table goes through the .xls exporter into a temporary directory, and the bytes are read back
// before dir is destroyed. Columns 3 and 4 use Money style. EXPECT rather than ASSERT is used here
// because gtest's ASSERT macros only work in functions returning void.
QByteArray exported(const ClientTable &t)
{
    using Spreadsheet::TableSheetColumn;
    Spreadsheet::TableSheet sheet(t,
                                  {TableSheetColumn{0, u"Seç"_s}, TableSheetColumn{1, u"Barkod"_s},
                                   TableSheetColumn{2, u"Stok Açıklama"_s},
                                   TableSheetColumn{3, u"Miktar"_s, Spreadsheet::NumberStyle::Money},
                                   TableSheetColumn{4, u"Net Fiyat"_s, Spreadsheet::NumberStyle::Money}},
                                  [&] {
                                      std::vector<Spreadsheet::TableSheetRow> rows;
                                      for (int r = 0; r < t.rowCount(); ++r)
                                          rows.push_back({r, {}});
                                      return rows;
                                  }());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Sepet.xls"_s);
    EXPECT_TRUE(Spreadsheet::writeWorkbook(path, sheet));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(SheetReader, OwnBasketExportReadsBack)
{
    // Three rows is the small case and 3000 the large one; each read must hold the header row plus
    // one row per table row.
    for (const int rows : {3, 3000}) {
        SCOPED_TRACE(rows);
        const ClientTable t = basketLike(rows);
        const auto read = Spreadsheet::readSheetBytes(exported(t));
        ASSERT_TRUE(read) << read.error().message.toStdString();
        ASSERT_EQ(int(read->size()), rows + 1);
        EXPECT_EQ(read->front(), (QStringList{u"Seç"_s, u"Barkod"_s, u"Stok Açıklama"_s, u"Miktar"_s, u"Net Fiyat"_s}));
        for (int r = 0; r < rows; ++r) {
            const QStringList &row = (*read)[size_t(r) + 1];
            ASSERT_EQ(row.size(), 5) << r;
            EXPECT_EQ(row[0], QString::number(r % 2));
            EXPECT_EQ(row[1], u"KOD-%1"_s.arg(r));
            EXPECT_EQ(row[2], u"ÖN FREN BALATASI ŞĞÜ %1"_s.arg(r));
            EXPECT_EQ(row[3], QString::number(r + 1));
            // The money column is compared through numberText, so the check does not depend on how
            // 12.5 + r is written out.
            EXPECT_EQ(row[4], Spreadsheet::numberText(12.5 + r));
        }
    }
}

// First an in-memory round trip whose cell holds characters that need escaping in XML, then a file
// with a non-ASCII name holding only the header row.
TEST(SheetReader, TemplateReadsBack)
{
    const std::vector<QStringList> rows = {{u"Parça Kodu"_s, u"Miktar"_s}, {u"0012<&>"_s, u"4"_s}};
    const auto read = Spreadsheet::readSheetBytes(Spreadsheet::xlsxBytes(rows));
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(*read, rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"şablon.xlsx"_s);
    ASSERT_TRUE(Spreadsheet::writeXlsx(path, {rows.front()}));
    const auto file = Spreadsheet::readSheetFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, std::vector<QStringList>{rows.front()});
}

// An .xlsx as spreadsheet programs write it: deflated members, shared strings, numbers, a gap.
TEST(SheetReader, DeflatedXlsxFromAnotherWriter)
{
    // Python's zipfile writes the package with deflated members. The relationship id and sheet
    // path are not the usual ones, so the reader must follow workbook.xml.rels. The third shared
    // string is two rich-text runs plus a phonetic run and must read as the runs joined, without
    // the phonetic text. Row 2 is missing, giving an empty row, and B3 becomes an empty cell
    // before the number in C3.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.xlsx"_s);
    const QString script = uR"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Liste" sheetId="1" r:id="rId7"/></sheets></workbook>')
z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="worksheet" Target="worksheets/liste.xml"/></Relationships>')
z.writestr('xl/sharedStrings.xml', '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>Kod</t></si><si><t>Adet</t></si><si><r><t>170400</t></r><r><t>EL22</t></r><rPh><t>x</t></rPh></si></sst>')
z.writestr('xl/worksheets/liste.xml', '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row><row r="3"><c r="A3" t="s"><v>2</v></c><c r="C3"><v>4</v></c></row></sheetData></worksheet>')
z.close()
)"_s;
    // python3 must be on the path; the script gets up to 30 seconds.
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s, script, path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const auto read = Spreadsheet::readSheetFile(path);
    ASSERT_TRUE(read) << read.error().message.toStdString();
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[0], (QStringList{u"Kod"_s, u"Adet"_s}));
    EXPECT_TRUE((*read)[1].isEmpty());
    EXPECT_EQ((*read)[2], (QStringList{u"170400EL22"_s, QString(), u"4"_s}));
}

TEST(SheetReader, CsvInUtf8AndWindows1254)
{
    // The quoted field keeps its semicolon inside one cell, and the trailing empty line adds no
    // row, so three rows are expected.
    const auto utf8 = Spreadsheet::readSheetBytes("\xEF\xBB\xBFPar\xC3\xA7"
                                                  "a Kodu;Miktar\r\n\"A;1\";2\r\nB2;3\r\n\r\n");
    ASSERT_TRUE(utf8);
    ASSERT_EQ(utf8->size(), 3u);
    EXPECT_EQ((*utf8)[0], (QStringList{u"Parça Kodu"_s, u"Miktar"_s}));
    EXPECT_EQ((*utf8)[1], (QStringList{u"A;1"_s, u"2"_s}));

    // These bytes are expected to come out as the Turkish letters of Windows-1254, with the tab as
    // the separator.
    const auto turkish = Spreadsheet::readSheetBytes("PAR\xC7"
                                                     "A\t\xDE"
                                                     "\n");
    ASSERT_TRUE(turkish);
    EXPECT_EQ((*turkish)[0], (QStringList{u"PARÇA"_s, u"Ş"_s}));
}

TEST(SheetReader, RefusesWhatIsNoList)
{
    // A workbook whose globals say it is encrypted.
    QByteArray biff;
    // Each record is a little-endian 16-bit type and 16-bit length, followed by its data.
    const auto record = [&biff](quint16 type, QByteArray data) {
        char h[4];
        qToLittleEndian(type, h);
        qToLittleEndian(quint16(data.size()), h + 2);
        biff.append(h, 4);
        biff.append(data);
    };
    record(0x0809, QByteArray(16, '\0'));
    record(0x002F, QByteArray(54, '\x01'));
    record(0x000A, {});
    // compoundFileWithWorkbook wraps the record stream in a compound file under a stream named
    // Workbook.
    const QByteArray encryptedXls = Spreadsheet::compoundFileWithWorkbook(biff);
    // An encrypted .xlsx: a compound file holding the encryption streams instead of a workbook.
    QByteArray encryptedXlsx = encryptedXls;
    // The stream's UTF-16LE name is found in the directory entry and overwritten with
    // EncryptionInfo. The name length written at offset 64 counts the terminator: (14 + 1) * 2 =
    // 30 bytes.
    const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const qsizetype at = encryptedXlsx.indexOf(name);
    ASSERT_GT(at, 0);
    const QString info = u"EncryptionInfo"_s;
    for (int i = 0; i < info.size(); ++i)
        qToLittleEndian(quint16(info.at(i).unicode()), encryptedXlsx.data() + at + 2 * i);
    qToLittleEndian(quint16((info.size() + 1) * 2), encryptedXlsx.data() + at + 64);

    // Half of a 50-row export is an .xls that ends part-way through.
    QByteArray cut = exported(basketLike(50));
    cut.truncate(cut.size() / 2);
    // A stored zip that holds only workbook.xml and no sheet.
    QByteArray bomb = Spreadsheet::zipStored({{u"xl/workbook.xml"_s, "<workbook/>"}});

    const struct
    {
        const char *name;
        QByteArray bytes;
        QString starts; // empty: any error will do, but no crash
    } cases[] = {
        {"binary",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
         u"Dosya bir parça listesi değil"_s},
        {"picture", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), u"Dosya bir parça listesi değil"_s},
        {"empty", QByteArray(), u"Dosya boş"_s},
        {"encrypted xls", encryptedXls, u"Dosya parola korumalı"_s},
        {"encrypted xlsx", encryptedXlsx, u"Dosya parola korumalı"_s},
        {"cut xls", cut, {}},
        {"zip without a sheet", bomb, {}},
        {"some other zip", Spreadsheet::zipStored({{u"a.txt"_s, "x"}}), u"Dosya bir parça listesi değil"_s},
        {"cut zip", Spreadsheet::xlsxBytes({{u"A"_s}}).left(100), {}},
    };
    // With an empty prefix the read may succeed or fail; with a prefix it must fail, and its
    // message must begin with that text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = Spreadsheet::readSheetBytes(c.bytes);
        if (c.starts.isEmpty() && read)
            continue; // what came whole was read; nothing more is promised
        ASSERT_FALSE(read);
        if (!c.starts.isEmpty()) {
            EXPECT_TRUE(read.error().message.startsWith(c.starts)) << read.error().message.toStdString();
        }
    }
}

} // namespace
