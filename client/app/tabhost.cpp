/*
 * Hosts one page per tab entry: a badge tab bar above a stacked widget, with both indexed by TabId
 * in tabEntries() order. The tab bar owns the current index. currentIndexChanged copies it into
 * the stack and emits tabLeft for the old tab, then tabShown for the new one. installView places a
 * view into its tab's page. withdraw hides a tab and remembers that it was withdrawn.
 */
#include "tabhost.h"

#include "client/resources/resources.h"
#include "client/widgets/badgetabbar.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace App {

namespace {

struct TabEntry
{
    QString name;
    QString title;
    QString icon;
};

// Built once and indexed by size_t(tab) without a bounds check, so the order of the entries must
// match TabId.
const std::array<TabEntry, kTabCount> &tabEntries()
{
    static const std::array<TabEntry, kTabCount> entries = {{
        {u"sstoklistesi"_s, u"Stok Listesi"_s, u"icons/tabs/stoklistesi.svg"_s},
        {u"ssepet"_s, u"Sepet"_s, u"icons/tabs/sepet.svg"_s},
        {u"sonceki"_s, u"Önceki Siparişler"_s, u"icons/tabs/oncekisiparisler.svg"_s},
        {u"sccariekstre"_s, u"Cari Ekstre"_s, u"icons/tabs/cariekstre.svg"_s},
        {u"syeniler"_s, u"Yeni Stoklar"_s, u"icons/tabs/yenistoklar.svg"_s},
        {u"skampanyali"_s, u"Kampanyalı Stoklar"_s, u"icons/tabs/kampanyalistoklar.svg"_s},
        {u"sTabSheetduyuru"_s, u"Duyurular"_s, u"icons/tabs/duyurular.svg"_s},
        {u"sTabbakiyeler"_s, u"Bakiyeler"_s, u"icons/tabs/bakiyeler.svg"_s},
        {u"ss"_s, u"Sanal Pos"_s, u"icons/tabs/sanalpos.svg"_s},
    }};
    return entries;
}

} // namespace

QString tabName(TabId tab)
{
    return tabEntries()[size_t(tab)].name;
}

QString tabTitle(TabId tab)
{
    return tabEntries()[size_t(tab)].title;
}

TabHost::TabHost(QWidget *parent)
    : QWidget(parent)
    , m_bar(new Widgets::BadgeTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(u"sPageControl1"_s);
    m_bar->setObjectName(u"tabBar"_s);
    m_bar->setAccessibleName(u"Sekmeler"_s);
    m_bar->setTabSize({120, 45});
    m_stack->setObjectName(u"tabPages"_s);

    // Page i in the stack and tab i in the bar are added together, so stack index, bar index and
    // TabId stay equal.
    for (int i = 0; i < kTabCount; ++i) {
        const TabEntry &entry = tabEntries()[size_t(i)];
        auto *page = new QWidget(m_stack);
        page->setObjectName(entry.name);
        page->setAccessibleName(entry.title); // the page a screen reader enters from its tab
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_stack->addWidget(page);
        m_pages[size_t(i)] = page;
        m_bar->addTab(Resources::icon(entry.icon), entry.title);
    }
    m_bar->setCurrentIndex(0);
    // m_shown starts at 0 because the first tab is current. The connect comes after, so
    // construction emits no tabShown.
    m_shown = 0;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    connect(m_bar, &Widgets::BadgeTabBar::currentChanged, this, &TabHost::currentIndexChanged);
}

void TabHost::installView(TabId tab, QWidget *view)
{
    QWidget *host = page(tab);
    view->setParent(host);
    // The view is reparented into the page's zero-margin layout. A second view on the same tab is
    // stacked below the first.
    host->layout()->addWidget(view);
}

void TabHost::setCaption(TabId tab, const QString &caption)
{
    m_bar->setTabCaption(int(tab), caption);
}

QString TabHost::caption(TabId tab) const
{
    return m_bar->tabCaption(int(tab));
}

TabId TabHost::current() const
{
    // A bar with no current tab reports -1, which is mapped to the first tab.
    return TabId(qMax(0, m_bar->currentIndex()));
}

void TabHost::setCurrent(TabId tab)
{
    m_bar->setCurrentIndex(int(tab));
}

void TabHost::withdraw(TabId tab)
{
    // Kept apart from the bar's visibility, so isTabShown stays false even if the tab is made
    // visible again later.
    m_withdrawn[size_t(tab)] = true;
    m_bar->setTabVisible(int(tab), false);
}

bool TabHost::isTabShown(TabId tab) const
{
    return !isWithdrawn(tab) && m_bar->isTabVisible(int(tab));
}

void TabHost::currentIndexChanged(int index)
{
    // Ignores -1 and a repeat of the shown index, so each real switch emits exactly one
    // tabLeft/tabShown pair.
    if (index < 0 || index == m_shown)
        return;
    const int left = m_shown;
    m_shown = index;
    m_stack->setCurrentIndex(index);
    if (left >= 0)
        emit tabLeft(TabId(left));
    emit tabShown(TabId(index));
}

} // namespace App
