/*
 * Runs the quick order dialog. A list of codes and quantities comes from the text box, a sheet
 * file or an earlier order, and becomes one QuickOrderItem per line. Waiting lines are searched in
 * batches on background tasks, and each batch is written into the result grid as it returns. The
 * user then settles open lines (choosing among matches, accepting an out-of-stock part or taking
 * an equivalent) and sends every ready line to the basket in one background call, whose outcome
 * updates the lines and a report. A generation counter, raised by each new list, lets callbacks
 * from a replaced list return without touching the items. m_inFlight, m_queue and m_adding
 * together make up the busy state that blocks new checks and additions.
 */
#include "quickorderwindow.h"

#include "quickordercolumns.h"

#include "client/server/tawait.h"
#include "client/session/messagedialog.h"
#include "client/session/moneyformat.h"
#include "client/widgets/columnspec.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "client/widgets/sheetreader.h"
#include "client/widgets/xlsxwriter.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace Basket {

using Session::DialogButton;
using Session::DialogKind;

namespace {

// dispatch keeps at most this many batches running. Together with kBatch, at most 20 codes are
// searched at one time; with 23 waiting lines, four batches of 5 start and the last 3 wait until a
// batch returns.
constexpr int kParallel = 4; // searches at once, each on its own connection
// The last batch of a list may be shorter: 12 waiting lines go out as 5, 5 and 2.
constexpr int kBatch = 5;    // codes one worker searches on its connection

// Starts in the documents folder. The empty text Qt returns on cancel is what askAndOpenFile
// treats as "no file".
QString defaultOpenQuestion(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, u"Sipariş Listesi Aç"_s,
                                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                        u"Sipariş listeleri (*.xlsx *.xls *.csv *.txt);;Tüm dosyalar (*)"_s);
}

// Proposes a file name in the documents folder and adds ".xlsx" when the user typed a name without
// it ("liste" becomes "liste.xlsx"). A cancelled dialog stays empty, so nothing is saved.
QString defaultSaveQuestion(QWidget *parent)
{
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(u"Hızlı Sipariş Şablonu.xlsx"_s);
    QString path = QFileDialog::getSaveFileName(parent, u"Şablon Kaydet"_s, start, u"Excel (*.xlsx)"_s);
    if (!path.isEmpty() && !path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        path += u".xlsx"_s;
    return path;
}

// Shows a popup menu with one entry per part and returns the index of the picked entry, or -1 when
// the menu is dismissed. The index is stored in each action's data, so the menu text plays no part
// in the answer.
int askAmong(QWidget *parent, const QString &title, const std::vector<PartMatch> &parts)
{
    QMenu menu(parent);
    menu.setAccessibleName(u"Parça seçimi"_s);
    menu.setTitle(u"Parça seçin"_s);
    menu.addSection(title);
    // Prices are written in Turkish money format, whatever the system locale is.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    for (size_t i = 0; i < parts.size(); ++i) {
        const PartMatch &m = parts[i];
        const QString stock = m.inStock() ? u"stokta var"_s : u"stokta yok"_s;
        // Only the first nine entries get a digit after the ampersand, so keys 1 to 9 pick them
        // directly; later entries are reached with the arrows or the mouse.
        QAction *a = menu.addAction(u"&%1  %2 – %3 – %4 – %5 – %6"_s.arg(i < 9 ? QString::number(i + 1) : QString(),
                                                                         m.row.barkod, m.row.adi, m.row.marka,
                                                                         Session::moneyText(m.netFiyat, tr), stock));
        a->setData(int(i));
    }
    // The menu opens a quarter across and a third down the dialog, so it does not cover the grid's
    // right-hand columns. Without a parent it opens at the mouse pointer.
    const QPoint at = parent ? parent->mapToGlobal(QPoint(parent->width() / 4, parent->height() / 3)) : QCursor::pos();
    QAction *picked = menu.exec(at);
    return picked ? picked->data().toInt() : -1;
}

// Offers the line's matches for the code the user entered; the returned index is an index into
// item.matches.
int defaultChoiceQuestion(QWidget *parent, const QuickOrderItem &item)
{
    return askAmong(parent, u"'%1' koduna uyan parçalar"_s.arg(item.input.code), item.matches);
}

// Offers the line's equivalents; the returned index is an index into item.equivalents, not
// item.matches.
int defaultEquivalentQuestion(QWidget *parent, const QuickOrderItem &item)
{
    // With no chosen part, the title falls back to the entered code and an empty OE number.
    const PartMatch *part = item.part();
    return askAmong(parent,
                    u"%1 yerine stokta olan muadiller (OE %2)"_s.arg(part ? part->row.barkod : item.input.code,
                                                                     part ? part->row.oemno : QString()),
                    item.equivalents);
}

} // namespace

