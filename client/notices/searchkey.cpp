#include "searchkey.h"

using namespace Qt::StringLiterals;

namespace Notices {

SearchKeyAction searchKeyAction(const QString &key)
{
    if (key.trimmed().isEmpty())
        return SearchKeyAction::None;
    if (key == u"#KAMPANYA#"_s)
        return SearchKeyAction::Campaign;
    if (key == u"#YENİ#"_s)
        return SearchKeyAction::New;
    return SearchKeyAction::Search;
}

} // namespace Notices
