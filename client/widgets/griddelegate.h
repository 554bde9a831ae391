#pragma once

#include "tablemodel.h"

#include <QStyledItemDelegate>

#include <functional>
#include <map>

namespace Widgets {

// Draws a cell of an owner-drawn column: the whole cell, background included.
using CellPainter = std::function<void(QPainter *painter, const QStyleOptionViewItem &option,
                                       const Protocol::ClientTable &table, int tableRow)>;

// Paints what a plain item delegate does not: centred marks and check boxes, owner-drawn
// cells, and the backgrounds of group rows and group footers.
class GridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GridDelegate(TableModel *model, QObject *parent = nullptr);

    void setCellPainter(int column, CellPainter painter);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Makes a text cell's option fit its rectangle: the words of a description wrap in a row
    // tall enough; a whole value (amount, date, code) is left on its one line.
    static void fitText(QStyleOptionViewItem &option, bool whole = false);
    // The width a column needs to show a text whole on one line in the font.
    static int wholeTextWidth(const QString &text, const QFont &font, const QWidget *widget);
    // Whether a fitted cell still leaves some of its text out.
    static bool textCut(const QStyleOptionViewItem &fitted);
    // The lists toggle their check boxes themselves; the plain delegate's own toggling would
    // swallow presses on the box and ask the read-only model to change.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintPanel(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    TableModel *m_model;
    std::map<int, CellPainter> m_painters;
};

} // namespace Widgets
