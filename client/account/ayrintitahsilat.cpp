/*
 * Builds the modal payment/collection detail dialog. `open` builds the window first, tries to open
 * the main connection, and only when that succeeds fetches the rows and the receipt number through
 * `collection` and fills the grid. "PDF Al" stays hidden unless `fill` received a receipt number
 * above 0. Pressing it fetches the receipt on the same connection `m_con` and keeps the returned
 * path.
 */
#include "ayrintitahsilat.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "receipt.h"
#include "windowsizing.h"

#include "client/server/openretry.h"
#include "client/widgets/datagrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

ayrinti_tahsilat::ayrinti_tahsilat(Server::Connection &con, QWidget *owner)
    : QDialog(owner)
    , m_con(con)
    , m_grid(new Widgets::DataGrid(this))
    , m_belgeyaz(new QPushButton(u"PDF Al"_s, this))
    , m_kapat(new QPushButton(u"Kapat"_s, this))
    , m_excel(new QPushButton(u"Excel Kaydet"_s, this))
{
    setObjectName(u"ayrinti_tahsilat"_s);
    setWindowTitle(u"Evrak Ayrıntı"_s);
    setModal(true);
    configureGrid(m_grid, u"cxGridDBTableView1"_s);
    m_grid->setFooterVisible(false);
    m_grid->setColumns(tahsilatColumns());

    m_belgeyaz->setObjectName(u"belgeyaz"_s);
    // The button stays hidden until `fill` gives a receipt number above 0.
    m_belgeyaz->setVisible(false);
    m_kapat->setObjectName(u"kapat"_s);
    m_excel->setObjectName(u"excelkaydet"_s);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(m_belgeyaz);
    buttons->addStretch(1);
    for (QPushButton *b : {m_excel, m_kapat}) {
        b->setMinimumSize(130, 44);
        buttons->addWidget(b);
    }
    m_belgeyaz->setMinimumSize(130, 44);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 420);

    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_excel, &QPushButton::clicked, this,
            [this] { Widgets::exportGridToSpreadsheet(*m_grid, excelFileQuestion()); });
    connect(m_belgeyaz, &QPushButton::clicked, this, &ayrinti_tahsilat::pdfAl);
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] { kolonBoyutlaNotBelowContent(m_grid); });
}

void ayrinti_tahsilat::fill(Protocol::ClientTable &&tah, qint32 sirano)
{
    tah.applyMoneyFormat();
    m_grid->setTable(std::move(tah));
    m_sirano = sirano;
    m_belgeyaz->setVisible(m_sirano > 0);
}

void ayrinti_tahsilat::pdfAl()
{
    if (m_sirano <= 0)
        return;
    // The result is kept so that `lastReceipt()` can report what the last press produced.
    m_lastReceipt = fetchAndOpenReceipt(m_con, m_sirano);
}

void ayrinti_tahsilat::open(QWidget *owner, Server::Connection &bagc, qint32 idno)
{
    // The window exists before the open attempt, so it is still shown, empty, when the connection
    // cannot be opened.
    ayrinti_tahsilat window(bagc, owner);
    // The open is tried here so that a connection that cannot be opened still shows the
    // (empty) window, while a failed call shows its error and no window.
    if (Server::openWithRetry(bagc, true)) {
        bagc.close();
        std::optional<Collection> found = collection(bagc, idno);
        // A failed call returns here, before `exec`, so no window appears.
        if (!found)
            return;
        window.fill(std::move(found->tah), found->sirano);
    }
    // The window is centred on the owner's top-level window; without an owner it keeps its default
    // position.
    if (owner)
        window.move(owner->window()->geometry().center() - window.rect().center());
    window.exec();
}

} // namespace Account
