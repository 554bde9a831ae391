#pragma once

#include <QString>

namespace Notices {

// What an announcement's or advertisement's search key leads to.
enum class SearchKeyAction {
    None,     // the key is empty or blank
    Campaign, // "#KAMPANYA#": the campaign products tab
    New,      // "#YENİ#": the new products tab
    Search,   // anything else: the key, as it stands, searched in the catalogue
};

// The key is compared as stored (not trimmed, case-sensitive); only the emptiness test trims.
SearchKeyAction searchKeyAction(const QString &key);

} // namespace Notices
