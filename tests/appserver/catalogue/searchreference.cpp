#include "searchreference.h"

#include "appserver/store/folding.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CatalogueTests {

namespace {

constexpr int kWordsUsed = 8;
constexpr int kLongestWord = 400;

bool isSeparator(QChar c)
{
    return c == u'-' || c == u'.' || c == u'/';
}

// "17040-0EL22" → "170400EL22"; "-20", "1.6" and plain words have no code form.
QString codeForm(const QString &word)
{
    static const QRegularExpression inner(u"[A-Z0-9][-./][A-Z0-9]"_s);
    if (!inner.match(word).hasMatch())
        return {};
    const QString code = plainCode(word);
    return code.size() >= 4 && code.contains(QRegularExpression(u"[0-9]"_s)) ? code : QString();
}

struct Word
{
    QString literal;
    QString code;
    bool in(const QString &arama) const
    {
        return arama.contains(literal) || (!code.isEmpty() && arama.contains(code));
    }
};

} // namespace

QString plainCode(const QString &code)
{
    QString out;
    for (const QChar c : Store::foldForSearch(code)) {
        if (!c.isSpace() && c != u'.' && c != u'/' && c != u'-')
            out.append(c);
    }
    return out;
}

std::vector<int> expectedSearch(const QSqlDatabase &db, const QString &typed, int limit)
{
    std::vector<int> out;
    const QString folded = Store::foldForSearch(typed).trimmed();
    if (std::any_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() == 0 || c.unicode() >= 0x80; }))
        return out;
    QStringList typedWords = folded.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    typedWords.removeIf([](const QString &w) { return std::all_of(w.cbegin(), w.cend(), isSeparator); });
    std::vector<Word> words;
    if (typedWords.size() <= 1) {
        const QString one = typedWords.isEmpty() ? folded : typedWords.front();
        if (one.size() > kLongestWord)
            return out;
        words.push_back({one, codeForm(one)});
    } else {
        for (const QString &w : std::as_const(typedWords)) {
            if (std::any_of(words.cbegin(), words.cend(), [&](const Word &x) { return x.literal == w; }))
                continue;
            if (w.size() > kLongestWord)
                return out;
            words.push_back({w, codeForm(w)});
            if (words.size() == kWordsUsed)
                break;
        }
    }

    QSqlQuery query(db);
    if (!query.exec(u"SELECT stokno, arama, adi, barkod, ureticikodu, oemno, oem1, oem2, oem3, oem4"
                    u" FROM stoklar ORDER BY stokno"_s))
        return out;
    const QString exact = plainCode(folded);
    std::vector<int> tiers[3];
    while (query.next()) {
        const QString arama = query.value(1).toString();
        if (!std::all_of(words.cbegin(), words.cend(), [&](const Word &w) { return w.in(arama); }))
            continue;
        int tier = 2;
        if (words.size() == 1) {
            tier = 0; // one word: ascending, no ranking
        } else {
            for (int c = 3; c <= 9 && tier == 2; ++c) {
                if (plainCode(query.value(c).toString()) == exact && !exact.isEmpty())
                    tier = 0;
            }
            if (tier == 2 && Store::foldForSearch(query.value(2).toString()).startsWith(words.front().literal))
                tier = 1;
        }
        tiers[tier].push_back(query.value(0).toInt());
    }
    for (const auto &tier : tiers)
        out.insert(out.end(), tier.cbegin(), tier.cend());
    if (out.size() > std::size_t(limit))
        out.resize(std::size_t(limit));
    return out;
}

} // namespace CatalogueTests
