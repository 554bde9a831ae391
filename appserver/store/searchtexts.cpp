#include "searchtexts.h"

#include "folding.h"
#include "sql.h"

#include <QHash>

#include <mutex>

using namespace Qt::StringLiterals;

namespace Store {

namespace {

struct Loaded
{
    QString stamp;
    std::shared_ptr<const SearchTexts> texts;
};

std::mutex g_mutex;
QHash<QString, Loaded> g_loaded; // by database (driver, name, host, port)

// Folding for the few columns that are mostly plain ASCII: those skip the general path.
QString foldColumn(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return foldForSearch(text);
    }
    return text.toUpper();
}

} // namespace

QString withoutSeparators(const QString &folded)
{
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (c != u' ' && c != u'-' && c != u'.' && c != u'/' && !c.isSpace())
            out.append(c);
    }
    return out;
}

Protocol::Expected<std::shared_ptr<const SearchTexts>> SearchTexts::current(const QSqlDatabase &db,
                                                                            const QString &stamp)
{
    const QString key = databaseIdentity(db);
    // Loading holds the lock: a second search of the same moment waits for the one load.
    std::lock_guard lock(g_mutex);
    if (const auto it = g_loaded.constFind(key); it != g_loaded.cend() && it->stamp == stamp)
        return it->texts;

    auto rows = exec(db, u"SELECT stokno, arama, barkod, ureticikodu, oemno, oem1, oem2, oem3, oem4, adi"
                         u" FROM stoklar ORDER BY stokno"_s);
    if (!rows)
        return rows.error();
    auto texts = std::make_shared<SearchTexts>();
    const auto begin = [](Column &column, int stokno) {
        column.start.resize(std::size_t(stokno) + 1, std::uint32_t(column.blob.size()));
    };
    while (rows->next()) {
        const int stokno = rows->value(0).toInt();
        if (stokno <= 0 || std::size_t(stokno) < texts->m_texts.start.size())
            continue; // not a key the index can hold
        begin(texts->m_texts, stokno);
        begin(texts->m_codes, stokno);
        begin(texts->m_names, stokno);
        texts->m_texts.blob += rows->value(1).toString().toStdString();
        texts->m_codes.blob += '\n';
        for (int c = 2; c <= 8; ++c) {
            const QString code = withoutSeparators(foldColumn(rows->value(c).toString()));
            if (!code.isEmpty())
                texts->m_codes.blob += code.toStdString() + '\n';
        }
        texts->m_names.blob += foldColumn(rows->value(9).toString()).toStdString();
    }
    for (Column *column : {&texts->m_texts, &texts->m_codes, &texts->m_names})
        column->start.push_back(std::uint32_t(column->blob.size())); // the end of the last text
    g_loaded.insert(key, {stamp, texts});
    return std::shared_ptr<const SearchTexts>(texts);
}

std::string_view SearchTexts::Column::at(int stokno) const
{
    if (stokno <= 0 || std::size_t(stokno) + 1 >= start.size())
        return {};
    const std::uint32_t from = start[std::size_t(stokno)];
    return std::string_view(blob).substr(from, start[std::size_t(stokno) + 1] - from);
}

std::string_view SearchTexts::text(int stokno) const
{
    return m_texts.at(stokno);
}

std::string_view SearchTexts::codes(int stokno) const
{
    return m_codes.at(stokno);
}

std::string_view SearchTexts::name(int stokno) const
{
    return m_names.at(stokno);
}

} // namespace Store
