/*
 * Extends the table view with group header rows, a message for an empty list, and type-to-search.
 * paintEvent paints each visible group header as a bold band across the whole viewport, over the
 * base painting, with a +/− indicator at its left. A left click on that indicator, a double click
 * on the row, Enter, and the arrow and plus/minus keys all toggle a group through toggleGroupAt.
 * Printable keys build up m_search, which starts over after a pause of more than kSearchPauseMs.
 * The model then searches for it from the current row in searchColumn's column.
 */
#include "gridview.h"

#include "tablemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Widgets {

namespace {
constexpr int kSearchPauseMs = 1500; // a longer pause between keys starts a new search
// Width of the +/− area; a left press less than this plus 4 pixels from the left edge of a group
// row toggles the group.
constexpr int kIndicatorWidth = 22;
} // namespace

GridView::GridView(QWidget *parent)
    : QTableView(parent)
{
    // Started here so elapsed() is valid at the first key.
    m_lastKey.start();
}

void GridView::setGridModel(TableModel *model)
{
    m_model = model;
    setModel(model);
}

int GridView::searchColumn() const
{
    // The current cell's column is used while it is visible.
    const int current = currentIndex().column();
    if (current >= 0 && !isColumnHidden(current))
        return current;
    // Otherwise the first unhidden column in header (visual) order; -1 when every column is
    // hidden.
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return -1;
}

QString GridView::emptyText() const
{
    if (!m_model || m_model->isDetached() || !isEnabled() || m_model->rowCount() > 0)
        return {};
    // Rows in the table with none shown means the filter hides them all, which gets its own
    // message.
    if (m_model->table().rowCount() > 0)
        return u"Süzgece uyan kayıt yok"_s;
    // A table with no rows at all gets the text from setEmptyListText, or the general one when
    // none was set.
    return m_emptyListText.isEmpty() ? u"Bu listede kayıt yok"_s : m_emptyListText;
}

void GridView::setEmptyListText(const QString &text)
{
    m_emptyListText = text;
    viewport()->update();
}

void GridView::paintEvent(QPaintEvent *event)
{
    // The base painting comes first so the message and the group bands are drawn over it.
    QTableView::paintEvent(event);
    if (const QString empty = emptyText(); !empty.isEmpty()) {
        // An empty list says so, rather than looking like one that has not loaded.
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   empty);
        return;
    }
    if (!m_model || m_model->groupColumn() < 0)
        return;
    QPainter p(viewport());
    // rowAt gives -1 outside the rows; first is clamped to 0, and last falls back to the last row
    // when the rows end above the viewport's bottom.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (int row = first; row <= last; ++row) {
        if (m_model->rowKind(row) != TableModel::RowKind::GroupHeader)
            continue;
        // The band covers the row's cells across the full viewport width, so a group header reads
        // as one row.
        const QRect band(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        p.fillRect(band, palette().color(QPalette::Midlight));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(band.bottomLeft(), band.bottomRight());
        const int group = m_model->groupOfRow(row);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(band.left() + 4, band.top(), kIndicatorWidth - 4, band.height()), Qt::AlignCenter,
                   m_model->isGroupExpanded(group) ? QStringLiteral("−") : QStringLiteral("+"));
        p.drawText(band.adjusted(kIndicatorWidth + 4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   m_model->groupText(group));
    }
}

bool GridView::toggleGroupAt(int row)
{
    if (!m_model || row < 0 || m_model->rowKind(row) != TableModel::RowKind::GroupHeader)
        return false;
    const int group = m_model->groupOfRow(row);
    m_model->setGroupExpanded(group, !m_model->isGroupExpanded(group));
    return true;
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // The toggled row becomes current in the current column, or in column 0, and the base class
    // never sees the press.
    if (event->button() == Qt::LeftButton && event->position().x() < kIndicatorWidth + 4 && toggleGroupAt(row)) {
        setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())));
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (toggleGroupAt(rowAt(event->position().toPoint().y()))) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridView::search(const QString &text)
{
    const int column = searchColumn();
    if (!m_model || column < 0)
        return;
    // The search starts at the current row, or at row 0 with no current index.
    const int from = std::max(0, currentIndex().row());
    const int found = m_model->findIncremental(column, text, from);
    if (found < 0)
        return; // what was typed last finds nothing: it is dropped, as the grid keeps its place
    // m_search changes only on a match, so the next key extends the last text that found a row.
    m_search = text;
    setCurrentIndex(m_model->index(found, column));
    scrollTo(currentIndex());
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter toggles a group row; on any other row it reports the current index.
        if (!toggleGroupAt(row))
            emit enterPressed(currentIndex());
        event->accept();
        return;
    // After the break, Escape's text is not printable, so the search is cleared and the base class
    // gets the key.
    case Qt::Key_Escape: m_search.clear(); break;
    case Qt::Key_Backspace:
        if (!m_search.isEmpty()) {
            // Backspace shortens the search and searches again; once the text is empty it only
            // stops, and it never reaches the base class.
            m_search.chop(1);
            m_lastKey.restart();
            if (!m_search.isEmpty())
                search(m_search);
        }
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        // Otherwise the key goes on: Left moves as the base view does, and minus, being printable,
        // is typed into the search.
        if (m_model && m_model->rowKind(std::max(row, 0)) == TableModel::RowKind::GroupHeader && row >= 0 &&
            m_model->isGroupExpanded(m_model->groupOfRow(row))) {
            toggleGroupAt(row);
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (m_model && row >= 0 && m_model->rowKind(row) == TableModel::RowKind::GroupHeader &&
            !m_model->isGroupExpanded(m_model->groupOfRow(row))) {
            toggleGroupAt(row);
            return;
        }
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        // A modifier on its own types nothing: Shift before a capital keeps what was typed.
        QTableView::keyPressEvent(event);
        return;
    default: break;
    }
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
        // After a longer pause the key starts a new search; a quick 'a' then 'b' searches for
        // "ab".
        if (m_lastKey.elapsed() > kSearchPauseMs)
            m_search.clear();
        m_lastKey.restart();
        search(m_search + typed);
        event->accept();
        return;
    }
    // Any other key ends the search before the base view handles it.
    m_search.clear();
    QTableView::keyPressEvent(event);
}

} // namespace Widgets
