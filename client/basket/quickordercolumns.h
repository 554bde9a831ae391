#pragma once

#include "quickorder.h"

#include "client/widgets/columnspec.h"

#include "protocol/clienttable.h"

#include <vector>

class QPainter;
class QStyleOptionViewItem;

// The quick order's result list: its table, its columns and the state cell drawn in the
// colour of what becomes of the line.
namespace Basket {

namespace QuickOrderColumn {
enum : int { Satir, Kod, Barkod, Adi, Marka, Istenen, Konan, Fiyat, Durum, DurumNo, Aciklama };
}

// One row per input line; DURUMNO (hidden) holds the LineState the painter colours by.
Protocol::ClientTable quickOrderResultTable();
std::vector<Widgets::ColumnSpec> quickOrderColumns();
void paintQuickOrderState(QPainter *painter, const QStyleOptionViewItem &option, const Protocol::ClientTable &table,
                          int row);

} // namespace Basket
