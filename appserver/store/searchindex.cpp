#include "searchindex.h"

#include "database.h"
#include "folding.h"
#include "searchtexts.h"
#include "sql.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace Store {

namespace {

const QString kStampKey = u"arama_dizini"_s;
constexpr int kInsertRows = 64;                 // index rows per INSERT statement
constexpr std::size_t kListsToIntersect = 3;    // the rarest pieces' lists are always intersected
constexpr std::size_t kDecodeToCheckRatio = 20; // a further list while it is at most this many times the candidates
constexpr std::size_t kByHalves = 8;            // a list this many times the candidates is searched by halves
constexpr std::size_t kFewCandidates = 64;      // candidates so few that any list is worth searching by halves
constexpr int kMinCodeLength = 4;               // a code without separators is at least this long

bool isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == u"QPSQL"_s;
}

// A piece of one to three ASCII characters as one number: the length above 21 bits of
// characters, so pieces of different lengths never meet.
constexpr std::uint32_t pieceKey(const char *c, int length)
{
    std::uint32_t key = std::uint32_t(length) << 21;
    for (int i = 0; i < length; ++i)
        key |= std::uint32_t(static_cast<unsigned char>(c[i])) << (7 * i);
    return key;
}

QString pieceText(std::uint32_t key)
{
    const int length = int(key >> 21);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(QLatin1Char(char((key >> (7 * i)) & 0x7f)));
    return text;
}

struct Postings
{
    int last = 0;
    int count = 0;
    std::string bytes;
};

