#pragma once

// What the stock search must answer, worked out the plain way: every part's texts read from
// the database and compared one by one, without the server's index. The search suites
// compare the server's answer with it.

#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace CatalogueTests {

// The stock numbers the search by `typed` answers, in the order it answers them (at most
// `limit`): one word, the parts whose search column holds it (or, for a word written like a
// code, holds it without its separators), ascending; several words, the parts that hold every
// word, an exact code or OE number first, then the names that start with the first word.
std::vector<int> expectedSearch(const QSqlDatabase &db, const QString &typed, int limit = 5000);

// A code as a dealer may type it: folded, without blanks, dashes, dots and slashes.
QString plainCode(const QString &code);

} // namespace CatalogueTests
