#include "badgetabbar.h"

#include "tabbaraccessible.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace Widgets {

namespace {

constexpr int kTitleInset = 5;      // the title's rectangle: 5 px shorter at the top and the bottom
constexpr int kBadgeInset = 2;      // the badge's: 2 px smaller on every side,
constexpr int kBadgeRightInset = 5; // but clear of the right edge, which styles draw inside the tab
constexpr int kIconMargin = 6;

QString badgeText(const TabCaption &caption)
{
    return u'(' + QString::number(caption.count) + u')';
}

int iconExtent(const QRect &rect)
{
    return qBound(12, rect.height() / 2, 24);
}

} // namespace

QColor badgeColor()
{
    return QColor(0xd0, 0x10, 0x10);
}

QFont badgeFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    if (base.pixelSize() > 0)
        font.setPixelSize(qMax(9, base.pixelSize() - 2));
    else
        font.setPointSizeF(qMax(7.0, base.pointSizeF() - 1.5));
    return font;
}

QRect badgeRect(const QWidget &styleSource, const QRect &tabRect, const TabCaption &caption)
{
    if (!caption.hasBadge())
        return {};
    const QRect area = tabRect.adjusted(kBadgeInset, kBadgeInset, -kBadgeRightInset, -kBadgeInset);
    const QFontMetrics metrics(badgeFont(styleSource.font()));
    const QSize size(metrics.horizontalAdvance(badgeText(caption)), metrics.height());
    return QRect(area.right() - size.width() + 1, area.top(), size.width(), size.height()).intersected(area);
}

