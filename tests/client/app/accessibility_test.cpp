// The main window's parts as a screen reader reads them: the tab bar with its counts, the
// search box, the login's boxes and the basket's totals, each named and labelled.
#include "client/app/headerpanel.h"
#include "client/app/searchbar.h"
#include "client/app/tabhost.h"
#include "client/basket/totalspanel.h"
#include "client/platform/fakeservices.h"
#include "client/server/connection.h"
#include "client/session/girisform.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/badgetabbar.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using App::TabId;

namespace {

// Returns the accessible name, or the placeholder "(no interface)" when Qt gives no interface. A
// missing interface then shows up as a failed string comparison instead of a null dereference.
QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : u"(no interface)"_s;
}

// The names of the labels the bus links to a widget as its labels.
QStringList labelsOf(QObject *object)
{
    // Stays empty when the object has no interface, so the comparisons below fail cleanly.
    QStringList labels;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return labels;
    // Each entry pairs the other side's interface with the relation. Asking only for
    // QAccessible::Label keeps just the widgets that label this one.
    for (const auto &[label, relation] : iface->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels;
}

// A caption in the "count=name" form is read as "name (count)", and a zero count reads as the bare
// name. For example, "12=Stok Listesi" becomes "Stok Listesi (12)" and "0=Duyurular" becomes
// "Duyurular". The withdrawn campaign tab is not among the bar's children, which leaves eight
// names.
TEST(MainWindowAccessibility, TabsReadWithTheirCountsAndAWithdrawnTabIsGone)
{
    App::TabHost host;
    host.resize(1366, 400);
    host.show();
    host.setCaption(TabId::StokListesi, u"12=Stok Listesi"_s);
    host.setCaption(TabId::Sepet, u"3=Sepet"_s);
    host.setCaption(TabId::Duyurular, u"0=Duyurular"_s);
    host.withdraw(TabId::KampanyaliStoklar);

    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(host.tabBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    EXPECT_EQ(bar->text(QAccessible::Name), u"Sekmeler"_s);
    QStringList names;
    for (int i = 0; i < bar->childCount(); ++i)
        names << bar->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names, (QStringList{u"Stok Listesi (12)"_s, u"Sepet (3)"_s, u"Önceki Siparişler"_s, u"Cari Ekstre"_s,
                                  u"Yeni Stoklar"_s, u"Duyurular"_s, u"Bakiyeler"_s, u"Sanal Pos"_s}));

    // Pressing "Sepet" on the bus shows the basket's page, as a click does.
    EXPECT_TRUE(bar->child(0)->state().selected);
    // Drives the tab through the accessibility action interface, not a mouse event, so selection
    // must follow the bus's press alone.
    bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(host.current(), TabId::Sepet);
    EXPECT_TRUE(bar->child(1)->state().selected);
    EXPECT_FALSE(bar->child(0)->state().selected);
    // The page carries the tab's bare name: "3=Sepet" gives the page the name "Sepet", with no
    // count.
    EXPECT_EQ(nameOf(host.page(TabId::Sepet)), u"Sepet"_s);
}

TEST(MainWindowAccessibility, SearchBoxAndMenuButtonHaveNames)
{
    App::SearchBar bar;
    EXPECT_EQ(nameOf(bar.araedit()), u"Stok Ara"_s);
    EXPECT_EQ(nameOf(bar.menuButton()), u"Genel Menü"_s);
    EXPECT_EQ(nameOf(bar.araButton()), u"Ara"_s);
}

TEST(MainWindowAccessibility, LoginBoxesAreNamedAndLabelledByTheirCaptions)
{
    Platform::FakeServices fake;
    Platform::ScopedServices installed(fake);
    Server::Connection bagc;
    Protocol::TSonucBilgisi bilgi;
    Session::girisform login(bagc, bilgi);

    // The box's name is the caption without the leading space and colon. The label relation must
    // point at the caption label's exact text, " Kullanıcı Adı:".
    const struct
    {
        QLineEdit *box;
        QString name;
        QString label;
    } cases[] = {
        {login.adi(), u"Kullanıcı Adı"_s, u" Kullanıcı Adı:"_s},
        {login.sifre(), u"Şifre"_s, u" Şifre:"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(nameOf(c.box), c.name);
        // Streams the case name so a failure tells which box broke.
        EXPECT_EQ(labelsOf(c.box), QStringList{c.label}) << c.name.toStdString();
    }
    // The password's text never reaches the bus.
    login.sifre()->setText(u"GIZLI"_s);
    QAccessibleInterface *sifre = QAccessible::queryAccessibleInterface(login.sifre());
    ASSERT_NE(sifre, nullptr);
    // Only checks that the typed text is absent from the Value. Any masked or empty value passes.
    EXPECT_FALSE(sifre->text(QAccessible::Value).contains(u"GIZLI"_s));
}

// The panel's children alternate: a caption label, then its value label named "caption value".
// Five totals give ten children. Values use dot grouping and a comma decimal, so 1500 reads
// "1.500,00" and 1234.56 reads "1.234,56".
TEST(MainWindowAccessibility, BasketTotalsReadCaptionBeforeValueAndTogether)
{
    Basket::TotalsPanel panel;
    Basket::SepetToplamlari totals;
    totals.toplam = 1500;
    totals.indirim = 265.44;
    totals.araToplam = 1234.56;
    totals.vergi = 246.91;
    totals.genelToplam = 1481.47;
    panel.display(totals);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(iface, nullptr);
    QStringList order;
    for (int i = 0; i < iface->childCount(); ++i)
        order << iface->child(i)->text(QAccessible::Name);
    EXPECT_EQ(order, (QStringList{u"Toplam:"_s, u"Toplam: 1.500,00"_s, u"İndirim Toplam:"_s,
                                  u"İndirim Toplam: 265,44"_s, u"Ara Toplam:"_s, u"Ara Toplam: 1.234,56"_s, u"Vergi:"_s,
                                  u"Vergi: 246,91"_s, u"Genel Toplam:"_s, u"Genel Toplam: 1.481,47"_s}));
    // The value keeps its own text for whoever reads the label itself.
    EXPECT_EQ(panel.geneltoplaml()->text(), u"1.481,47"_s);
    // The value label is linked back to its caption through the Label relation.
    EXPECT_EQ(labelsOf(panel.geneltoplaml()), QStringList{u"Genel Toplam:"_s});
    EXPECT_EQ(labelsOf(panel.vergil()), QStringList{u"Vergi:"_s});
}

TEST(MainWindowAccessibility, HeaderValuesFollowTheirCaptions)
{
    App::HeaderPanel header;
    header.kullanicilbl()->setText(u"AHMET"_s);
    header.cariadilbl()->setText(u"YILDIZ OTO"_s);
    header.saticilbl()->setText(u"MEHMET Telefonu: 555 email: m@x"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&header);
    ASSERT_NE(iface, nullptr);
    // The captions and values sit inside the unfolded part; the folded line is hidden.
    QStringList texts;
    // Held in std::function so the lambda can call itself for each child's subtree.
    const std::function<void(QAccessibleInterface *)> collect = [&](QAccessibleInterface *node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            const auto *widget = qobject_cast<const QWidget *>(child->object());
            // Skipping here also skips the recursion. A hidden widget's whole subtree, such as the
            // folded line, is left out.
            if (widget && widget->isHidden())
                continue;
            // Only static text is gathered, in tree order, so the expected list checks that each
            // caption comes right before its value.
            if (child->role() == QAccessible::StaticText)
                texts << child->text(QAccessible::Name);
            collect(child);
        }
    };
    collect(iface);
    EXPECT_EQ(texts, (QStringList{u"Kullanıcı: "_s, u"AHMET"_s, u"Firma: "_s, u"YILDIZ OTO"_s, u"Temsilci: "_s,
                                  u"MEHMET Telefonu: 555 email: m@x"_s}));
    EXPECT_EQ(labelsOf(header.cariadilbl()), QStringList{u"Firma: "_s});
}

} // namespace
