/*
 * Signs each user type in against the fixture's server and checks what the main window shows. It
 * covers which buttons, menu items and tabs a type gets, the header filled from the session
 * record, and header folding by window height and by the user's own choice. It also checks
 * captions and frame sizes at creation, a cancelled login, the close question, the search box's
 * Ara and Temizle, and the menu items. Each test goes through the fixture's signIn, which types
 * into the real login window and waits for the start-up task. Program exits are recorded in
 * m_exits instead of ending the process.
 */
#include "mainwindow_fixture.h"

#include "client/app/generalmenu.h"
#include "client/app/headerpanel.h"
#include "client/app/searchbar.h"
#include "client/app/statuslegend.h"
#include "client/session/messagewindow.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/badgetabbar.h"

#include <QLabel>
#include <QToolButton>

namespace AppTest {
namespace {

using App::TabId;
using Session::DialogButton;

// One row per user type: whether the customer-change button, the Raporlar item and the campaign
// tab are shown.
struct TypeCase
{
    int type;
    bool customerButton;
    bool reports;
    bool campaignTab;
};

TEST_F(MainWindow, UserTypesDecideButtonMenuAndCampaignTab)
{
    // Types 1 and 2 get all three. Type 3 loses the customer button and reports. Type 4 also loses
    // the campaign tab.
    const TypeCase cases[] = {
        {1, true, true, true},
        {2, true, true, true},
        {3, false, false, true},
        {4, false, false, false},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(c.type);
        auto form = signIn(c.type);
        ASSERT_TRUE(form->signedIn());
        ASSERT_EQ(form->sbilgi().FMusteriTipi, c.type) << "the server's record decides the type";
        form->show();
        EXPECT_EQ(form->searchBar()->musteritus()->isVisible(), c.customerButton);
        EXPECT_EQ(form->Genelmenu()->R1()->isVisible(), c.reports);
        EXPECT_EQ(form->tabs()->isTabShown(TabId::KampanyaliStoklar), c.campaignTab);
        // The stock list's column rules must be exactly those App::columnRules gives for the
        // signed-in type.
        EXPECT_EQ(form->columnRules(App::ListId::StockList), App::columnRules(c.type, App::ListId::StockList));

        // A badge count for the campaign tab never brings it back.
        form->tabs()->setCaption(TabId::KampanyaliStoklar, u"5=Kampanyalı Stoklar"_s);
        // Trying to make a withdrawn tab current must leave another tab current. Only types 1 to 3
        // end up on it.
        form->tabs()->setCurrent(TabId::KampanyaliStoklar);
        EXPECT_EQ(form->tabs()->tabBar()->isTabVisible(int(TabId::KampanyaliStoklar)), c.campaignTab);
        EXPECT_EQ(form->tabs()->current() == TabId::KampanyaliStoklar, c.campaignTab);
        // Every other tab stays.
        for (int tab = 0; tab < App::kTabCount; ++tab) {
            if (TabId(tab) != TabId::KampanyaliStoklar) {
                EXPECT_TRUE(form->tabs()->isTabShown(TabId(tab))) << tab;
            }
        }
    }
    // None of the four sign-ins ended the program through the exit function.
    EXPECT_TRUE(m_exits.isEmpty());
}

TEST_F(MainWindow, StartupTaskFillsTheHeaderFromTheSessionRecord)
{
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    const Protocol::TSonucBilgisi &record = form->sbilgi();
    const Support::DemoUser &user = s_users.at(3);
    // Without a representative on the server, the combined label below would be checked against
    // near-empty text.
    ASSERT_FALSE(record.FSaticiAdi.isEmpty()) << "the dealer's representative comes from the server";
    EXPECT_EQ(form->header()->kullanicilbl()->text(), user.name);
    EXPECT_EQ(form->header()->cariadilbl()->text(), user.customerName);
    // The representative's label joins name, " Telefonu: ", phone, " email: " and mail, in that
    // order.
    EXPECT_EQ(form->header()->saticilbl()->text(),
              record.FSaticiAdi + u" Telefonu: "_s + record.FSaticiTelefon + u" email: "_s + record.FSaticiMail);
}

// The header folds to one line by itself in a short window, unless its user chose a form
// with its button; that choice is his alone and outlives the window.
TEST_F(MainWindow, TheHeaderFoldsInAShortWindowOrAsItsUserChose)
{
    const struct
    {
        int height;
        bool folded;
    } sizes[] = {{768, true}, {899, true}, {900, false}, {1080, false}};
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    form->show();
    App::HeaderPanel *header = form->header();
    for (const auto &size : sizes) {
        form->resize(1366, size.height);
        EXPECT_EQ(header->isCollapsed(), size.folded) << size.height;
        // A header under 100 pixels tall counts as the one-line form.
        EXPECT_EQ(header->height() < 100, size.folded) << size.height;
    }
    form->resize(1366, 768);
    ASSERT_TRUE(header->isCollapsed());
    // The folded line still carries the customer's name.
    EXPECT_TRUE(header->lineLabel()->text().contains(s_users.at(3).customerName));

    // The user opens it in the short window: it stays open there, also for his next window.
    header->collapseButton()->click();
    EXPECT_FALSE(header->isCollapsed());
    // A shorter window must not fold it again once the user has opened it.
    form->resize(1366, 700);
    EXPECT_FALSE(header->isCollapsed());
    // The first window is destroyed before the same user signs in again. The choice must survive
    // that.
    form.reset();
    auto again = signIn(3);
    again->show();
    again->resize(1366, 768);
    EXPECT_FALSE(again->header()->isCollapsed()) << "the choice was not remembered";
    again.reset();
    // Another user on the same computer has made no choice.
    auto other = signIn(4);
    other->show();
    other->resize(1366, 768);
    EXPECT_TRUE(other->header()->isCollapsed());
}

TEST_F(MainWindow, CreationFillsIdentityCaptionsAndTheFrame)
{
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    EXPECT_EQ(form->windowTitle(), u"Varsel Otomotiv B2B Programı"_s);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"Varsel Otomotiv B2B"_s);
    EXPECT_EQ(Session::MessageWindow::fontPointSize(), 15);
    // 0 at creation; the start-up's count step has read the server's three advertisements since.
    EXPECT_EQ(form->acilisadet(), 3);
    // This computer's identity, from the platform layer.
    EXPECT_EQ(form->sbilgi().FBILGISAYARID, computerFor(3));
    EXPECT_EQ(form->sbilgi().FBilgiSayarAdi, m_fake.computer);
    EXPECT_EQ(form->sbilgi().FBilgisayarKullanici, QString()) << "a 17-character user name reads as empty";
    EXPECT_FALSE(form->sbilgi().FDisip.trimmed().isEmpty());

