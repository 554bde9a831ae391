/*
 * The basket tab builds a grid of basket lines with a popup menu, a selection bar with the overdue
 * warning label, and a totals panel with "Gönder" and "Excel Kaydet", and connects each control to
 * a member slot. load() fetches the warning and the basket off the UI thread, while SepetYukle
 * reloads on the UI thread and updates the tab caption. Successful adds, changes, deletions,
 * emptying and orders all end in SepetYukle, so the shown table follows the server. The "SEC"
 * flags are written both to the local table and to the server through SepetSecimGuncelle, and the
 * totals are computed from the local table. m_warningRound lets warning answers from an earlier
 * load or customer be ignored.
 */
#include "sepetview.h"

#include "basketcalls.h"
#include "basketcolumns.h"
#include "onaysip.h"
#include "sectoggle.h"
#include "stokayarinti.h"
#include "totalspanel.h"

#include "client/catalogue/equivalents.h"
#include "client/server/tawait.h"
#include "client/session/messagedialog.h"
#include "client/session/statusnote.h"
#include "client/session/tablechecks.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Basket {

using Session::DialogButton;
using Session::DialogKind;

namespace {
// sizeColumns uses kolonBoyutla only on screens wider than this many pixels; on narrower screens,
// or with no screen, the columns are fitted to their content.
constexpr int kNarrowScreen = 1152;

void information(const QString &text)
{
    Session::MessageDialog(text, DialogKind::Information, DialogButton::Ok);
}

// Only an explicit Yes counts; No or closing the dialog returns false.
bool askedYes(const QString &text)
{
    return Session::MessageDialog(text, DialogKind::Question, DialogButton::Yes | DialogButton::No) ==
           DialogButton::Yes;
}
} // namespace

QString untickedBasketText()
{
    return u"Gönderilecek Parça Yok \r\nSepetteki satırlardan hiçbiri işaretli değil: sipariş, işaretli satırlarla verilir.\r\n"
           u"Tüm satırlar işaretlenip sipariş onayına geçilsin mi?"_s;
}

QString failedOrderText()
{
    return u"Sipariş Göndermede Hata\r\nSiparişiniz gönderilmedi; sepetiniz olduğu gibi duruyor."_s;
}

// Only stores the host and builds the widgets; nothing is fetched until load, SepetYukle or
// customerChanged.
SepetView::SepetView(SepetHost host, QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(host))
{
    setObjectName(u"ssepetView"_s);
    buildLayout();
}

SepetView::~SepetView() = default;