void appendVarint(std::string &out, std::uint32_t value)
{
    while (value >= 0x80) {
        out.push_back(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// Reads one varint; false at a truncated end.
bool readVarint(const unsigned char *&p, const unsigned char *end, std::uint32_t &value)
{
    value = 0;
    for (int shift = 0; p < end && shift < 35; shift += 7) {
        const unsigned char byte = *p++;
        value |= std::uint32_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

Protocol::Expected<QString> catalogueStamp(const QSqlDatabase &db)
{
    auto query = exec(db, u"SELECT COUNT(*), COALESCE(MAX(stokno), 0) FROM stoklar"_s);
    if (!query)
        return query.error();
    if (!query->next())
        return QString();
    return u"%1:%2"_s.arg(query->value(0).toLongLong()).arg(query->value(1).toLongLong());
}

Protocol::Expected<Protocol::Done> createTable(const QSqlDatabase &db)
{
    const QString bytes = isPostgres(db) ? u"BYTEA"_s : u"BLOB"_s;
    auto done = exec(db, u"CREATE TABLE IF NOT EXISTS arama_parcalari (parca TEXT PRIMARY KEY,"
                         u" adet INTEGER NOT NULL, liste "_s +
                             bytes + u" NOT NULL)"_s);
    if (!done)
        return done.error();
    return Protocol::Done{};
}

QString insertStatement(int rows)
{
    QString sql = u"INSERT INTO arama_parcalari (parca, adet, liste) VALUES "_s;
    for (int r = 0; r < rows; ++r)
        sql += r == 0 ? u"(?, ?, ?)"_s : u", (?, ?, ?)"_s;
    return sql;
}

} // namespace

std::string encodePostings(const std::vector<int> &ascending)
{
    std::string out;
    int last = 0;
    for (const int value : ascending) {
        appendVarint(out, std::uint32_t(value - last));
        last = value;
    }
    return out;
}

std::vector<int> decodePostings(const char *data, std::size_t size, std::size_t limit)
{
    std::vector<int> out;
    auto p = reinterpret_cast<const unsigned char *>(data);
    const auto end = p + size;
    std::uint32_t value = 0;
    while (p < end && out.size() < limit) {
        std::uint32_t delta = 0;
        if (!readVarint(p, end, delta))
            break;
        value += delta;
        out.push_back(int(value));
    }
    return out;
}

Protocol::Expected<Protocol::Done> rebuildSearchIndex(const QSqlDatabase &db)
{
    if (auto done = createTable(db); !done)
        return done;
    if (auto done = exec(db, u"DELETE FROM arama_parcalari"_s); !done)
        return done.error();

    // Every piece gets a dense slot on first sight; the slot table covers all keys.
    std::vector<int> slotOf(std::size_t(1) << 23, -1);
    std::vector<std::uint32_t> keys;
    std::vector<Postings> lists;
    {
        auto rows = exec(db, u"SELECT stokno, arama FROM stoklar ORDER BY stokno"_s);
        if (!rows)
            return rows.error();
        while (rows->next()) {
            const int stokno = rows->value(0).toInt();
            const QString arama = rows->value(1).toString();
            const QByteArray text = arama.toLatin1();
            const char *c = text.constData();
            const int n = int(text.size());
            for (int i = 0; i < n; ++i) {
                for (int length = 1; length <= 3 && i + length <= n; ++length) {
                    const unsigned char last = static_cast<unsigned char>(c[i + length - 1]);
                    // Only ASCII pieces: the search column is folded, anything else is noise.
                    if (last == 0 || last >= 0x80 || arama.at(i + length - 1).unicode() >= 0x80)
                        break;
                    const std::uint32_t key = pieceKey(c + i, length);
                    int &slot = slotOf[key];
                    if (slot < 0) {
                        slot = int(lists.size());
                        lists.emplace_back();
                        keys.push_back(key);
                    }
                    Postings &list = lists[std::size_t(slot)];
                    if (list.count > 0 && list.last == stokno)
                        continue;
                    appendVarint(list.bytes, std::uint32_t(stokno - list.last));
                    list.last = stokno;
                    ++list.count;
                }
            }
        }
    }

    QSqlQuery full(db);
    if (!full.prepare(insertStatement(kInsertRows)))
        return Protocol::makeError(u"Veritabanı hatası: arama dizini yazılamadı"_s);
    std::size_t at = 0;
    while (at < lists.size()) {
        const int rows = int(std::min<std::size_t>(kInsertRows, lists.size() - at));
        QSqlQuery partial(db);
        QSqlQuery &query = rows == kInsertRows ? full : partial;
        if (rows != kInsertRows && !partial.prepare(insertStatement(rows)))
            return Protocol::makeError(u"Veritabanı hatası: arama dizini yazılamadı"_s);
        for (int r = 0; r < rows; ++r, ++at) {
            const Postings &list = lists[at];
            query.bindValue(3 * r, pieceText(keys[at]));
            query.bindValue(3 * r + 1, list.count);
            query.bindValue(3 * r + 2, QByteArray(list.bytes.data(), qsizetype(list.bytes.size())));
        }
        if (!query.exec())
            return Protocol::makeError(u"Veritabanı hatası: arama dizini yazılamadı"_s);
    }

    auto stamp = catalogueStamp(db);
    if (!stamp)
        return stamp.error();
    // The moment of the build makes every rebuild's stamp new, so the texts held in memory
    // for checking (searchtexts.h) are reloaded after it.
    auto saved = exec(db,
                      u"INSERT INTO settings (key, value) VALUES (?, ?)"
                      u" ON CONFLICT (key) DO UPDATE SET value = excluded.value"_s,
                      {kStampKey, QString(*stamp + u':' + QString::number(QDateTime::currentMSecsSinceEpoch()))});
    if (!saved)
        return saved.error();
    return Protocol::Done{};
}

Protocol::Expected<Protocol::Done> ensureSearchIndex(const QSqlDatabase &db)
{
    if (db.tables().contains(u"arama_parcalari"_s)) {
        auto stamp = catalogueStamp(db);
        if (!stamp)
            return stamp.error();
        auto saved = scalar(db, u"SELECT value FROM settings WHERE key = ?"_s, {kStampKey});
        if (!saved)
            return saved.error();
        if (saved->isValid() && saved->toString().startsWith(*stamp + u':'))
            return Protocol::Done{};
    }
    return rebuildSearchIndex(db);
}

namespace {

bool isCodeSeparator(QChar c)
{
    return c == u'-' || c == u'.' || c == u'/';
}

// A word written like a code ("17040-0EL22", "1K0.698.151"): a dash, dot or slash between
// two letters or digits, and what is left without them long enough and with a digit. Its
// form without separators is what the search column holds of such codes; a word that only
// starts or ends with a separator ("-20") or is too short to be a code ("1.6") has none.
QString codeForm(const QString &word)
{
    bool inner = false;
    for (qsizetype i = 1; i + 1 < word.size() && !inner; ++i)
        inner = isCodeSeparator(word.at(i)) && word.at(i - 1).isLetterOrNumber() && word.at(i + 1).isLetterOrNumber();
    if (!inner)
        return {};
    const QString code = withoutSeparators(word);
    const bool digit = std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
    return code.size() >= kMinCodeLength && digit ? code : QString();
}

// A piece of a search text, at most three UTF-16 units, as one number (its length in the low
// 16 bits, its units above), so that finding a piece's list allocates nothing.
using PieceKey = std::uint64_t;

PieceKey pieceKey(QStringView piece)
{
    Q_ASSERT(piece.size() <= 3);
    PieceKey key = PieceKey(piece.size());
    for (qsizetype i = 0; i < piece.size(); ++i)
        key |= PieceKey(piece[i].unicode()) << (16 * (i + 1));
    return key;
}

QString pieceText(PieceKey key)
{
    QString text;
    const int size = int(key & 0xffff);
    for (int i = 0; i < size; ++i)
        text.append(QChar(char16_t(key >> (16 * (i + 1)))));
    return text;
}

// The decoded lists of the pieces searched lately, shared by all request threads, for the
// index build the stamp names: a new build (its stamp changes with every rebuild) empties it,
// so it never answers from lists the database no longer has. Bounded: past kCachedParts
// entries in all it starts again from nothing.
using PartList = std::shared_ptr<const std::vector<int>>;
constexpr std::size_t kCachedParts = std::size_t(8) << 20;

class ListCache
{
public:
    // The lists of `pieces` (an empty list for a piece no part has), read from the database
    // for those not kept yet.
    Protocol::Expected<std::vector<PartList>> lists(const QSqlDatabase &db, const QString &stamp,
                                                    const std::vector<PieceKey> &pieces)
    {
        const QString database = databaseIdentity(db);
        std::vector<PartList> out(pieces.size());
        std::vector<PieceKey> missing;
        {
            std::lock_guard lock(m_mutex);
            if (m_database != database || m_stamp != stamp) {
                m_database = database;
                m_stamp = stamp;
                m_lists.clear();
                m_parts = 0;
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const auto found = m_lists.find(pieces[i]);
                if (found != m_lists.end())
                    out[i] = found->second;
                else if (std::find(missing.cbegin(), missing.cend(), pieces[i]) == missing.cend())
                    missing.push_back(pieces[i]);
            }
        }
        if (missing.empty())
            return out;

        // The pieces travel as one bound JSON array, so the statement is one text, kept
        // prepared, whatever their number.
        QJsonArray wanted;
        for (const PieceKey piece : missing)
            wanted.append(pieceText(piece));
        const QString list = QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact));
        auto rows = exec(db,
                         isPostgres(db) ? u"SELECT parca, liste FROM arama_parcalari"
                                          u" WHERE parca IN (SELECT json_array_elements_text(CAST(? AS json)))"_s
                                        : u"SELECT parca, liste FROM arama_parcalari"
                                          u" WHERE parca IN (SELECT value FROM json_each(?))"_s,
                         {list});
        if (!rows)
            return rows.error();
        std::unordered_map<PieceKey, PartList> read;
        while (rows->next()) {
            const QString piece = rows->value(0).toString();
            if (piece.size() > 3)
                continue; // not one of the pieces asked for
            const QByteArray bytes = rows->value(1).toByteArray();
            read.emplace(pieceKey(piece), std::make_shared<const std::vector<int>>(
                                              decodePostings(bytes.constData(), std::size_t(bytes.size()))));
        }
        static const PartList none = std::make_shared<const std::vector<int>>();
        std::lock_guard lock(m_mutex);
        for (const PieceKey piece : missing) {
            const auto found = read.find(piece);
            const PartList list = found == read.end() ? none : found->second;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i] == piece)
                    out[i] = list;
            }
            if (m_database != database || m_stamp != stamp)
                continue; // another build came meanwhile: keep nothing of this one
            if (m_parts + list->size() > kCachedParts) {
                m_lists.clear();
                m_parts = 0;
            }
            if (m_lists.emplace(piece, list).second)
                m_parts += list->size();
        }
        return out;
    }

private:
    std::mutex m_mutex;
    QString m_database;
    QString m_stamp;
    std::unordered_map<PieceKey, PartList> m_lists;
    std::size_t m_parts = 0;
};