// The four questions start as the real dialogs and menus; the setters in the header replace them
// so that tests can answer without a user.
QuickOrderWindow::QuickOrderWindow(QuickOrderHost host, QWidget *parent)
    : QDialog(parent)
    , m_host(std::move(host))
    , m_askOpen(defaultOpenQuestion)
    , m_askSave(defaultSaveQuestion)
    , m_askChoice(defaultChoiceQuestion)
    , m_askEquivalent(defaultEquivalentQuestion)
{
    setObjectName(u"hizlisiparis"_s);
    setWindowTitle(u"Hızlı Sipariş"_s);
    setAccessibleName(u"Hızlı Sipariş"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildLayout();
}

// A window destroyed during a search or an addition still holds the application's override cursor;
// this pops it, so the busy cursor does not outlive the dialog.
QuickOrderWindow::~QuickOrderWindow()
{
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void QuickOrderWindow::buildLayout()
{
    auto *help =
        new QLabel(u"Her satıra bir parça: parça kodu ve miktar, aralarında sekme, noktalı virgül, virgül ya da "
                   u"boşluk. Excel'den kopyalayıp yapıştırabilir, bir dosya açabilir ya da yazabilirsiniz."_s,
                   this);
    help->setWordWrap(true);
    auto *listLabel = new QLabel(u"&Liste:"_s, this);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(u"liste"_s);
    m_editor->setAccessibleName(u"Parça kodları ve miktarları"_s);
    m_editor->setAccessibleDescription(u"Her satıra bir parça kodu ve miktarı; Ctrl+Enter ile kontrol edilir"_s);
    m_editor->setPlaceholderText(u"Örnek:\n170400EL22\t4\n8200-768-913;10\nParça Kodu, Miktar"_s);
    // Tab types a tab character, one of the separators the parser accepts, instead of moving
    // focus.
    m_editor->setTabChangesFocus(false);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setMinimumHeight(90);
    listLabel->setBuddy(m_editor);

    m_check = new QPushButton(u"&Kontrol Et"_s, this);
    m_check->setToolTip(u"Listedeki kodları arar (Ctrl+Enter)"_s);
    m_open = new QPushButton(u"&Dosya Aç…"_s, this);
    m_open->setToolTip(u".xlsx, .xls ya da .csv dosyasından liste okur"_s);
    m_template = new QPushButton(u"Şa&blon Kaydet"_s, this);
    m_template->setToolTip(u"\"Parça Kodu\" ve \"Miktar\" başlıklı boş bir Excel dosyası kaydeder"_s);
    for (QPushButton *b : {m_check, m_open, m_template}) {
        // Screen readers get the caption without the mnemonic ampersand and the ellipsis, for
        // example "Dosya Aç".
        b->setAccessibleName(b->text().remove(u'&').remove(u'…'));
        // No button becomes the default, so Enter is handled only by keyPressEvent and never
        // closes the dialog through a default button.
        b->setAutoDefault(false);
        b->setMinimumWidth(140);
    }
    auto *side = new QVBoxLayout;
    side->addWidget(m_check);
    side->addWidget(m_open);
    side->addWidget(m_template);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_editor, 1);
    top->addLayout(side);

    auto *resultLabel =
        new QLabel(u"&Sonuç (Enter: birden çok parçadan seçim, stokta olmayanı yine de ekleme):"_s, this);
    m_grid = new Widgets::DataGrid(this);
    m_grid->setObjectName(u"sonuc"_s);
    m_grid->setAccessibleName(u"Sonuç satırları"_s);
    m_grid->setColumns(quickOrderColumns());
    // The DURUM cell is drawn by paintQuickOrderState from the row's state text, read back from
    // the table.
    m_grid->setCellPainter(u"DURUM"_s, paintQuickOrderState, [](const Protocol::ClientTable &t, int row) {
        return t.text(row, QuickOrderColumn::Durum);
    });
    m_grid->setWholeRowSelection(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSortingByHeader(true);
    // An empty result table with the quick order columns exists from the start, so the grid has
    // its headers before any check.
    m_grid->setTable(quickOrderResultTable());
    // The "Sonuç" mnemonic moves focus into the grid's view, where Enter and F4 act on the current
    // line.
    resultLabel->setBuddy(m_grid->view());
    m_grid->view()->setAccessibleName(u"Sonuç satırları"_s);

    m_origin = new QLabel(this);
    m_origin->setObjectName(u"kaynak"_s);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"ozet"_s);
    m_summary->setAccessibleName(u"Özet"_s);
    m_summary->setWordWrap(true);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    m_add = new QPushButton(u"Sepete &Ekle"_s, this);
    m_add->setObjectName(u"sepeteekle"_s);
    m_add->setAccessibleName(u"Sepete Ekle"_s);
    m_add->setMinimumSize(150, 40);
    // Stays off until showSummary or setBusy finds at least one ready line.
    m_add->setEnabled(false);
    m_close = new QPushButton(u"Kapat"_s, this);
    m_close->setAccessibleName(u"Kapat"_s);
    m_close->setMinimumSize(110, 40);
    for (QPushButton *b : {m_add, m_close})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_origin);
    texts->addWidget(m_summary);
    bottom->addLayout(texts, 1);
    bottom->addWidget(m_add);
    bottom->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(listLabel);
    layout->addLayout(top, 1);
    layout->addWidget(resultLabel);
    layout->addWidget(m_grid, 4);
    layout->addLayout(bottom);

    setTabOrder(m_editor, m_check);
    setTabOrder(m_check, m_open);
    setTabOrder(m_open, m_template);
    setTabOrder(m_template, m_grid->view());
    setTabOrder(m_grid->view(), m_add);
    setTabOrder(m_add, m_close);

    connect(m_check, &QPushButton::clicked, this, &QuickOrderWindow::check);
    connect(m_open, &QPushButton::clicked, this, &QuickOrderWindow::askAndOpenFile);
    connect(m_template, &QPushButton::clicked, this, &QuickOrderWindow::askAndSaveTemplate);
    connect(m_add, &QPushButton::clicked, this, &QuickOrderWindow::addToBasket);
    // Goes through the overridden reject, so Kapat does nothing while lines are being added.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The columns share the width by their weights, none narrower than its caption or values.
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] { m_grid->kolonBoyutla(); });
    // Enter or a double-click on a row leads to the choice or the out-of-stock question for the
    // current line.
    connect(m_grid, &Widgets::DataGrid::rowActivated, this, [this](int) { actOnCurrentLine(); });
    // Both the main Return key and the keypad Enter start a check when pressed with Ctrl.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QuickOrderWindow::check);
    }
    // F4 works only while the grid or one of its children has focus, so it does not fire in the
    // text box.
    auto *equivalents = new QShortcut(QKeySequence(Qt::Key_F4), m_grid, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(equivalents, &QShortcut::activated, this, &QuickOrderWindow::offerEquivalents);
    // As wide as the screen allows up to what the result's columns want, so that the states
    // and notes read whole on a 1366-pixel screen.
    QSize size(1500, 680);
    // The size is clipped to the screen's free area less a margin. With a 1366×728 free area,
    // 1500×680 becomes 1342×680; the 800×480 floor then wins on very small screens.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        size = size.boundedTo(QSize(free.width() - 24, free.height() - 48));
    }
    resize(size.expandedTo(QSize(800, 480)));
    // With no items, the counts give "Eklenecek: 0 · Eklenemez: 0", and the add button stays
    // disabled.
    showSummary();
}

