/*
 * Builds the balance-orders window: a grid of a customer's open balance lines, a strip naming the
 * status icons and an OrderSummary panel for totals and the focused line's footer, with a popup
 * menu to delete a balance, change its quantity or change its price. BakiyeAlalim reads the list
 * on the main connection, recomputes the totals and focuses a line. Each change of focused line
 * fetches that line's footer in the background and shows it only if it is still current. Every
 * menu action asks or opens a dialog, makes one server call and then reads the list again; a
 * refused call shows the server's text and reads the list too. The mode, together with the
 * customer type, decides the frame, the Kapat button, the legend, the optional columns and the
 * price action.
 */
#include "bakiyesiparisler.h"

#include "accountcolumns.h"
#include "bakiyedegistir.h"
#include "fiyatdegistir.h"
#include "ordersummary.h"
#include "windowsizing.h"

#include "client/resources/resources.h"
#include "client/server/tawait.h"
#include "client/session/messagedialog.h"
#include "client/widgets/datagrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

using Session::DialogButton;
using Session::DialogKind;

namespace {

// Screens wider than this many pixels size the columns with kolonBoyutlaNotBelowContent; narrower
// screens, or no screen at all, fit every column to its content.
constexpr int kNarrowScreen = 1152;

// The strip above the bottom panel that names the status icons.
QWidget *statusLegend(QWidget *parent)
{
    using Resources::StockStatus;
    // Resources are initialised before any status icon is read from them below.
    Resources::initialise();
    auto *strip = new QWidget(parent);
    strip->setObjectName(u"durumAciklamasi"_s);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(u"Durum Açıklaması:    "_s, strip));
    // The array's order is the order shown from left to right; each entry becomes an 18 by 18 icon
    // followed by its caption.
    const std::pair<StockStatus, QString> entries[] = {
        {StockStatus::Mevcut, u" Stok mevcut  "_s},
        {StockStatus::Telefon, u" Telefon Açınız  "_s},
        {StockStatus::Yolda, u" Yolda  "_s},
        {StockStatus::Tedarik, u" Tedarik Sürecinde "_s},
        {StockStatus::OzelSiparis, u" Özel Sipariş  "_s},
        {StockStatus::Yok, u" Yok  "_s},
    };
    for (const auto &[status, text] : entries) {
        auto *icon = new QLabel(strip);
        icon->setPixmap(Resources::stockStatusIcon(status).pixmap(18, 18));
        layout->addWidget(icon);
        layout->addWidget(new QLabel(text, strip));
    }
    // The stretch packs the entries to the left edge.
    layout->addStretch(1);
    // A fixed height keeps the vertical layout from giving the strip any share of spare space,
    // which goes to the grid.
    strip->setFixedHeight(27);
    return strip;
}

// Any answer other than Yes counts as no. deleteBalance passes No as first and changeQuantity
// passes Yes.
bool askedYes(const QString &text, DialogButton first)
{
    return Session::MessageDialog(text, DialogKind::Question, DialogButton::Yes | DialogButton::No, first) ==
           DialogButton::Yes;
}

} // namespace