ListCache &listCache()
{
    static ListCache cache;
    return cache;
}

// The index as one search reads it: the database and the stamp of its build, read once.
struct IndexView
{
    const QSqlDatabase &db;
    QString stamp;
};

struct Piece
{
    PartList parts; // ascending
    std::size_t count() const { return parts->size(); }
};

// A text's distinct pieces with their lists, rarest first; empty when some piece occurs in
// no part (then no part holds the text). A text of up to three characters is its own one
// piece.
Protocol::Expected<std::vector<Piece>> piecesOf(const IndexView &ix, const QString &term)
{
    std::vector<PieceKey> pieces;
    if (term.size() <= 3) {
        pieces.push_back(pieceKey(term));
    } else {
        for (qsizetype i = 0; i + 3 <= term.size(); ++i) {
            const PieceKey piece = pieceKey(QStringView(term).mid(i, 3));
            if (std::find(pieces.cbegin(), pieces.cend(), piece) == pieces.cend())
                pieces.push_back(piece);
        }
    }
    auto lists = listCache().lists(ix.db, ix.stamp, pieces);
    if (!lists)
        return lists.error();
    std::vector<Piece> byCount;
    for (const PartList &list : *lists) {
        if (list->empty())
            return std::vector<Piece>{}; // a piece no part has
        byCount.push_back({list});
    }
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const Piece &a, const Piece &b) { return a.count() < b.count(); });
    return byCount;
}

