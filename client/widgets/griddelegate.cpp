/*
 * Paints each grid cell by asking the TableModel for the row's kind (group header, group footer or
 * data) and the column's CellKind. Group rows get their backgrounds here, and a group footer also
 * gets its bold right-aligned text. Owner-drawn columns call the painter registered for that
 * column, while marks and check boxes are centred over a bare item panel. Text cells go through
 * fitText before the style draws them. helpEvent runs the same fitting, so a tool tip appears
 * exactly when textCut finds the painted text cut, and wholeTextWidth uses the same side margins
 * for column widths.
 */
#include "griddelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace Widgets {

GridDelegate::GridDelegate(TableModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{}

void GridDelegate::setCellPainter(int column, CellPainter painter)
{
    // Registering again for a column replaces its painter; an empty function is kept but paint
    // treats it as absent and draws only the panel.
    m_painters[column] = std::move(painter);
}

void GridDelegate::paintPanel(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style option is filled as for a normal cell so selection, focus and alternating
    // backgrounds still show, then text, icon and check indicator are stripped so only the panel
    // is drawn.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto rowKind = TableModel::RowKind(index.data(TableModel::RowKindRole).toInt());
    if (rowKind == TableModel::RowKind::GroupHeader) {
        painter->fillRect(option.rect, option.palette.color(QPalette::Midlight));
        // Returning here matters: drawing the cell's text too would overlap the group text the
        // view paints across the row.
        return; // the view writes the group's text across the whole row
    }
    if (rowKind == TableModel::RowKind::GroupFooter) {
        painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase).darker(108));
        QFont bold = option.font;
        bold.setBold(true);
        painter->save();
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const CellKind kind = m_model->cellKind(index.column());
    if (kind == CellKind::OwnerDrawn) {
        const auto found = m_painters.find(index.column());
        // The function is tested for emptiness as well as presence, so a column with no painter or
        // an empty one still shows its selection panel.
        if (found != m_painters.end() && found->second) {
            // save/restore keeps the painter's pen, font or clip changes from leaking into the
            // next cells; it receives the table row from TableRowRole, not the view row.
            painter->save();
            found->second(painter, option, m_model->table(), index.data(TableModel::TableRowRole).toInt());
            painter->restore();
        } else {
            paintPanel(painter, option, index);
        }
        return;
    }
    if (kind == CellKind::IconMap) {
        paintPanel(painter, option, index);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            // The icon is the smaller of the row height less 6, the width less 4 and 32, but never
            // under 8: a 24-pixel row in a 100-pixel column gives min(18, 96, 32) = 18, and a
            // 10-pixel row gives min(4, …) = 4, raised to 8.
            const int side = std::max(8, std::min({option.rect.height() - 6, option.rect.width() - 4, 32}));
            QRect target(0, 0, side, side);
            target.moveCenter(option.rect.center());
            icon.paint(painter, target);
        }
        return;
    }
    if (kind == CellKind::CheckBox) {
        paintPanel(painter, option, index);
        QStyleOptionViewItem check = option;
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        check.rect = QRect(0, 0, style->pixelMetric(QStyle::PM_IndicatorWidth, &check, option.widget),
                           style->pixelMetric(QStyle::PM_IndicatorHeight, &check, option.widget));
        check.rect.moveCenter(option.rect.center());
        // Both states are cleared and one is set again, so any value other than Qt::Checked,
        // including partial or no data, draws as unchecked.
        check.state &= ~(QStyle::State_On | QStyle::State_Off);
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Whole columns (amount, date, code) come back unchanged; descriptions may get word wrap, and
    // the style then elides whatever still does not fit.
    fitText(opt, m_model->keepsWhole(index.column()));
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

bool GridDelegate::textCut(const QStyleOptionViewItem &fitted)
{
    if (fitted.text.isEmpty())
        return false;
    const QStyle *style = fitted.widget ? fitted.widget->style() : QApplication::style();
    // The side margin is the focus-frame margin plus one, the same formula fitText and
    // wholeTextWidth use, so all three agree on how much room a cell has.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fitted.widget) + 1;
    const QRect room = fitted.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(fitted.font);
    // Wrapped text is cut when its wrapped box is taller than the row or one unbreakable word is
    // wider than the room.
    if (fitted.features & QStyleOptionViewItem::WrapText) {
        const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, fitted.text);
        return needed.height() > room.height() || needed.width() > room.width();
    }
    return metrics.horizontalAdvance(fitted.text) > room.width();
}

// A text cell that still cannot show all of its text offers it whole as its tool tip.
bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const CellKind kind = m_model->cellKind(index.column());
        // Marks, check boxes and owner-drawn cells have no fitted text to compare, so they fall
        // through to the base handling.
        if (kind != CellKind::IconMap && kind != CellKind::CheckBox && kind != CellKind::OwnerDrawn) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            fitText(opt, m_model->keepsWhole(index.column()));
            if (textCut(opt)) {
                // The tip shows the full text and stays up while the pointer remains inside the
                // cell's rectangle.
                QToolTip::showText(event->globalPos(), opt.text, view, option.rect);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// A cell's text that is wider than its column: the words of a description wrap onto the lines
// the row's height holds, and what still does not fit ends in "…" with its tool tip. The font
// is never made smaller. An amount, a date or a code (whole) never wraps: its column is made
// as wide as its widest value instead.
void GridDelegate::fitText(QStyleOptionViewItem &opt, bool whole)
{
    if (opt.text.isEmpty() || whole)
        return;
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const int room = opt.rect.width() - 2 * margin;
    const QFontMetrics metrics(opt.font);
    // Text that fits on one line, or a cell with no room at all, is left as it is.
    if (room <= 0 || metrics.horizontalAdvance(opt.text) <= room)
        return;
    // Wrapping needs a space to break at and a row at least two lines tall: with a 16-pixel line
    // spacing, a 30-pixel row stays on one line and a 32-pixel row wraps.
    if (opt.text.contains(u' ') && opt.rect.height() >= 2 * metrics.lineSpacing())
        opt.features |= QStyleOptionViewItem::WrapText;
}

int GridDelegate::wholeTextWidth(const QString &text, const QFont &font, const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // For example, with a focus-frame margin of 2 each side gets 3, so 80 pixels of text need 80 +
    // 6 + 6 = 92.
    return QFontMetrics(font).horizontalAdvance(text) + 2 * margin + 6;
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CellKind kind = m_model->cellKind(index.column());
    // Mark and check-box columns ask for 32 pixels and owner-drawn ones for 0, whatever their
    // data; the height is always the rectangle's own.
    if (kind == CellKind::IconMap || kind == CellKind::CheckBox)
        return QSize(32, option.rect.height());
    if (kind == CellKind::OwnerDrawn)
        return QSize(0, option.rect.height());
    return QStyledItemDelegate::sizeHint(option, index);
}

} // namespace Widgets
