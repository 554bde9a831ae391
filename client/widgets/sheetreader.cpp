/*
 * Turns spreadsheet and text files into rows of cell texts. readSheetFile checks the size and
 * hands the bytes to readSheetBytes, which picks a reader by the leading bytes. Compound files go
 * to the stream helpers and readXlsWorkbook, zips go to readXlsx, and everything else goes to
 * readCsv. readXlsx loads the shared strings first, finds the first sheet through firstSheetPart,
 * and collects its cells into a sparse map before laying them out as dense rows. readCsv decodes
 * the text, guesses one separator for the whole file and splits each line with csvFields.
 */
#include "sheetreader.h"

#include "ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <map>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

// The refusal text for an encrypted workbook, returned by readSheetBytes.
QString passwordProtected()
{
    return u"Dosya parola korumalı: açılamaz. Parolayı Excel'de kaldırıp yeniden kaydedin."_s;
}

// The refusal text for content that is no list: a zip without a workbook part, or text holding a
// NUL or another control character.
QString notAList()
{
    return u"Dosya bir parça listesi değil: .xlsx, .xls ya da .csv dosyası seçin."_s;
}

// "BC12" → column 54 (from 0); -1 when the reference has no letters.
int columnOfReference(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        // Letters count from 1, so "BC" gives 2*26+3 = 55, which is made 0-based on return; the
        // first non-letter (the row digits) ends the loop.
        column = column * 26 + (c.unicode() - u'A' + 1);
        // More than three letters is refused; the widest three, "ZZZ", gives 18277, which readXlsx
        // then drops as beyond column 16383.
        if (++letters > 3)
            return -1;
    }
    return letters ? column - 1 : -1;
}

// The texts of <si> items: every <t> inside, phonetic runs left out.
Protocol::Expected<std::vector<QString>> sharedStrings(const QByteArray &xml)
{
    std::vector<QString> strings;
    QXmlStreamReader in(xml);
    QString current;
    // Depth of open <rPh> elements; <t> text counts only while it is 0, so phonetic readings
    // inside an item are left out.
    int phonetic = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            // Each <si> starts a new item and its entry is pushed at </si>, so indexes follow the
            // order of <si> elements, and an item with no <t> gives an empty string.
            if (in.name() == u"si")
                current.clear();
            else if (in.name() == u"rPh")
                ++phonetic;
            else if (in.name() == u"t" && phonetic == 0)
                current += in.readElementText();
        } else if (in.isEndElement()) {
            if (in.name() == u"si")
                strings.push_back(current);
            else if (in.name() == u"rPh")
                --phonetic;
        }
    }
    // Malformed XML fails the whole read; no partial list of strings is returned.
    if (in.hasError())
        return Protocol::makeError(u"Dosya bozuk: .xlsx dosyasının metinleri okunamadı."_s);
    return strings;
}

// The first sheet's part name, as the workbook and its relations give it.
QString firstSheetPart(const ZipReader &zip)
{
    // Used when either part cannot be read or no relationship matches the sheet's id.
    const QString fallback = u"xl/worksheets/sheet1.xml"_s;
    const auto workbook = zip.read(u"xl/workbook.xml"_s, 8 << 20);
    const auto rels = zip.read(u"xl/_rels/workbook.xml.rels"_s, 8 << 20);
    if (!workbook || !rels)
        return fallback;
    QString id;
    QXmlStreamReader w(*workbook);
    // Only the first <sheet> counts, since the loop stops once an id is found; name() is the local
    // name, so the namespaced r:id attribute matches "id".
    while (!w.atEnd() && id.isEmpty()) {
        if (w.readNext() == QXmlStreamReader::StartElement && w.name() == u"sheet") {
            for (const QXmlStreamAttribute &a : w.attributes()) {
                if (a.name() == u"id")
                    id = a.value().toString();
            }
        }
    }
    QXmlStreamReader r(*rels);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"Relationship" &&
            r.attributes().value(QLatin1StringView("Id")) == id) {
            QString target = r.attributes().value(QLatin1StringView("Target")).toString();
            // A target with a leading '/' is relative to the package root; any other is relative
            // to xl/, so "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
            if (target.startsWith(u'/'))
                return target.mid(1);
            return u"xl/"_s + target;
        }
    }
    return fallback;
}

} // namespace