void SepetView::buildLayout()
{
    m_grid = new Widgets::DataGrid(this);
    m_grid->setObjectName(u"cxGridDBTableView1"_s);
    m_grid->setColumns(basketColumns());
    m_grid->setWholeRowSelection(false);
    // Each row is as tall as two lines of text.
    m_grid->setRowHeight(m_grid->textRowHeight(2));
    m_grid->setHeaderHeight(40);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFooterVisible(true);

    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupMenu1"_s);
    m_satirDegistir = m_popup->addAction(u"Satır Değiştir"_s);
    m_popup->addSeparator();
    m_satirSil = m_popup->addAction(u"Satır Sil"_s);
    m_popup->addSeparator();
    m_hepsiniSil = m_popup->addAction(u"Hepsini Sil"_s);
    m_grid->setPopupMenu(m_popup);

    // The selection bar `panelsec`.
    auto *panelsec = new QWidget(this);
    panelsec->setObjectName(u"panelsec"_s);
    m_hepsiniSec = new QPushButton(u"Hepsini Seç"_s, panelsec);
    m_secimleriKaldir = new QPushButton(u"Seçimleri Kaldır"_s, panelsec);
    // The "&" gives the button its Alt+H mnemonic; the accessible name is set separately so it
    // carries neither the ampersand nor the ellipsis.
    m_quickOrder = new QPushButton(u"&Hızlı Sipariş…"_s, panelsec);
    m_quickOrder->setObjectName(u"hizlisiparis"_s);
    m_quickOrder->setAccessibleName(u"Hızlı Sipariş"_s);
    m_quickOrder->setToolTip(
        u"Parça kodu ve miktar listesini yapıştırarak ya da dosyadan sepete ekler (Ctrl+Shift+V)"_s);
    m_uyari = new QLabel(panelsec);
    m_uyari->setObjectName(u"lbluyarbakiye"_s);
    m_uyari->setWordWrap(true);
    // The label stays empty, and so takes no visible room, until a warning text arrives in load.
    m_uyari->setStyleSheet(u"color: #d00000; font-weight: bold; font-size: 16px;"_s);
    auto *secLayout = new QHBoxLayout(panelsec);
    secLayout->setContentsMargins(4, 4, 4, 4);
    secLayout->addWidget(m_hepsiniSec);
    secLayout->addWidget(m_secimleriKaldir);
    secLayout->addWidget(m_quickOrder);
    secLayout->addWidget(m_uyari, 1);

    // The totals with "Gönder" and "Excel Kaydet" on their right.
    auto *bottom = new QWidget(this);
    m_totals = new TotalsPanel(bottom);
    // Alt+G sends from anywhere on the basket tab: the typical order needs no mouse.
    m_gonder = new QPushButton(u"&Gönder"_s, bottom);
    m_gonder->setObjectName(u"gonder"_s);
    m_excel = new QPushButton(u"Excel Kaydet"_s, bottom);
    m_excel->setObjectName(u"excelkaydet"_s);
    for (QPushButton *b : {m_gonder, m_excel})
        b->setMinimumSize(130, 44);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_gonder);
    buttons->addWidget(m_excel);
    buttons->addStretch(1);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(4, 0, 4, 4);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_totals);
    bottomLayout->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(panelsec);
    layout->addWidget(bottom);

    // Activation of a row and the SEC filter both go to toggleOrChange, which decides by the
    // focused column whether to flip the flag or open the change dialog.
    connect(m_grid, &Widgets::DataGrid::rowActivated, this, [this](int) { toggleOrChange(); });
    // SecToggle is created with the grid as its QObject parent, so the grid owns it and no pointer
    // needs to be kept here.
    new SecToggle(m_grid, [this] { toggleOrChange(); });
    connect(m_satirDegistir, &QAction::triggered, this, &SepetView::toggleOrChange);
    connect(m_satirSil, &QAction::triggered, this, &SepetView::deleteRow);
    connect(m_hepsiniSil, &QAction::triggered, this, &SepetView::emptyBasket);
    connect(m_hepsiniSec, &QPushButton::clicked, this, [this] { selectAll(1); });
    connect(m_secimleriKaldir, &QPushButton::clicked, this, [this] { selectAll(0); });
    connect(m_gonder, &QPushButton::clicked, this, &SepetView::Gonder);
    connect(m_quickOrder, &QPushButton::clicked, this, &SepetView::quickOrderRequested);
    connect(m_excel, &QPushButton::clicked, this, &SepetView::exportExcel);
    // Sizing requests are ignored while the grid is disabled during a background load; load's end
    // step enables the grid and sizes the columns itself.
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] {
        if (m_grid->isEnabled())
            sizeColumns();
    });
}

void SepetView::sizeColumns()
{
    // screen() can be null before the widget is shown; that case takes the narrow-screen path.
    const QScreen *s = screen();
    if (s && s->geometry().width() > kNarrowScreen)
        m_grid->kolonBoyutla();
    else
        m_grid->fitColumnsToContent();
}

// Changes made through this reference must be followed by tableRowChanged to be repainted, as
// toggleOrChange and selectAll do.
Protocol::ClientTable &SepetView::sepet()
{
    return m_grid->table();
}

// A table with no columns has never been installed. The emptied table that customerChanged
// installs keeps its columns, so it still counts as loaded.
bool SepetView::isLoaded() const
{
    return m_grid->model()->table().columnCount() > 0;
}

void SepetView::installTable(Protocol::ClientTable &&table)
{
    m_grid->setTable(std::move(table));
}

