/*
 * Edits a unit price and a discount rate and shows the net price and the price with tax under
 * them. The dialog filters events for both editors, and each key release in either one recomputes
 * the two labels through netPrice, with two decimals in the Turkish locale. The discount is capped
 * at 100 when first set, by the editor's maximum, and when read through discountRate, which also
 * raises negatives to 0. Değiştir accepts and Vazgeç rejects, and the caller reads price and
 * discountRate after acceptance.
 */
#include "fiyatdegistir.h"

#include "accountmath.h"

#include "client/session/moneyformat.h"
#include "client/widgets/moneyedit.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Account {

namespace {
// This is the upper limit of the discount percentage, used both by the editor and by discountRate.
constexpr double kMaxRate = 100;
}

fiyatdegistir::fiyatdegistir(double price, double discountRate, QWidget *owner)
    : QDialog(owner, Qt::Tool)
    , m_fiyat(new Widgets::MoneyEdit(this))
    , m_iskonto(new Widgets::MoneyEdit(this))
    , m_net(new QLabel(this))
    , m_kdv(new QLabel(this))
    , m_degistir(new QPushButton(u"Değiştir"_s, this))
    , m_vazgec(new QPushButton(u"Vazgeç"_s, this))
{
    setObjectName(u"fiyatdegistir"_s);
    setWindowTitle(u"Fiyat Değiştir"_s);
    setModal(true);

    m_fiyat->setObjectName(u"_fiyat"_s);
    m_iskonto->setObjectName(u"_iskonto"_s);
    for (Widgets::MoneyEdit *edit : {m_fiyat, m_iskonto}) {
        edit->setSuffix(u" TL"_s);
        edit->setMinimumWidth(220);
        // Key events of both editors pass through eventFilter, which keeps the labels current.
        edit->installEventFilter(this);
    }
    m_iskonto->setMaximum(kMaxRate);
    m_fiyat->setValue(price);
    // A rate above the cap starts at the cap. For example, 120 is shown as 100.
    m_iskonto->setValue(std::min(discountRate, kMaxRate));
    m_net->setObjectName(u"LBLNET"_s);
    m_kdv->setObjectName(u"LABELKDV"_s);
    for (QLabel *label : {m_net, m_kdv}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(u"Fiyat:"_s, m_fiyat);
    form->addRow(u"İndirim Oranı %:"_s, m_iskonto);
    form->addRow(u"Net Fiyat:"_s, m_net);
    form->addRow(u"KDV Dahil Fiyat:"_s, m_kdv);

    m_degistir->setObjectName(u"degistir"_s);
    m_vazgec->setObjectName(u"vazgec"_s);
    m_degistir->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_degistir);
    buttons->addWidget(m_vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_degistir, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    // The labels show the figures at once rather than their captions until a key is pressed.
    recompute();
}

double fiyatdegistir::price() const
{
    return m_fiyat->value();
}

double fiyatdegistir::discountRate() const
{
    // Whatever the editor holds, the result stays between 0 and 100. For example, -5 gives 0 and
    // 150 gives 100.
    return std::clamp(m_iskonto->value(), 0.0, kMaxRate);
}

void fiyatdegistir::recompute()
{
    // The locale is built once, on the first call.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // The labels are worked out from the editors' raw values, not from discountRate.
    const NetPrice p = netPrice(m_fiyat->value(), m_iskonto->value());
    m_net->setText(Session::moneyTextTwoDigits(p.net, turkish));
    m_kdv->setText(Session::moneyTextTwoDigits(p.withTax, turkish));
}

bool fiyatdegistir::eventFilter(QObject *watched, QEvent *event)
{
    // Only a key release on one of the two editors triggers a recompute. The answer is left to
    // QDialog::eventFilter, so the event still goes on.
    if (event->type() == QEvent::KeyRelease && (watched == m_fiyat || watched == m_iskonto))
        recompute();
    return QDialog::eventFilter(watched, event);
}

} // namespace Account