Protocol::Expected<std::vector<QStringList>> readXlsx(const QByteArray &bytes)
{
    auto zip = ZipReader::open(bytes);
    if (!zip)
        return zip.error();
    // A zip without the workbook part is refused as no list rather than read as an empty sheet.
    if (!zip->contains(u"xl/workbook.xml"_s))
        return Protocol::makeError(notAList());
    std::vector<QString> strings;
    // The shared strings part is optional; without it every cell of type "s" reads as empty.
    if (zip->contains(u"xl/sharedStrings.xml"_s)) {
        const auto xml = zip->read(u"xl/sharedStrings.xml"_s);
        if (!xml)
            return xml.error();
        auto read = sharedStrings(*xml);
        if (!read)
            return read.error();
        strings = std::move(*read);
    }
    const auto sheet = zip->read(firstSheetPart(*zip));
    if (!sheet)
        return sheet.error();

    // Row, then column, both from 0; std::map keeps both sorted whatever order the sheet writes
    // them in.
    std::map<int, std::map<int, QString>> cells;
    QXmlStreamReader in(*sheet);
    // row starts at -1 so that a first <row> with no usable r attribute becomes row 0; nextColumn
    // places cells that carry no usable reference.
    int row = -1, nextColumn = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (!in.isStartElement())
            continue;
        if (in.name() == u"row") {
            bool ok = false;
            const int r = in.attributes().value(QLatin1StringView("r")).toInt(&ok);
            // r is 1-based; when it is absent, not a number or not positive, the row follows the
            // previous one.
            row = ok && r > 0 ? r - 1 : row + 1;
            nextColumn = 0;
        } else if (in.name() == u"c" && row >= 0 && row < 1048576) {
            const QStringView type = in.attributes().value(QLatin1StringView("t"));
            // A cell without a letter reference takes the column after the previous cell of the
            // same row.
            int column = columnOfReference(in.attributes().value(QLatin1StringView("r")));
            if (column < 0)
                column = nextColumn;
            nextColumn = column + 1;
            QString value;
            bool inlineText = false;
            // Reads the cell's children up to </c>: <v> replaces the value, and each <t> of an
            // inline string is appended.
            while (!in.atEnd()) {
                in.readNext();
                if (in.isEndElement() && in.name() == u"c")
                    break;
                if (in.isStartElement() && in.name() == u"v") {
                    value = in.readElementText();
                } else if (in.isStartElement() && in.name() == u"t") {
                    value += in.readElementText();
                    inlineText = true;
                }
            }
            // Type "s" holds an index into the shared strings; a non-number or out-of-range index
            // gives an empty text.
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                value = ok && index >= 0 && size_t(index) < strings.size() ? strings[size_t(index)] : QString();
            } else if (!inlineText && type != u"str" && type != u"inlineStr" && type != u"e" && !value.isEmpty()) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok)
                    value = numberText(number);
            }
            // Columns beyond 16383 are dropped; a later cell at the same row and column replaces
            // an earlier one.
            if (column < 16384)
                cells[row][column] = value;
        }
    }
    if (in.hasError())
        return Protocol::makeError(u"Dosya bozuk: .xlsx çalışma sayfası okunamadı."_s);
    std::vector<QStringList> rows;
    // Missing rows become empty lists and missing columns empty texts, so cells at rows 0 and 2
    // give three rows, the middle one empty.
    for (const auto &[r, columns] : cells) {
        while (int(rows.size()) < r)
            rows.emplace_back();
        QStringList line;
        for (const auto &[c, text] : columns) {
            while (line.size() < c)
                line.append(QString());
            line.append(text);
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

Protocol::Expected<std::vector<QStringList>> readCsv(const QByteArray &bytes)
{
    // Content with a NUL byte is refused as no list before any decoding.
    if (bytes.contains('\0'))
        return Protocol::makeError(notAList());
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        // Any invalid UTF-8 sequence switches the whole text to Windows-1254, or to Latin-1 when
        // that codec is not available.
        if (utf8.hasError()) {
            // Excel saves CSV in the Windows code page; a Turkish one is Windows-1254.
            QStringDecoder turkish("windows-1254");
            text = turkish.isValid() ? turkish(bytes) : QString::fromLatin1(bytes);
        }
    }
    // A leading byte order mark is dropped so it does not join the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QChar c : std::as_const(text)) {
        // Control characters other than tab, CR, LF and form feed refuse the file.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\f')
            return Protocol::makeError(notAList());
    }
    // CR LF, lone CR and lone LF all end a line; empty lines are kept here.
    const QStringList lines = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    QChar separator;
    // Only the first non-blank line chooses the separator: the most frequent of tab, ';' and ','.
    // A tie goes to the earlier of the three because only a larger count wins, so "a;b,c" picks
    // ';'.
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const std::pair<QChar, qsizetype> counts[] = {
            {u'\t', line.count(u'\t')}, {u';', line.count(u';')}, {u',', line.count(u',')}};
        qsizetype best = 0;
        for (const auto &[c, n] : counts) {
            if (n > best) {
                best = n;
                separator = c;
            }
        }
        break;
    }
    std::vector<QStringList> rows;
    rows.reserve(size_t(lines.size()));
    static const QRegularExpression blanks(u"\\s+"_s);
    for (const QString &line : lines) {
        // When the first line held none of the three, every line splits at runs of blanks instead.
        if (separator.isNull()) {
            rows.push_back(line.split(blanks, Qt::SkipEmptyParts));
            continue;
        }
        rows.push_back(csvFields(line, separator));
    }
    // Trailing rows whose fields are all blank are dropped; blank rows between others stay, so
    // rows keep matching the file's lines.
    while (!rows.empty() && rows.back().join(QString()).trimmed().isEmpty())
        rows.pop_back();
    return rows;
}

