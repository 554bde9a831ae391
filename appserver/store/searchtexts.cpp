#include "searchtexts.h"

#include "folding.h"
#include "sql.h"

#include <QHash>

#include <algorithm>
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

std::uint64_t hashOf(std::string_view code)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : code) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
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
            if (!code.isEmpty()) {
                const std::string bytes = code.toStdString();
                texts->m_codes.blob += bytes + '\n';
                texts->m_codeHashes.emplace_back(hashOf(bytes), stokno);
            }
        }
        texts->m_names.blob += foldColumn(rows->value(9).toString()).toStdString();
    }
    std::sort(texts->m_codeHashes.begin(), texts->m_codeHashes.end());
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

std::vector<int> SearchTexts::partsWithCode(std::string_view code) const
{
    std::vector<int> out;
    const std::uint64_t hash = hashOf(code);
    const std::string framed = '\n' + std::string(code) + '\n';
    auto it = std::lower_bound(m_codeHashes.cbegin(), m_codeHashes.cend(), std::make_pair(hash, 0));
    for (; it != m_codeHashes.cend() && it->first == hash; ++it) {
        // Another code may share the hash: the part's own codes decide.
        if (codes(it->second).find(framed) != std::string_view::npos && (out.empty() || out.back() != it->second))
            out.push_back(it->second);
    }
    return out;
}

std::string_view SearchTexts::name(int stokno) const
{
    return m_names.at(stokno);
}

} // namespace Store
