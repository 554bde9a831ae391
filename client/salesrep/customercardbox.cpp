/*
 * Shows one customer's card as a form of bold captions beside selectable plain-text values, one
 * row per entry of kCaptions. The constructor builds the rows once and records each caption with
 * its value label; show() fills the labels by position and makes the box visible, and valueOf()
 * reads a label back by its caption.
 */
#include "customercardbox.h"

#include <QFormLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace SalesRep {

namespace {

// The order here is the order of the values in show(): the two arrays are matched by index, so a
// caption added or moved needs the same change there.
const QString kCaptions[] = {
    u"CariKod:"_s,  u"Cari Adı:"_s, u"Yetkili:"_s,   u"Özel Kod:"_s,   u"Ana Grup:"_s,
    u"Alt Grup:"_s, u"Adres:"_s,    u"Vergi D.:"_s,  u"Telefon:"_s,    u"Fax:"_s,
    u"Gsm:"_s,      u"E-mail:"_s,   u"İndirim %:"_s, u"Vade (Gün):"_s, u"Bakiye:"_s,
};

} // namespace

CustomerCardBox::CustomerCardBox(QWidget *parent)
    : QGroupBox(u"Cari Bilgileri"_s, parent)
{
    setObjectName(u"cariBilgileri"_s);
    auto *form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const QString &caption : kCaptions) {
        auto *value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setTextFormat(Qt::PlainText); // a name with "<b>" in it is a name, not markup
        value->setWordWrap(true);
        value->setMinimumWidth(180);
        // Only the balance is right-aligned, as a figure.
        if (caption == u"Bakiye:"_s)
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *label = new QLabel(caption, this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        form->addRow(label, value);
        m_values.append({caption, value});
    }
}

void CustomerCardBox::show(const CustomerCard &card)
{
    const QString values[] = {
        card.carikod, card.cariadi, card.yetkili, card.ozelkod, card.anagrup, card.altgrup, card.adres,  card.vergi,
        card.telefon, card.fax,     card.gsm,     card.email,   card.indirim, card.vade,    card.bakiye,
    };
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_values[i].second->setText(values[i]);
    setVisible(true);
}

QString CustomerCardBox::valueOf(const QString &caption) const
{
    for (const auto &[name, label] : m_values) {
        if (name == caption)
            return label->text();
    }
    // An unknown caption gives an empty text, the same as a caption whose value is empty.
    return {};
}

} // namespace SalesRep
