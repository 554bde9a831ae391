/*
 * Exposes a self-drawn BadgeTabBar to assistive technology. A factory maps the bar to a page tab
 * list, and that list lazily creates one tab interface per tab index. Each tab interface is
 * registered with Qt's accessibility cache and deleted with the list. Child positions count only
 * visible tabs, so the list translates between shown positions and tab indexes in both directions.
 * Each tab reads its name, state and rectangle from the bar on every query, so nothing goes stale
 * while the bar lives.
 */
#include "tabbaraccessible.h"

#include "badgetabbar.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <map>

using namespace Qt::StringLiterals;

namespace Widgets {

// A tab without a badge is named by its title alone. Otherwise the count follows in brackets, so a
// count of 3 gives the title followed by " (3)".
QString accessibleTabName(const TabCaption &caption)
{
    if (!caption.hasBadge())
        return caption.title;
    return caption.title + u" ("_s + QString::number(caption.count) + u')';
}

namespace {

// One tab of the bar. The bar draws its tabs itself, so there is no widget behind a tab:
// the interface is registered with the accessibility cache and freed with the bar's.
class AccessibleTab final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The tab is identified only by its index in the bar and holds no data of its own.
    AccessibleTab(BadgeTabBar *bar, int tab)
        : m_bar(bar)
        , m_tab(tab)
    {}

    // The guarded pointer becomes null when the bar is destroyed, and the index check covers tabs
    // that have since been removed.
    bool isValid() const override { return m_bar && m_tab < m_bar->count(); }
    // No QObject stands behind a tab, so this returns null; lookups go through the cached Id
    // instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        // The tab shares its bar's window.
        const QAccessibleInterface *bar = parent();
        return bar ? bar->window() : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override
    {
        // Only the name is provided, built fresh from the bar's parsed caption so that it follows
        // badge changes.
        if (!isValid() || t != QAccessible::Name)
            return {};
        return accessibleTabName(m_bar->parsedCaption(m_tab));
    }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        // A tab counts as invisible when it is hidden itself or when the whole bar is hidden.
        s.invisible = !m_bar->isTabVisible(m_tab) || !m_bar->isVisible();
        s.disabled = !m_bar->isEnabled();
        s.selected = m_tab == m_bar->currentIndex();
        // Only the current tab reports focus, and only while the bar holds keyboard focus.
        s.focused = s.selected && m_bar->hasFocus();
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_bar->tabRect(m_tab);
        // Reported in global coordinates, as accessibility rectangles are expected to be. An empty
        // local rectangle gives an empty result.
        return local.isEmpty() ? QRect() : QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
    }

    // The tab provides only the action interface.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // Pressing is the one action, and it makes this tab the current one.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionName == pressAction())
            m_bar->setCurrentIndex(m_tab);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<BadgeTabBar> m_bar;
    int m_tab;
};

// The bar as a page tab list whose children are its shown tabs, in the order they are drawn;
// a hidden tab is no child.
class AccessibleTabBar final : public QAccessibleWidget
{
public:
    // The list is built on the bar's own widget interface, so geometry and window come from
    // QAccessibleWidget.
    explicit AccessibleTabBar(BadgeTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {}

    ~AccessibleTabBar() override
    {
        // Each cached tab interface was registered in tabInterface and is released here by its Id.
        for (const auto &[tab, id] : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        int shown = 0;
        for (int tab = 0; tab < bar()->count(); ++tab)
            shown += bar()->isTabVisible(tab) ? 1 : 0;
        return shown;
    }

    // Maps a shown position to a tab index by skipping hidden tabs. With tab 1 of four hidden,
    // position 1 is tab 2.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        for (int tab = 0, shown = 0; tab < bar()->count(); ++tab) {
            if (!bar()->isTabVisible(tab))
                continue;
            // The post-increment compares the count of visible tabs seen so far, then counts this
            // one.
            if (shown++ == index)
                return tabInterface(tab);
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (const auto &[tab, id] : m_tabs) {
            // The child is found by comparing interface pointers, and its position is reported
            // among shown tabs only. A hidden tab gives -1.
            if (QAccessible::accessibleInterface(id) == child)
                return bar()->isTabVisible(tab) ? shownPosition(tab) : -1;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point arrives in global coordinates and is mapped into the bar before the hit test.
        const int tab = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return tab >= 0 ? tabInterface(tab) : nullptr;
    }

    // Reports the current tab, but only while the bar has focus.
    QAccessibleInterface *focusChild() const override
    {
        if (!bar()->hasFocus() || bar()->currentIndex() < 0)
            return nullptr;
        return tabInterface(bar()->currentIndex());
    }

private:
    BadgeTabBar *bar() const { return static_cast<BadgeTabBar *>(widget()); }

    // Counts the visible tabs before the given tab, which gives its child position.
    int shownPosition(int tab) const
    {
        int position = 0;
        for (int i = 0; i < tab; ++i)
            position += bar()->isTabVisible(i) ? 1 : 0;
        return position;
    }

    // Interfaces are made on first request and reused afterwards, so one tab index always gives
    // the same interface and Id.
    QAccessibleInterface *tabInterface(int tab) const
    {
        const auto found = m_tabs.find(tab);
        if (found != m_tabs.end())
            return QAccessible::accessibleInterface(found->second);
        auto *iface = new AccessibleTab(bar(), tab);
        // Registration hands the interface to Qt's cache; the map keeps only its Id.
        m_tabs.emplace(tab, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    // Mutable so that const lookups can create and cache interfaces.
    mutable std::map<int, QAccessible::Id> m_tabs; // by tab index
};

QAccessibleInterface *tabBarFactory(const QString &className, QObject *object)
{
    // Only the exact BadgeTabBar class name is matched; for any other class the factory returns
    // null.
    if (className == QLatin1StringView(BadgeTabBar::staticMetaObject.className())) {
        if (auto *bar = qobject_cast<BadgeTabBar *>(object))
            return new AccessibleTabBar(bar);
    }
    return nullptr;
}

} // namespace

void installTabBarAccessibility()
{
    // The function-local static runs the installation once, however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(tabBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Widgets
