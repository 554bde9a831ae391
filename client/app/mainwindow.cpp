/*
 * Builds the main window and runs the login inside its constructor. The widgets and the menu and
 * search-bar connections come first. The session record then gets this computer's identity, and
 * the connection gets the server's host and port; both go to the login step. Only after a sign-in
 * are the user type applied, the header's form restored and the start-up task started. Search-bar
 * actions reach the stock list only through hooks it installs, and each hook is checked before
 * use. The header's folded or full form is kept per user in an ini file, or else follows the
 * window's height.
 */
#include "mainwindow.h"

#include "deskkeys.h"
#include "generalmenu.h"
#include "headerpanel.h"
#include "searchbar.h"
#include "statuslegend.h"

#include "client/platform/identity.h"
#include "client/platform/services.h"
#include "client/server/serversession.h"
#include "client/session/folders.h"
#include "client/session/messagedialog.h"
#include "client/session/messagewindow.h"
#include "client/session/programexit.h"
#include "client/session/statusnote.h"
#include "client/session/uppercaseedit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace App {

namespace {
constexpr int kTickerHeight = 40;
// Below this height the header folds to one line unless its user has chosen otherwise.
constexpr int kFoldBelowHeight = 900;

// The header's form each user chose with its button, kept in ekran.ini beside ayar.ini.
QString screenSettingsPath()
{
    return Session::applicationDataFolder() + u"/ekran.ini"_s;
}
// Percent-encoding keeps a name's '/' and other reserved characters from opening ini groups: for
// user "A/B" the key is "A%2FB/baslikDar", and an empty name uses "-".
QString headerKey(const QString &user)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(user.isEmpty() ? u"-"_s : user)) + u"/baslikDar"_s;
}
} // namespace

std::optional<bool> rememberedHeaderFold(const QString &user)
{
    const QSettings settings(screenSettingsPath(), QSettings::IniFormat);
    // An absent key gives an invalid QVariant and so no value; any stored value is read back as a
    // bool.
    const QVariant value = settings.value(headerKey(user));
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

void rememberHeaderFold(const QString &user, bool folded)
{
    QSettings settings(screenSettingsPath(), QSettings::IniFormat);
    settings.setValue(headerKey(user), folded);
}

TForm1::TForm1(LoginStep login, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"Form1"_s);
    buildLayout();
    connectActions();

    // 1. No opening advertisements are known yet.
    m_acilisadet = 0;
    // 2. Captions and the message font.
    setWindowTitle(u"Varsel Otomotiv B2B Programı"_s);
    Session::MessageWindow::setFontPointSize(15);
    QGuiApplication::setApplicationDisplayName(u"Varsel Otomotiv B2B"_s);
    // 3. The session record with this computer's identity.
    m_sbilgi = Protocol::TSonucBilgisi();
    m_sbilgi.FBilgiSayarAdi = Platform::computerName();
    m_sbilgi.FBilgisayarKullanici = Platform::userName();
    m_sbilgi.FIcip = Platform::localAddress();
    m_sbilgi.FBILGISAYARID = Platform::computerIdentifier();
    // 4. The main connection: the host is still empty here, the login sets it.
    m_bagc.setHostName(Server::ServerSession::instance().serverHost());
    m_bagc.setPort(QString::number(Server::ServerSession::defaultPort()));
    // 5. The web site's host in the general menu.
    Genelmenu()->setWebSiteCaption(webSiteHost());
    // 6. The login (which ends the program unless somebody signs in), then the user type.
    if (!login || !login(m_bagc, m_sbilgi))
        return;
    m_signedIn = true;
    applyUserType(m_sbilgi.FMusteriTipi);
    // Read only after the login, since the key is the signed-in user's name.
    m_headerChoice = rememberedHeaderFold(m_sbilgi.FADI);
    foldHeader();
    // 7. The start-up task, in the background.
    installStartupSteps();
    // Started last, so its steps run with the user type already applied; the handle returned is
    // what startupRun gives out.
    m_startupRun = m_startup.start(this, m_bagc, m_sbilgi);
}

TForm1::~TForm1()
{
    // Clears the sink installed in connectActions, whose lambda captures this window, so later
    // status notes do not reach a destroyed search bar.
    Session::installStatusSink({});
}

void TForm1::buildLayout()
{
    m_header = new HeaderPanel(this);
    m_searchBar = new SearchBar(this);
    m_tabs = new TabHost(this);
    m_legend = new StatusLegend(this);
    m_ticker = new QWidget(this);
    m_ticker->setObjectName(u"tickerStrip"_s);
    m_ticker->setAttribute(Qt::WA_StyledBackground);
    m_ticker->setFixedHeight(kTickerHeight);
    auto *tickerLayout = new QVBoxLayout(m_ticker);
    tickerLayout->setContentsMargins(0, 0, 0, 0);
    tickerLayout->setSpacing(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_searchBar);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_legend);
    layout->addWidget(m_ticker);

    // The size the window comes back to from maximized: centred on the screen.
    resize(1280, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Bounded by the available area so that on a screen smaller than 1280 by 800 the window
        // still fits, then centred there.
        QRect frame(QPoint(), size().boundedTo(screen->availableGeometry().size()));
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
}