// m_asagi starts as an empty footer record, which the panel shows until the first footer arrives.
bakiyesiparisler::bakiyesiparisler(Server::Connection &bagim, const Protocol::TSonucBilgisi &bilgi, BalanceMode mode,
                                   QWidget *parent)
    : QDialog(parent)
    , m_bagim(bagim)
    , m_bilgi(bilgi)
    , m_mode(mode)
    , m_grid(new Widgets::DataGrid(this))
    , m_summary(new OrderSummary(this))
    , m_menu(new QMenu(this))
    , m_asagi(std::make_unique<Protocol::TSiparisDipAyrinti>())
{
    setObjectName(u"bakiyesiparisler"_s);
    setWindowTitle(u"Bakiye Siparişler"_s);
    if (mode == BalanceMode::Tab) {
        // In the tab it is a plain part of the page: no frame, no "Kapat".
        setWindowFlags(Qt::Widget);
        m_summary->kapat()->setVisible(false);
    } else {
        // Both the Modal and the Representative mode open as a modal window.
        setModal(true);
    }
    configureGrid(m_grid, u"cxGridDBTableView1"_s);
    m_grid->setColumns(balanceColumns());

    m_menu->setObjectName(u"PopupMenu1"_s);
    m_b1 = m_menu->addAction(u"Bakiyeyi Sil"_s);
    m_menu->addSeparator();
    m_b2 = m_menu->addAction(u"Bakiye Değiştir"_s);
    QAction *separator = m_menu->addSeparator();
    m_f1 = m_menu->addAction(u"Fiyat Değiştir"_s);
    m_grid->setPopupMenu(m_menu);
    // applyRules must run before the separator is set, because it sets F1's visibility. The
    // separator copies it, so a menu without the price action does not end in a separator.
    applyRules();
    separator->setVisible(m_f1->isVisible());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    QWidget *legend = statusLegend(this);
    // In its tab the main window's own legend stands right below: one is enough there.
    legend->setVisible(mode != BalanceMode::Tab);
    layout->addWidget(legend);
    layout->addWidget(m_summary);

    connect(m_b1, &QAction::triggered, this, &bakiyesiparisler::deleteBalance);
    connect(m_b2, &QAction::triggered, this, &bakiyesiparisler::changeQuantity);
    connect(m_f1, &QAction::triggered, this, &bakiyesiparisler::changePrice);
    connect(m_summary->kapat(), &QPushButton::clicked, this, &QDialog::accept);
    // The export works from the grid itself, with the file question excelFileQuestion supplies.
    connect(m_summary->excel(), &QPushButton::clicked, this,
            [this] { Widgets::exportGridToSpreadsheet(*m_grid, excelFileQuestion()); });
    connect(m_grid, &Widgets::DataGrid::currentRowChanged, this, &bakiyesiparisler::focusedRowChanged);
    // BakiyeAlalim emits sizingNeeded after every load, so the columns are sized again for each
    // new table.
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] {
        const QScreen *s = screen();
        if (s && s->geometry().width() > kNarrowScreen)
            kolonBoyutlaNotBelowContent(m_grid);
        else
            m_grid->fitColumnsToContent();
    });
}

bakiyesiparisler::~bakiyesiparisler() = default;

// A column is switched only when its rule is true; otherwise it keeps the state balanceColumns
// gave it. DURUM is the one column a rule hides. show sets visibility and setColumnOffered
// together.
void bakiyesiparisler::applyRules()
{
    const BalanceRules rules = balanceRules(m_mode, m_bilgi.FMusteriTipi);
    const auto show = [this](const QString &column, bool on) {
        m_grid->setColumnVisible(column, on);
        m_grid->setColumnOffered(column, on);
    };
    if (rules.ilkFiyat)
        show(u"ILKFIYAT"_s, true);
    if (rules.eldeki)
        show(u"ELDEKI"_s, true);
    if (rules.alinanVerilen) {
        show(u"ALINANSIPARIS"_s, true);
        show(u"VERILENSIPARIS"_s, true);
    }
    if (rules.hideDurum)
        show(u"DURUM"_s, false);
    // changePrice checks this visibility too, so the rule also holds when that method is called
    // directly.
    m_f1->setVisible(rules.priceChange);
}

bool bakiyesiparisler::BakiyeAlalim()
{
    // The call runs on the main connection and the window waits for its answer. On failure the
    // grid keeps its previous table.
    Protocol::Expected<Protocol::ClientTable> table = BakiyelerVer2(m_bagim, m_bilgi.FCARINO);
    if (!table) {
        Session::plainMessage(table.error().message, DialogKind::Error);
        return false;
    }
    table->applyMoneyFormat();
    // Resetting the remembered line makes the call further down fetch the footer again even when
    // the same line stays focused, since a change may have altered it.
    m_footerIdno = -1;
    m_grid->setTable(std::move(*table));
    m_summary->showTotals(SepetHesapla(m_grid->table()));
    // Until the new fetch answers, the panel shows the footer held so far.
    m_summary->showFooter(*m_asagi, false);
    // The first line is focused after a load, which fetches its footer.
    if (m_grid->table().rowCount() > 0 && m_grid->currentTableRow() < 0)
        m_grid->setCurrentTableRow(m_grid->model()->tableRow(0));
    // This is called directly so that the footer is fetched even if the reload sends no
    // currentRowChanged.
    focusedRowChanged(m_grid->currentTableRow());
    emit m_grid->sizingNeeded();
    emit loaded();
    return true;
}

