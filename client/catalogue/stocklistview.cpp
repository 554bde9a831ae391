/*
 * Runs the stock list tab: a background search for the box's text, the grid that shows the answer,
 * its right-click menu and the equivalents window. search() copies the text, the session record
 * and the connection on the GUI thread; beginSearch() locks the box and the grid, and
 * finishSearch() puts the answer in, unlocks both and sets the caption and the empty-list text.
 * KolonBoyutla() chooses the wide or narrow column plan by the window's width, and m_withdrawn
 * keeps withdrawn columns hidden in both plans and in the equivalents window.
 */
#include "stocklistview.h"

#include "columns.h"
#include "equivalentswindow.h"
#include "fetch.h"
#include "hareketstok.h"
#include "listrules.h"
#include "pricecell.h"
#include "typedfolding.h"

#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"
#include "client/widgets/kolonboyutla.h"

#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalogue {

namespace {

// What an empty answer says: the text searched (a long one cut short) and, for several
// words, that fewer find more.
QString nothingFoundText(const QString &searched)
{
    // A 75-character text, for example, shows its first 60 characters followed by an ellipsis.
    constexpr int kShown = 60;
    // simplified() trims and collapses blanks, so "abc " counts as one word and gets no advice
    // about fewer words.
    const QString text = searched.simplified();
    const QString shown = text.size() > kShown ? text.left(kShown) + u'…' : text;
    const QString found = u"\"%1\" için parça bulunamadı."_s.arg(shown);
    return text.contains(u' ') ? found + u" Daha az kelimeyle arayın."_s : found;
}

} // namespace

StockListView::StockListView(QWidget *parent)
    : QWidget(parent)
    , m_grid(new Widgets::DataGrid(this))
    , m_popstok(new QMenu(this))
{
    setObjectName(u"stockListView"_s);
    m_grid->setObjectName(u"cxGrid1DBTableView1"_s);
    m_grid->setColumns(stockListColumns());
    // The Fiyat Bilgisi column is drawn by paintFiyatBilgisi and given to screen readers through
    // fiyatBilgisiText, instead of showing a plain value.
    m_grid->setCellPainter(kFiyatBilgisi.toString(), paintFiyatBilgisi, fiyatBilgisiText);
    m_grid->setWholeRowSelection(true);
    m_grid->setHeaderHeight(40);
    m_grid->setRowHeight(40);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFilterButtons(true);
    m_grid->setFooterVisible(true);
    m_grid->setPopupMenu(m_popstok);

    m_popstok->setObjectName(u"popstok"_s);
    m_s2 = m_popstok->addAction(u"Sepete Ekle"_s);
    m_s2->setObjectName(u"S2"_s);
    m_popstok->addSeparator();
    m_b1 = m_popstok->addAction(u"Sipariş Bakiyeleriniz"_s);
    m_b1->setObjectName(u"B1"_s);
    m_popstok->addSeparator();
    m_s3 = m_popstok->addAction(u"Siparişleri Göster"_s);
    m_s3->setObjectName(u"S3"_s);
    m_popstok->addSeparator();
    m_hareketler = m_popstok->addAction(u"Stok Hareketleri"_s);
    m_hareketler->setObjectName(u"StokHareketleri1"_s);
    m_popstok->addSeparator();
    m_muadiller = m_popstok->addAction(u"Muadiller"_s);
    m_muadiller->setObjectName(u"Muadiller1"_s);
    m_muadiller->setShortcut(QKeySequence(Qt::Key_F4));
    m_muadiller->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_muadiller); // F4 works on the list without the menu open

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    connect(m_grid, &Widgets::DataGrid::rowActivated, this, &StockListView::requestAddToBasket);
    // Adding from the menu goes through the same checks as a double-click, applied to the grid's
    // current row.
    connect(m_s2, &QAction::triggered, this, [this] { requestAddToBasket(m_grid->currentTableRow()); });
    connect(m_b1, &QAction::triggered, this, &StockListView::orderBalancesRequested);
    connect(m_s3, &QAction::triggered, this, [this] {
        if (const auto row = focusedRow())
            emit orderMovementsRequested(row->stokno);
    });
    connect(m_hareketler, &QAction::triggered, this, &StockListView::showStockMovements);
    connect(m_muadiller, &QAction::triggered, this, &StockListView::showEquivalents);
    // The sizing follows the grid's size, but never while a search runs.
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] {
        // With no search box in the context the sizing always runs; finishSearch sizes the new
        // rows itself.
        if (!m_context.araedit || m_context.araedit->isEnabled())
            KolonBoyutla();
    });
}

StockListView::~StockListView() = default;

