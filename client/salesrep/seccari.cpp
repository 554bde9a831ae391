/*
 * Runs the modal window in which the representative finds and chooses a customer: a row of state
 * buttons with counters, an uppercase search box, a customer grid beside a card of the focused
 * row, a popup of reports, and Seç and Vazgeç. Lists and reports are fetched on a worker through
 * TAwait with copies of the connection and of the session record, while the counters and the final
 * permission check run on the window's own connection and wait. A successful Seç writes the
 * customer into the caller's record and accepts; chooseCustomer fills the counters, runs the
 * window and returns whether a customer was taken.
 */
#include "seccari.h"

#include "customercardbox.h"
#include "tarihsec.h"

#include "client/resources/resources.h"
#include "client/server/tawait.h"
#include "client/session/documentdownload.h"
#include "client/session/messagedialog.h"
#include "client/session/programexit.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "client/widgets/tablemodel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace SalesRep {

namespace {

// A function-local static, empty until setBalancesOpener is called, and shared by every window.
BalancesOpener &balancesOpener()
{
    static BalancesOpener opener;
    return opener;
}

// What the representative reads over each column, instead of the table's column names.
QString customerCaption(const QString &name)
{
    // A name with no entry is shown as it is, so a column with no entry here still gets a heading.
    static const QHash<QString, QString> captions = {
        {u"CARINO"_s, u"Cari No"_s},
        {u"CARIKOD"_s, u"Cari Kodu"_s},
        {u"CARIADI"_s, u"Cari Adı"_s},
        {u"SATICISI"_s, u"Satıcısı"_s},
        {u"TLBAKIYE"_s, u"Bakiye (TL)"_s},
        {u"DURUM"_s, u"Durum"_s},
        {u"OZELKOD"_s, u"Özel Kod"_s},
        {u"KOD1"_s, u"Kod 1"_s},
        {u"KOD2"_s, u"Kod 2"_s},
        {u"KOD3"_s, u"Kod 3"_s},
        {u"KOD4"_s, u"Kod 4"_s},
        {u"KOD5"_s, u"Kod 5"_s},
        {u"TEL1"_s, u"Telefon 1"_s},
        {u"TEL2"_s, u"Telefon 2"_s},
        {u"ILCE"_s, u"İlçe"_s},
        {u"IL"_s, u"İl"_s},
        {u"GSM"_s, u"Cep Telefonu"_s},
        {u"SEPET"_s, u"Sepet"_s},
        {u"YETKILI"_s, u"Yetkili"_s},
        {u"INDIRIM"_s, u"İndirim"_s},
        {u"VADE"_s, u"Vade"_s},
        {u"VADEKONTROLGUN"_s, u"Vade Kontrol (Gün)"_s},
        {u"VADEKONTROLAY"_s, u"Vade Kontrol (Ay)"_s},
        {u"VERGIDAIRESI"_s, u"Vergi Dairesi"_s},
        {u"VERGINO"_s, u"Vergi No"_s},
        {u"ADRES1"_s, u"Adres 1"_s},
        {u"ADRES2"_s, u"Adres 2"_s},
        {u"ANAGRUP"_s, u"Ana Grup"_s},
        {u"ALTGRUP"_s, u"Alt Grup"_s},
        {u"FAX1"_s, u"Faks 1"_s},
        {u"FAX2"_s, u"Faks 2"_s},
        {u"EMAIL"_s, u"E-posta"_s},
        {u"ALINDI"_s, u"Alındı"_s},
        {u"ONAYLANDI"_s, u"Onaylandı"_s},
        {u"GORULDU"_s, u"Görüldü"_s},
        {u"HAZIRLANDI"_s, u"Hazırlandı"_s},
        {u"PARCALIHAZIRLANDI"_s, u"Parçalı Hazırlandı"_s},
        {u"SEVKEDILDI"_s, u"Sevk Edildi"_s},
    };
    return captions.value(name, name);
}

std::vector<Widgets::ColumnSpec> customerColumns()
{
    const auto column = [](const QString &name, bool visible, int weight = 1) {
        Widgets::ColumnSpec c;
        c.name = name;
        c.caption = customerCaption(name);
        c.visible = visible;
        c.weight = weight;
        return c;
    };
    std::vector<Widgets::ColumnSpec> columns;
    // The order pushed here is the column order of the grid. CARINO is kept but hidden, and
    // CARIADI has the largest weight, 5.
    columns.push_back(column(u"CARINO"_s, false));
    columns.push_back(column(u"CARIKOD"_s, true, 2));
    // The footer under the code column shows a count of the rows.
    columns.back().summary = Widgets::Summary::Count;
    columns.push_back(column(u"CARIADI"_s, true, 5));
    columns.push_back(column(u"SATICISI"_s, true, 2));
    columns.push_back(column(u"TLBAKIYE"_s, true, 2));
    columns.push_back(column(u"DURUM"_s, true));
    for (const QString &name : {u"OZELKOD"_s, u"KOD1"_s, u"KOD2"_s, u"KOD3"_s, u"KOD4"_s, u"KOD5"_s, u"TEL1"_s,
                                u"TEL2"_s, u"ILCE"_s, u"IL"_s, u"GSM"_s})
        columns.push_back(column(name, false));
    columns.push_back(column(u"SEPET"_s, true));
    for (const QString &name :
         {u"YETKILI"_s, u"INDIRIM"_s, u"VADE"_s, u"VADEKONTROLGUN"_s, u"VADEKONTROLAY"_s, u"VERGIDAIRESI"_s,
          u"VERGINO"_s, u"ADRES1"_s, u"ADRES2"_s, u"ANAGRUP"_s, u"ALTGRUP"_s, u"FAX1"_s, u"FAX2"_s, u"EMAIL"_s})
        columns.push_back(column(name, false));
    for (const QString &name : {u"ALINDI"_s, u"ONAYLANDI"_s, u"GORULDU"_s, u"HAZIRLANDI"_s, u"PARCALIHAZIRLANDI"_s})
        columns.push_back(column(name, true));
    columns.push_back(column(u"SEVKEDILDI"_s, false)); // the server sends it too
    return columns;
}

struct ButtonSpec
{
    CustomerState state;
    const char16_t *name;
    const char16_t *hint;
    const char16_t *icon;
};

// The order here is the left-to-right order of the buttons after the "all" button, and every
// CustomerState value appears once, so stateButton finds a button for each.
const ButtonSpec kStateButtons[] = {
    {CustomerState::Basket, u"sepettus", u"Sipariş sepetinde \r\nstok olan carileri listeler.", u"basket"},
    {CustomerState::Received, u"alinditus", u"Yeni Alınan \r\nSiparişleri Listeler", u"received"},
    {CustomerState::Approved, u"onaylanditus", u"Onaylanan Siparişler", u"approved"},
    {CustomerState::Seen, u"goruldutus", u"Görülen Siparişler", u"seen"},
    {CustomerState::PartlyPrepared, u"parcalihazirlandi", u"Eksik Hazırlanan siparişler", u"partlyprepared"},
    {CustomerState::Prepared, u"hazirlanditus", u"Hazırlanan Siparişler", u"prepared"},
    {CustomerState::Shipped, u"sevktus", u"Sevk Edilen Siparişler", u"shipped"},
};

QPushButton *pictureButton(const QString &name, const QString &hint, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(Resources::icon(u"icons/salesrep/"_s + icon + u".svg"_s), QString(), parent);
    button->setObjectName(name);
    QString tip = hint;
    // The hints carry "\r\n" line breaks; the tooltip gets plain newlines instead.
    button->setToolTip(tip.replace(u"\r\n"_s, u"\n"_s));
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(48, 40);
    // Not auto-default, so Enter is never taken by a button the focus is not on; keyPressEvent
    // decides what Enter does.
    button->setAutoDefault(false);
    return button;
}

} // namespace