void SepetView::load()
{
    const Server::Connection &bagc = *m_host.bagc;
    const qint32 carino = m_host.sbilgi->FCARINO;

    // 1. The warning is emptied before anything else arrives.
    m_uyari->clear();
    // 2. The overdue warning on its own: it neither waits for the basket nor is awaited.
    const quint64 round = ++m_warningRound;
    // The worker writes the text and the completion reads it later; a failed query leaves it
    // empty, so the label is then set to empty text.
    auto warning = std::make_shared<QString>();
    Server::TAwait::create([warning, copy = bagc.copy(), carino]() mutable {
        Protocol::Expected<QString> text = CariVadeGunGecmismiBul(std::move(copy), carino);
        if (text)
            *warning = *text;
    })->Await(this, [this, warning, round] {
        // An answer of an earlier showing of the tab is not this one's.
        if (round == m_warningRound)
            m_uyari->setText(*warning);
        // Emitted for every answer, stale rounds included.
        emit warningShown();
    });

    // 3. The basket in the background, into a fresh table that the completion swaps in.
    auto fresh = std::make_shared<std::optional<Protocol::ClientTable>>();
    Server::FetchSteps steps;
    // While the fetch runs, the grid is disabled and detached; the end step undoes both in reverse
    // order and then sizes the columns.
    steps.begin = [this] {
        if (m_host.busy)
            m_host.busy(true);
        m_grid->setEnabled(false);
        m_grid->detach();
    };
    steps.end = [this] {
        m_grid->attach();
        m_grid->setEnabled(true);
        sizeColumns(); // the new lines' codes and amounts decide the least widths
        if (m_host.busy)
            m_host.busy(false);
    };
    // The worker's return value is the failure flag: true when fetchBasket gave no table, false
    // once the table is stored. The completion receives it as hata.
    m_loadRun = Server::BackgroundFetch::start(
        this, steps,
        [fresh, copy = bagc.copy(), carino]() mutable {
            Protocol::Expected<Protocol::ClientTable> table = fetchBasket(std::move(copy), carino);
            if (!table)
                return true;
            *fresh = std::move(*table);
            return false;
        },
        [this, fresh, carino](bool hata) {
            // A basket read for the customer before a change of customer is not shown.
            if (!hata && fresh->has_value() && carino == m_host.sbilgi->FCARINO)
                installTable(std::move(**fresh));
            // The caption, totals and sizing are refreshed even after a failure, from whatever
            // table is installed.
            if (m_host.setCaption)
                m_host.setCaption(QString::number(sepet().rowCount()) + u"=Sepet"_s);
            SepetToplamlari();
            emit m_grid->sizingNeeded();
            emit loaded(hata);
        });
}

// Reads the basket on the UI thread and installs it. It returns false when no table came back and
// leaves the shown table untouched.
bool SepetView::SepetYukle()
{
    // The Basket:: qualification is needed because, inside this member, the unqualified name would
    // find the member itself.
    std::optional<Protocol::ClientTable> table = Basket::SepetYukle(*m_host.bagc, m_host.sbilgi->FCARINO);
    if (!table)
        return false;
    installTable(std::move(*table));
    // The tab's count follows every change of the basket at once, not only the next showing.
    if (m_host.setCaption)
        m_host.setCaption(QString::number(sepet().rowCount()) + u"=Sepet"_s);
    return true;
}

void SepetView::customerChanged()
{
    // Bumping the round before clearing ensures that a warning still in flight for the previous
    // customer cannot refill the label.
    ++m_warningRound; // a warning still on its way is the previous customer's
    m_uyari->clear();
    if (!SepetYukle()) {
        // The failure has been reported; the old customer's lines must not stay on show.
        Protocol::ClientTable empty = sepet();
        empty.clearRows();
        installTable(std::move(empty));
    }
    if (m_host.setCaption)
        m_host.setCaption(QString::number(sepet().rowCount()) + u"=Sepet"_s);
    SepetToplamlari();
    emit m_grid->sizingNeeded();
}

void SepetView::SepetToplamlari()
{
    m_totals->display(sepetToplamlari(sepet()));
}

int SepetView::focusedRow() const
{
    return m_grid->currentTableRow();
}

void SepetView::addOrChange(const Catalogue::StockRow &part)
{
    // 1. The basket must be known to tell an add from a change.
    if (!isLoaded() && !SepetYukle())
        return;
    // 3. A part is never added twice: its basket row is changed instead.
    const int row = basketRowOfPart(sepet(), part.stokno);
    if (row >= 0) {
        // The table's current row is moved to the part's line before its change dialog opens.
        sepet().setCurrentRow(row);
        changeRow(row);
        return;
    }
    // 4. Otherwise the add dialog for the product row.
    addPart(part);
}