// Both ascending: the candidates that are in the list. A list much longer than the
// candidates is searched by halves from where the last candidate was found.
std::vector<int> intersect(const std::vector<int> &candidates, const std::vector<int> &list)
{
    std::vector<int> out;
    out.reserve(std::min(candidates.size(), list.size()));
    if (list.size() > kByHalves * candidates.size()) {
        auto from = list.cbegin();
        for (const int c : candidates) {
            from = std::lower_bound(from, list.cend(), c);
            if (from == list.cend())
                break;
            if (*from == c)
                out.push_back(c);
        }
        return out;
    }
    std::set_intersection(candidates.cbegin(), candidates.cend(), list.cbegin(), list.cend(), std::back_inserter(out));
    return out;
}

// Narrows the candidates by the lists of `pieces` (rarest first) while they are worth
// reading: the first `always` lists whatever their length, then one that is not much longer
// than what it could remove (a list entry costs far less to read than a candidate to check,
// hence the factor), or, while the candidates are a few, one searched by halves: a few steps
// a candidate in a list already in memory, where checking one means reading its text from
// wherever it lies (a part's whole code leaves a few dozen after three lists, and one more
// list leaves the one part). With no candidates yet, the first list gives them.
std::vector<int> narrow(std::vector<int> candidates, bool fresh, const std::vector<Piece> &pieces, std::size_t always)
{
    std::size_t i = 0;
    if (fresh && always >= 2 && pieces.size() >= 2) {
        // The first two lists met at once, without copying the first.
        candidates = intersect(*pieces[0].parts, *pieces[1].parts);
        fresh = false;
        i = 2;
    }
    for (; i < pieces.size() && (fresh || !candidates.empty()); ++i) {
        if (!fresh && i >= always) {
            const std::size_t count = pieces[i].count();
            const bool merged = count <= kDecodeToCheckRatio * candidates.size();
            const bool byHalves =
                count > kByHalves * candidates.size() && candidates.size() > 1 && candidates.size() <= kFewCandidates;
            if (!merged && !byHalves)
                break;
        }
        candidates = fresh ? *pieces[i].parts : intersect(candidates, *pieces[i].parts);
        fresh = false;
    }
    return candidates;
}

bool holds(std::string_view text, const std::string &needle)
{
    return text.find(needle) != std::string_view::npos;
}

Protocol::Expected<std::shared_ptr<const SearchTexts>> currentTexts(const IndexView &ix)
{
    return SearchTexts::current(ix.db, ix.stamp);
}

