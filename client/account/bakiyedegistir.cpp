/*
 * Builds the "Bakiye Değiştir" dialog for one open-balance line: read-only details of the line and
 * a `BalanceEdit` for the new quantity. The editor keeps the quantity within
 * kMinBalance..kMaxBalance in three places: the validator limits typing, leaving the field clamps
 * its text, and `value()` clamps when reading. Enter accepts the dialog only for a typed number
 * above 0. "Değiştir" clamps and then accepts, and "Vazgeç" rejects.
 */
#include "bakiyedegistir.h"

#include "accountmath.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Account {

BalanceEdit::BalanceEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only up to seven digits and no sign can be typed, and empty text is allowed, so "9999999"
    // can stand in the field until it is clamped to 1000.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,7}"_s), this));
    // A new editor starts at the lower bound, 1.
    setValue(kMinBalance);
}

qint32 BalanceEdit::value() const
{
    // Reading clamps without changing the text: "" and "0" give 1, and "2500" gives 1000.
    return limitedBalance(text());
}

void BalanceEdit::setValue(qint32 value)
{
    // The value is passed through the same clamp, so `setValue(0)` shows "1" and `setValue(5000)`
    // shows "1000".
    setText(QString::number(limitedBalance(QString::number(value))));
}

void BalanceEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter checks the typed value only; the range is applied when the editor is left.
        const std::optional<qint64> typed = typedBalance(text());
        // Empty text or "0" does not accept; "2500" does, with its text unchanged, and `value()`
        // then gives 1000. Enter is consumed either way, so it never reaches the dialog.
        if (typed && *typed > 0)
            emit enterAccepted();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BalanceEdit::focusOutEvent(QFocusEvent *event)
{
    // The text is clamped before the base handler runs: "0" becomes "1" and "2500" becomes "1000".
    setText(QString::number(limitedBalance(text())));
    QLineEdit::focusOutEvent(event);
}

bakiyedegistir::bakiyedegistir(const BalanceLine &line, bool showStock, QWidget *owner)
    : QDialog(owner, Qt::Tool)
    , m_adet(new BalanceEdit(this))
    , m_elimizde(new QLabel(this))
    , m_degistir(new QPushButton(u"Değiştir"_s, this))
    , m_vazgec(new QPushButton(u"Vazgeç"_s, this))
{
    setObjectName(u"bakiyedegistir"_s);
    setWindowTitle(u"Bakiye Değiştir"_s);
    setModal(true);

    const auto value = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(u"Barkod:"_s, value(line.barkod));
    form->addRow(u"Açıklama:"_s, value(line.aciklama));
    form->addRow(u"Finish Kod:"_s, value(line.finishKod));
    form->addRow(u"Marka:"_s, value(line.marka));
    form->addRow(u"Model:"_s, value(line.model));
    form->addRow(u"Alınan sipariş:"_s, value(shortestDecimal(line.miktar)));
    form->addRow(u"Teslim Edilen:"_s, value(shortestDecimal(line.teslimEdilen)));
    m_elimizde->setObjectName(u"elimizde"_s);
    m_elimizde->setText(shortestDecimal(line.eldeki));
    // Only the value label is hidden; the "Elimizde:" caption row is still added.
    m_elimizde->setVisible(showStock);
    form->addRow(u"Elimizde:"_s, m_elimizde);
    form->addRow(u"Eski bakiye:"_s, value(shortestDecimal(line.kalan)));
    m_adet->setObjectName(u"adet"_s);
    form->addRow(u"Yeni bakiye:"_s, m_adet);

    m_degistir->setObjectName(u"degistir"_s);
    m_vazgec->setObjectName(u"vazgec"_s);
    // No button takes Enter from the editor: the editor decides on its own.
    m_degistir->setAutoDefault(false);
    m_vazgec->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_degistir);
    buttons->addWidget(m_vazgec);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_degistir, &QPushButton::clicked, this, [this] {
        // A click has taken the focus already; a shortcut may not have, so the range is applied here too.
        m_adet->setValue(m_adet->value());
        accept();
    });
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
    // Enter accepts without calling `setValue`, but `value()` still clamps whatever the field
    // holds.
    connect(m_adet, &BalanceEdit::enterAccepted, this, &QDialog::accept);
    // The editor gets the focus with its text selected, so typing replaces the initial value at
    // once.
    m_adet->setFocus();
    m_adet->selectAll();
}

} // namespace Account
