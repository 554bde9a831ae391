#pragma once

#include "client/widgets/columnspec.h"

#include <vector>

// The column tables of the account's grids, in their order, before the user type's rules.
namespace Account {

std::vector<Widgets::ColumnSpec> oncekiColumns();        // "Önceki Siparişler" over ONCEKILER
std::vector<Widgets::ColumnSpec> orderLineColumns();     // the order lines of "Sipariş Ayrıntısı"
std::vector<Widgets::ColumnSpec> ekstreColumns();        // "Cari Ekstre" over EKSTRE
std::vector<Widgets::ColumnSpec> faturaColumns();        // the invoice lines of "Evrak Ayrıntısı"
std::vector<Widgets::ColumnSpec> tahsilatColumns();      // the rows of "Evrak Ayrıntı"
std::vector<Widgets::ColumnSpec> balanceColumns();       // "Bakiye Siparişler"
std::vector<Widgets::ColumnSpec> tumSiparislerColumns(); // "Sipariş Hareketleri"
std::vector<Widgets::ColumnSpec> raporSiparisColumns();  // "Alınan Siparişler", grouped by SATICIADI
std::vector<Widgets::ColumnSpec> raporStokColumns();     // "Satılan Stoklar"

// The widths of the previous-orders and statement grids, by column name (0: none given).
int oncekiWidth(const QString &column);
int ekstreWidth(const QString &column);

} // namespace Account
