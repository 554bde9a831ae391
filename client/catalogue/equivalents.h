#pragma once

#include "stockrow.h"

#include "client/server/connection.h"

#include "protocol/clienttable.h"
#include "protocol/expected.h"
#include "protocol/records.h"

#include <QStringView>

#include <vector>

// The equivalents of a part: the parts of other makers that carry the same OE number. They are
// found with the ordinary stock search, so any server that answers StokAraGetirZerva has them.
namespace Catalogue {

// A depot of the row shows "Var" (stock on hand).
bool inStockAtADepot(const Protocol::ClientTable &table, int row);

// The rows of a stock answer whose OEMNO or OEM1 … OEM4 is the OE number oemno (both
// normalised as codes are compared), leaving out the part `self`: each part once, those in
// stock at a depot first, otherwise in the answer's order.
std::vector<int> equivalentRows(const Protocol::ClientTable &found, QStringView oemno, qint32 self);

// Only the given rows of a table, its columns as they are.
Protocol::ClientTable rowsOf(const Protocol::ClientTable &table, const std::vector<int> &rows);

// StokAraGetirZerva with the part's normalised OE number on a worker's copy, cut to its
// equivalents. A part without an OE number has none: an empty table, and no call.
Protocol::Expected<Protocol::ClientTable> searchEquivalents(Server::Connection copy, const StockRow &part,
                                                            Protocol::TSonucBilgisi session);

} // namespace Catalogue