// Enter without modifiers is always consumed here and never reaches QDialog, which would accept
// and close the window. A focused, enabled button is clicked; otherwise Enter does nothing. Other
// keys, Escape among them, take QDialog's usual path.
void QuickOrderWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter must not close the window: it presses the focused button (the list acts on its own).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window counts as busy while a batch or package lookup is running, while codes wait in the
// queue, or while an addition or a reorder read is in progress.
bool QuickOrderWindow::isBusy() const
{
    return m_inFlight > 0 || !m_queue.empty() || m_adding;
}

// The template button is left enabled, because saving a template does not touch the items.
// m_busyCursor keeps the override cursor set and restored in pairs, so repeated setBusy(true)
// calls do not stack cursors.
void QuickOrderWindow::setBusy(bool busy)
{
    m_check->setEnabled(!busy);
    m_open->setEnabled(!busy);
    m_add->setEnabled(!busy && counts().ready > 0);
    if (busy != m_busyCursor) {
        m_busyCursor = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    }
}

// Both Escape and Kapat come here.
void QuickOrderWindow::reject()
{
    // Lines on their way into the basket are not left without their report.
    if (m_adding)
        return;
    QDialog::reject();
}

// A list the parser refuses is only reported: the previous result lines stay as they were.
void QuickOrderWindow::check()
{
    if (isBusy())
        return;
    QuickOrderList list = parseQuickOrderText(m_editor->toPlainText());
    if (!list.refused.isEmpty()) {
        Session::MessageDialog(list.refused, DialogKind::Warning, DialogButton::Ok);
        return;
    }
    start(std::move(list), u"Yapıştırılan liste"_s);
}

