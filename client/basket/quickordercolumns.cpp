/*
 * Defines the quick order's result list. quickOrderResultTable builds an empty ClientTable whose
 * eleven columns follow the QuickOrderColumn order; quickOrderColumns gives the view's captions
 * and width weights for the same names and hides DURUMNO. paintQuickOrderState draws a row's DURUM
 * cell, taking its background from the LineState held in that row's DURUMNO column.
 */
#include "quickordercolumns.h"

#include <QPainter>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;

namespace Basket {

Protocol::ClientTable quickOrderResultTable()
{
    Protocol::ClientTable t;
    const auto add = [&t](const QString &name, Protocol::ColumnKind kind) {
        Protocol::ColumnInfo info;
        info.name = name;
        info.kind = kind;
        info.typeCode = Protocol::defaultTypeCode(kind);
        // Only the Float column, NETFIYAT, is shown as money.
        info.moneyFormat = kind == Protocol::ColumnKind::Float;
        t.addColumn(info);
    };
    using K = Protocol::ColumnKind;
    // The order here must match the QuickOrderColumn enum, because the painter reads DurumNo and
    // Durum by index. Moving a column shifts what those indexes read.
    add(u"SATIR"_s, K::Int32);
    add(u"KOD"_s, K::Text);
    add(u"BARKOD"_s, K::Text);
    add(u"ADI"_s, K::Text);
    add(u"MARKA"_s, K::Text);
    add(u"ISTENEN"_s, K::Int32);
    add(u"KONAN"_s, K::Int32);
    add(u"NETFIYAT"_s, K::Float);
    add(u"DURUM"_s, K::Text);
    add(u"DURUMNO"_s, K::Int32);
    add(u"ACIKLAMA"_s, K::Text);
    return t;
}

std::vector<Widgets::ColumnSpec> quickOrderColumns()
{
    const auto col = [](const QString &name, const QString &caption, int weight) {
        Widgets::ColumnSpec c;
        c.name = name;
        c.caption = caption;
        c.weight = weight;
        return c;
    };
    std::vector<Widgets::ColumnSpec> c;
    c.push_back(col(u"SATIR"_s, u"Satır"_s, 1));
    c.push_back(col(u"KOD"_s, u"Girilen Kod"_s, 3));
    c.push_back(col(u"BARKOD"_s, u"Bulunan Parça"_s, 3));
    c.push_back(col(u"ADI"_s, u"Parça Adı"_s, 5));
    c.push_back(col(u"MARKA"_s, u"Marka"_s, 2));
    c.push_back(col(u"ISTENEN"_s, u"İstenen"_s, 2));
    c.push_back(col(u"KONAN"_s, u"Eklenecek"_s, 2));
    c.push_back(col(u"NETFIYAT"_s, u"Net Fiyat"_s, 2));
    Widgets::ColumnSpec durum = col(u"DURUM"_s, u"Durum"_s, 5);
    durum.kind = Widgets::CellKind::OwnerDrawn;
    c.push_back(durum);
    // No caption, weight 0, hidden and fixed: the column only stores the state number for the
    // painter.
    Widgets::ColumnSpec no = col(u"DURUMNO"_s, {}, 0);
    no.visible = false;
    no.fixed = true;
    c.push_back(no);
    c.push_back(col(u"ACIKLAMA"_s, u"Açıklama"_s, 7));
    return c;
}

// A state's colours: green for what goes in, amber for what goes in changed, red for what
// does not, grey for what waits.
namespace {

// States are grouped so that lines of the same outcome share a background. Waiting, Merged and any
// number outside the enum fall through to the final colour.
QColor stateColour(LineState s)
{
    switch (s) {
    case LineState::Ready:
    case LineState::Added: return QColor(0xd8, 0xf0, 0xd8);
    case LineState::Rounded:
    case LineState::PriceChanged: return QColor(0xff, 0xf0, 0xc0);
    case LineState::Ambiguous:
    case LineState::OutOfStock:
    case LineState::Uncertain: return QColor(0xff, 0xdc, 0xb8);
    case LineState::NotFound:
    case LineState::BadQuantity:
    case LineState::BadCode:
    case LineState::SearchFailed:
    case LineState::Refused: return QColor(0xf8, 0xd0, 0xd0);
    case LineState::Waiting:
    case LineState::Merged: break;
    }
    return QColor(0xe8, 0xe8, 0xe8);
}

} // namespace

void paintQuickOrderState(QPainter *painter, const QStyleOptionViewItem &option, const Protocol::ClientTable &table,
                          int row)
{
    // A row outside the table draws nothing, leaving the cell unpainted.
    if (row < 0 || row >= table.rowCount())
        return;
    const auto state = LineState(table.integer(row, QuickOrderColumn::DurumNo));
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // A selected row takes the palette's highlight in place of the state colour, and the
    // highlighted text colour for the pen.
    painter->fillRect(option.rect, selected ? option.palette.highlight().color() : stateColour(state));
    // The text is inset 6 pixels on the left and 4 on the right.
    const QRect chip = option.rect.adjusted(6, 0, -4, 0);
    painter->setPen(selected ? option.palette.highlightedText().color() : QColor(0x20, 0x20, 0x20));
    QFont font = option.font;
    // Every state except Waiting and Merged is written in bold.
    font.setBold(state != LineState::Waiting && state != LineState::Merged);
    painter->setFont(font);
    painter->drawText(chip, Qt::AlignVCenter | Qt::AlignLeft, table.text(row, QuickOrderColumn::Durum));
}

} // namespace Basket
