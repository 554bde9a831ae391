/*
 * A dialog that lists a part's equivalents in the stock list's grid. The constructor builds the
 * title, grid, status line and buttons. load runs searchEquivalents in the background through
 * TAwait, and finish puts the result into the grid, sets the status text and enables "Sepete
 * Ekle". requestAdd, called from that button or from an activated row, turns the chosen row into a
 * StockRow and emits addToBasketRequested. m_loading ties these together: a second load is dropped
 * while one runs, and adds are refused until finish clears it.
 */
#include "equivalentswindow.h"

#include "columns.h"
#include "equivalents.h"
#include "pricecell.h"

#include "client/server/tawait.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/gridview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Catalogue {

EquivalentsWindow::EquivalentsWindow(StockRow part, QWidget *parent)
    : QDialog(parent)
    , m_part(std::move(part))
    , m_title(new QLabel(this))
    , m_state(new QLabel(this))
    , m_grid(new Widgets::DataGrid(this))
    , m_add(new QPushButton(u"Sepete Ekle"_s, this))
    , m_close(new QPushButton(u"Kapat"_s, this))
{
    setObjectName(u"muadiller"_s);
    // Blank parts drop out only at the ends: barcode "A1" with name "Filtre" gives "A1  Filtre",
    // while "A1" with no name gives just "A1".
    const QString named = QStringList{m_part.barkod.trimmed(), m_part.adi.trimmed()}.join(u"  "_s).trimmed();
    setWindowTitle(u"Muadiller - "_s + named);

    QString title = named;
    if (!m_part.marka.trimmed().isEmpty())
        title += u" (%1)"_s.arg(m_part.marka.trimmed());
    // A part without an OE number shows "yok" here, and finish later says why no search was made.
    title += u"  –  OE No: "_s + (m_part.oemno.trimmed().isEmpty() ? u"yok"_s : m_part.oemno.trimmed());
    m_title->setText(title);
    m_title->setAccessibleName(u"Parça"_s);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_state->setObjectName(u"muadildurum"_s);
    m_state->setAccessibleName(u"Durum"_s);
    m_state->setWordWrap(true);

    m_grid->setObjectName(u"muadilgrid"_s);
    m_grid->setAccessibleName(u"Muadil parçalar"_s);
    m_grid->setColumns(stockListColumns());
    // The painter and text function are registered under the owner-drawn column's name, and the
    // column is then kept hidden.
    m_grid->setCellPainter(kFiyatBilgisi.toString(), paintFiyatBilgisi, fiyatBilgisiText);
    m_grid->setColumnVisible(kFiyatBilgisi.toString(), false);
    m_grid->setWholeRowSelection(true);
    m_grid->setHeaderHeight(40);
    m_grid->setRowHeight(40);
    m_grid->setAlternatingRowColors(true);
    m_grid->setFooterVisible(true);
    // Columns are resized whenever the grid asks, and once more after each new table in finish.
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] { m_grid->kolonBoyutla(); });
    connect(m_grid, &Widgets::DataGrid::rowActivated, this, &EquivalentsWindow::requestAdd);

    m_add->setObjectName(u"muadilekle"_s);
    // Stays off until finish finds at least one row.
    m_add->setEnabled(false);
    // Neither button is auto-default, so Enter does not press a button and reaches the grid, where
    // row activation adds the row, as the status text tells the user.
    m_add->setAutoDefault(false);
    m_close->setObjectName(u"kapat"_s);
    m_close->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, [this] { requestAdd(m_grid->currentTableRow()); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_state, 1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Wide enough for the list's columns, within the main window, centred on it.
    QSize size(1600, 520);
    if (parent) {
        // For a 1280×800 main window: min(1600, 1264) by min(520, 720) gives 1264×520; expandedTo
        // then keeps the size at least 640×320 however small the parent is.
        size.setWidth(std::min(size.width(), parent->window()->width() - 16));
        size.setHeight(std::min(size.height(), parent->window()->height() - 80));
    }
    resize(size.expandedTo(QSize(640, 320)));
}

EquivalentsWindow::~EquivalentsWindow() = default;

void EquivalentsWindow::setWithdrawnColumns(const QSet<QString> &columns)
{
    for (const QString &column : columns) {
        m_grid->setColumnVisible(column, false);
        m_grid->setColumnOffered(column, false);
    }
}

void EquivalentsWindow::load(Server::Connection copy, Protocol::TSonucBilgisi session)
{
    // A load started while another is running is ignored.
    if (m_loading)
        return;
    m_loading = true;
    m_add->setEnabled(false);
    m_state->setText(u"Muadiller aranıyor…"_s);
    m_grid->view()->setEmptyListText(QString());
    // The worker lambda and the completion lambda share this result through the pointer; it starts
    // as an empty table, and the worker gets its own copy of m_part instead of reading the
    // dialog's member.
    auto found = std::make_shared<Protocol::Expected<Protocol::ClientTable>>(Protocol::ClientTable());
    Server::TAwait::create([found, copy = std::move(copy), session = std::move(session), part = m_part]() mutable {
        *found = searchEquivalents(std::move(copy), part, std::move(session));
    })->Await(this, [this, found] { finish(std::move(*found)); });
}

void EquivalentsWindow::finish(Protocol::Expected<Protocol::ClientTable> found)
{
    m_loading = false;
    // On failure the grid keeps whatever table it had, and the add button stays off because load
    // disabled it.
    if (!found) {
        m_state->setText(u"Muadiller okunamadı: "_s + found.error().message);
        emit loaded(false);
        return;
    }
    // Counted before the table is moved into the grid, since found is not used after the move.
    int inStock = 0;
    for (int row = 0; row < found->rowCount(); ++row)
        inStock += inStockAtADepot(*found, row) ? 1 : 0;
    const int count = found->rowCount();
    found->applyMoneyFormat();
    m_grid->setTable(std::move(*found));
    m_grid->kolonBoyutla();
    // A part with no OE number gets an empty table without a search, so this case is checked
    // before the zero count.
    if (m_part.oemno.trimmed().isEmpty())
        m_state->setText(u"Bu parçanın OE numarası yok; muadili aranamadı."_s);
    else if (count == 0)
        m_state->setText(u"Bu OE numarasıyla başka parça yok."_s);
    else
        m_state->setText(u"%1 muadil, %2 tanesi stokta. Sepete eklemek için Enter."_s.arg(count).arg(inStock));
    m_grid->view()->setEmptyListText(count == 0 ? u"Muadil parça bulunamadı."_s : QString());
    m_add->setEnabled(count > 0);
    if (count > 0)
        m_grid->view()->setFocus();
    emit loaded(true);
}

void EquivalentsWindow::requestAdd(int tableRow)
{
    // Ignored during a load and for a negative row, such as when the grid has no current row.
    if (m_loading || tableRow < 0)
        return;
    // The row is read as a stock-list row; if stockRowFrom gives nothing, nothing is emitted.
    if (const auto row = stockRowFrom(m_grid->table(), tableRow, ProductSource::StockList))
        emit addToBasketRequested(*row);
}

} // namespace Catalogue