// The text is parsed before it is shown, so a refused paste leaves both the box and the results
// unchanged.
void QuickOrderWindow::checkText(const QString &text)
{
    // A refused paste is not put into the box: a megabyte of text would only slow it down.
    QuickOrderList list = parseQuickOrderText(text);
    if (!list.refused.isEmpty()) {
        Session::MessageDialog(list.refused, DialogKind::Warning, DialogButton::Ok);
        return;
    }
    m_editor->setPlainText(text);
    start(std::move(list), u"Yapıştırılan liste"_s);
}

// Each failure (unreadable file, refused list, no codes) shows a warning and returns before the
// box or the results change.
void QuickOrderWindow::openFile(const QString &path)
{
    if (isBusy())
        return;
    Protocol::Expected<std::vector<QStringList>> rows = Spreadsheet::readSheetFile(path);
    if (!rows) {
        Session::MessageDialog(rows.error().message, DialogKind::Warning, DialogButton::Ok);
        return;
    }
    QuickOrderList list = quickOrderFromRows(*rows);
    if (!list.refused.isEmpty()) {
        Session::MessageDialog(list.refused, DialogKind::Warning, DialogButton::Ok);
        return;
    }
    if (list.lines.empty()) {
        Session::MessageDialog(u"Dosyada parça kodu bulunamadı: %1"_s.arg(QDir::toNativeSeparators(path)),
                               DialogKind::Warning, DialogButton::Ok);
        return;
    }
    // The box shows what was read, so that the user can correct a line and check again.
    QString text;
    // The box is rewritten as one "code<TAB>quantity" line per parsed line, so a later "Kontrol
    // Et" reads the same list. Lines merged or skipped by the parser do not come back.
    for (const QuickOrderLine &line : list.lines)
        text += line.code + u'\t' + line.quantityText + u'\n';
    m_editor->setPlainText(text);
    start(std::move(list), u"Dosya: "_s + QFileInfo(path).fileName());
}

void QuickOrderWindow::askAndOpenFile()
{
    // A cleared question means no dialog and no file.
    const QString path = m_askOpen ? m_askOpen(this) : QString();
    if (!path.isEmpty())
        openFile(path);
}

// Writes a sheet with a single header row of the code and quantity captions. The user is told the
// outcome either way, and the return value says whether the file was written.
bool QuickOrderWindow::saveTemplate(const QString &path)
{
    const auto done = Spreadsheet::writeXlsx(
        path, std::vector<QStringList>{QStringList{quickOrderCodeHeader(), quickOrderQuantityHeader()}});
    if (!done) {
        Session::MessageDialog(done.error().message, DialogKind::Error, DialogButton::Ok);
        return false;
    }
    Session::MessageDialog(u"Şablon kaydedildi: %1"_s.arg(QDir::toNativeSeparators(path)), DialogKind::Information,
                           DialogButton::Ok);
    return true;
}

void QuickOrderWindow::askAndSaveTemplate()
{
    const QString path = m_askSave ? m_askSave(this) : QString();
    if (!path.isEmpty())
        saveTemplate(path);
}

// Builds the origin text shown under the grid, for example "Dosya: liste.xlsx: 12 satır, başlık
// satırı atlandı, aynı kodlu 2 satır birleştirildi".
void QuickOrderWindow::start(QuickOrderList list, const QString &origin)
{
    std::vector<QuickOrderItem> items = itemsOf(list);
    QString said = origin + u": %1 satır"_s.arg(items.size());
    if (list.headerSkipped)
        said += u", başlık satırı atlandı"_s;
    if (list.merged > 0)
        said += u", aynı kodlu %1 satır birleştirildi"_s.arg(list.merged);
    startItems(std::move(items), said);
}

// Replaces the whole list. Raising m_generation makes every callback still running for the old
// list return early. Those callbacks never decrement m_inFlight, which is why it is reset to 0
// here.
void QuickOrderWindow::startItems(std::vector<QuickOrderItem> items, const QString &origin)
{
    ++m_generation;
    m_items = std::move(items);
    m_queue.clear();
    m_inFlight = 0;
    m_lastReport.clear();
    m_origin->setText(origin);
    // Only Waiting lines are searched. Lines that already have another state, such as a bad
    // quantity, are shown as they are.
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (m_items[size_t(i)].state == LineState::Waiting)
            m_queue.push_back(i);
    }
    showAllRows();
    showSummary();
    // With nothing to search, resolved is emitted at once, before this call returns.
    if (m_queue.empty()) {
        setBusy(false);
        emit resolved();
        return;
    }
    setBusy(true);
    dispatch();
}