// The search by one text, folded, trimmed, ASCII and not empty: the parts whose search
// column contains it, ascending, at most `limit`.
Protocol::Expected<std::vector<int>> searchOne(const IndexView &ix, const QString &term, int limit)
{
    std::vector<int> found;
    auto pieces = piecesOf(ix, term);
    if (!pieces)
        return pieces.error();
    if (pieces->empty())
        return found;
    if (term.size() <= 3) {
        // The text is one piece: its list is the answer.
        const std::vector<int> &list = *pieces->front().parts;
        found.assign(list.cbegin(), list.cbegin() + qsizetype(std::min(list.size(), std::size_t(limit))));
        return found;
    }

    // A longer text: its distinct three-character pieces, the rarest ones' lists intersected.
    const std::vector<int> candidates = narrow({}, true, *pieces, kListsToIntersect);
    if (candidates.empty())
        return found;

    // Having every piece does not make the text a substring: check each candidate's text.
    auto texts = currentTexts(ix);
    if (!texts)
        return texts.error();
    const std::string needle = term.toStdString();
    for (const int stokno : candidates) {
        if (!holds((*texts)->text(stokno), needle))
            continue;
        found.push_back(stokno);
        if (found.size() == std::size_t(limit))
            break;
    }
    return found;
}

// Both ascending; the union, ascending, at most `limit`.
std::vector<int> unite(const std::vector<int> &a, const std::vector<int> &b, std::size_t limit)
{
    std::vector<int> out;
    std::set_union(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(out));
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

struct Word
{
    QString literal;
    QString code; // codeForm(literal), or empty
    // The pieces the index is read by (rarest first): the literal's, or the code's when no
    // part holds the literal; `twoForms` when a part may hold either.
    std::vector<Piece> pieces;
    bool twoForms = false;
    std::string literalBytes;
    std::string codeBytes;
};

// The search by several words: every word somewhere in the part's search column (or, for a
// word written like a code, that code without separators), ranked.
Protocol::Expected<std::vector<int>> searchWords(const IndexView &ix, const QString &term,
                                                 const QStringList &typed, int limit)
{
    std::vector<int> found;
    std::vector<Word> words;
    for (const QString &text : typed) {
        if (std::any_of(words.cbegin(), words.cend(), [&](const Word &w) { return w.literal == text; }))
            continue;
        if (text.size() > kMaxSearchTextLength)
            return found; // no part's search column holds it
        Word word;
        word.literal = text;
        word.code = codeForm(text);
        auto pieces = piecesOf(ix, word.literal);
        if (!pieces)
            return pieces.error();
        word.twoForms = !pieces->empty() && !word.code.isEmpty();
        if (pieces->empty() && !word.code.isEmpty()) {
            pieces = piecesOf(ix, word.code); // only its form without separators can match
            if (!pieces)
                return pieces.error();
        }
        if (pieces->empty())
            return found; // no part holds this word
        word.pieces = std::move(*pieces);
        word.literalBytes = word.literal.toStdString();
        word.codeBytes = word.code.toStdString();
        words.push_back(std::move(word));
        if (words.size() == std::size_t(kMaxSearchWords))
            break; // the words after these are not looked at
    }

    // The candidates: from the rarest word that has one form, narrowed by the others' lists
    // while those are short enough to be worth reading; a word with two forms (a code with
    // and without separators) only checks them, unless every word has two.
    std::vector<const Word *> plain;
    for (const Word &word : words) {
        if (!word.twoForms)
            plain.push_back(&word);
    }
    std::sort(plain.begin(), plain.end(),
              [](const Word *a, const Word *b) { return a->pieces.front().count() < b->pieces.front().count(); });
    std::vector<int> candidates;
    if (plain.empty()) {
        const Word &first = words.front();
        const std::vector<int> byLiteral = narrow({}, true, first.pieces, kListsToIntersect);
        auto codePieces = piecesOf(ix, first.code);
        if (!codePieces)
            return codePieces.error();
        std::vector<int> byCode;
        if (!codePieces->empty())
            byCode = narrow({}, true, *codePieces, kListsToIntersect);
        candidates = unite(byLiteral, byCode, std::size_t(-1));
    } else {
        candidates = narrow({}, true, plain.front()->pieces, kListsToIntersect);
        for (std::size_t w = 1; w < plain.size() && !candidates.empty(); ++w)
            candidates = narrow(std::move(candidates), false, plain[w]->pieces, 0);
    }
    if (candidates.empty())
        return found;

    auto texts = currentTexts(ix);
    if (!texts)
        return texts.error();
    // Ranked: an exact code or OE number (the whole text without blanks and separators),
    // then the parts whose name starts with the first word, then the rest; each ascending.
    const std::vector<int> exact = (*texts)->partsWithCode(withoutSeparators(term).toStdString());
    const std::string &firstWord = words.front().literalBytes;
    std::vector<int> byName;
    std::vector<int> rest;
    const auto holdsEveryWord = [&](int stokno) {
        const std::string_view text = (*texts)->text(stokno);
        return std::all_of(words.cbegin(), words.cend(), [&](const Word &word) {
            return holds(text, word.literalBytes) || (!word.codeBytes.empty() && holds(text, word.codeBytes));
        });
    };
    const auto rankOf = [&](int stokno) {
        if (!exact.empty() && std::binary_search(exact.cbegin(), exact.cend(), stokno))
            return 0;
        return (*texts)->name(stokno).starts_with(firstWord) ? 1 : 2;
    };
    for (const int stokno : candidates) {
        // Once the rest has all the rows it can show, only a candidate that would rank above
        // it is worth checking, so then the rank comes first.
        if (rest.size() < std::size_t(limit)) {
            if (!holdsEveryWord(stokno))
                continue;
            const int rank = rankOf(stokno);
            (rank == 0 ? found : rank == 1 ? byName : rest).push_back(stokno);
        } else if (const int rank = rankOf(stokno); rank < 2 && holdsEveryWord(stokno)) {
            (rank == 0 ? found : byName).push_back(stokno);
        }
    }
    for (const std::vector<int> *tier : {&byName, &rest}) {
        if (found.size() >= std::size_t(limit))
            break;
        found.insert(found.end(), tier->cbegin(),
                     tier->cbegin() + qsizetype(std::min(tier->size(), std::size_t(limit) - found.size())));
    }
    if (found.size() > std::size_t(limit))
        found.resize(std::size_t(limit));
    return found;
}

} // namespace