    // The general menu in its order, a line between every two items; the quick order leads.
    QStringList menu;
    // Separators are written as "-" so the menu's order and its separators compare as one list.
    for (QAction *action : form->Genelmenu()->actions())
        menu << (action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(menu, (QStringList{u"Hızlı Sipariş…"_s, u"-"_s, u"Mail Gönder"_s, u"-"_s, u"Şifre Değiştirme İsteği"_s,
                                 u"-"_s, u"www.varseloto.com.tr"_s, u"-"_s, u"Çıkış"_s, u"-"_s, u"Raporlar"_s}));

    App::SearchBar *bar = form->searchBar();
    EXPECT_EQ(bar->araedit()->width(), 340);
    EXPECT_EQ(bar->araedit()->font().pixelSize(), 20);
    EXPECT_FALSE(bar->araedit()->font().bold());
    // No busy indicator is shown at creation.
    for (int i = 0; i < App::kBusyIndicatorCount; ++i)
        EXPECT_TRUE(bar->busy(App::BusyId(i))->isHidden()) << i;
    EXPECT_EQ(App::StatusLegend::captions(),
              (QStringList{u" Stok mevcut  "_s, u" Telefon Açınız  "_s, u" Yolda  "_s, u" Tedarik Sürecinde "_s,
                           u" Özel Sipariş  "_s, u" Yok  "_s, u" Kritik Seviye "_s}));

    // The full frame of a tall window (a short one folds the header: see the test above).
    form->resize(1920, 1080);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->header()->height(), 255);
    EXPECT_EQ(bar->height(), 35);
    EXPECT_EQ(form->legend()->height(), 27);
    // The ticker's 40 pixels and, above it, the lower banner's 36.
    EXPECT_EQ(form->tickerStrip()->height(), 40 + 36);
    EXPECT_EQ(form->tabs()->current(), TabId::StokListesi);
    // Typing goes to the search box, upper case.
    QTest::keyClicks(bar->araedit(), u"fren balata"_s);
    EXPECT_EQ(bar->araedit()->text(), u"FREN BALATA"_s);
}

TEST_F(MainWindow, CancelledLoginEndsWithZeroAndStartsNothing)
{
    // The serial is set so the login window opens on a registered computer. No name is typed; the
    // typist presses "Vazgeç" instead.
    m_fake.serial = serialFor(3);
    App::TForm1 form(typedLogin({}, {}, /*cancel=*/true));
    EXPECT_FALSE(form.signedIn());
    // At least one exit must be requested, and every one with code 0.
    ASSERT_FALSE(m_exits.isEmpty());
    for (int code : m_exits)
        EXPECT_EQ(code, 0);
    // Nothing of the start-up ran: no task, and the header's user label is empty.
    EXPECT_EQ(form.startupRun(), nullptr);
    EXPECT_TRUE(form.header()->kullanicilbl()->text().isEmpty());
}

TEST_F(MainWindow, CloseQuestionNoKeepsEverythingYesEndsWithZero)
{
    auto form = signIn(1);
    ASSERT_TRUE(form->signedIn());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // A search running: its box disabled, the stock tab counting, another tab in front.
    form->tabs()->setCaption(TabId::StokListesi, u"12=Stok Listesi"_s);
    form->tabs()->setCurrent(TabId::Duyurular);
    form->searchBar()->araedit()->setText(u"BALATA"_s);
    form->searchBar()->araedit()->setEnabled(false);

    // Two routes to the same question: closing the window, and the menu's G1 item.
    for (auto close : {std::function<void()>([&] { form->close(); }),
                       std::function<void()>([&] { form->Genelmenu()->G1()->trigger(); })}) {
        // Clearing first means shown() counts only this round's question.
        m_answerer.clear();
        m_answerer.enqueue(DialogButton::No);
        close();
        ASSERT_EQ(m_answerer.shown().size(), 1);
        const Session::DialogRequest &asked = m_answerer.shown().first();
        EXPECT_EQ(asked.text, u"Programdan Çıkmak İstiyor musunuz ?"_s);
        EXPECT_EQ(asked.kind, Session::DialogKind::Question);
        EXPECT_EQ(asked.buttons, DialogButton::Yes | DialogButton::No);
        EXPECT_EQ(asked.firstButton, DialogButton::Yes);
        // Answering No leaves everything as it was: no exit, the window visible, the tab, its
        // counted caption, and the disabled box with its text.
        EXPECT_TRUE(m_exits.isEmpty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->tabs()->current(), TabId::Duyurular);
        EXPECT_EQ(form->tabs()->caption(TabId::StokListesi), u"12=Stok Listesi"_s);
        EXPECT_FALSE(form->searchBar()->araedit()->isEnabled());
        EXPECT_EQ(form->searchBar()->araedit()->text(), u"BALATA"_s);
    }

    // Yes must end with one exit, code 0.
    m_answerer.enqueue(DialogButton::Yes);
    form->close();
    EXPECT_EQ(m_exits, QList<int>{0});
}

TEST_F(MainWindow, TemizleEmptiesTheStockListAndReturnsToTheSearchBox)
{
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    QStringList calls;
    bool open = true;
    // Each hook logs its call, and isOpen reads `open`, so a case can choose whether a stock table
    // counts as open.
    form->setStockListHooks({
        .search = [&] { calls << u"search "_s + form->searchBar()->araedit()->text(); },
        .isOpen = [&] { return open; },
        .empty = [&] { calls << u"empty"_s; },
        .clearFilter = [&] { calls << u"clearFilter"_s; },
        .resetRowCount = [&] { calls << u"resetRowCount"_s; },
    });
    App::SearchBar *bar = form->searchBar();

    // Enter and "Ara" search with the box's text.
    QTest::keyClicks(bar->araedit(), u"filtre"_s);
    QTest::keyClick(bar->araedit(), Qt::Key_Return);
    bar->araButton()->click();
    // Typed "filtre" reaches the search as "FILTRE". Enter and "Ara" each search once.
    EXPECT_EQ(calls, (QStringList{u"search FILTRE"_s, u"search FILTRE"_s})) << "the desktop's capitals";

    struct Case
    {
        bool open;
        QString captionAfter;
        QStringList calls;
    };
    // With an open table, Temizle empties it and the count leaves the caption: "12=Stok Listesi"
    // becomes "Stok Listesi". Without one, only the filter and row count are reset.
    const Case cases[] = {
        {true, u"Stok Listesi"_s, {u"empty"_s, u"clearFilter"_s, u"resetRowCount"_s}},
        // Without an open table the caption stays as it is.
        {false, u"12=Stok Listesi"_s, {u"clearFilter"_s, u"resetRowCount"_s}},
    };
    for (const Case &c : cases) {
        calls.clear();
        open = c.open;
        form->tabs()->setCaption(TabId::StokListesi, u"12=Stok Listesi"_s);
        form->tabs()->setCurrent(TabId::Sepet);
        bar->araedit()->setText(u"FILTRE"_s);
        // Focus starts on the button, so focus in the box afterwards proves Temizle moved it.
        bar->temizleButton()->setFocus();
        bar->temizleButton()->click();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(form->tabs()->caption(TabId::StokListesi), c.captionAfter);
        // Either way, Temizle brings the stock tab to the front and empties the box.
        EXPECT_EQ(form->tabs()->current(), TabId::StokListesi);
        EXPECT_TRUE(bar->araedit()->text().isEmpty());
        EXPECT_TRUE(bar->araedit()->hasFocus());
    }

    // While a search runs the box is disabled: "Ara" and "Temizle" do nothing.
    calls.clear();
    form->tabs()->setCaption(TabId::StokListesi, u"12=Stok Listesi"_s);
    form->tabs()->setCurrent(TabId::Sepet);
    bar->araedit()->setText(u"FILTRE"_s);
    // A disabled box stands for a running search. The button clicks and the direct Ara() and
    // Temizle() calls must all do nothing.
    bar->araedit()->setEnabled(false);
    bar->araButton()->click();
    bar->temizleButton()->click();
    form->Ara();
    form->Temizle();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(form->tabs()->caption(TabId::StokListesi), u"12=Stok Listesi"_s);
    EXPECT_EQ(form->tabs()->current(), TabId::Sepet);
    EXPECT_EQ(bar->araedit()->text(), u"FILTRE"_s);
}

TEST_F(MainWindow, MenuItemsOpenTheWebSiteAndAskForTheirWindows)
{
    auto form = signIn(2);
    ASSERT_TRUE(form->signedIn());
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    App::GeneralMenu *menu = form->Genelmenu();

    form->searchBar()->araedit()->setText(u"ABC"_s);
    form->searchBar()->araButton()->setFocus();
    // The fake platform records the opened address. Focus returns to the search box with its text
    // selected.
    menu->webSiteItem()->trigger();
    EXPECT_EQ(m_fake.openedUrls(), QList<QUrl>{QUrl(u"http://www.varseloto.com.tr/"_s)});
    EXPECT_TRUE(form->searchBar()->araedit()->hasFocus());
    EXPECT_EQ(form->searchBar()->araedit()->selectedText(), u"ABC"_s);

    QStringList asked;
    QObject::connect(form.get(), &App::TForm1::mailRequested, form.get(), [&] { asked << u"mail"_s; });
    QObject::connect(form.get(), &App::TForm1::passwordChangeRequested, form.get(), [&] { asked << u"password"_s; });
    QObject::connect(form.get(), &App::TForm1::reportsRequested, form.get(), [&] { asked << u"reports"_s; });
    QObject::connect(form.get(), &App::TForm1::customerChangeRequested, form.get(), [&] { asked << u"customer"_s; });
    // Each item only emits its request signal, in the order triggered. The customer button emits
    // too.
    menu->M1()->trigger();
    menu->N4()->trigger();
    menu->R1()->trigger();
    form->searchBar()->musteritus()->click();
    EXPECT_EQ(asked, (QStringList{u"mail"_s, u"password"_s, u"reports"_s, u"customer"_s}));
    // None of these items shows a dialog of its own.
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

} // namespace
} // namespace AppTest