void setBalancesOpener(BalancesOpener opener)
{
    // Takes effect for windows built afterwards: buildLayout reads the opener once to decide
    // whether the balances item is shown.
    balancesOpener() = std::move(opener);
}

// bag and bilgim are kept as references: Seç writes the choice into the caller's own record, so
// both must outlive the window.
seccari::seccari(Server::Connection &bag, Protocol::TSonucBilgisi &bilgim, ChoiceMode mode, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
    , m_bag(bag)
    , m_bilgim(bilgim)
    , m_mode(mode)
{
    setObjectName(u"seccari"_s);
    setWindowTitle(u"Cari Seçimi"_s);
    setModal(true);
    buildLayout();
}

seccari::~seccari() = default;

void seccari::buildLayout()
{
    m_all = pictureButton(u"sBitBtn2"_s, u"Tüm Carileri Listeler"_s, u"all"_s, this);
    // Clears the search text and searches again, with the empty text.
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_search->clear();
        Ara();
    });
    auto *top = new QHBoxLayout;
    top->addWidget(m_all);
    for (const ButtonSpec &entry : kStateButtons) {
        QPushButton *button = pictureButton(QString::fromUtf16(entry.name), QString::fromUtf16(entry.hint),
                                            QString::fromUtf16(entry.icon), this);
        // Each button's state is captured by value, so every click lists its own state.
        connect(button, &QPushButton::clicked, this, [this, state = entry.state] { listState(state); });
        m_stateButtons.append({entry.state, button});
        top->addWidget(button);
    }
    m_search = new Session::UppercaseEdit(this);
    m_search->setObjectName(u"NEdit1"_s);
    m_search->setPlaceholderText(u"Cari kodu, adı, yetkilisi, ili veya ilçesi"_s);
    m_search->setMinimumWidth(180);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::returnPressed, this, &seccari::Ara);
    // The filter catches Down in the box and sends the keyboard to the grid; see eventFilter.
    m_search->installEventFilter(this);
    top->addSpacing(8);
    top->addWidget(m_search, 1);

    m_grid = new Widgets::DataGrid(this);
    m_grid->setObjectName(u"cxGrid1"_s);
    m_grid->setColumns(customerColumns());
    m_grid->setWholeRowSelection(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFooterVisible(true);
    m_grid->setColumnCustomisation(true);
    m_grid->setGroupColumn({});
    // Following the focused row keeps m_focused and the card in step with the grid; activating a
    // row does the same as pressing Seç.
    connect(m_grid, &Widgets::DataGrid::currentRowChanged, this, &seccari::focusedRowChanged);
    connect(m_grid, &Widgets::DataGrid::rowActivated, this, [this](int) { Sec(); });

    m_card = new CustomerCardBox(this);
    // Hidden until a row is focused; the grid takes all extra width, since only it has a stretch
    // factor.
    m_card->setVisible(false);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_card);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);

    m_popup = new QMenu(this);
    QAction *summary = m_popup->addAction(u"Cari Özeti Göster"_s);
    summary->setObjectName(u"C1"_s);
    connect(summary, &QAction::triggered, this, [this] { showReport(Report::CustomerSummary); });
    m_popup->addSeparator();
    m_balances = m_popup->addAction(u"Bakiyelerini Göster"_s);
    m_balances->setObjectName(u"B1"_s);
    connect(m_balances, &QAction::triggered, this, &seccari::showBalances);
    QAction *balancesSeparator = m_popup->addSeparator();
    // Without the balances window the item and its separator are left out.
    m_balances->setVisible(bool(balancesOpener()));
    balancesSeparator->setVisible(bool(balancesOpener()));
    QAction *table = m_popup->addAction(u"Cari Alış Satış Tablosu (Satıcılı)"_s);
    table->setObjectName(u"CariAlSatTablosuSatcl1"_s);
    connect(table, &QAction::triggered, this, [this] { showReport(Report::PurchasesAndSales); });
    QAction *receivables = m_popup->addAction(u"Cari Toplu Alacak Vadeleri"_s);
    receivables->setObjectName(u"CariTopluAlacakVadeleri1"_s);
    connect(receivables, &QAction::triggered, this, [this] { showReport(Report::ReceivablesByDueDate); });
    m_grid->setPopupMenu(m_popup);

    m_sec = new QPushButton(u"Seç"_s, this);
    m_sec->setObjectName(u"secButton"_s);
    m_sec->setMinimumSize(110, 34);
    m_sec->setAutoDefault(false);
    connect(m_sec, &QPushButton::clicked, this, &seccari::Sec);
    m_vazgec = new QPushButton(u"Vazgeç"_s, this);
    m_vazgec->setObjectName(u"vazgecButton"_s);
    m_vazgec->setMinimumSize(110, 34);
    m_vazgec->setAutoDefault(false);
    connect(m_vazgec, &QPushButton::clicked, this, &seccari::Vazgec);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_sec);
    bottom->addStretch(1);
    bottom->addWidget(m_vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(bottom);

    setTabOrder(m_search, m_grid);
    setTabOrder(m_grid, m_sec);
    setTabOrder(m_sec, m_vazgec);
    m_search->setFocus();
}

