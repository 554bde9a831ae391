/*
 * Lists a customer's earlier orders and turns the focused row into actions. The view opens an
 * order's detail itself, and it only emits signals for a reorder, the balances and all orders,
 * leaving them to whatever is connected. load fetches the orders on a copy of the main connection
 * in the background and formats the money there. On completion it sets the table, fits the columns
 * and then fixes the two note columns at a set width. focusedOrder reads IDNO from the focused row
 * and is the condition for both siparisiIncele and tekrarSiparis.
 */
#include "oncekiview.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "ayrintisiparis.h"
#include "windowsizing.h"

#include "client/widgets/datagrid.h"

#include <QMenu>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace Account {

namespace {
// This is the fixed width, in pixels, of both note columns after every load, so long notes do not
// widen them.
constexpr int kNoteWidth = 200;
}

OncekiView::OncekiView(AccountHost host, QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(host))
    , m_grid(new Widgets::DataGrid(this))
    , m_menu(new QMenu(this))
{
    setObjectName(u"soncekiView"_s);
    configureGrid(m_grid, u"cxGridDBTableView2"_s);
    m_grid->setColumns(oncekiColumns());
    // A width of 0 from oncekiWidth leaves that column at the grid's default.
    for (const Widgets::ColumnSpec &column : oncekiColumns()) {
        if (const int width = oncekiWidth(column.name))
            m_grid->setColumnWidth(column.name, width);
    }

    m_menu->setObjectName(u"poponceki"_s);
    m_s1 = m_menu->addAction(u"Siparişi İncele"_s);
    m_menu->addSeparator();
    m_bakiyeler = m_menu->addAction(u"Sipariş Bakiyeleriniz"_s);
    m_menu->addSeparator();
    m_t1 = m_menu->addAction(u"Tüm Siparişler"_s);
    m_menu->addSeparator();
    m_tekrar = m_menu->addAction(u"Tekrar Sipariş"_s);
    m_tekrar->setObjectName(u"tekrarsiparis"_s);
    m_tekrar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The shortcut responds only while the focus is in the grid or one of its children.
    m_tekrar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The grid carries the action, so Ctrl+R works on a focused order without the menu.
    m_grid->addAction(m_tekrar);
    m_grid->setPopupMenu(m_menu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    connect(m_grid, &Widgets::DataGrid::rowActivated, this, [this](int) { siparisiIncele(); });
    connect(m_s1, &QAction::triggered, this, &OncekiView::siparisiIncele);
    // The view does nothing about these two entries itself; it only forwards them as signals.
    connect(m_bakiyeler, &QAction::triggered, this, &OncekiView::balancesRequested);
    connect(m_t1, &QAction::triggered, this, &OncekiView::allOrdersRequested);
    connect(m_tekrar, &QAction::triggered, this, &OncekiView::tekrarSiparis);
}

void OncekiView::load()
{
    auto fresh = std::make_shared<std::optional<Protocol::ClientTable>>();
    m_loadRun = Server::BackgroundFetch::start(
        this, gridLoadSteps(m_grid, m_host.busy),
        [fresh, copy = m_host.bagc->copy(), carino = m_host.sbilgi->FCARINO]() mutable {
            Protocol::Expected<Protocol::ClientTable> table = fetchOrders(std::move(copy), carino);
            if (!table)
                return true;
            table->applyMoneyFormat();
            *fresh = std::move(*table);
            return false;
        },
        [this, fresh](bool hata) {
            // A failed load keeps the rows of the last one that succeeded.
            if (!hata && fresh->has_value())
                m_grid->setTable(std::move(**fresh));
            // The columns are refitted even after a failed load. The note widths are set after the
            // fit, because the fit would otherwise size them to their content.
            m_grid->fitColumnsToContent();
            m_grid->setColumnWidth(u"VERENINNOTU"_s, kNoteWidth);
            m_grid->setColumnWidth(u"ALANNOTU"_s, kNoteWidth);
            emit loaded(hata);
        });
}

// Returns nothing when there is no focused row, no IDNO column or a null IDNO.
std::optional<qint32> OncekiView::focusedOrder() const
{
    const int row = m_grid->currentTableRow();
    if (row < 0)
        return std::nullopt;
    const Protocol::ClientTable &onceki = m_grid->table();
    const int idno = onceki.columnIndex(u"IDNO");
    if (idno < 0 || onceki.isNull(row, idno))
        return std::nullopt;
    return qint32(onceki.integer(row, idno));
}

void OncekiView::siparisiIncele()
{
    if (const std::optional<qint32> order = focusedOrder())
        ayrinti_siparis::open(window(), *m_host.bagc, *m_host.sbilgi, *order);
}

void OncekiView::tekrarSiparis()
{
    // Only the order's IDNO is sent; whatever is connected to reorderRequested does the reorder.
    if (const std::optional<qint32> order = focusedOrder())
        emit reorderRequested(*order);
}

} // namespace Account