void StockListView::setContext(StockListContext context)
{
    m_context = std::move(context);
    installTypedFolding(m_context.araedit);
}

void StockListView::search()
{
    // A search is ignored while another one runs, while the box is locked, or before the box, the
    // connection and the session record are set.
    if (m_searching || !m_context.araedit || !m_context.araedit->isEnabled() || !m_context.bagc || !m_context.sbilgi)
        return;
    // Taken now, on this thread: the worker owns its text, record copy and connection copy.
    const QString text = m_context.araedit->text();
    Protocol::TSonucBilgisi session;
    session.Kopyala(*m_context.sbilgi);
    Server::Connection copy = m_context.bagc->copy();
    // The worker fills it and the completion reads it; an empty optional means the search failed.
    auto result = std::make_shared<std::optional<Protocol::ClientTable>>();

    if (m_context.activateTab)
        m_context.activateTab();
    Server::FetchSteps steps;
    steps.begin = [this] { beginSearch(); };
    m_task = Server::BackgroundFetch::start(
        this, steps,
        [result, text, session = std::move(session), copy = std::move(copy)]() mutable {
            auto found = searchStock(std::move(copy), text, std::move(session));
            if (!found)
                return true;
            *result = std::move(found).value();
            return false;
        },
        [this, result](bool hata) { finishSearch(hata, *result ? &**result : nullptr); });
}

void StockListView::beginSearch()
{
    m_searching = true;
    m_context.araedit->setEnabled(false);
    if (m_context.busy)
        m_context.busy->show();
    // Filters are cleared before the new table arrives, so the answer is never seen through the
    // previous search's column filters.
    m_grid->model()->clearFilters();
    m_grid->detach();
    m_grid->setEnabled(false);
}

void StockListView::finishSearch(bool hata, Protocol::ClientTable *result)
{
    // Unlocked first, so a sizingNeeded during the reset below is no longer held back.
    m_context.araedit->setEnabled(true);
    // The grid is still detached: the new table goes in under it and shows in one reset.
    if (!hata && result)
        m_grid->table() = std::move(*result);
    else
        m_grid->table().clearRows(); // a failed search leaves an empty list
    m_grid->attach();
    m_grid->setEnabled(true);
    KolonBoyutla(); // the new rows' codes and amounts decide the least widths
    m_loadedOnce = true;
    const bool succeeded = !hata && result;
    // m_rowCount keeps the last successful count; a failed search empties the grid but leaves
    // m_rowCount as it was.
    if (succeeded)
        m_rowCount = m_grid->table().rowCount();
    if (m_context.setCaption)
        m_context.setCaption(stockSearchCaption(succeeded, m_grid->table().rowCount()));
    // The box was locked during the search: it still holds what was searched.
    m_grid->view()->setEmptyListText(succeeded ? nothingFoundText(m_context.araedit->text()) : QString());
    m_context.araedit->selectAll();
    m_context.araedit->setFocus();
    if (m_context.busy)
        m_context.busy->hide();
    m_searching = false;
    emit searchFinished(succeeded);
}

bool StockListView::isOpen() const
{
    // True once any search, successful or not, has finished; empty() does not reset it.
    return m_loadedOnce;
}

void StockListView::empty()
{
    m_grid->view()->setEmptyListText(QString());
    // The result matches a failed search: no rows and no empty-list text, while the filters and
    // the caption stay as they were.
    m_grid->detach();
    m_grid->table().clearRows();
    m_grid->attach();
}

void StockListView::clearFilter()
{
    m_grid->model()->clearFilters();
}

void StockListView::setColumnRule(const QString &column, bool show)
{
    // m_withdrawn remembers the rule, so KolonBoyutla and each new equivalents window keep the
    // column hidden.
    if (show)
        m_withdrawn.remove(column);
    else
        m_withdrawn.insert(column);
    m_grid->setColumnVisible(column, show);
    m_grid->setColumnOffered(column, show);
}