void SepetView::addPart(const Catalogue::StockRow &part)
{
    stokayarinti dialog(part.stokno, window());
    dialog.setKdv(part.kdv);
    dialog.setTopValues(part.barkod, part.adi, part.finishkod, part.marka, part.model);
    dialog.setKoliAdet(koliAdet(*m_host.bagc, part.stokno));
    dialog.applyUserType(m_host.sbilgi->FMusteriTipi, part.source == Catalogue::ProductSource::CampaignList);
    dialog.applyOpener(Catalogue::openerTexts(part));
    // The search for equivalents starts only for a part missing at both depots that has a
    // non-blank OEM number.
    if (part.outAtBothDepots() && !part.oemno.trimmed().isEmpty()) {
        dialog.offerEquivalents();
        // -1 stays when the search gives no result, which the dialog shows as a failed search.
        // Otherwise it counts the found rows in stock at a depot; for example, three equivalents
        // with two in stock give 2.
        auto inStock = std::make_shared<int>(-1);
        Protocol::TSonucBilgisi session;
        // The worker gets its own TSonucBilgisi filled by Kopyala, and its own connection copy,
        // rather than the host's objects.
        session.Kopyala(*m_host.sbilgi);
        Server::TAwait::create([inStock, part, copy = m_host.bagc->copy(), session = std::move(session)]() mutable {
            if (const auto found = Catalogue::searchEquivalents(std::move(copy), part, std::move(session))) {
                *inStock = 0;
                for (int row = 0; row < found->rowCount(); ++row)
                    *inStock += Catalogue::inStockAtADepot(*found, row) ? 1 : 0;
            }
        })->Await(&dialog, [&dialog, inStock] { dialog.setEquivalentsInStock(*inStock); });
    }
    const int result = dialog.exec();
    // kShowEquivalents is a done() code apart from Accepted: the part is handed on through the
    // signal and nothing is added.
    if (result == stokayarinti::kShowEquivalents) {
        emit equivalentsRequested(part);
        return;
    }
    if (result != QDialog::Accepted)
        return;
    const DialogValues values = dialog.values();
    // Only an answer of 1 reloads the basket and shows the status note; no answer, or any other
    // value, changes nothing on screen.
    const std::optional<qint32> answer = SepetEkle2(*m_host.bagc, *m_host.sbilgi, part, values);
    // Any answer but 1 leaves the basket as shown, without a word.
    if (answer && *answer == 1) {
        SepetYukle();
        Session::showStatus(u"Sepete eklendi: %1 %2, %3 adet"_s.arg(part.barkod, part.adi).arg(values.quantity));
    }
}

void SepetView::changeRow(int row)
{
    // The dialog is filled from the row's own values instead of a catalogue row.
    const BasketLine line = basketLineFromRow(sepet(), row);
    stokayarinti dialog(line.stokno, window());
    dialog.setWindowTitle(u"Sepet Satırını Değiştir"_s);
    // The button says what it does here: the row is changed, nothing is added.
    dialog.siparisEkleButton()->setText(u"Değiştir"_s);
    dialog.setTopValues(line.barkod, line.stokadi, line.finishkod, line.marka, line.model);
    dialog.setKdv(line.kdv);
    dialog.setKoliAdet(koliAdet(*m_host.bagc, line.stokno));
    // Passing false means the rates follow only whether prices are editable, with no campaign-list
    // hiding.
    dialog.applyUserType(m_host.sbilgi->FMusteriTipi, false);
    dialog.applyOpener(Catalogue::basketOpenerTexts(line.birimfiyat, line.oran, line.kdv));
    // This must come after setKoliAdet so the value is clamped to the package range; for example,
    // a package of 12 and a line quantity of 5 show 12.
    dialog.setQuantity(line.miktar);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DialogValues values = dialog.values();
    // Only the quantity and the price come from the dialog; the row keeps its own rates.
    if (SepetGuncelle2(*m_host.bagc, *m_host.sbilgi, line, values.quantity, values.price)) {
        SepetYukle();
        Session::showStatus(
            u"Sepet satırı değiştirildi: %1 %2, %3 adet"_s.arg(line.barkod, line.stokadi).arg(values.quantity));
    }
}

void SepetView::toggleOrChange()
{
    const int row = focusedRow();
    if (row < 0 || !isLoaded())
        return;
    Protocol::ClientTable &table = sepet();
    table.setCurrentRow(row);
    const QModelIndex focused = m_grid->view()->currentIndex();
    const int column = focused.isValid() ? focused.column() : -1;
    // This is the same column-name test that SecToggle uses.
    const bool onSec = column >= 0 && m_grid->model()->column(column).name == u"SEC"_s;
    if (!onSec) {
        changeRow(row);
        return;
    }
    // The model's column index and the table's column index are looked up separately; the flag is
    // written at the table's own index.
    const int sec = table.columnIndex(u"SEC");
    if (sec < 0)
        return;
    // A null flag counts as 0, and any other value is rounded to an integer before
    // toggledSelection is applied.
    const qint32 old = table.isNull(row, sec) ? 0 : qRound(table.number(row, sec));
    const qint32 flag = toggledSelection(old);
    // The line's sirano is what identifies it to the server in SepetSecimGuncelle.
    const qint32 sirano = basketLineFromRow(table, row).sirano;
    // The local table is changed and the row repainted before the server call; afterwards the
    // totals are recomputed from the local table.
    table.setValue(row, sec, flag);
    m_grid->model()->tableRowChanged(row);
    Basket::SepetSecimGuncelle(*m_host.bagc, sirano, flag);
    SepetToplamlari();
}