// Starts batches until kParallel are running or the queue is empty. Each returning batch calls
// dispatch again, so the queue drains in batches.
void QuickOrderWindow::dispatch()
{
    while (m_inFlight < kParallel && !m_queue.empty()) {
        const size_t take = std::min<size_t>(kBatch, m_queue.size());
        // Batches take codes from the front of the queue, so results arrive roughly in list order.
        std::vector<int> batch(m_queue.begin(), m_queue.begin() + qsizetype(take));
        m_queue.erase(m_queue.begin(), m_queue.begin() + qsizetype(take));
        std::vector<ResolveRequest> requests;
        for (const int i : batch)
            requests.push_back({m_items[size_t(i)].input.code, m_items[size_t(i)].previousStokno});
        // Shared between the background task and the callback: the task fills it, and the callback
        // reads it on the window's side.
        auto results = std::make_shared<std::vector<Resolution>>();
        ++m_inFlight;
        const quint64 generation = m_generation;
        // The session record is copied into the task by value, so the background search does not
        // read the main window's record while it runs.
        Server::TAwait::create([results, requests = std::move(requests), copy = m_host.bagc->copy(),
                                sbilgi = *m_host.sbilgi]() mutable {
            *results = resolveCodes(std::move(copy), requests, sbilgi);
        })->Await(this, [this, results, batch, generation] {
            if (generation != m_generation)
                return; // a newer list replaced the one this batch was for
            --m_inFlight;
            // Result k belongs to batch item k. If fewer results come back than codes were sent,
            // the remaining items are not updated.
            for (size_t k = 0; k < batch.size() && k < results->size(); ++k) {
                QuickOrderItem &item = m_items[size_t(batch[k])];
                Resolution &r = (*results)[k];
                item.matches = std::move(r.matches);
                item.equivalents = std::move(r.equivalents);
                item.koliadet = r.koliadet;
                item.searchError = r.error;
                // The state is reset to Waiting before settle, so settle decides from the fresh
                // matches and not from an earlier state.
                item.state = LineState::Waiting;
                settle(item);
            }
            showRows(batch);
            showSummary();
            // The last batch to return ends the busy state and emits resolved; any other batch
            // refills the free slot.
            if (m_queue.empty() && m_inFlight == 0) {
                setBusy(false);
                emit resolved();
            } else {
                dispatch();
            }
        });
    }
}

// Reads the lines of order idno in the background and turns them into a new list, numbered from 1
// in the order's line order.
void QuickOrderWindow::reorder(qint32 idno)
{
    if (isBusy())
        return;
    ++m_generation;
    const quint64 generation = m_generation;
    // Starts as an expected holding an empty table; the task overwrites it with the order's lines
    // or an error.
    auto lines = std::make_shared<Protocol::Expected<Protocol::ClientTable>>(Protocol::ClientTable());
    setBusy(true);
    m_adding = true; // nothing else starts while the order is read
    m_origin->setText(u"%1 numaralı sipariş okunuyor…"_s.arg(idno));
    Server::TAwait::create([lines, copy = m_host.bagc->copy(), carino = m_host.sbilgi->FCARINO, idno]() mutable {
        *lines = orderLines(std::move(copy), carino, idno);
    })->Await(this, [this, lines, idno, generation] {
        // Cleared before the generation check, so a replaced read never leaves the window blocked.
        m_adding = false;
        if (generation != m_generation)
            return;
        if (!*lines) {
            setBusy(false);
            m_origin->clear();
            Session::MessageDialog(lines->error().message, DialogKind::Error, DialogButton::Ok);
            return;
        }
        std::vector<QuickOrderItem> items;
        QString text;
        int source = 0;
        for (const ReorderLine &l : reorderLinesOf(**lines)) {
            QuickOrderItem item;
            item.input.source = ++source;
            item.input.code = l.code;
            item.input.quantityText = QString::number(l.quantity);
            item.input.quantity = l.quantity;
            item.previousStokno = l.stokno;
            item.previousNet = l.net;
            // A line whose quantity is below 1 is marked as a bad quantity with the order's number
            // in its note. It is not queued for a search.
            if (l.quantity < 1) {
                item.state = LineState::BadQuantity;
                item.note = u"Siparişteki miktar %1"_s.arg(l.quantity);
            }
            text += l.code + u'\t' + QString::number(l.quantity) + u'\n';
            items.push_back(std::move(item));
        }
        m_editor->setPlainText(text);
        setWindowTitle(u"Tekrar Sipariş – %1 numaralı sipariş"_s.arg(idno));
        // The count in the message is the number of order lines read, including bad-quantity
        // lines.
        startItems(std::move(items),
                   u"Tekrar sipariş: %1 numaralı siparişin %2 satırı, bugünkü fiyatlarla. Fiyatı değişen ve artık "
                   u"bulunmayan satırlar işaretlidir; eklemek için \"Sepete Ekle\"."_s.arg(idno)
                       .arg(source));
    });
}

