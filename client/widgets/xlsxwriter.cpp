/*
 * Builds a minimal .xlsx package in memory and writes it to disk. xlsxBytes renders the rows as a
 * sheet of inline-string cells. It packs that sheet with fixed content-type, relationship,
 * workbook and style parts into a zip of stored members through zipStored. writeXlsx passes those
 * bytes to a QSaveFile. Style indexes used in the sheet (1 for the first row, 2 for column A)
 * refer to the cellXfs list of the styles part.
 */
#include "xlsxwriter.h"

#include "ziparchive.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

// Converts a zero-based column index to letters in bijective base 26. Example: 0 gives "A" and 25
// gives "Z". For 26, c = 27 adds 'A' and then c = 1 adds another 'A', giving "AA".
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Replaces <, >, & and " with entities so that cell text cannot break the sheet XML.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QByteArray xlsxBytes(const std::vector<QStringList> &rows)
{
    // The Override part names and relationship targets must match the member names passed to
    // zipStored below. The sheet's r:id in the workbook part refers to rId1 in the workbook
    // relationships.
    const QByteArray types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    const QByteArray workbook = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sayfa1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const QByteArray workbookRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    // Style 1 is bold text for the header row.
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>)";

    // The code column is formatted as text, so that codes with leading zeros keep them.
    QString sheet = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    u"<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    u"<cols><col min=\"1\" max=\"1\" width=\"24\" style=\"2\" customWidth=\"1\"/>"
                    u"<col min=\"2\" max=\"2\" width=\"12\" customWidth=\"1\"/></cols><sheetData>"_s;
    // Each row gets r = index + 1, and each cell gets a reference such as "B3" from columnName and
    // the row number. All cells are inline strings, so no shared-string part is needed.
    for (size_t r = 0; r < rows.size(); ++r) {
        sheet += u"<row r=\"%1\">"_s.arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            // Only the first row gets style 1. An empty string still gives a cell element with an
            // empty text node.
            sheet += u"<c r=\"%1%2\" t=\"inlineStr\"%3><is><t>%4</t></is></c>"_s.arg(
                columnName(c), QString::number(r + 1), r == 0 ? u" s=\"1\""_s : QString(), escaped(rows[r].at(c)));
        }
        sheet += u"</row>"_s;
    }
    sheet += u"</sheetData></worksheet>"_s;

    // Every name here must equal a part name referenced above; the "[Content_Types].xml" and
    // "_rels/.rels" members are the package root entries.
    return zipStored({{u"[Content_Types].xml"_s, types},
                      {u"_rels/.rels"_s, rels},
                      {u"xl/workbook.xml"_s, workbook},
                      {u"xl/_rels/workbook.xml.rels"_s, workbookRels},
                      {u"xl/styles.xml"_s, styles},
                      {u"xl/worksheets/sheet1.xml"_s, sheet.toUtf8()}});
}

// Returns an error that holds the path and the file's error string when the open, the write or the
// commit fails.
Protocol::Expected<Protocol::Done> writeXlsx(const QString &path, const std::vector<QStringList> &rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Protocol::makeError(u"Dosya yazılamadı: %1 (%2)"_s.arg(path, file.errorString()));
    const QByteArray bytes = xlsxBytes(rows);
    // After a short write commit is not called, so the QSaveFile destructor discards the temporary
    // and the target stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Protocol::makeError(u"Dosya yazılamadı: %1 (%2)"_s.arg(path, file.errorString()));
    return Protocol::Done{};
}

} // namespace Spreadsheet
