/*
 * Builds the five-row totals grid and keeps it filled. The constructor makes a caption and value
 * label for each entry of the static row table. display writes each amount through setValue, which
 * also sets the value's accessible name from its caption. The table's order sets the grid row, the
 * m_values index and the slot each total takes in display's array, so all three must change
 * together.
 */
#include "totalspanel.h"

#include "client/session/moneyformat.h"

#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace Basket {

namespace {

struct Row
{
    QString caption;
    QString valueName;
};

const std::array<Row, 5> &rows()
{
    static const std::array<Row, 5> table{{
        {u"Toplam:"_s, u"aratoplaml"_s},
        {u"İndirim Toplam:"_s, u"indiriml"_s},
        {u"Ara Toplam:"_s, u"nettutarl"_s},
        {u"Vergi:"_s, u"vergil"_s},
        {u"Genel Toplam:"_s, u"geneltoplaml"_s},
    }};
    return table;
}

// The index of "Genel Toplam:" in the table; if that row moves, this number must move with it or
// the wrong row turns bold.
constexpr int kGenelToplamRow = 4;

} // namespace

TotalsPanel::TotalsPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"toplamlar"_s);
    setAccessibleName(u"Sepet Toplamları"_s);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // Caption, then value, row by row: the order screen readers walk the panel in.
    for (int i = 0; i < int(rows().size()); ++i) {
        auto *caption = new QLabel(rows()[size_t(i)].caption, this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *value = new QLabel(this);
        value->setObjectName(rows()[size_t(i)].valueName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(140);
        caption->setBuddy(value);
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        if (i == kGenelToplamRow) {
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
            value->setFont(bold);
        }
        m_values[size_t(i)] = value;
        // Until the first computation the values show a dash: nothing has been added up yet.
        setValue(i, u"-"_s);
    }
}

void TotalsPanel::setValue(int row, const QString &text)
{
    QString caption = rows()[size_t(row)].caption;
    caption.chop(1); // the colon
    m_values[size_t(row)]->setText(text);
    // The caption loses its colon and gets ": " plus the text back, so row 4 showing "1.234,56" is
    // read as "Genel Toplam: 1.234,56", and the initial dash as "Genel Toplam: -".
    m_values[size_t(row)]->setAccessibleName(caption + u": "_s + text);
}

void TotalsPanel::display(const SepetToplamlari &t)
{
    // The locale is built once on the first call and reused; moneyText decides the digits and
    // separators.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Same order as rows(): index 0 is Toplam, 1 İndirim, 2 Ara Toplam, 3 Vergi, 4 Genel Toplam,
    // so a total given out of order lands under the wrong caption.
    const std::array<double, 5> values{t.toplam, t.indirim, t.araToplam, t.vergi, t.genelToplam};
    for (int i = 0; i < int(values.size()); ++i)
        setValue(i, Session::moneyText(values[size_t(i)], turkish));
}

} // namespace Basket