// currentTableRow is a table row, and table row i was written from m_items[i] by showAllRows. The
// index therefore stays correct when the grid is sorted by a header.
void QuickOrderWindow::actOnCurrentLine()
{
    const int row = m_grid->currentTableRow();
    if (row < 0 || row >= int(m_items.size()) || m_adding)
        return;
    QuickOrderItem &item = m_items[size_t(row)];
    // The choice is offered for an ambiguous line and also for a ready line with several matches,
    // so the user can change an earlier choice. Uncertain lines are left out: their earlier
    // addition may already be in the basket.
    if (item.state == LineState::Ambiguous ||
        (item.matches.size() > 1 && isReady(item.state) && item.state != LineState::Uncertain)) {
        const int match = m_askChoice ? m_askChoice(this, item) : -1;
        if (match >= 0)
            choose(row, match);
        return;
    }
    if (item.state == LineState::OutOfStock) {
        const PartMatch *part = item.part();
        const QString text = u"%1 %2 iki depoda da stokta yok.\r\nYine de sepete eklensin mi?"_s.arg(
            part ? part->row.barkod : item.input.code, part ? part->row.adi : QString());
        if (Session::MessageDialog(text, DialogKind::Question, DialogButton::Yes | DialogButton::No) ==
            DialogButton::Yes) {
            // outOfStockOk lets settle treat the line as addable despite the stock, and the add
            // button is refreshed because the ready count may have grown.
            item.outOfStockOk = true;
            settle(item);
            showRow(row);
            showSummary();
            m_add->setEnabled(counts().ready > 0);
        }
    }
}

// Acts only on an out-of-stock line that has at least one equivalent; any other line ignores F4.
void QuickOrderWindow::offerEquivalents()
{
    const int row = m_grid->currentTableRow();
    if (row < 0 || row >= int(m_items.size()) || m_adding)
        return;
    const QuickOrderItem &item = m_items[size_t(row)];
    if (item.state != LineState::OutOfStock || item.equivalents.empty())
        return;
    const int pick = m_askEquivalent ? m_askEquivalent(this, item) : -1;
    if (pick >= 0)
        chooseEquivalent(row, pick);
}

// Needs a chosen part to replace. Its stock number and barcode are kept on the item, the
// equivalent is appended to matches and chosen as the last match, so the usual package lookup in
// choose runs for it.
void QuickOrderWindow::chooseEquivalent(int row, int equivalent)
{
    if (row < 0 || row >= int(m_items.size()))
        return;
    QuickOrderItem &item = m_items[size_t(row)];
    const PartMatch *part = item.part();
    if (!part || equivalent < 0 || equivalent >= int(item.equivalents.size()))
        return;
    item.equivalentFor = part->row.stokno;
    item.equivalentForCode = part->row.barkod;
    item.matches.push_back(item.equivalents[size_t(equivalent)]);
    choose(row, int(item.matches.size()) - 1);
}

// Out-of-range rows or matches are ignored, which also covers a choice question answering -1.
void QuickOrderWindow::choose(int row, int match)
{
    if (row < 0 || row >= int(m_items.size()))
        return;
    QuickOrderItem &item = m_items[size_t(row)];
    if (match < 0 || match >= int(item.matches.size()))
        return;
    item.chosen = match;
    item.state = LineState::Waiting;
    settle(item); // shows the part at once; the package quantity follows
    // Put back to Waiting after settle, so the line counts as still being searched until its
    // package quantity arrives.
    item.state = LineState::Waiting;
    showRow(row);
    const qint32 stokno = item.matches[size_t(match)].row.stokno;
    // Defaults to 1 until the task writes the part's package quantity.
    auto koli = std::make_shared<qint32>(1);
    // The package lookup counts as in flight, so the window stays busy until it returns.
    ++m_inFlight;
    setBusy(true);
    const quint64 generation = m_generation;
    Server::TAwait::create([koli, copy = m_host.bagc->copy(), stokno]() mutable {
        *koli = packageOf(std::move(copy), stokno);
    })->Await(this, [this, koli, row, match, generation] {
        if (generation != m_generation)
            return;
        --m_inFlight;
        QuickOrderItem &it = m_items[size_t(row)];
        // If the user chose another match while this lookup ran, this lookup's package quantity is
        // ignored. The line waits for the lookup of the newer choice.
        if (it.chosen == match) {
            it.koliadet = *koli;
            settle(it);
        }
        showRow(row);
        showSummary();
        // The busy state ends only if no batch, queued code or other lookup remains.
        setBusy(isBusy());
    });
}

