/*
 * Draws a summary strip under a QTableView: one bold, right-aligned text under each visible column
 * whose summary is not None. cells() is the single source of each summary's column, rectangle and
 * text, and painting and accessibility both use it. The footer repaints when header sections
 * resize, move or change geometry, when the view scrolls sideways and when the model's layout
 * changes. Summary changes also send accessibility name changes. The summaries are only painted,
 * so a factory installed once per process gives the footer an AccessibleFooter whose children are
 * AccessibleSummary objects, created per column on demand and freed with it.
 */
#include "gridfooter.h"

#include "tablemodel.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>

#include <map>

using namespace Qt::StringLiterals;

namespace Widgets {

namespace {

void installFooterAccessibility();

} // namespace

GridFooter::GridFooter(QTableView *view, TableModel *model, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_model(model)
{
    // The factory must be in place before an accessible interface is first asked for this footer;
    // repeated calls do nothing.
    installFooterAccessibility();
    setAccessibleName(u"Toplamlar"_s);
    auto repaint = [this] { update(); };
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(model, &TableModel::summariesChanged, this, &GridFooter::summariesChanged);
    // A model reset is handled as a change of summaries, so screen readers are told about it too.
    connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::summariesChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
}

QSize GridFooter::sizeHint() const
{
    // One line of the font plus 14 pixels; the width is left to the layout.
    return QSize(100, fontMetrics().height() + 14);
}

std::vector<GridFooter::Cell> GridFooter::cells() const
{
    std::vector<Cell> shown;
    const QHeaderView *header = m_view->horizontalHeader();
    // The footer lies under the view; its cells start where the view's viewport starts.
    const int left = m_view->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // Visual order is walked, so cell and accessible child indices follow the columns as shown
    // after moves.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        // Hidden, out-of-range and no-summary columns produce no cell, so child indices count only
        // shown summaries.
        if (column < 0 || column >= m_model->columnCount() || header->isSectionHidden(column) ||
            m_model->column(column).summary == Summary::None)
            continue;
        // sectionViewportPosition already includes the horizontal scroll; the rectangle starts at
        // y 1, below the separator line.
        const QRect rect(left + header->sectionViewportPosition(column), 1, header->sectionSize(column), height() - 1);
        shown.push_back({column, rect, m_model->summaryText(column)});
    }
    return shown;
}

QString GridFooter::accessibleText(const Cell &cell) const
{
    return m_model->column(cell.column).headerText() + u": "_s + cell.text;
}

void GridFooter::summariesChanged()
{
    update();
    // Without an active accessibility client the footer only repaints.
    if (!QAccessible::isActive())
        return;
    const int shown = int(cells().size());
    // Events are sent by child index, the position in cells(), the same index
    // AccessibleFooter::child resolves.
    for (int child = 0; child < shown; ++child) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::ButtonText));
    const int left = m_view->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // The clip stops summaries of columns scrolled out of view from painting outside the
    // viewport's span.
    p.setClipRect(QRect(left, 0, m_view->viewport()->width(), height()));
    for (const Cell &cell : cells())
        p.drawText(cell.rect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, cell.text);
}

namespace {

// One summary of the footer. The footer draws them itself, so no widget stands behind one:
// the interface is registered with the accessibility cache and freed with the footer's.
class AccessibleSummary final : public QAccessibleInterface
{
public:
    AccessibleSummary(GridFooter *footer, int column)
        : m_footer(footer)
        , m_column(column)
    {}

    // The QPointer becomes null once the footer is destroyed, and a summary whose column no longer
    // shows is invalid too.
    bool isValid() const override { return m_footer && find().column >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const QAccessibleInterface *footer = parent();
        return footer ? footer->window() : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_footer.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override
    {
        const GridFooter::Cell cell = find();
        if (cell.column < 0)
            return {};
        if (t == QAccessible::Name)
            return m_footer->accessibleText(cell);
        if (t == QAccessible::Value)
            return cell.text;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        s.readOnly = true;
        // The summary is invisible whenever its footer is gone or hidden.
        s.invisible = !m_footer || !m_footer->isVisible();
        return s;
    }

    QRect rect() const override
    {
        const GridFooter::Cell cell = find();
        if (cell.column < 0)
            return {};
        // Accessibility rectangles are in screen coordinates, so the cell is mapped from footer to
        // global.
        return QRect(m_footer->mapToGlobal(cell.rect.topLeft()), cell.rect.size());
    }

private:
    // An empty Cell stands for a column not shown now; callers treat its negative column as not
    // found.
    GridFooter::Cell find() const
    {
        if (m_footer) {
            for (const GridFooter::Cell &cell : m_footer->cells()) {
                if (cell.column == m_column)
                    return cell;
            }
        }
        return {};
    }

    QPointer<GridFooter> m_footer;
    int m_column;
};

class AccessibleFooter final : public QAccessibleWidget
{
public:
    explicit AccessibleFooter(GridFooter *footer)
        : QAccessibleWidget(footer, QAccessible::Footer)
    {}

    ~AccessibleFooter() override
    {
        // Each summary interface was handed to the accessibility cache and is removed from it by
        // its id.
        for (const auto &[column, id] : m_summaries)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Children are recounted from cells() on every call, so they follow hidden columns and summary
    // changes.
    int childCount() const override { return int(footer()->cells().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const std::vector<GridFooter::Cell> cells = footer()->cells();
        if (index < 0 || index >= int(cells.size()))
            return nullptr;
        return summaryInterface(cells[size_t(index)].column);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const std::vector<GridFooter::Cell> cells = footer()->cells();
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto found = m_summaries.find(cells[i].column);
            // Children are matched by interface pointer, looked up from the ids this footer
            // registered.
            if (found != m_summaries.end() && QAccessible::accessibleInterface(found->second) == child)
                return int(i);
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Screen coordinates are mapped into the footer before testing the cells' rectangles.
        const QPoint local = footer()->mapFromGlobal(QPoint(x, y));
        for (const GridFooter::Cell &cell : footer()->cells()) {
            if (cell.rect.contains(local))
                return summaryInterface(cell.column);
        }
        return nullptr;
    }

private:
    GridFooter *footer() const { return static_cast<GridFooter *>(widget()); }

    QAccessibleInterface *summaryInterface(int column) const
    {
        const auto found = m_summaries.find(column);
        if (found != m_summaries.end())
            return QAccessible::accessibleInterface(found->second);
        // One interface per model column is created on first request and reused, so the same
        // object survives scrolling and column moves.
        auto *iface = new AccessibleSummary(footer(), column);
        // Registration gives the cache ownership; the destructor above deletes these by id.
        m_summaries.emplace(column, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    mutable std::map<int, QAccessible::Id> m_summaries; // by model column
};

QAccessibleInterface *footerFactory(const QString &className, QObject *object)
{
    // Only a GridFooter gets the custom interface; anything else returns null so other factories
    // or the default interface apply.
    if (className == QLatin1StringView(GridFooter::staticMetaObject.className())) {
        if (auto *footer = qobject_cast<GridFooter *>(object))
            return new AccessibleFooter(footer);
    }
    return nullptr;
}

void installFooterAccessibility()
{
    // A static local runs its initialiser once, so the factory is installed only on the first
    // call.
    static const bool installed = [] {
        QAccessible::installFactory(footerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

} // namespace Widgets
