#pragma once

#include "protocol/expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Reading a list back from a spreadsheet or text file: the cells of the first sheet, row by
// row, as texts. Numbers come as a program writes them ("12", "2.5"), not as a locale shows them.
namespace Spreadsheet {

// What a list file may be at most; larger files are refused before they are read.
constexpr qint64 kMaxListFileBytes = 20 * 1024 * 1024;

// The kind is told by the content, not by the name: a compound file is an Excel 97-2003
// workbook (or an encrypted workbook of either kind, refused as password-protected), a zip
// is an .xlsx, anything else must be text (CSV: the separator is guessed from the first line;
// UTF-8, else Windows-1254 as Turkish Excel saves it). Every failure is a Turkish text.
Protocol::Expected<std::vector<QStringList>> readSheetFile(const QString &path);
Protocol::Expected<std::vector<QStringList>> readSheetBytes(const QByteArray &bytes);

// The parts, for the tests.
Protocol::Expected<QByteArray> compoundStream(const QByteArray &file, const QString &name);
bool compoundHasStream(const QByteArray &file, const QString &name);
Protocol::Expected<std::vector<QStringList>> readXlsWorkbook(const QByteArray &workbookStream);
Protocol::Expected<std::vector<QStringList>> readXlsx(const QByteArray &zip);
Protocol::Expected<std::vector<QStringList>> readCsv(const QByteArray &bytes);
// The fields of one CSV line (quotes as spreadsheets write them), split at the separator.
QStringList csvFields(QStringView line, QChar separator);

// The text a number cell is read as: whole numbers without a fraction, others with a point.
QString numberText(double value);

} // namespace Spreadsheet