QPushButton *seccari::stateButton(CustomerState state) const
{
    for (const auto &[s, button] : m_stateButtons) {
        if (s == state)
            return button;
    }
    // Reached only for a state that has no button.
    return nullptr;
}

void seccari::SepetSayisiYaz()
{
    // Runs on the window's own connection and waits for the answer.
    const auto count = basketCount(m_bag, m_bilgim);
    if (!count) {
        failedCounters(count.error().message);
        return;
    }
    // A count below one leaves the basket button without a number.
    stateButton(CustomerState::Basket)->setText(basketCounterCaption(*count));
}

void seccari::failedCounters(const QString &text)
{
    // Both counters fail alike when the server is away: the user is told once.
    if (text == m_countersFailure)
        return;
    m_countersFailure = text;
    Session::plainMessage(text, Session::DialogKind::Error);
}

void seccari::TusSonuclari()
{
    const auto counts = stateCounts(m_bag, m_bilgim);
    if (!counts) {
        failedCounters(counts.error().message);
        return;
    }
    // The basket is not among these; its count comes from SepetSayisiYaz.
    const std::pair<CustomerState, qint32> captions[] = {
        {CustomerState::Received, counts->FAlindi},     {CustomerState::Approved, counts->FOnaylandi},
        {CustomerState::Seen, counts->FGoruldu},        {CustomerState::PartlyPrepared, counts->FParcaliHazirlandi},
        {CustomerState::Prepared, counts->FHazirlandi}, {CustomerState::Shipped, counts->FSevkEdildi},
    };
    for (const auto &[state, count] : captions)
        stateButton(state)->setText(stateCounterCaption(count));
}