namespace {

// The title's place right of `left`: the whole width when it clears the badge, else left of
// the badge; empty when that would cut a word.
QRect titlePlace(const QFontMetrics &metrics, const QRect &rect, int left, const QRect &badge, const QString &title)
{
    const QRect full(QPoint(left, rect.top() + kTitleInset), QPoint(rect.right() - 4, rect.bottom() - kTitleInset));
    if (badge.isEmpty())
        return full;
    const QRect needed = metrics.boundingRect(full, Qt::AlignCenter | Qt::TextWordWrap, title);
    if (needed.top() > badge.bottom() || needed.right() < badge.left())
        return full;
    QRect narrow = full;
    narrow.setRight(badge.left() - 2);
    int widestWord = 0;
    for (const QString &word : title.split(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    const QRect narrowNeeded = metrics.boundingRect(narrow, Qt::AlignCenter | Qt::TextWordWrap, title);
    if (widestWord <= narrow.width() && narrowNeeded.height() <= narrow.height())
        return narrow;
    return {};
}

} // namespace

TabLayout tabLayout(const QWidget &styleSource, const QRect &rect, bool withIcon, const TabCaption &caption)
{
    TabLayout layout;
    layout.badge = badgeRect(styleSource, rect, caption);
    const QFontMetrics metrics(styleSource.font());
    const int extent = iconExtent(rect);
    if (withIcon) {
        layout.icon = QRect(rect.left() + kIconMargin, rect.top() + (rect.height() - extent) / 2, extent, extent);
        layout.title = titlePlace(metrics, rect, layout.icon.right() + 1 + 4, layout.badge, caption.title);
        if (!layout.title.isEmpty())
            return layout;
    }
    // A count that leaves the title no room beside the picture takes the picture's place: the
    // red count marks the tab well enough, and no word of the title is cut.
    layout.icon = QRect();
    layout.title = titlePlace(metrics, rect, rect.left() + kIconMargin, layout.badge, caption.title);
    if (layout.title.isEmpty()) {
        layout.title = QRect(QPoint(rect.left() + kIconMargin, rect.top() + kTitleInset),
                             QPoint(layout.badge.left() - 2, rect.bottom() - kTitleInset));
    }
    return layout;
}

void paintBadgeTab(QPainter &painter, const QWidget &styleSource, const QRect &rect, QStyle::State state,
                   const QIcon &icon, const TabCaption &caption)
{
    QStyle *style = styleSource.style();

    QStyleOptionTab shape;
    shape.initFrom(&styleSource);
    shape.rect = rect;
    shape.state = state | QStyle::State_Enabled;
    shape.shape = QTabBar::RoundedNorth;
    shape.position = QStyleOptionTab::Middle;
    style->drawControl(QStyle::CE_TabBarTabShape, &shape, &painter, &styleSource);

    painter.save();
    painter.setClipRect(rect);

    const TabLayout layout = tabLayout(styleSource, rect, !icon.isNull(), caption);
    if (!layout.icon.isEmpty()) {
        const QIcon::Mode mode = (state & QStyle::State_Selected) ? QIcon::Active : QIcon::Normal;
        icon.paint(&painter, layout.icon, Qt::AlignCenter, mode);
    }

    style->drawItemText(&painter, layout.title, Qt::AlignCenter | Qt::TextWordWrap, shape.palette,
                        state & QStyle::State_Enabled, caption.title, QPalette::WindowText);

    if (!layout.badge.isEmpty()) {
        painter.setFont(badgeFont(styleSource.font()));
        painter.setPen(badgeColor());
        painter.drawText(layout.badge, Qt::AlignRight | Qt::AlignTop, badgeText(caption));
    }
    painter.restore();
}

BadgeTabBar::BadgeTabBar(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    installTabBarAccessibility();
}

int BadgeTabBar::addTab(const QIcon &icon, const QString &caption)
{
    m_tabs.push_back({icon, caption, parseTabCaption(caption), true});
    m_tabs.back().width = measuredWidth(m_tabs.back());
    const int index = count() - 1;
    if (m_current < 0) {
        m_current = index;
        emit currentChanged(index);
    }
    relayout();
    notifyAccessibility(QAccessible::ObjectReorder, -1);
    return index;
}

void BadgeTabBar::setTabCaption(int index, const QString &caption)
{
    if (index < 0 || index >= count())
        return;
    Tab &tab = m_tabs[size_t(index)];
    tab.caption = caption;
    const TabCaption parsed = parseTabCaption(caption);
    const bool renamed = parsed != tab.parsed;
    tab.parsed = parsed;
    tab.width = measuredWidth(tab);
    relayout(); // a longer count may widen the tab and move the ones after it
    if (renamed)
        notifyAccessibility(QAccessible::NameChanged, index);
}

QString BadgeTabBar::tabCaption(int index) const
{
    return (index >= 0 && index < count()) ? m_tabs[size_t(index)].caption : QString();
}

TabCaption BadgeTabBar::parsedCaption(int index) const
{
    return (index >= 0 && index < count()) ? m_tabs[size_t(index)].parsed : TabCaption();
}

void BadgeTabBar::setTabIcon(int index, const QIcon &icon)
{
    if (index < 0 || index >= count())
        return;
    Tab &tab = m_tabs[size_t(index)];
    tab.icon = icon;
    tab.width = measuredWidth(tab);
    relayout();
}

QIcon BadgeTabBar::tabIcon(int index) const
{
    return (index >= 0 && index < count()) ? m_tabs[size_t(index)].icon : QIcon();
}

void BadgeTabBar::setTabVisible(int index, bool visible)
{
    if (index < 0 || index >= count() || m_tabs[size_t(index)].visible == visible)
        return;
    m_tabs[size_t(index)].visible = visible;
    if (!visible && index == m_current) {
        int next = firstVisibleFrom(index, 1);
        if (next < 0)
            next = firstVisibleFrom(index, -1);
        m_current = next;
        emit currentChanged(next);
    } else if (visible && m_current < 0) {
        m_current = index;
        emit currentChanged(index);
    }
    relayout();
    notifyAccessibility(QAccessible::ObjectReorder, -1);
    if (m_current >= 0)
        notifyAccessibility(QAccessible::Selection, m_current);
}

bool BadgeTabBar::isTabVisible(int index) const
{
    return index >= 0 && index < count() && m_tabs[size_t(index)].visible;
}

void BadgeTabBar::setCurrentIndex(int index)
{
    if (!isTabVisible(index) || index == m_current)
        return;
    m_current = index;
    update();
    if (hasFocus())
        notifyAccessibility(QAccessible::Focus, index);
    notifyAccessibility(QAccessible::Selection, index);
    emit currentChanged(index);
}

// Screen readers follow the tabs through these events; `tab` -1 stands for the whole bar.
// A tab's child number on the bus is its place among the shown tabs.
void BadgeTabBar::notifyAccessibility(QAccessible::Event type, int tab)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, type);
    if (tab >= 0) {
        if (!isTabVisible(tab))
            return;
        int position = 0;
        for (int i = 0; i < tab; ++i)
            position += isTabVisible(i) ? 1 : 0;
        event.setChild(position);
    }
    QAccessible::updateAccessibility(&event);
}

void BadgeTabBar::setTabSize(const QSize &size)
{
    m_tabSize = size;
    measureTabs();
}

void BadgeTabBar::measureTabs()
{
    for (Tab &tab : m_tabs)
        tab.width = measuredWidth(tab);
    relayout();
}

QSize BadgeTabBar::iconSizeHint() const
{
    const int extent = iconExtent(QRect(QPoint(), m_tabSize));
    return {extent, extent};
}

