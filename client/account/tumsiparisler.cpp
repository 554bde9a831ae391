/*
 * Shows the order lines of the session's customer in a modal grid with Excel export and close
 * buttons. It shows either all lines or those of one part. The constructor picks columns by
 * customer type, Getir loads the table from the server, and Goster sizes the window to the screen.
 * open runs these three in that order and then calls exec.
 */
#include "tumsiparisler.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "windowsizing.h"

#include "client/session/messagedialog.h"
#include "client/widgets/datagrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

tumsiparisler::tumsiparisler(const Server::Connection &bagc, const Protocol::TSonucBilgisi &bilgi, qint32 stokno,
                             QWidget *owner)
    : QDialog(owner)
    , m_bagim(bagc.copy())
    , m_bilgi(bilgi)
    , m_stokno(stokno)
    , m_grid(new Widgets::DataGrid(this))
    , m_excel(new QPushButton(u"Excel Kaydet"_s, this))
    , m_kapat(new QPushButton(u"Kapat"_s, this))
{
    setObjectName(u"tumsiparisler"_s);
    setWindowTitle(u"Sipariş Hareketleri"_s);
    setModal(true);
    configureGrid(m_grid, u"cxGridDBTableView1"_s);
    m_grid->setColumns(tumSiparislerColumns());
    // Customer types 1 and 2 also see the ELDEKI column and may choose it. Type 3 loses the DURUM
    // column both from view and from the column chooser.
    const qint32 tip = m_bilgi.FMusteriTipi;
    if (tip == 1 || tip == 2) {
        m_grid->setColumnVisible(u"ELDEKI"_s, true);
        m_grid->setColumnOffered(u"ELDEKI"_s, true);
    }
    if (tip == 3) {
        m_grid->setColumnVisible(u"DURUM"_s, false);
        m_grid->setColumnOffered(u"DURUM"_s, false);
    }

    m_excel->setObjectName(u"excelkaydet"_s);
    m_kapat->setObjectName(u"kapat"_s);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    for (QPushButton *b : {m_excel, m_kapat}) {
        b->setMinimumSize(130, 44);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
    // The file name is asked through excelFileQuestion, so a test can answer it without a dialog.
    connect(m_excel, &QPushButton::clicked, this,
            [this] { Widgets::exportGridToSpreadsheet(*m_grid, excelFileQuestion()); });
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] { kolonBoyutlaNotBelowContent(m_grid); });
}

bool tumsiparisler::Getir()
{
    Protocol::Expected<Protocol::ClientTable> table = TumSiparislerVer(m_bagim, m_bilgi.FCARINO, m_stokno);
    if (!table) {
        // An empty table replaces the grid's contents first, so after an error no earlier result
        // stays in view.
        m_grid->setTable(Protocol::ClientTable());
        Session::plainMessage(table.error().message, Session::DialogKind::Error);
        return false;
    }
    // Money formatting is applied to the table before the table is moved into the grid.
    table->applyMoneyFormat();
    m_grid->setTable(std::move(*table));
    return true;
}

void tumsiparisler::Goster(QWidget *opener)
{
    // The window is made 100 pixels narrower and 150 pixels lower than the screen's available
    // area.
    sizeToScreen(this, opener, 100, 150);
}

void tumsiparisler::open(QWidget *owner, const Server::Connection &bagc, const Protocol::TSonucBilgisi &bilgi,
                         qint32 stokno)
{
    tumsiparisler window(bagc, bilgi, stokno, owner);
    // Getir's result is ignored here. If it fails, the error message is shown and the window still
    // opens, empty.
    window.Getir();
    window.Goster(owner);
    window.exec();
}

} // namespace Account