void StockListView::KolonBoyutla()
{
    // Here the window's width decides: 1152 is narrow and 1153 is wide.
    const StockListMode mode = stockListMode(window()->width(), m_grid->textRowHeight(2));
    // Updates are off while columns are shown, hidden and resized, so the list repaints once at
    // the end.
    setUpdatesEnabled(false);
    for (const QString &column : mode.priceColumns) {
        // A column the user type withdrew stays hidden in either mode.
        m_grid->setColumnVisible(column, mode.wide && !m_withdrawn.contains(column));
    }
    m_grid->setColumnVisible(kFiyatBilgisi.toString(), mode.showFiyatBilgisi);
    m_grid->setRowHeight(mode.rowHeight);
    if (mode.wide) {
        m_grid->kolonBoyutla();
    } else {
        // The price cell and the OEM columns get their fixed widths first and the other columns
        // share what is left by weight, so the narrow list still fits its window.
        const Widgets::TableModel *model = m_grid->model();
        std::vector<int> weights;
        std::vector<bool> shared;
        std::vector<int> least;
        int fixedWidth = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            const Widgets::ColumnSpec &columnSpec = model->column(c);
            const bool visible = m_grid->isColumnVisible(columnSpec.name);
            const bool isPriceCell = columnSpec.name == kFiyatBilgisi;
            const bool isOem =
                columnSpec.name == u"OEM1"_s || columnSpec.name == u"OEM2"_s || columnSpec.name == u"OEM3"_s;
            // Only visible fixed columns take their width off the top; a 1000-pixel grid with
            // Fiyat Bilgisi (150) and three OEM columns (80 each) leaves 610 for the shared
            // columns.
            if (visible && (isPriceCell || isOem))
                fixedWidth += isPriceCell ? mode.fiyatBilgisiWidth : mode.oemWidth;
            weights.push_back(columnSpec.weight);
            shared.push_back(visible && !isPriceCell && !isOem);
            // Columns that are not shared get a least width of 0, so only the shared ones
            // constrain fitColumnWidths.
            least.push_back(shared.back() ? m_grid->leastWidth(c) : 0);
        }
        const std::vector<int> widths = Widgets::fitColumnWidths(weights, shared, least, m_grid->width() - fixedWidth);
        for (int c = 0; c < model->columnCount(); ++c) {
            // Only shared columns take a computed width; hidden ones keep the width they had.
            if (shared[size_t(c)])
                m_grid->setColumnWidth(model->column(c).name, widths[size_t(c)]);
        }
        // The fixed widths are set on these columns even while they are hidden.
        for (const QString &oem : {u"OEM1"_s, u"OEM2"_s, u"OEM3"_s})
            m_grid->setColumnWidth(oem, mode.oemWidth);
        m_grid->setColumnWidth(kFiyatBilgisi.toString(), mode.fiyatBilgisiWidth);
    }
    setUpdatesEnabled(true);
}

void StockListView::showStockMovements()
{
    const auto row = focusedRow();
    if (!row || !m_context.bagc || !m_context.sbilgi)
        return;
    // Unlike the search, this fetch runs on the GUI thread with the main connection; a failed
    // fetch opens no window.
    auto movements = fetchStockMovements(*m_context.bagc, m_context.sbilgi->FCARINO, row->stokno);
    if (!movements)
        return;
    // Modal and on the stack: exec() returns when the window closes, and the window is destroyed
    // at the end of this scope.
    hareket_stok window(std::move(*movements), this->window());
    window.setPart(row->barkod, row->adi);
    window.exec();
}

void StockListView::showEquivalents()
{
    if (const auto row = focusedRow())
        showEquivalentsOf(*row);
}

void StockListView::showEquivalentsOf(const StockRow &part)
{
    if (!m_context.bagc || !m_context.sbilgi)
        return;
    // The previous window was given WA_DeleteOnClose below, so closing it here also deletes it.
    if (m_equivalents)
        m_equivalents->close(); // one window at a time: the newest question wins
    auto *window = new EquivalentsWindow(part, this->window());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWithdrawnColumns(m_withdrawn);
    connect(window, &EquivalentsWindow::addToBasketRequested, this, &StockListView::addToBasketRequested);
    m_equivalents = window;
    Protocol::TSonucBilgisi session;
    session.Kopyala(*m_context.sbilgi);
    // The load gets its own connection copy and session copy, and open() shows the window without
    // blocking while the load runs.
    window->load(m_context.bagc->copy(), std::move(session));
    window->open();
}

EquivalentsWindow *StockListView::equivalentsWindow() const
{
    return qobject_cast<EquivalentsWindow *>(m_equivalents.data());
}

void StockListView::requestAddToBasket(int tableRow)
{
    // Nothing is added while a search runs, or for a row below 0, as when there is no current row.
    if (m_searching || tableRow < 0)
        return;
    if (const auto row = stockRowFrom(m_grid->table(), tableRow, ProductSource::StockList))
        emit addToBasketRequested(*row);
}

std::optional<StockRow> StockListView::focusedRow() const
{
    if (m_searching)
        return std::nullopt;
    // While a search runs the grid's table is about to change, so no row is read from it.
    return stockRowFrom(m_grid->table(), m_grid->currentTableRow(), ProductSource::StockList);
}

} // namespace Catalogue
