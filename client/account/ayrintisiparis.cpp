/*
 * Builds the modal order-detail dialog. `open` fetches the order lines and then the footer record,
 * `fill` moves the lines into the grid, copies the footer into `m_asagi` and computes the totals
 * into the `OrderSummary` panel, and `setOrderNumber` decides whether "Tekrar Sipariş" is offered.
 * The reorder action is held once for the whole process in a function-local static and is shared
 * by every window. Both Ctrl+R and the button run it after closing the window.
 */
#include "ayrintisiparis.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "ordersummary.h"
#include "windowsizing.h"

#include "client/widgets/datagrid.h"

#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

namespace {
// One action for the whole process: replacing it affects every window that runs it later, and an
// empty function means no reorder.
ayrinti_siparis::ReorderAction &reorderAction()
{
    static ayrinti_siparis::ReorderAction action;
    return action;
}
} // namespace

void ayrinti_siparis::setReorderAction(ReorderAction action)
{
    reorderAction() = std::move(action);
}

void ayrinti_siparis::setOrderNumber(qint32 idno)
{
    m_idno = idno;
    // The button's visibility is decided now; an action installed after this call does not show
    // the button in an existing window.
    m_summary->tekrar()->setVisible(idno > 0 && reorderAction() != nullptr);
}

ayrinti_siparis::ayrinti_siparis(QWidget *owner)
    : QDialog(owner)
    , m_grid(new Widgets::DataGrid(this))
    , m_summary(new OrderSummary(this))
    , m_asagi(std::make_unique<Protocol::TSiparisDipAyrinti>())
{
    setObjectName(u"ayrinti_siparis"_s);
    setWindowTitle(u"Sipariş Ayrıntısı"_s);
    setModal(true);
    configureGrid(m_grid, u"cxGridDBTableView1"_s);
    m_grid->setColumns(orderLineColumns());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_summary);

    connect(m_summary->kapat(), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_summary->excel(), &QPushButton::clicked, this,
            [this] { Widgets::exportGridToSpreadsheet(*m_grid, excelFileQuestion()); });
    auto *again = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    const auto reorder = [this] {
        // Testing the button's visibility keeps Ctrl+R inert whenever the button is hidden.
        if (m_idno <= 0 || !reorderAction() || !m_summary->tekrar()->isVisible())
            return;
        // The action and the number are copied before `accept()`, so the call runs on these copies
        // after the dialog has been closed.
        const ReorderAction action = reorderAction();
        const qint32 idno = m_idno;
        accept();
        action(idno);
    };
    connect(again, &QShortcut::activated, this, reorder);
    connect(m_summary->tekrar(), &QPushButton::clicked, this, reorder);
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] { kolonBoyutlaNotBelowContent(m_grid); });
}

ayrinti_siparis::~ayrinti_siparis() = default;

void ayrinti_siparis::fill(Protocol::ClientTable &&lines, const Protocol::TSiparisDipAyrinti &dip)
{
    lines.applyMoneyFormat();
    m_grid->setTable(std::move(lines));
    // The footer is copied into the owned record, which `SepetHesapla` reads on every refresh.
    m_asagi->Kopyala(dip);
    SepetHesapla();
}

void ayrinti_siparis::SepetHesapla()
{
    m_summary->showTotals(Account::SepetHesapla(m_grid->table()));
    // true adds the seller's note below the distributor's message when it is not blank.
    m_summary->showFooter(*m_asagi, true);
}

void ayrinti_siparis::open(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi, qint32 idno)
{
    std::optional<Protocol::ClientTable> lines = SiparisAyrintisi2(bagc, sbilgi.FCARINO, idno);
    if (!lines)
        return;
    const std::optional<Protocol::TSiparisDipAyrinti> dip = SiparisAytintisiDip(bagc, idno);
    if (!dip)
        return;
    ayrinti_siparis window(owner);
    window.fill(std::move(*lines), *dip);
    // Called after `fill`, so the button is only offered for a positive order number with an
    // action installed.
    window.setOrderNumber(idno);
    sizeToScreen(&window, owner, 100, 150);
    window.exec();
}

} // namespace Account
