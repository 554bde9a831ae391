/*
 * Runs one of two product tabs: a grid whose table a background fetch refills, where a
 * double-click or F4 turns the focused row into a StockRow for the basket or for the equivalents.
 * load() copies the connection, the account number and the customer type, then starts the fetch;
 * finishLoad() puts the result in on the GUI side. m_loading stops the grid's actions while a
 * fetch runs, and m_loadAgain queues one more load for any showings or customer changes that
 * arrive meanwhile.
 */
#include "productlistview.h"

#include "columns.h"
#include "fetch.h"
#include "listrules.h"

#include "client/widgets/datagrid.h"

#include <QAction>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Catalogue {

ProductListView::ProductListView(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_grid(new Widgets::DataGrid(this))
{
    const bool isNew = kind == Kind::New;
    setObjectName(isNew ? u"newListView"_s : u"campaignListView"_s);
    m_grid->setObjectName(isNew ? u"cxGridDBTableView5"_s : u"cxGridDBTableViewkampanyali"_s);
    m_grid->setColumns(isNew ? newListColumns() : campaignListColumns());
    m_grid->setWholeRowSelection(true);
    m_grid->setHeaderHeight(40);
    m_grid->setRowHeight(40);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFilterButtons(true);
    m_grid->setFooterVisible(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    const ProductSource source = isNew ? ProductSource::NewList : ProductSource::CampaignList;
    connect(m_grid, &Widgets::DataGrid::rowActivated, this, [this, source](int tableRow) {
        // Activations are ignored while loading, since the grid is detached and its table is about
        // to be replaced.
        if (m_loading)
            return;
        if (const auto row = stockRowFrom(m_grid->table(), tableRow, source))
            emit addToBasketRequested(*row);
    });
    auto *equivalents = new QAction(u"Muadiller"_s, this);
    equivalents->setObjectName(u"Muadiller1"_s);
    equivalents->setShortcut(QKeySequence(Qt::Key_F4));
    // F4 fires only while focus is inside this view, so each tab's F4 acts on its own grid.
    equivalents->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(equivalents);
    connect(equivalents, &QAction::triggered, this, [this, source] {
        if (m_loading)
            return;
        if (const auto row = stockRowFrom(m_grid->table(), m_grid->currentTableRow(), source))
            emit equivalentsRequested(*row);
    });
    // The new-products grid is sized at every resize, the campaign grid only while enabled.
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] {
        if (m_kind == Kind::New || m_grid->isEnabled())
            KolonBoyutla();
    });
}

ProductListView::~ProductListView() = default;

void ProductListView::setContext(ProductListContext context)
{
    m_context = std::move(context);
}

void ProductListView::load()
{
    if (m_loading) {
        m_loadAgain = true;
        return;
    }
    // Without a connection or a session record there is nothing to fetch with, so the call does
    // nothing.
    if (!m_context.bagc || !m_context.sbilgi)
        return;
    // Read here on the GUI thread: the worker lambda captures these values and the connection
    // copy, never the context itself.
    const qint32 carino = m_context.sbilgi->FCARINO;
    const qint32 musteriTipi = m_context.sbilgi->FMusteriTipi;
    Server::Connection copy = m_context.bagc->copy();
    // Shared between the worker, which fills it, and the completion, which moves out of it.
    auto result = std::make_shared<std::optional<Protocol::ClientTable>>();
    const Kind kind = m_kind;

    Server::FetchSteps steps;
    steps.begin = [this] {
        m_loading = true;
        if (m_context.busy)
            m_context.busy->show();
        m_grid->setEnabled(false);
        m_grid->detach();
    };
    m_task = Server::BackgroundFetch::start(
        this, steps,
        [=, copy = std::move(copy)]() mutable {
            auto fetched = kind == Kind::New ? fetchNewProducts(std::move(copy), carino)
                                             : fetchCampaignProducts(std::move(copy), carino, musteriTipi);
            // The worker returns true when the fetch fails; that flag arrives as hata in the
            // completion, with result left empty.
            if (!fetched)
                return true;
            *result = std::move(fetched).value();
            return false;
        },
        [this, result](bool hata) { finishLoad(hata, *result ? &**result : nullptr); });
}

void ProductListView::finishLoad(bool hata, Protocol::ClientTable *result)
{
    // A failed load keeps what the list showed before, and its caption.
    const bool succeeded = !hata && result;
    if (succeeded)
        m_grid->table() = std::move(*result);
    m_grid->attach();
    m_grid->setEnabled(true);
    KolonBoyutla(); // the new rows' codes and amounts decide the least widths
    if (m_context.busy)
        m_context.busy->hide();
    if (succeeded && m_context.setCaption)
        m_context.setCaption(
            listCaption(m_grid->table().rowCount(), m_kind == Kind::New ? newListTitle() : campaignListTitle()));
    // Cleared before the signal and the queued reload, so the reload's load() starts a fetch
    // instead of only setting the flag again.
    m_loading = false;
    emit loadFinished(succeeded);
    if (m_loadAgain) {
        m_loadAgain = false;
        load();
    }
}

void ProductListView::customerChanged()
{
    if (m_loading) {
        // The answer on its way is the previous customer's: another load follows it.
        m_loadAgain = true;
        return;
    }
    m_grid->detach();
    m_grid->table().clearRows();
    m_grid->attach();
    // The rows go at once and the caption shows the count 0, for example 0=Yeni Stoklar.
    if (m_context.setCaption)
        m_context.setCaption(listCaption(0, m_kind == Kind::New ? newListTitle() : campaignListTitle()));
}

void ProductListView::setColumnRule(const QString &column, bool show)
{
    m_grid->setColumnVisible(column, show);
    m_grid->setColumnOffered(column, show);
}

void ProductListView::KolonBoyutla()
{
    // Wide or narrow follows the screen's width here, not the window's. A 1152-pixel screen fits
    // the columns to their content, while a 1280-pixel screen sizes them by weight; with no screen
    // the width is 0, which counts as narrow.
    const QScreen *shown = screen();
    const int screenWidth = shown ? shown->geometry().width() : 0;
    if (isWideMode(screenWidth))
        m_grid->kolonBoyutla();
    else
        m_grid->fitColumnsToContent();
}

} // namespace Catalogue