void bakiyesiparisler::focusedRowChanged(int row)
{
    // With no line at the row (for example a row of -1), the panel keeps the footer it shows.
    const std::optional<BalanceLine> line = balanceLineAt(m_grid->table(), row);
    if (!line)
        return;
    // Focusing the same line again sends no second request.
    if (line->idno == m_footerIdno)
        return;
    m_footerIdno = line->idno;
    // The footer comes on a copy of the connection in the background: moving through the list
    // never waits for it, and an answer for a row that is no longer focused is dropped.
    const quint64 round = ++m_footerRound;
    // The worker and the completion share the result through this pointer, so it lives until both
    // have run.
    auto footer = std::make_shared<Protocol::Expected<Protocol::TSiparisDipAyrinti>>(Protocol::TSiparisDipAyrinti{});
    Server::TAwait::create([footer, copy = m_bagim.copy(), idno = line->idno]() mutable {
        *footer = balanceFooter(std::move(copy), idno);
    })->Await(this, [this, footer, round, idno = line->idno] {
        if (round != m_footerRound)
            return;
        // A footer that cannot be fetched leaves the panel empty rather than showing another order's.
        m_asagi->Kopyala(*footer ? **footer : Protocol::TSiparisDipAyrinti{});
        m_summary->showFooter(*m_asagi, false);
        // The signal carries the line's idno, which is captured when the request starts.
        emit footerShown(idno);
    });
}

std::optional<BalanceLine> bakiyesiparisler::focusedLine() const
{
    return balanceLineAt(m_grid->table(), m_grid->currentTableRow());
}

// Reloading after the warning puts the server's present state in the grid, whatever the refused
// call left behind.
void bakiyesiparisler::refused(const QString &message)
{
    Session::MessageDialog(message, DialogKind::Warning, DialogButton::Ok);
    BakiyeAlalim();
}

// The box opens with No as first. A successful deletion only reloads the list and shows no
// confirmation.
void bakiyesiparisler::deleteBalance()
{
    const std::optional<BalanceLine> line = focusedLine();
    if (!line)
        return;
    if (!askedYes(u"Sipariş Bakiyesini Silmek İstiyor musunuz ?"_s, DialogButton::No))
        return;
    const Protocol::Expected<qint32> done = BakiyeDuzenle(m_bagim, m_bilgi, *line);
    if (!done) {
        refused(done.error().message);
        return;
    }
    BakiyeAlalim();
}

void bakiyesiparisler::changeQuantity()
{
    const std::optional<BalanceLine> line = focusedLine();
    if (!line)
        return;
    if (!askedYes(u"Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"_s, DialogButton::Yes))
        return;
    // "Elimizde:" shows its value for every customer type except 0. The editor's value is already
    // held between 1 and 1000.
    bakiyedegistir window(*line, m_bilgi.FMusteriTipi != 0, this);
    if (window.exec() != QDialog::Accepted)
        return;
    const Protocol::Expected<qint32> done = BakiyeDegistir(m_bagim, m_bilgi, *line, window.adet()->value());
    if (!done) {
        refused(done.error().message);
        return;
    }
    // The confirmation is shown only when the reload succeeded. A failed reload has already shown
    // its own error.
    if (!BakiyeAlalim())
        return;
    Session::MessageDialog(u"Bakiye Değiştirildi !"_s, DialogKind::Information, DialogButton::Ok, DialogButton::Ok);
}

void bakiyesiparisler::changePrice()
{
    // The method is public, so the rule is checked here and not only through the hidden menu
    // action.
    if (!m_f1->isVisible())
        return;
    const std::optional<BalanceLine> line = focusedLine();
    if (!line)
        return;
    // The dialog starts from the line's unit price and its first discount rate.
    fiyatdegistir window(line->birimFiyat, line->indirim1, this);
    if (window.exec() != QDialog::Accepted)
        return;
    const Protocol::Expected<qint32> done =
        BakiyeFiyatDegistir(m_bagim, m_bilgi, *line, window.price(), window.discountRate());
    if (!done) {
        refused(done.error().message);
        return;
    }
    if (!BakiyeAlalim())
        return;
    // As with a quantity change, the text appears only after a successful reload.
    Session::MessageDialog(u"Fiyat Değiştirildi !"_s, DialogKind::Information, Session::DialogButton::Ok);
}

void bakiyesiparisler::reject()
{
    // In Tab mode Escape does nothing. The other modes close as a normal dialog.
    if (m_mode != BalanceMode::Tab)
        QDialog::reject();
}

void bakiyesiparisler::Goster(QWidget *opener)
{
    // The margins are 100 and 150 pixels; sizeToScreen does the sizing and the centring over
    // opener.
    sizeToScreen(this, opener, 100, 150);
}

} // namespace Account
