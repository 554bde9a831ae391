/*
 * Shows a customer's statement in a grid and opens the document behind a row. Header sorting is
 * off, so the rows stay in the order the server sends, which the running balance follows; fixed
 * widths and a 15-pixel font apply to every load. load fetches the statement on a copy of the main
 * connection in the background, computes the running balance and the money format there, and hands
 * the finished table to the grid on completion. hareketIncele reads TURADI and IDNO of the focused
 * row and opens the invoice or collection detail that documentKind picks.
 */
#include "ekstreview.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "accountmath.h"
#include "ayrintifatura.h"
#include "ayrintitahsilat.h"
#include "windowsizing.h"

#include "client/widgets/datagrid.h"

#include <QMenu>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace Account {

EkstreView::EkstreView(AccountHost host, QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(host))
    , m_grid(new Widgets::DataGrid(this))
    , m_menu(new QMenu(this))
{
    setObjectName(u"sccariekstreView"_s);
    configureGrid(m_grid, u"cxGridDBTableView3"_s);
    m_grid->setSortingByHeader(false);
    m_grid->setColumns(ekstreColumns());
    for (const Widgets::ColumnSpec &column : ekstreColumns()) {
        // A width of 0 from ekstreWidth leaves that column at the grid's default.
        if (const int width = ekstreWidth(column.name))
            m_grid->setColumnWidth(column.name, width);
    }
    QFont font = m_grid->font();
    font.setPixelSize(15);
    m_grid->setFont(font);

    m_menu->setObjectName(u"popekstre"_s);
    m_h1 = m_menu->addAction(u"Hareket İncele"_s);
    m_grid->setPopupMenu(m_menu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    connect(m_grid, &Widgets::DataGrid::rowActivated, this, [this](int) { hareketIncele(); });
    connect(m_h1, &QAction::triggered, this, &EkstreView::hareketIncele);
}

void EkstreView::load()
{
    // The worker fills this and the completion moves the table out. After a failure it stays
    // empty.
    auto fresh = std::make_shared<std::optional<Protocol::ClientTable>>();
    m_loadRun = Server::BackgroundFetch::start(
        this, gridLoadSteps(m_grid, m_host.busy),
        [fresh, copy = m_host.bagc->copy(), carino = m_host.sbilgi->FCARINO]() mutable {
            Protocol::Expected<Protocol::ClientTable> table = fetchStatement(std::move(copy), carino);
            // Returning true reports a failure, and the completion receives it as hata.
            if (!table)
                return true;
            // The running balance is computed on the worker's own table before anyone sees it,
            // so a long statement does not hold up the window.
            runningBalance(*table);
            table->applyMoneyFormat();
            *fresh = std::move(*table);
            return false;
        },
        [this, fresh](bool hata) {
            // A failed load leaves the grid's previous rows in place.
            if (!hata && fresh->has_value())
                m_grid->setTable(std::move(**fresh));
            emit loaded(hata);
        });
}

void EkstreView::hareketIncele()
{
    const int row = m_grid->currentTableRow();
    if (row < 0)
        return;
    const Protocol::ClientTable &ekstre = m_grid->table();
    const int turadi = ekstre.columnIndex(u"TURADI");
    const int idno = ekstre.columnIndex(u"IDNO");
    // Without either column nothing can be opened, so the row is ignored.
    if (turadi < 0 || idno < 0)
        return;
    // A null IDNO is passed on as id 0.
    const qint32 id = ekstre.isNull(row, idno) ? 0 : qint32(ekstre.integer(row, idno));
    switch (documentKind(ekstre.text(row, turadi))) {
    case DocumentKind::Invoice: ayrinti_fatura::open(window(), *m_host.bagc, *m_host.sbilgi, id); break;
    case DocumentKind::Collection: ayrinti_tahsilat::open(window(), *m_host.bagc, id); break;
    case DocumentKind::None: break;
    }
}

} // namespace Account
