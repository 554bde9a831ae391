#pragma once

// The catalogue's search column held in memory, to check the candidates of a search
// without a round of queries: every part's folded text back to back, found by stock number.
// Beside it, for ranking a search by several words, each part's codes (code, maker's code,
// OE numbers) folded and without separators, and its folded name.
//
// One copy per database and process, shared by all request threads and replaced when the
// search index is rebuilt (the index's stamp in settings changes with every rebuild), so it
// never answers from a catalogue the database no longer has.

#include "protocol/expected.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Store {

class SearchTexts final
{
public:
    // The texts of the catalogue the index stamp describes, loaded on first use.
    static Protocol::Expected<std::shared_ptr<const SearchTexts>> current(const QSqlDatabase &db, const QString &stamp);

    // The folded search text of a part; empty for a number that names none.
    std::string_view text(int stokno) const;
    // The part's codes without separators, each between two '\n' ("\nFBO000017\n7701208265\n");
    // empty for a number that names none.
    std::string_view codes(int stokno) const;
    // The part's folded name (adi).
    std::string_view name(int stokno) const;
    // The parts that have this code (without separators) among their codes, ascending.
    std::vector<int> partsWithCode(std::string_view code) const;

private:
    struct Column
    {
        std::string blob;
        std::vector<std::uint32_t> start; // by stock number; a part's text ends where the next one starts
        std::string_view at(int stokno) const;
    };
    Column m_texts;
    Column m_codes;
    Column m_names;
    std::vector<std::pair<std::uint64_t, int>> m_codeHashes; // (hash of a code, stokno), sorted
};

// A code as the ranking compares it: folded, without blanks, dashes, dots and slashes.
QString withoutSeparators(const QString &folded);

} // namespace Store