// A tab is as wide as the tab size, or wider where its title's widest word, its picture and its
// count need more: a title is never cut for its count. Measured when the tab, the tab size or
// the font changes, not at every paint or mouse move.
int BadgeTabBar::measuredWidth(const Tab &tab) const
{
    const QFontMetrics metrics(font());
    int widestWord = 0;
    for (const QString &word : tab.parsed.title.split(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    int needed =
        (tab.icon.isNull() ? kIconMargin : kIconMargin + iconExtent(QRect(QPoint(), m_tabSize)) + 5) + widestWord + 4;
    if (tab.parsed.hasBadge())
        needed += QFontMetrics(badgeFont(font())).horizontalAdvance(badgeText(tab.parsed)) + kBadgeRightInset + 4;
    return std::max(m_tabSize.width(), needed);
}

// The visible tabs flow left to right into rows as wide as the bar.
std::vector<QRect> BadgeTabBar::flow(int width) const
{
    std::vector<QRect> rects(m_tabs.size());
    int x = 0, row = 0;
    for (int i = 0; i < count(); ++i) {
        if (!m_tabs[size_t(i)].visible)
            continue;
        const int w = m_tabs[size_t(i)].width;
        if (x > 0 && x + w > width) {
            x = 0;
            ++row;
        }
        rects[size_t(i)] = QRect(x, row * m_tabSize.height(), w, m_tabSize.height());
        x += w;
    }
    return rects;
}

int BadgeTabBar::rowsForWidth(int width) const
{
    int rows = 1;
    for (const QRect &r : flow(width)) {
        if (!r.isNull())
            rows = std::max(rows, r.top() / m_tabSize.height() + 1);
    }
    return rows;
}

QRect BadgeTabBar::tabRect(int index) const
{
    if (!isTabVisible(index))
        return {};
    return flow(width())[size_t(index)];
}

int BadgeTabBar::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(pos))
            return i;
    }
    return -1;
}

int BadgeTabBar::firstVisibleFrom(int index, int step) const
{
    for (int i = index + step; i >= 0 && i < count(); i += step) {
        if (m_tabs[size_t(i)].visible)
            return i;
    }
    return -1;
}

QSize BadgeTabBar::sizeHint() const
{
    int total = 0;
    for (int i = 0; i < count(); ++i)
        total += m_tabs[size_t(i)].visible ? m_tabs[size_t(i)].width : 0;
    return {std::max(total, m_tabSize.width()), m_tabSize.height() + 1};
}

// One row: the rows the tabs really take come from heightForWidth at the width the bar is
// given. The height at one tab's width (every tab a row of its own) made the main window's
// smallest height taller than a 768-pixel screen.
QSize BadgeTabBar::minimumSizeHint() const
{
    return {m_tabSize.width(), m_tabSize.height() + 1};
}

int BadgeTabBar::heightForWidth(int width) const
{
    return rowsForWidth(width) * m_tabSize.height() + 1;
}

void BadgeTabBar::relayout()
{
    const int rows = rowsForWidth(width());
    if (rows != m_rows) {
        m_rows = rows;
        updateGeometry();
    }
    update();
}

void BadgeTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool BadgeTabBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = tabAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), parsedCaption(index).title, this, tabRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measureTabs();
    return QWidget::event(event);
}

void BadgeTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The line the tabs stand on, under the last row, as the page's top edge.
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.rect = QRect(0, height() - 1, width(), 1);
    base.tabBarRect = QRect(0, 0, width(), height());
    style()->drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &painter, this);

    for (int i = 0; i < count(); ++i) {
        const QRect rect = tabRect(i);
        if (rect.isEmpty())
            continue;
        QStyle::State state = QStyle::State_None;
        if (isEnabled())
            state |= QStyle::State_Enabled;
        if (i == m_current) {
            state |= QStyle::State_Selected;
            if (hasFocus())
                state |= QStyle::State_HasFocus;
        }
        if (i == m_hovered)
            state |= QStyle::State_MouseOver;
        const Tab &tab = m_tabs[size_t(i)];
        paintBadgeTab(painter, *this, rect, state, tab.icon, tab.parsed);
    }
}

void BadgeTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void BadgeTabBar::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(tabAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void BadgeTabBar::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void BadgeTabBar::setHovered(int index)
{
    if (index == m_hovered)
        return;
    const int previous = m_hovered;
    m_hovered = index;
    update(tabRect(previous));
    update(tabRect(index));
}

void BadgeTabBar::keyPressEvent(QKeyEvent *event)
{
    int next = -1;
    if (event->key() == Qt::Key_Left)
        next = firstVisibleFrom(m_current, -1);
    else if (event->key() == Qt::Key_Right)
        next = firstVisibleFrom(m_current, 1);
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    if (next >= 0)
        setCurrentIndex(next);
}

} // namespace Widgets
