#include "customertexts.h"

#include "appserver/store/dataversions.h"
#include "appserver/store/folding.h"
#include "appserver/store/sql.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Methods {

namespace {

struct Loaded
{
    qint64 version = -1;
    std::shared_ptr<const CustomerTexts> texts;
};

std::mutex g_mutex;
QHash<QString, Loaded> g_loaded; // by database (driver, name, host, port)

} // namespace

Protocol::Expected<std::shared_ptr<const CustomerTexts>> CustomerTexts::current(const QSqlDatabase &db)
{
    // The number first: what is read after it is at least as new as the number it is kept with.
    auto versions = Store::dataVersions(db);
    if (!versions)
        return versions.error();
    const QString key = Store::databaseIdentity(db);
    // Loading holds the lock: a second search of the same moment waits for the one load.
    std::lock_guard lock(g_mutex);
    if (const auto it = g_loaded.constFind(key); it != g_loaded.cend() && it->version == versions->customers)
        return it->texts;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT carino, carikod, cariadi, yetkili, il, ilce, ozelkod FROM cariler ORDER BY carino"_s))
        return Protocol::makeError(u"Veritabanı hatası: cariler okunamadı"_s);
    auto texts = std::make_shared<CustomerTexts>();
    QStringList parts;
    while (query.next()) {
        parts.clear();
        for (int column = 1; column <= 6; ++column)
            parts.append(query.value(column).toString());
        texts->m_customers.push_back({query.value(0).toInt(), Store::foldForSearch(parts.join(u' '))});
    }
    g_loaded.insert(key, {versions->customers, texts});
    return std::shared_ptr<const CustomerTexts>(texts);
}

QList<int> CustomerTexts::matching(const QStringList &words) const
{
    QList<int> numbers;
    for (const Customer &customer : m_customers) {
        const bool matches = std::all_of(words.cbegin(), words.cend(),
                                         [&](const QString &word) { return customer.text.contains(word); });
        if (matches)
            numbers.append(customer.carino);
    }
    return numbers;
}

} // namespace Methods
