/*
 * Builds and fills the modal invoice-detail dialog. `open` fetches the invoice lines and then the
 * server's totals table, `fill` puts the totals into the "Tutar" labels, moves the lines into the
 * grid and takes the header texts from the grid's first row, and `exec` shows the dialog. The
 * header is read through the grid's model after the table is handed over, so it shows the grid's
 * display text rather than the raw values. The buttons either close the dialog or export the grid
 * to a spreadsheet.
 */
#include "ayrintifatura.h"

#include "accountcalls.h"
#include "accountcolumns.h"
#include "windowsizing.h"

#include "client/session/moneyformat.h"
#include "client/widgets/datagrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

namespace {

// Each of the five rows pairs `captions[i]` with a new label stored in `values[i]`, so `m_header`
// and `m_totals` are indexed in caption order. The labels can be selected with the mouse for
// copying, and `alignment` right-aligns the amounts.
QGroupBox *valueGroup(const QString &title, const QString (&captions)[5], std::array<QLabel *, 5> &values,
                      Qt::Alignment alignment, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight);
    for (size_t i = 0; i < values.size(); ++i) {
        auto *value = new QLabel(group);
        value->setAlignment(alignment | Qt::AlignVCenter);
        value->setMinimumWidth(150);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values[i] = value;
        form->addRow(captions[i], value);
    }
    return group;
}

} // namespace

ayrinti_fatura::ayrinti_fatura(QWidget *owner)
    : QDialog(owner)
    , m_grid(new Widgets::DataGrid(this))
    , m_kapat(new QPushButton(u"Kapat"_s, this))
    , m_excel(new QPushButton(u"Excel Kaydet"_s, this))
{
    setObjectName(u"ayrinti_fatura"_s);
    setWindowTitle(u"Evrak Ayrıntısı"_s);
    setModal(true);
    configureGrid(m_grid, u"cxGridDBTableView1"_s);
    m_grid->setColumns(faturaColumns());

    const QString headerCaptions[5] = {u"Tarih:"_s, u"Evrak Cinsi:"_s, u"Temsilci:"_s, u"Evrak No:"_s,
                                       u"Vade (Gün):"_s};
    const QString totalCaptions[5] = {u"Toplam:"_s, u"İndirim Toplam:"_s, u"Ara Toplam:"_s, u"Vergi:"_s,
                                      u"Genel Toplam:"_s};
    QGroupBox *info = valueGroup(u"Evrak Bilgileri"_s, headerCaptions, m_header, Qt::AlignLeft, this);
    QGroupBox *totals = valueGroup(u"Tutar"_s, totalCaptions, m_totals, Qt::AlignRight, this);
    // Only the last total, "Genel Toplam:", is shown in bold.
    QFont bold = m_totals[4]->font();
    bold.setBold(true);
    m_totals[4]->setFont(bold);

    m_kapat->setObjectName(u"kapat"_s);
    m_excel->setObjectName(u"excelkaydet"_s);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_kapat, m_excel}) {
        b->setMinimumSize(130, 44);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addWidget(info);
    bottom->addStretch(1);
    bottom->addWidget(totals);
    bottom->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_excel, &QPushButton::clicked, this,
            [this] { Widgets::exportGridToSpreadsheet(*m_grid, excelFileQuestion()); });
    connect(m_grid, &Widgets::DataGrid::sizingNeeded, this, [this] { kolonBoyutlaNotBelowContent(m_grid); });
}

void ayrinti_fatura::fill(Protocol::ClientTable &&fatura, const Protocol::ClientTable &alt)
{
    // The static locale is built once and reused for every window's money text.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // The totals of the server's one row; an invoice without one shows none.
    const QStringView totalColumns[5] = {u"TOPLAM", u"TOPLAMINDIRIM", u"MATRAH", u"KDVTUTAR", u"KDVDAHIL"};
    for (size_t i = 0; i < m_totals.size(); ++i) {
        const int col = alt.columnIndex(totalColumns[i]);
        // A missing column, a table without rows or a null cell leaves the label empty rather than
        // showing 0.
        const bool known = col >= 0 && alt.rowCount() > 0 && !alt.isNull(0, col);
        m_totals[i]->setText(known ? Session::moneyText(alt.number(0, col), turkish) : QString());
    }
    // None of the header columns is an amount, so the money format leaves their texts alone.
    fatura.applyMoneyFormat();
    // The table is moved into the grid, so `fatura` must not be read after this point; the header
    // below is read from the model instead.
    m_grid->setTable(std::move(fatura));
    const QStringView headerColumns[5] = {u"STOKHAR_HAREKETTARIHI", u"STOKHAR_HAREKETTIPI2", u"SATICIADI", u"EVRAKNO",
                                          u"STOKHAR_VADE"};
    const Widgets::TableModel *model = m_grid->model();
    for (size_t i = 0; i < m_header.size(); ++i) {
        const int col = model->columnOf(headerColumns[i]);
        // Only a row must exist here; `displayText(0, col)` gives the first line's text as the
        // grid shows it.
        const bool known = col >= 0 && model->table().rowCount() > 0;
        m_header[i]->setText(known ? model->displayText(0, col) : QString());
    }
}

void ayrinti_fatura::open(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi, qint32 idno)
{
    // The totals are requested only after the lines arrived, so a failed first request makes no
    // second one, and either failure returns before any window is built.
    std::optional<Protocol::ClientTable> fatura = FaturaGetir(bagc, sbilgi.FCARINO, idno);
    if (!fatura)
        return;
    const std::optional<Protocol::ClientTable> alt = FaturaAltGetir(bagc, idno);
    if (!alt)
        return;
    ayrinti_fatura window(owner);
    window.fill(std::move(*fatura), *alt);
    // The window is sized against the owner before `exec`, which blocks until "Kapat" or the
    // window is closed.
    sizeToScreen(&window, owner, 80, 150);
    window.exec();
}

} // namespace Account