Protocol::Expected<std::vector<QStringList>> readSheetBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Protocol::makeError(u"Dosya boş."_s);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // For compound content, an encrypted workbook is refused; otherwise the "Workbook" stream is
    // read, or "Book" when that fails, and the second lookup's error is the one returned.
    if (bytes.startsWith(compound)) {
        // An encrypted .xlsx is a compound file with the encryption's streams in it.
        if (compoundHasStream(bytes, u"EncryptionInfo"_s))
            return Protocol::makeError(passwordProtected());
        auto stream = compoundStream(bytes, u"Workbook"_s);
        if (!stream)
            stream = compoundStream(bytes, u"Book"_s);
        if (!stream)
            return stream.error();
        return readXlsWorkbook(*stream);
    }
    // Zip content is read as .xlsx; anything else falls through to the CSV reader, which refuses
    // binary content itself.
    if (bytes.startsWith("PK\x03\x04"))
        return readXlsx(bytes);
    return readCsv(bytes);
}

Protocol::Expected<std::vector<QStringList>> readSheetFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Protocol::makeError(u"Dosya açılamadı: %1 (%2)"_s.arg(path, file.errorString()));
    // The size is checked before reading. The message gives megabytes rounded down, so a 25.7 MiB
    // file shows 25 against the limit of 20.
    if (file.size() > kMaxListFileBytes)
        return Protocol::makeError(
            u"Dosya çok büyük (%1 MB); en çok %2 MB okunur."_s.arg(file.size() >> 20).arg(kMaxListFileBytes >> 20));
    return readSheetBytes(file.readAll());
}

QStringList csvFields(QStringView line, QChar separator)
{
    QStringList fields;
    QString field;
    // True between an opening quote and its closing quote; separators in that span belong to the
    // field.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, a doubled quote is one literal quote.
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
        } else if (c == separator) {
            fields.append(field.trimmed());
            field.clear();
        } else {
            field.append(c);
        }
    }
    // The last field is always appended, so an empty line gives one empty field and a trailing
    // separator gives an empty last field. Every field is trimmed, quoted spaces included.
    fields.append(field.trimmed());
    return fields;
}

} // namespace Spreadsheet