// Sends every ready line that has a part, with the quantity after rounding (item.put), in one
// background call.
void QuickOrderWindow::addToBasket()
{
    if (isBusy())
        return;
    std::vector<AddRequest> requests;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QuickOrderItem &item = m_items[size_t(i)];
        if (!isReady(item.state) || !item.part())
            continue;
        AddRequest r;
        r.item = i;
        r.part = item.part()->row;
        r.quantity = item.put;
        // Uncertain lines carry the basket quantity seen before the broken attempt, so the
        // addition can tell whether the earlier attempt went in; other lines send -1.
        r.basketBefore = item.state == LineState::Uncertain ? item.basketBefore : -1;
        requests.push_back(std::move(r));
    }
    if (requests.empty()) {
        // When nothing is ready, the message tells whether that is because the addable lines have
        // already been added.
        Session::MessageDialog(counts().added > 0
                                   ? u"Listenin eklenebilen satırları sepete eklendi; eklenecek satır kalmadı."_s
                                   : u"Sepete eklenecek satır yok."_s,
                               DialogKind::Information, DialogButton::Ok);
        return;
    }
    m_adding = true;
    setBusy(true);
    m_summary->setText(u"%1 satır sepete ekleniyor…"_s.arg(requests.size()));
    auto outcome = std::make_shared<AddOutcome>();
    const quint64 generation = m_generation;
    Server::TAwait::create([outcome, requests = std::move(requests), copy = m_host.bagc->copy(),
                            sbilgi = *m_host.sbilgi]() mutable {
        *outcome = addLines(std::move(copy), sbilgi, requests);
    })->Await(this, [this, outcome, generation] {
        // added is emitted and the busy state ends even when a newer list has replaced this one;
        // only the line updates are skipped.
        m_adding = false;
        if (generation == m_generation)
            finishAdding(*outcome);
        setBusy(false);
        emit added();
    });
}

// Updates each sent line from its result, reloads the basket once if anything went in, and shows
// the report both as a message and in the summary.
void QuickOrderWindow::finishAdding(const AddOutcome &outcome)
{
    int added = 0, rounded = 0, refusedByServer = 0, notSent = 0, uncertain = 0;
    for (const AddOutcome::Line &line : outcome.lines) {
        QuickOrderItem &item = m_items[size_t(line.item)];
        switch (line.result) {
        case AddResult::Added:
        // A line already in the basket counts as added, so a retry after a lost connection does
        // not add it twice.
        case AddResult::AlreadyThere:
            item.state = LineState::Added;
            ++added;
            // A line counts as rounded when the quantity put differs from the one asked, for
            // example asked 7 and put 10 because of the package quantity.
            if (item.put != item.input.quantity)
                ++rounded;
            break;
        case AddResult::Refused:
            item.state = LineState::Refused;
            item.note = line.message;
            ++refusedByServer;
            break;
        case AddResult::Uncertain:
            item.state = LineState::Uncertain;
            item.basketBefore = line.basketBefore;
            item.note = u"Bağlantı koptu; tekrar \"Sepete Ekle\" denince sepette olup olmadığına bakılır"_s;
            ++uncertain;
            break;
        // Lines that were never sent keep their state, so they stay ready for the next "Sepete
        // Ekle".
        case AddResult::NotSent: ++notSent; break;
        }
    }
    std::vector<int> changed;
    for (const AddOutcome::Line &line : outcome.lines)
        changed.push_back(line.item);
    showRows(changed);
    // The basket is read once, whatever part of the list went in.
    if (added > 0 && m_host.reloadBasket)
        m_host.reloadBasket();
    const QuickOrderCounts c = counts();
    // "Eklenmeyen" takes the refused count over the whole list, not only the lines the server
    // refused. For example, 3 added with 1 rounded and 2 unaddable lines give "Sepete eklenen: 3
    // satır (koli miktarına yuvarlanan: 1). Eklenmeyen: 2 satır."
    QString report = u"Sepete eklenen: %1 satır (koli miktarına yuvarlanan: %2).\r\nEklenmeyen: %3 satır."_s.arg(added)
                         .arg(rounded)
                         .arg(c.refused);
    if (c.merged > 0)
        report += u"\r\nAynı kodlu %1 satır birleştirilerek eklendi."_s.arg(c.merged);
    // After a lost connection, the report starts with the error and ends with the number of lines
    // either not sent or uncertain, which a retry will handle.
    if (!outcome.error.isEmpty()) {
        report =
            u"Sunucu bağlantısı kesildi: %1\r\n"_s.arg(outcome.error) + report +
            u"\r\nGönderilemeyen: %1 satır. \"Sepete Ekle\" ile yeniden deneyin; eklenenler bir daha eklenmez."_s.arg(
                notSent + uncertain);
    } else if (added > 0 && !outcome.basketTicked) {
        report += u"\r\nEklenen satırların bir kısmı seçilemedi; sepette \"Seç\" ile işaretleyin."_s;
    }
    m_lastReport = report;
    showSummary();
    // A warning is shown for a lost connection or a server refusal; otherwise the report is only
    // informational.
    const bool trouble = !outcome.error.isEmpty() || refusedByServer > 0;
    Session::MessageDialog(report, trouble ? DialogKind::Warning : DialogKind::Information, DialogButton::Ok);
}