void TForm1::connectActions()
{
    connect(m_searchBar, &SearchBar::searchRequested, this, &TForm1::Ara);
    connect(m_searchBar, &SearchBar::clearRequested, this, &TForm1::Temizle);
    connect(m_searchBar, &SearchBar::customerChangeRequested, this, &TForm1::customerChangeRequested);
    connect(m_header, &HeaderPanel::collapseToggled, this, [this](bool folded) {
        // A press fixes the choice for this user, both in memory and in ekran.ini; from then on
        // resizes no longer fold or unfold the header.
        m_headerChoice = folded;
        rememberHeaderFold(m_sbilgi.FADI, folded);
    });
    new DeskKeys(this);
    Session::installStatusSink([this](const QString &text) { m_searchBar->showNote(text); });

    GeneralMenu *menu = Genelmenu();
    connect(menu->M1(), &QAction::triggered, this, &TForm1::mailRequested);
    connect(menu->N4(), &QAction::triggered, this, &TForm1::passwordChangeRequested);
    connect(menu->webSiteItem(), &QAction::triggered, this, &TForm1::openWebSite);
    connect(menu->G1(), &QAction::triggered, this, &TForm1::close);
    connect(menu->R1(), &QAction::triggered, this, &TForm1::reportsRequested);
}

GeneralMenu *TForm1::Genelmenu() const
{
    return m_searchBar->Genelmenu();
}

void TForm1::applyUserType(qint32 musteriTipi)
{
    m_rules = App::userTypeRules(musteriTipi);
    m_searchBar->musteritus()->setVisible(m_rules.customerButton);
    Genelmenu()->R1()->setVisible(m_rules.reportsItem);
    if (!m_rules.campaignTab)
        m_tabs->withdraw(TabId::KampanyaliStoklar);
}

std::vector<ColumnRule> TForm1::columnRules(ListId list) const
{
    std::vector<ColumnRule> result;
    for (const ColumnRule &rule : m_rules.columns) {
        if (rule.list == list)
            result.push_back(rule);
    }
    return result;
}

void TForm1::AnaBilgiAl()
{
    m_header->fill(m_sbilgi);
}

void TForm1::Ara()
{
    if (!m_searchBar->araedit()->isEnabled())
        return;
    // The hook is unset until the stock list installs it, and the search then does nothing.
    if (m_stockList.search)
        m_stockList.search();
}

void TForm1::Temizle()
{
    Session::UppercaseEdit *araedit = m_searchBar->araedit();
    if (!araedit->isEnabled())
        return;
    // Only an open table is emptied and gets its plain tab title back; the tab switch, filter
    // clearing, box clearing and row-count reset happen either way, and any unset hook is skipped.
    if (m_stockList.isOpen && m_stockList.isOpen()) {
        if (m_stockList.empty)
            m_stockList.empty();
        m_tabs->setCaption(TabId::StokListesi, tabTitle(TabId::StokListesi));
    }
    m_tabs->setCurrent(TabId::StokListesi);
    if (m_stockList.clearFilter)
        m_stockList.clearFilter();
    araedit->clear();
    araedit->selectAll();
    araedit->setFocus();
    if (m_stockList.resetRowCount)
        m_stockList.resetRowCount();
}

void TForm1::applyCustomerChange()
{
    AnaBilgiAl();
    // The header shows the new customer before the views are told to drop the previous one's data.
    emit customerChanged();
    if (m_stockList.isOpen && m_stockList.isOpen() && m_stockList.empty)
        m_stockList.empty();
    if (m_stockList.resetRowCount)
        m_stockList.resetRowCount();
    // The caption takes a count of 0 in the form count=title, matching the row count that was just
    // reset.
    m_tabs->setCaption(TabId::StokListesi, u"0="_s + tabTitle(TabId::StokListesi));
    m_tabs->setCurrent(TabId::StokListesi);
    Session::UppercaseEdit *araedit = m_searchBar->araedit();
    araedit->selectAll();
    araedit->setFocus();
}

void TForm1::openWebSite()
{
    Platform::services().openUrl(webSiteUrl());
    m_searchBar->araedit()->selectAll();
    m_searchBar->araedit()->setFocus();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The window never closes by itself: either the program ends here or it goes on.
    event->ignore();
    // The event is ignored first, so any answer but Yes leaves the window open; Yes ends the whole
    // program with code 0 rather than closing the window.
    const Session::DialogButton answer =
        Session::MessageDialog(u"Programdan Çıkmak İstiyor musunuz ?"_s, Session::DialogKind::Question,
                               Session::DialogButton::Yes | Session::DialogButton::No, Session::DialogButton::Yes);
    if (answer == Session::DialogButton::Yes)
        Session::exitProgram(0);
}

void TForm1::foldHeader()
{
    // With no remembered choice the height decides: at 800 pixels the header folds, and at 900 or
    // more it stays full.
    m_header->setCollapsed(m_headerChoice.value_or(height() < kFoldBelowHeight));
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize refolds the header only while the user has made no choice.
    if (!m_headerChoice)
        foldHeader();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The search box takes the focus on the first showing only, not each time the window is shown
    // again.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        m_searchBar->araedit()->setFocus();
    }
}

} // namespace App