void seccari::Ara()
{
    const QString typed = m_search->text();
    // The text is captured when the search starts, so typing during a slow search does not change
    // what is asked.
    load([typed](Server::Connection &bag,
                 const Protocol::TSonucBilgisi &record) { return searchCustomers(bag, record, typed); },
         true);
}

void seccari::listState(CustomerState state)
{
    load([state](Server::Connection &bag,
                 const Protocol::TSonucBilgisi &record) { return customersInState(bag, record, state); },
         true);
}

void seccari::load(
    std::function<Protocol::Expected<Protocol::ClientTable>(Server::Connection &, const Protocol::TSonucBilgisi &)>
        fetch,
    bool keepSearchFocus)
{
    // The call runs on a worker with its own connection and record copies, so the window
    // stays responsive over a long list; only the newest request's answer is shown.
    const int generation = ++m_generation;
    // m_running counts requests in flight, reports included: the busy cursor appears with the
    // first and goes with the last, so a search started during another keeps the cursor until both
    // have answered.
    if (m_running++ == 0)
        setCursor(Qt::BusyCursor);
    // Shared by the worker, which fills it, and the completion callback on the window, which reads
    // it; it stays empty if the task ends without an answer.
    auto result = std::make_shared<std::optional<Protocol::Expected<Protocol::ClientTable>>>();
    auto task = Server::TAwait::create([result, fetch = std::move(fetch), connection = m_bag.copy(),
                                        record = m_bilgim]() mutable { result->emplace(fetch(connection, record)); });
    task->Await(this, [this, result, generation, keepSearchFocus] {
        if (--m_running == 0)
            unsetCursor();
        // A stale answer still counts down m_running but is dropped; so is an empty result.
        if (generation != m_generation || !result->has_value())
            return;
        showTable(std::move(**result), keepSearchFocus);
    });
}

