/*
 * Runs the reports dialog: two date pickers, a Göster button and two tabbed grids. One grid shows
 * the orders taken, grouped by SATICIADI, and the other shows the parts sold. The dialog keeps its
 * own connection and session record. Goster fetches both reports for the chosen range before it
 * touches either grid. open builds the dialog on the stack, maximizes it and blocks in exec until
 * the dialog is closed.
 */
#include "raporform.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "windowsizing.h"

#include "client/session/messagedialog.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/dateedit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

namespace {

// The project's own date edit is created but returned as its QDateEdit base, so the header can
// expose plain date pickers.
QDateEdit *datePicker(const QString &name, const QDate &date, QWidget *parent)
{
    auto *picker = new Widgets::DateEdit(date, parent);
    picker->setObjectName(name);
    picker->setMinimumWidth(140);
    return picker;
}

} // namespace

raporform::raporform(Server::Connection bag, const Protocol::TSonucBilgisi &sbilgi, QWidget *owner)
    : QDialog(owner)
    , m_bag(std::move(bag))
    , m_sbilgi(sbilgi)
    // The reports start with this month so far, not with an empty day.
    , m_tarih1(datePicker(u"tarih1"_s, Widgets::monthToDate(QDate::currentDate()).first, this))
    , m_tarih2(datePicker(u"tarih2"_s, QDate::currentDate(), this))
    , m_goster(new QPushButton(u"Göster"_s, this))
    , m_tabs(new QTabWidget(this))
    , m_siparis(new Widgets::DataGrid(this))
    , m_stok(new Widgets::DataGrid(this))
{
    setObjectName(u"raporform"_s);
    setWindowTitle(u"Raporlar"_s);
    setModal(true);

    configureGrid(m_siparis, u"cxGrid1DBTableView1"_s);
    m_siparis->setFilterButtons(false);
    m_siparis->setRowIndicator(true);
    m_siparis->setColumns(raporSiparisColumns());
    m_siparis->setGroupColumn(u"SATICIADI"_s);
    configureGrid(m_stok, u"cxGrid2DBTableView1"_s);
    m_stok->setFilterButtons(false);
    m_stok->setSortingByHeader(false);
    m_stok->setColumns(raporStokColumns());
    // Each grid re-runs the sizing rule on its own sizingNeeded signal. The grid itself is the
    // connection's context, so the connection ends when the grid is destroyed.
    for (Widgets::DataGrid *grid : {m_siparis, m_stok})
        connect(grid, &Widgets::DataGrid::sizingNeeded, grid, [grid] { kolonBoyutlaNotBelowContent(grid); });

    m_tabs->addTab(m_siparis, u"Alınan Siparişler"_s);
    m_tabs->addTab(m_stok, u"Satılan Stoklar"_s);

    m_goster->setObjectName(u"goster"_s);
    m_goster->setMinimumSize(110, 34);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 6);
    top->addWidget(new QLabel(u"Tarihler"_s, this));
    top->addWidget(m_tarih1);
    top->addWidget(m_tarih2);
    top->addWidget(m_goster);
    top->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);

    connect(m_goster, &QPushButton::clicked, this, &raporform::Goster);
}

void raporform::Goster()
{
    const QDate from = m_tarih1->date();
    const QDate to = m_tarih2->date();
    // Equal dates are allowed and give a one-day report. Only a reversed range is refused, and it
    // is refused before any server call.
    if (from > to) {
        Session::MessageDialog(u"İlk tarih ikinci tarihten sonra olamaz; tarihleri düzeltip tekrar deneyin."_s,
                               Session::DialogKind::Warning, Session::DialogButton::Ok);
        return;
    }
    // Both tabs answer for the dates shown above them: the other tab never keeps an older range.
    std::optional<Protocol::ClientTable> orders = RaporAlinanSiparisler(m_bag, m_sbilgi, from, to);
    if (!orders)
        return;
    // The second report is fetched only if the first one succeeded. If either fetch fails, the
    // method returns and both grids keep their old contents.
    std::optional<Protocol::ClientTable> parts = RaporEnCokSatilanStoklar(m_bag, m_sbilgi, from, to);
    if (!parts)
        return;
    orders->applyMoneyFormat();
    m_siparis->setTable(std::move(*orders));
    // New data arrives with its representative groups collapsed, so only the group rows show until
    // the user opens one.
    m_siparis->model()->collapseAll();
    parts->applyMoneyFormat();
    parts->first();
    m_stok->setTable(std::move(*parts));
}

void raporform::open(QWidget *owner, const Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi)
{
    // The dialog is given a copy of the caller's connection, not the caller's own connection.
    raporform window(bagc.copy(), sbilgi, owner);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

} // namespace Account