namespace {

// The search step, with the index build's stamp read by stampOf once it is needed.
template<typename Stamp>
Protocol::Expected<std::vector<int>> search(const QSqlDatabase &db, const QString &text, int limit, Stamp stampOf)
{
    std::vector<int> found;
    if (limit <= 0)
        return found;
    const QString term = foldForSearch(text).trimmed();
    for (const QChar c : term) {
        if (c.unicode() == 0 || c.unicode() >= 0x80)
            return found; // no part's search column has it
    }

    if (term.isEmpty()) {
        auto query = exec(db, u"SELECT stokno FROM stoklar ORDER BY stokno LIMIT ?"_s, {limit});
        if (!query)
            return query.error();
        while (query->next())
            found.push_back(query->value(0).toInt());
        return found;
    }

    // The words; one that is only separators ("17040 - 0EL22") says nothing of a part.
    QStringList words;
    for (qsizetype i = 0; i < term.size();) {
        qsizetype end = i;
        while (end < term.size() && !term.at(end).isSpace())
            ++end;
        const QStringView word = QStringView(term).mid(i, end - i);
        if (!word.isEmpty() && !std::all_of(word.cbegin(), word.cend(), isCodeSeparator))
            words.append(word.toString());
        i = end + 1;
    }
    // The build of the index this search reads, once: its lists and texts are kept for it.
    auto stamp = stampOf();
    if (!stamp)
        return stamp.error();
    const IndexView ix{db, *stamp};
    if (words.size() > 1)
        return searchWords(ix, term, words, limit);

    // One word (or only separators): the parts whose search column holds the text as typed,
    // and for a code written with separators also those that hold it without them.
    const QString one = words.isEmpty() ? term : words.front();
    if (one.size() > kMaxSearchTextLength)
        return found;
    auto literal = searchOne(ix, one, limit);
    if (!literal)
        return literal;
    const QString code = codeForm(one);
    if (code.isEmpty())
        return literal;
    auto byCode = searchOne(ix, code, limit);
    if (!byCode)
        return byCode;
    return unite(*literal, *byCode, std::size_t(limit));
}

} // namespace

Protocol::Expected<std::vector<int>> searchParts(const QSqlDatabase &db, const QString &text, int limit)
{
    return search(db, text, limit, [&]() -> Protocol::Expected<QString> {
        auto stamp = scalar(db, u"SELECT value FROM settings WHERE key = ?"_s, {kStampKey});
        if (!stamp)
            return stamp.error();
        return stamp->toString();
    });
}

Protocol::Expected<std::vector<int>> searchParts(Database &db, const QString &text, int limit)
{
    return search(db.connection(), text, limit,
                  [&]() -> Protocol::Expected<QString> { return db.setting(kStampKey); });
}

} // namespace Store