void seccari::showTable(Protocol::Expected<Protocol::ClientTable> result, bool keepSearchFocus)
{
    if (!result) {
        // The list and the card keep what they showed.
        Session::plainMessage(result.error().message, Session::DialogKind::Error);
        emit loaded(false);
        return;
    }
    // Money columns are formatted before the table goes to the grid.
    result->applyMoneyFormat();
    m_grid->setTable(std::move(*result));
    m_grid->fitColumnsToContent();
    // The first row shown (the list may be sorted by a column), not the answer's first row.
    Widgets::TableModel *model = m_grid->model();
    // Model rows whose tableRow is negative are skipped; only a row backed by the table is made
    // current.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (const int tableRow = model->tableRow(row); tableRow >= 0) {
            m_grid->setCurrentTableRow(tableRow);
            break;
        }
    }
    // Called directly so the card follows the new table whatever row ends up current, and hides
    // when there is none, as for an empty list.
    focusedRowChanged(m_grid->currentTableRow());
    // Typing stays in the search box, with the old text selected so the next text typed replaces
    // it.
    if (keepSearchFocus) {
        m_search->selectAll();
        m_search->setFocus();
    }
    emit loaded(true);
}

void seccari::focusedRowChanged(int tableRow)
{
    // A row outside the current table clears the focused customer, so Seç and the reports have
    // nothing to act on.
    if (tableRow < 0 || tableRow >= m_grid->table().rowCount()) {
        m_focused.reset();
        m_card->setVisible(false);
        return;
    }
    m_focused = cardOfRow(m_grid->table(), tableRow);
    m_card->show(*m_focused);
}

const CustomerCard *seccari::focused() const
{
    // The pointer stays valid until the next focus change replaces m_focused.
    return m_focused ? &*m_focused : nullptr;
}

void seccari::Sec()
{
    const CustomerCard *customer = focused();
    // Nothing happens when no row is focused or the row's customer number is not above 0; the
    // window stays open.
    if (!customer || customer->carino <= 0)
        return;
    // The list may be older than the customer's assignment: the server has the last word.
    if (const auto confirmed = confirmCustomer(m_bag, m_bilgim, customer->carino); !confirmed) {
        // The window stays open after the warning, so another customer can be chosen.
        Session::MessageDialog(u"Bu cari seçilemedi.\r\n"_s + confirmed.error().message, Session::DialogKind::Warning,
                               Session::DialogButton::Ok);
        return;
    }
    // Its result is not checked: carino was tested above, so the record is written.
    applyChoice(m_bilgim, *customer);
    accept();
}

void seccari::Vazgec()
{
    // At login cancelling ends the program with exit code 0 instead of just closing the window.
    if (m_mode == ChoiceMode::AtLogin) {
        Session::exitProgram(0);
        return;
    }
    reject();
}

