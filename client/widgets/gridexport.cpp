/*
 * Turns a DataGrid into a spreadsheet and writes it to a file. gridSheet reads the model's visible
 * columns in display order and its rows, with group rows interleaved. exportGridToSpreadsheet asks
 * a FileNameQuestion for a path, passes it through Spreadsheet::xlsFileName and writes it with
 * Spreadsheet::writeWorkbook. It then reports failure as an error message or success on the status
 * line. The name helpers build the suggested path from the documents folder, a cleaned list name
 * and the day.
 */
#include "gridexport.h"

#include "datagrid.h"
#include "gridheader.h"
#include "gridview.h"

#include "client/session/messagedialog.h"
#include "client/session/statusnote.h"
#include "client/widgets/xlsworkbook.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Widgets {

Spreadsheet::TableSheet gridSheet(const DataGrid &grid)
{
    const TableModel *model = grid.model();
    std::vector<Spreadsheet::TableSheetColumn> columns;
    for (const QString &name : grid.visibleColumnsInOrder()) {
        const int c = model->columnOf(name);
        // Columns with no table column behind them are left out of the sheet.
        if (model->tableColumn(c) < 0)
            continue; // drawn by the program, holds no value
        Spreadsheet::TableSheetColumn column;
        column.tableColumn = model->tableColumn(c);
        column.caption = model->column(c).headerText();
        // Only Money columns get the money number style; every other kind is written as General.
        column.style =
            model->cellKind(c) == CellKind::Money ? Spreadsheet::NumberStyle::Money : Spreadsheet::NumberStyle::General;
        // Icon-mapped columns carry their value–name pairs to the sheet along with the raw table
        // column.
        if (model->cellKind(c) == CellKind::IconMap) {
            for (const IconEntry &e : model->column(c).icons)
                column.valueNames.emplace_back(e.value, e.name);
        }
        columns.push_back(std::move(column));
    }
    std::vector<Spreadsheet::TableSheetRow> rows;
    const std::vector<int> &order = model->dataRows();
    // Space is reserved for one row per data row plus one group row per group.
    rows.reserve(order.size() + size_t(model->groupCount()));
    if (model->groupColumn() < 0) {
        // Without grouping, rows follow the model's data-row order, not the table's own order.
        for (int r : order)
            rows.push_back({r, {}});
    } else {
        for (int g = 0; g < model->groupCount(); ++g) {
            // A group row has table row -1 and carries the group's text.
            rows.push_back({-1, model->groupText(g)});
            const auto [begin, end] = model->groupRange(g);
            // groupRange gives a half-open range of positions into dataRows, which order maps back
            // to table rows.
            for (int i = begin; i < end; ++i)
                rows.push_back({order[size_t(i)], {}});
        }
    }
    return Spreadsheet::TableSheet(model->table(), std::move(columns), std::move(rows));
}

Protocol::Expected<Protocol::Done> exportGridToFile(const DataGrid &grid, const QString &path)
{
    return Spreadsheet::writeWorkbook(path, gridSheet(grid));
}

QString suggestedExcelPath(const QString &listName, const QDate &day)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty or missing documents location falls back to the home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString name = listName.trimmed();
    static const QString forbidden = u"/\\:*?\"<>|"_s;
    for (QChar &c : name) {
        // Each forbidden or control character becomes "-": "Sepet: A/B" turns into "Sepet- A-B".
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'-';
    }
    // A name that is empty after trimming becomes "Liste".
    if (name.isEmpty())
        name = u"Liste"_s;
    return QDir(folder).filePath(name + u' ' + day.toString(u"yyyy-MM-dd"_s) + u".xls"_s);
}

FileNameQuestion askExcelFileNameFor(const QString &listName)
{
    // The list name is captured by value, so the returned question can be kept and asked later.
    return [listName](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, u"Excel Kaydet"_s,
                                            suggestedExcelPath(listName, QDate::currentDate()), u"Excel (*.xls*)"_s,
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    };
}

QString askExcelFileName(QWidget *parent)
{
    // A null parent gives an empty title, so the suggested name falls back to "Liste".
    return askExcelFileNameFor(parent ? parent->windowTitle() : QString())(parent);
}

QString exportGridToSpreadsheet(DataGrid &grid, const FileNameQuestion &ask)
{
    // A missing question counts as a cancel: nothing is written and the result is empty.
    const QString chosen = ask ? ask(grid.window()) : QString();
    if (chosen.isEmpty())
        return {};
    const QString path = Spreadsheet::xlsFileName(chosen);
    const auto written = exportGridToFile(grid, path);
    if (!written) {
        Session::plainMessage(written.error().message, Session::DialogKind::Error);
        return {};
    }
    // The name shown is the adjusted path, in native separators, which is also the one returned.
    Session::showStatus(u"Excel dosyası kaydedildi: "_s + QDir::toNativeSeparators(path));
    return path;
}

} // namespace Widgets