// Builds a fresh table with one all-null row per item, so table row i always stands for
// m_items[i], then fills every row.
void QuickOrderWindow::showAllRows()
{
    Protocol::ClientTable table = quickOrderResultTable();
    table.reserveRows(int(m_items.size()));
    for (size_t i = 0; i < m_items.size(); ++i) {
        for (int c = 0; c < table.columnCount(); ++c)
            table.appendNull();
        table.endRow();
    }
    m_grid->setTable(std::move(table));
    // Every row written first, then one notice: the grid sums and repaints once, not per row.
    std::vector<int> all(m_items.size());
    std::iota(all.begin(), all.end(), 0);
    showRows(all);
    // The columns are sized once, after all values are in, so they fit the longest caption or
    // value.
    m_grid->kolonBoyutla();
    if (!m_items.empty())
        m_grid->setCurrentTableRow(0);
}

void QuickOrderWindow::showRow(int i)
{
    showRows({i});
}

// Indices outside the table are skipped, which protects against items with no row yet; the rest
// are written and reported in one call.
void QuickOrderWindow::showRows(const std::vector<int> &items)
{
    std::vector<int> shown;
    for (const int i : items) {
        if (i >= 0 && i < m_grid->table().rowCount()) {
            writeRow(i);
            shown.push_back(i);
        }
    }
    m_grid->model()->tableRowsChanged(shown);
}

void QuickOrderWindow::writeRow(int i)
{
    Protocol::ClientTable &t = m_grid->table();
    const QuickOrderItem &item = m_items[size_t(i)];
    const PartMatch *part = item.part();
    // Empty texts become null cells, which the grid shows blank.
    const auto textOrNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    t.setValue(i, QuickOrderColumn::Satir, item.input.source);
    t.setValue(i, QuickOrderColumn::Kod, textOrNull(item.input.code));
    t.setValue(i, QuickOrderColumn::Barkod, part ? QVariant(part->row.barkod) : QVariant());
    t.setValue(i, QuickOrderColumn::Adi, part ? QVariant(part->row.adi) : QVariant());
    t.setValue(i, QuickOrderColumn::Marka, part ? textOrNull(part->row.marka) : QVariant());
    // A quantity of 0 or less is shown blank rather than as a number.
    t.setValue(i, QuickOrderColumn::Istenen, item.input.quantity > 0 ? QVariant(item.input.quantity) : QVariant());
    t.setValue(i, QuickOrderColumn::Konan, item.put > 0 ? QVariant(item.put) : QVariant());
    t.setValue(i, QuickOrderColumn::Fiyat, part ? QVariant(part->netFiyat) : QVariant());
    t.setValue(i, QuickOrderColumn::Durum, stateText(item.state));
    // The state is stored both as text for the painter and as its number in a separate column.
    t.setValue(i, QuickOrderColumn::DurumNo, int(item.state));
    t.setValue(i, QuickOrderColumn::Aciklama, textOrNull(item.note));
}

// Builds the summary from the counts, for example "Aranıyor: 3 · Eklenecek: 5 · Eklenemez: 1". The
// waiting, rounded, merged and added parts appear only when they are non-zero.
void QuickOrderWindow::showSummary()
{
    const QuickOrderCounts c = counts();
    QStringList parts;
    if (c.waiting > 0)
        parts << u"Aranıyor: %1"_s.arg(c.waiting);
    parts << u"Eklenecek: %1"_s.arg(c.ready);
    if (c.rounded > 0)
        parts << u"yuvarlanan: %1"_s.arg(c.rounded);
    parts << u"Eklenemez: %1"_s.arg(c.refused);
    if (c.merged > 0)
        parts << u"birleştirilen: %1"_s.arg(c.merged);
    if (c.added > 0)
        parts << u"Sepete eklendi: %1"_s.arg(c.added);
    QString text = parts.join(u" · "_s);
    if (!m_lastReport.isEmpty())
        text = m_lastReport.split(u"\r\n"_s).join(u' ') + u"\n"_s + text;
    m_summary->setText(text);
    // Keeps the add button in step with the counts each time the summary changes.
    m_add->setEnabled(!isBusy() && c.ready > 0);
}

} // namespace Basket