void seccari::showReport(Report report)
{
    const auto request = reportRequest(report, focused(), m_bilgim);
    if (!request)
        return;
    // The date dialog asks for one date or two, as the request says; cancelling it sends nothing.
    const auto dates = tarihsec::ask(this, request->twoDates);
    if (!dates)
        return;
    if (m_running++ == 0)
        setCursor(Qt::BusyCursor);
    auto result = std::make_shared<std::optional<Protocol::Expected<Protocol::Stream>>>();
    // Unlike lists, reports carry no generation: every answer that arrives is handed on, even when
    // several were asked for.
    auto task = Server::TAwait::create(
        [result, request = *request, dates = *dates, connection = m_bag.copy(), record = m_bilgim]() mutable {
            result->emplace(fetchReport(connection, record, request, dates.first, dates.second));
        });
    // The file name is captured by value for the completion callback.
    task->Await(this, [this, result, fileName = request->fileName] {
        if (--m_running == 0)
            unsetCursor();
        // An empty result is ignored; otherwise the Expected goes to saveAndOpenDocument as it is,
        // error or stream.
        if (result->has_value())
            Session::saveAndOpenDocument(fileName, **result);
    });
}

void seccari::showBalances()
{
    const CustomerCard *customer = focused();
    if (!customer || !balancesOpener())
        return;
    // The opener gets a copy carrying the focused customer's number, so the window's own record
    // keeps its customer.
    Protocol::TSonucBilgisi record;
    record.Kopyala(m_bilgim);
    record.FCARINO = customer->carino;
    balancesOpener()(this, m_bag, record);
}

void seccari::placeOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar and borders) counts in the size, so the window ends 50 pixels
    // before the work area's right and bottom edges as well.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    // Example: a 1920×1040 work area at the origin gives the outer rectangle (50, 50, 1820×940);
    // with a 30-pixel title bar and 1-pixel borders the window's own geometry becomes (51, 80,
    // 1818×909).
    const QRect outer(area.left() + 50, area.top() + 50, area.width() - 100, area.height() - 100);
    setGeometry(outer.marginsRemoved(frame));
}

void seccari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This first pass runs before the frame is known; the queued second pass runs from the event
    // loop with the real margins.
    placeOnScreen();
    // The window manager decorates the window only once it is mapped: place it again then.
    QTimer::singleShot(0, this, &seccari::placeOnScreen);
    // The search box takes the keyboard each time the window is shown.
    m_search->setFocus();
}

// Down in the search box carries the keyboard to the list's focused row (its first after a
// search), so that a customer is found, chosen with the arrows and taken with Enter.
bool seccari::eventFilter(QObject *watched, QEvent *event)
{
    // Only Down in the search box, and only while the list has data rows; any other key, or Down
    // over an empty list, goes on to the box.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && m_grid->model()->dataRowCount() > 0) {
        // Without a current row, the first shown data row is made current before the grid takes
        // focus.
        if (m_grid->currentTableRow() < 0)
            m_grid->setCurrentTableRow(m_grid->model()->tableRow(0));
        m_grid->view()->setFocus(Qt::TabFocusReason);
        // Returning true keeps the key from the search box.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void seccari::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter searches in the box and chooses in the grid (each handles it); on a button it
        // presses the button. It never chooses by default from elsewhere.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        // Enter is consumed here either way, so QDialog's default-button handling never runs.
        return;
    case Qt::Key_Escape:
        // Escape closes the window when opened from the main window; at login, where closing
        // ends the program, it takes "Vazgeç" or the close box.
        if (m_mode == ChoiceMode::FromMainWindow)
            reject();
        // At login Escape is swallowed here rather than passed to QDialog, which would reject the
        // window.
        return;
    default: QDialog::keyPressEvent(event);
    }
}

bool chooseCustomer(QWidget *owner, Server::Connection &bag, Protocol::TSonucBilgisi &bilgim, ChoiceMode mode)
{
    seccari window(bag, bilgim, mode, owner);
    // The counters are read synchronously before the window is shown, so their error messages can
    // appear before it does.
    window.SepetSayisiYaz();
    window.TusSonuclari();
    // True only when Seç accepted; Vazgeç or Escape from the main window rejects, giving false.
    return window.exec() == QDialog::Accepted;
}

} // namespace SalesRep