void SepetView::deleteRow()
{
    const int row = focusedRow();
    if (row < 0 || !isLoaded())
        return;
    sepet().setCurrentRow(row);
    // The line is read before the question, from the row that was current when the action fired.
    const BasketLine line = basketLineFromRow(sepet(), row);
    if (!askedYes(u"Satırı silmek istiyor musunuz "_s))
        return;
    // When the deletion fails, the basket is not reloaded and no message is shown here.
    if (!SepetSatirSil(*m_host.bagc, *m_host.sbilgi, line))
        return;
    SepetYukle();
    information(u"Satır silindi !"_s);
}

void SepetView::emptyBasket()
{
    if (!Session::tableHasRows(sepet()))
        return;
    // Anything but "Evet" (the close box included) keeps the basket.
    if (!askedYes(u"Tüm Sepeti Silmek İstiyor musunuz "_s))
        return;
    if (!SepetHepsiniSil(*m_host.bagc, *m_host.sbilgi))
        return;
    // Unlike deleteRow, the message comes before the reload.
    information(u"Sepet Silindi !"_s);
    SepetYukle();
}

// Every row gets the same flag, with one server call per row. Without a SEC column nothing
// changes, but the totals and search focus are still refreshed.
void SepetView::selectAll(qint32 flag)
{
    Protocol::ClientTable &table = sepet();
    const int sec = table.columnIndex(u"SEC");
    if (sec >= 0) {
        for (int row = 0; row < table.rowCount(); ++row) {
            table.setValue(row, sec, flag);
            m_grid->model()->tableRowChanged(row);
            Basket::SepetSecimGuncelle(*m_host.bagc, basketLineFromRow(table, row).sirano, flag);
        }
    }
    SepetToplamlari();
    if (m_host.focusSearch)
        m_host.focusSearch();
}

void SepetView::Gonder()
{
    // An empty basket only warns. Rows with no tick lead to the offer to tick all, and declining
    // ends here. With at least one tick, the flow goes straight to confirmation.
    if (!Session::anyRowSelected(sepet())) {
        if (!Session::tableHasRows(sepet())) {
            Session::MessageDialog(u"Gönderilecek Parça Yok "_s, DialogKind::Warning, DialogButton::Ok);
            return;
        }
        // Lines that are there but not ticked: say what is missing and offer to tick them all.
        if (!askedYes(untickedBasketText()))
            return;
        selectAll(1);
    }
    // The confirmation dialog receives the grand total as shown in the totals panel and the
    // current overdue warning text.
    std::unique_ptr<ONAYSIP> onay = std::make_unique<ONAYSIP>(m_totals->geneltoplaml()->text(), *m_host.sbilgi,
                                                              m_uyari->text(), *m_host.bagc, window());
    if (onay->exec() != QDialog::Accepted)
        return;
    const std::optional<bool> placed =
        SiparisKaydet(*m_host.bagc, *m_host.sbilgi, onay->td(), onay->kt(), onay->aciklama(), onay->KN());
    // The dialog is destroyed after SiparisKaydet has read its values, before any message box
    // appears.
    onay.reset();
    // Both no answer and false fall through to the failure message.
    if (placed && *placed) {
        QString sent = u"Siparişiniz Gönderildi !"_s;
        // The order number is appended only when placedOrderNumber returns one.
        if (const std::optional<qint32> number = placedOrderNumber(*m_host.bagc, *m_host.sbilgi))
            sent += u"\r\nSipariş No: "_s + QString::number(*number);
        // The ordered lines have left the basket: it is fetched again at once, so that the
        // badge, the ticks and the totals behind the message are already right.
        if (SepetYukle())
            SepetToplamlari();
        // Listeners are told about the order before the modal message blocks.
        emit orderPlaced();
        information(sent);
        return;
    }
    Session::MessageDialog(failedOrderText(), DialogKind::Error, DialogButton::Ok);
}

void SepetView::exportExcel()
{
    // The file name is asked through m_ask, which setFileNameQuestion can replace.
    Widgets::exportGridToSpreadsheet(*m_grid, m_ask);
}

} // namespace Basket
