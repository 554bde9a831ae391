#pragma once

#include "protocol/expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A small Office Open XML workbook (.xlsx): one sheet "Sayfa1" of text cells, the first row
// bold, as a template a user fills in and reads back.
namespace Spreadsheet {

QByteArray xlsxBytes(const std::vector<QStringList> &rows);

// Writes beside the target and renames over it, so the file appears whole or not at all.
Protocol::Expected<Protocol::Done> writeXlsx(const QString &path, const std::vector<QStringList> &rows);

} // namespace Spreadsheet
