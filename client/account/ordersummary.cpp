/*
 * Builds the bottom summary panel that the order detail and the open balances views share, and
 * fills it from an order footer and a set of totals. The constructor creates every label, memo and
 * button at the start and lays them out in one row. After construction, showFooter and showTotals
 * only change texts, so they can be called any number of times and in any order. Amounts are
 * formatted with one Turkish locale that is kept for the life of the program.
 */
#include "ordersummary.h"

#include "client/session/moneyformat.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

namespace {

// The locale is built on first use and then shared, so each call of showTotals formats with the
// same locale object instead of building one per amount.
const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

// Value labels can be selected with the mouse so a user can copy an order's data. The object name
// lets each label be found by name later.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(160);
    return label;
}

QPlainTextEdit *memo(const QString &name, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// The memo is reparented into the new group box, so the box, not the panel, owns it and lays it
// out.
QGroupBox *memoGroup(const QString &title, QPlainTextEdit *edit, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    edit->setParent(group);
    layout->addWidget(edit);
    return group;
}

} // namespace

OrderSummary::OrderSummary(QWidget *parent)
    : QWidget(parent)
    , m_durum(valueLabel(u"_sipdurun"_s, this))
    , m_teslim(valueLabel(u"_teslimcinsi"_s, this))
    , m_kargoCinsi(valueLabel(u"_kargocinsi"_s, this))
    , m_kargo(valueLabel(u"_kargo"_s, this))
    , m_veren(valueLabel(u"_veren"_s, this))
    , m_sizin(memo(u"_sizin"_s, this))
    , m_bizim(memo(u"_bizim"_s, this))
    , m_kapat(new QPushButton(u"Kapat"_s, this))
    , m_excel(new QPushButton(u"Excel Kaydet"_s, this))
    , m_tekrar(new QPushButton(u"&Tekrar Sipariş"_s, this))
{
    auto *info = new QGroupBox(u"Sipariş Bilgileri"_s, this);
    auto *infoLayout = new QFormLayout(info);
    infoLayout->setLabelAlignment(Qt::AlignRight);
    infoLayout->addRow(u"Sipariş Durumu:"_s, m_durum);
    infoLayout->addRow(u"Teslim Cinsi:"_s, m_teslim);
    infoLayout->addRow(u"Kargo Cinsi:"_s, m_kargoCinsi);
    infoLayout->addRow(u"Kargo:"_s, m_kargo);
    infoLayout->addRow(u"Veren:"_s, m_veren);

    auto *tutar = new QGroupBox(u"Tutar"_s, this);
    auto *tutarLayout = new QFormLayout(tutar);
    tutarLayout->setLabelAlignment(Qt::AlignRight);
    const QString captions[] = {u"Toplam:"_s, u"İndirim Toplam:"_s, u"Ara Toplam:"_s, u"Vergi:"_s, u"Genel Toplam:"_s};
    const QString names[] = {u"_toplam"_s, u"_indirim"_s, u"_aratoplam"_s, u"_vergi"_s, u"_geneltoplam"_s};
    // Both arrays have five entries, which matches the size of m_totals. Index i pairs a caption,
    // an object name and a label, so adding a total means growing all three together.
    for (size_t i = 0; i < m_totals.size(); ++i) {
        auto *value = valueLabel(names[i], tutar);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(130);
        m_totals[i] = value;
        tutarLayout->addRow(captions[i], value);
    }
    // Index 4 is the grand total, and it is the only total shown in bold.
    QFont bold = m_totals[4]->font();
    bold.setBold(true);
    m_totals[4]->setFont(bold);

    m_kapat->setObjectName(u"kapat"_s);
    m_excel->setObjectName(u"excelkaydet"_s);
    auto *buttons = new QVBoxLayout;
    m_tekrar->setObjectName(u"tekrarsiparis"_s);
    m_tekrar->setAccessibleName(u"Tekrar Sipariş"_s);
    m_tekrar->setToolTip(u"Bu siparişin satırlarını bugünkü fiyatlarla sepete ekler (Ctrl+R)"_s);
    // The button starts hidden and stays hidden until a window shows it through tekrar().
    m_tekrar->setVisible(false);
    for (QPushButton *b : {m_kapat, m_excel, m_tekrar}) {
        b->setMinimumSize(130, 44);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(info);
    layout->addWidget(memoGroup(u"Mesajınız:"_s, m_sizin, this), 1);
    layout->addWidget(memoGroup(u"Siparişi Alanın Notu:"_s, m_bizim, this), 1);
    layout->addWidget(tutar);
    layout->addLayout(buttons);
    // The five footer lines set the height; the grid above gets the rest.
    setMaximumHeight(175);

    // The totals are filled from a default-constructed value, so the labels already hold formatted
    // text before the first real order arrives.
    showTotals({});
}

void OrderSummary::showFooter(const Protocol::TSiparisDipAyrinti &dip, bool withSellerNote)
{
    m_durum->setText(dip.FDurumu);
    m_teslim->setText(dip.FTeslimCinsi);
    m_kargoCinsi->setText(dip.FKargoCinsi);
    m_kargo->setText(dip.FKargo);
    m_veren->setText(dip.FVeren);
    m_sizin->setPlainText(dip.FSizinMesaj);
    // distributorNote decides from withSellerNote whether the seller's note joins the
    // distributor's memo.
    m_bizim->setPlainText(distributorNote(dip, withSellerNote));
}

void OrderSummary::showTotals(const SiparisToplamlari &t)
{
    // Only the first four totals go through moneyText. The grand total at index 4 is formatted
    // separately with moneyTextTwoDigits.
    const double values[] = {t.toplam, t.indirim, t.araToplam, t.vergi};
    for (size_t i = 0; i < 4; ++i)
        m_totals[i]->setText(Session::moneyText(values[i], turkish()));
    m_totals[4]->setText(Session::moneyTextTwoDigits(t.genelToplam, turkish()));
}

} // namespace Account
