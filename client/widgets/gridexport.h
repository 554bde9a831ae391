#pragma once

#include "client/widgets/tablesheet.h"

#include "protocol/expected.h"

#include <functional>

class QDate;
class QWidget;

namespace Widgets {

class DataGrid;

// What the grid shows as a sheet: its visible columns in their order under their captions,
// and every row it holds (all of them, not only the selected one) with every group expanded,
// each group led by its group row.
Spreadsheet::TableSheet gridSheet(const DataGrid &grid);

Protocol::Expected<Protocol::Done> exportGridToFile(const DataGrid &grid, const QString &path);

// Asks where to save: the save dialog with the single filter "Excel (*.xls*)"; empty when
// cancelled. An existing file is not asked about: the export replaces it. The dialog starts
// in the documents folder with a name made of the parent window's title and the day.
QString askExcelFileName(QWidget *parent);
using FileNameQuestion = std::function<QString(QWidget *parent)>;
// The same question with the list's own name in the suggested file name ("Sepet").
FileNameQuestion askExcelFileNameFor(const QString &listName);
// "<documents folder>/<name> <yyyy-MM-dd>.xls", the name without characters a file name
// cannot hold.
QString suggestedExcelPath(const QString &listName, const QDate &day);

// "Excel Kaydet": ask for a name, give it the ".xls" extension and write the grid there. When
// the file cannot be written, the error goes to the user as an error message and nothing else
// changes; once written, the status line names the file. Returns the file written, or an
// empty text.
QString exportGridToSpreadsheet(DataGrid &grid, const FileNameQuestion &ask = askExcelFileName);

} // namespace Widgets
