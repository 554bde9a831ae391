/*
 * Turns pasted text or spreadsheet rows into a QuickOrderList without any server call.
 * parseQuickOrderText refuses input that is too large or holds control characters, and splits each
 * non-blank line into fields with pastedFields; quickOrderFromRows takes the cells as they are.
 * Both number their rows and pass them to fromFieldRows. That function takes an optional header
 * row to pick the code and quantity columns, or else reads each row with lineFromFields; checkLine
 * then sets the quantity or the problem, and mergeDuplicates adds later lines of the same
 * normalised code into the first. readQuantity is the quantity parser for header detection, for
 * lines with two numbers, and for checkLine.
 */
#include "quickorderlist.h"

#include "client/catalogue/folding.h"
#include "client/widgets/sheetreader.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace Basket {

namespace {

QString headerForm(QStringView text)
{
    // Dots and underscores become blanks and runs of blanks collapse, so "PART_NO" and "PART. NO"
    // both compare as "PART NO".
    QString folded = Catalogue::foldTyped(text.trimmed()).toUpper();
    folded.replace(u'.', u' ');
    folded.replace(u'_', u' ');
    return folded.simplified();
}

bool isCodeHeader(const QString &h)
{
    static const QStringList names = {u"PARCA KODU"_s, u"KOD"_s,       u"KODU"_s,        u"STOK KODU"_s,
                                      u"URUN KODU"_s,  u"BARKOD"_s,    u"PARCA NO"_s,    u"PARCA NUMARASI"_s,
                                      u"OEM"_s,        u"OEMNO"_s,     u"OEM NO"_s,      u"CODE"_s,
                                      u"PART NO"_s,    u"PART CODE"_s, u"PART NUMBER"_s, u"MALZEME KODU"_s};
    return names.contains(h);
}

// The code columns in the order one is preferred over another (the basket export has both
// "Barkod" and "OEMNo": the part's own code wins).
int codeHeaderRank(const QString &h)
{
    // A strict order decides between several code headers: "KOD" (rank 1) beats "OEM NO" (rank 2),
    // and "BARKOD" (rank 0) beats both.
    if (h == u"BARKOD"_s || h == u"PARCA KODU"_s || h == u"STOK KODU"_s || h == u"URUN KODU"_s)
        return 0;
    if (h.startsWith(u"OEM"_s))
        return 2;
    return 1;
}

bool isQuantityHeader(const QString &h)
{
    static const QStringList names = {u"MIKTAR"_s, u"MIKTARI"_s,  u"ADET"_s,          u"ADEDI"_s,  u"SIPARIS MIKTARI"_s,
                                      u"QTY"_s,    u"QUANTITY"_s, u"SIPARIS ADEDI"_s, u"ISTENEN"_s};
    return names.contains(h);
}

// Looks like a number somebody meant as a quantity (right or wrong): digits with signs,
// separators or an exponent.
bool quantityLike(QStringView text)
{
    // Matches "12", "-3", "1.000", "2,5" and "1e3", but not "A12" or "-".
    static const QRegularExpression re(u"^[+-]?[0-9][0-9.,]*([eE][+-]?[0-9]+)?$"_s);
    return re.match(text).hasMatch();
}

struct Columns
{
    int code = -1;
    int quantity = -1;
};

// The header row's columns, none when the row is no header.
std::optional<Columns> headerColumns(const QStringList &fields)
{
    Columns columns;
    // 99 is above every rank, so the first code header always takes the column. With `<`, a later
    // header of equal rank does not replace it. Only the first quantity header is kept.
    int bestRank = 99;
    bool any = false;
    for (int i = 0; i < fields.size(); ++i) {
        const QString h = headerForm(fields.at(i));
        if (h.isEmpty())
            continue;
        // A valid quantity in any field means the row is data. For example, "PARCA KODU;5" is read
        // as a line, not a header.
        if (readQuantity(fields.at(i)).problem.isEmpty())
            return std::nullopt; // a row with a quantity in it is data
        if (isCodeHeader(h)) {
            any = true;
            if (codeHeaderRank(h) < bestRank) {
                bestRank = codeHeaderRank(h);
                columns.code = i;
            }
        } else if (isQuantityHeader(h) && columns.quantity < 0) {
            any = true;
            columns.quantity = i;
        }
    }
    if (!any)
        return std::nullopt;
    return columns;
}

QStringList nonEmpty(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields) {
        const QString t = f.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// The code and the quantity of a row without a header: the field that looks like a quantity
// at either end is the quantity; several blank-separated words are one code.
QuickOrderLine lineFromFields(const QStringList &fields, bool blankSeparated)
{
    QuickOrderLine line;
    // A single field is the code alone; checkLine later gives it quantity 1.
    if (fields.size() == 1) {
        line.code = fields.first();
        return line;
    }
    const bool lastQ = quantityLike(fields.last());
    const bool firstQ = quantityLike(fields.first());
    const auto join = [&](int from, int to) { // [from, to)
        // Without blank separation only the first field becomes the code. For example, "A;B;3"
        // gives code "A" and quantity "3"; "B" is dropped.
        return blankSeparated ? fields.mid(from, to - from).join(u' ') : fields.at(from);
    };
    // For "5;123456", both ends look like quantities, but only 5 fits (123456 is above the
    // maximum), so the code is 123456 and the quantity 5. For "123;4", both fit, so it falls
    // through to the rule below: code 123, quantity 4.
    if (lastQ && firstQ && fields.size() == 2) {
        // Two numbers: the code comes first, unless only the first can be a quantity.
        const bool firstFits = readQuantity(fields.first()).problem.isEmpty();
        const bool lastFits = readQuantity(fields.last()).problem.isEmpty();
        if (firstFits && !lastFits) {
            line.code = fields.last();
            line.quantityText = fields.first();
            return line;
        }
    }
    // "FILTRE ELEMANI 3" and "3 FILTRE ELEMANI" both give code "FILTRE ELEMANI" and quantity "3".
    // When neither end looks like a quantity, the last field is still taken as the quantity text,
    // and checkLine reports it.
    if (lastQ || !firstQ) {
        line.code = join(0, int(fields.size()) - 1);
        line.quantityText = fields.last();
    } else {
        line.code = join(1, int(fields.size()));
        line.quantityText = fields.first();
    }
    return line;
}

// The fields of a pasted line: a tab, then a semicolon, then a comma separate; blanks only
// when none of them is there (or the comma is a decimal one, "2,5").
QStringList pastedFields(QStringView line, bool *blankSeparated)
{
    *blankSeparated = false;
    if (line.contains(u'\t'))
        return nonEmpty(line.toString().split(u'\t'));
    if (line.contains(u';'))
        return nonEmpty(Spreadsheet::csvFields(line, u';'));
    // A decimal comma at either end keeps the line blank-separated. "ABC 2,00" stays as words with
    // quantity "2,00", which reads as 2; "ABC,2" is split as CSV.
    const QStringList words = line.toString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    if (line.contains(u',')) {
        static const QRegularExpression decimal(u"^[+-]?[0-9]+,[0-9]+$"_s);
        const bool decimalAtEnd =
            words.size() >= 2 && (decimal.match(words.last()).hasMatch() || decimal.match(words.first()).hasMatch());
        if (!decimalAtEnd)
            return nonEmpty(Spreadsheet::csvFields(line, u','));
    }
    *blankSeparated = true;
    return words;
}

void checkLine(QuickOrderLine &line)
{
    // The checks run in order: length, unreadable characters, empty normalised code, then
    // quantity. A code problem returns before the quantity is read, so quantity stays 0.
    if (line.code.size() > kQuickOrderMaxCodeLength) {
        line.problem = u"Kod çok uzun (en çok %1 karakter)"_s.arg(kQuickOrderMaxCodeLength);
        line.codeProblem = true;
        return;
    }
    for (const QChar c : std::as_const(line.code)) {
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter) {
            line.problem = u"Kod okunamıyor"_s;
            line.codeProblem = true;
            return;
        }
    }
    if (normalizedCode(line.code).isEmpty()) {
        line.problem = u"Kod yok"_s;
        line.codeProblem = true;
        return;
    }
    // A line without quantity text gets 1 and a note but no problem.
    if (line.quantityText.isEmpty()) {
        line.quantity = 1;
        line.note = u"Miktar yazılmamış, 1 alındı"_s;
        return;
    }
    const QuantityReading q = readQuantity(line.quantityText);
    line.quantity = q.quantity;
    line.problem = q.problem;
}

void mergeDuplicates(QuickOrderList &list)
{
    QHash<QString, int> first;
    for (int i = 0; i < int(list.lines.size()); ++i) {
        QuickOrderLine &line = list.lines[size_t(i)];
        // Lines with a problem are never merged and never receive others.
        if (!line.problem.isEmpty())
            continue;
        const QString key = normalizedCode(line.code);
        const auto found = first.constFind(key);
        if (found == first.cend()) {
            first.insert(key, i);
            continue;
        }
        QuickOrderLine &into = list.lines[size_t(*found)];
        // The sum is taken in 64 bits. 60000 plus 50000 gives 110000, which is above the maximum,
        // so the later line stays separate.
        const qint64 total = qint64(into.quantity) + line.quantity;
        if (total > kQuickOrderMaxQuantity)
            continue; // left as its own line: the server adds it to the same basket line
        into.quantity = qint32(total);
        ++into.mergedCount;
        into.note = u"%1 satır birleştirildi, toplam %2"_s.arg(into.mergedCount + 1).arg(into.quantity);
        // mergedInto is an index into lines, while the note names the first line's input line
        // number.
        line.mergedInto = *found;
        line.note = u"%1. satır ile birleştirildi"_s.arg(into.source);
        ++list.merged;
    }
}

QuickOrderList fromFieldRows(const std::vector<std::pair<int, QStringList>> &rows,
                             const std::vector<bool> &blankSeparated)
{
    QuickOrderList list;
    std::optional<Columns> columns;
    for (size_t r = 0; r < rows.size(); ++r) {
        const QStringList &fields = rows[r].second;
        if (nonEmpty(fields).isEmpty())
            continue;
        // A header is sought only in the first non-empty row. If that row is not a header, columns
        // stays empty and every row is read with lineFromFields.
        if (!list.headerSkipped && list.lines.empty()) {
            if ((columns = headerColumns(fields))) {
                list.headerSkipped = true;
                continue;
            }
        }
        QuickOrderLine line;
        // A header with a quantity column but no code column leaves code at -1. Such rows, and
        // rows shorter than the code column, fall back to lineFromFields.
        if (columns && columns->code >= 0 && columns->code < fields.size()) {
            line.code = fields.at(columns->code).trimmed();
            if (columns->quantity >= 0 && columns->quantity < fields.size())
                line.quantityText = fields.at(columns->quantity).trimmed();
            if (line.code.isEmpty())
                continue; // a total row or a note under the list
        } else {
            line = lineFromFields(nonEmpty(fields), blankSeparated[r]);
        }
        line.source = rows[r].first;
        checkLine(line);
        list.lines.push_back(std::move(line));
    }
    mergeDuplicates(list);
    return list;
}

} // namespace

QString quickOrderCodeHeader()
{
    return u"Parça Kodu"_s;
}

QString quickOrderQuantityHeader()
{
    return u"Miktar"_s;
}

QuantityReading readQuantity(QStringView raw)
{
    const QString text = raw.trimmed().toString();
    static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
    static const QRegularExpression grouped(u"^[0-9]{1,3}(\\.[0-9]{3})+$"_s);
    static const QRegularExpression decimal(u"^[+-]?([0-9]+)[.,]([0-9]+)$"_s);
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QString tooBig = u"Çok büyük (en çok %1)"_s.arg(tr.toString(kQuickOrderMaxQuantity));
    const auto ranged = [&](const QString &digits, bool negative) -> QuantityReading {
        QString stripped = digits;
        // Leading zeros are stripped: "007" is 7 and "000" becomes "0". Zero is checked before the
        // sign, so "-0" reports zero rather than negative.
        while (stripped.size() > 1 && stripped.startsWith(u'0'))
            stripped.remove(0, 1);
        if (stripped == u"0"_s)
            return {0, u"Sıfır olamaz"_s};
        if (negative)
            return {0, u"Eksi olamaz"_s};
        // More than nine digits is refused before toLongLong, so the conversion cannot overflow.
        if (stripped.size() > 9)
            return {0, tooBig};
        const qint64 value = stripped.toLongLong();
        if (value > kQuickOrderMaxQuantity)
            return {0, tooBig};
        return {qint32(value), {}};
    };
    if (text.isEmpty())
        return {0, u"Miktar yok"_s};
    if (whole.match(text).hasMatch()) {
        const bool negative = text.startsWith(u'-');
        const QString digits = text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text;
        return ranged(digits, negative);
    }
    // "1.000" is a thousand and "100.000" is too big. "1.5" is not grouped (a group needs three
    // digits), so it goes to the decimal rule and is refused as not whole.
    if (grouped.match(text).hasMatch())
        return ranged(QString(text).remove(u'.'), false);
    // Only a zero fraction is accepted: "2,00" is 2. "1,000" also matches here rather than as
    // grouped, so it reads as 1, while "1.000" reads as 1000.
    if (const QRegularExpressionMatch m = decimal.match(text); m.hasMatch()) {
        const bool negative = text.startsWith(u'-');
        bool zeroFraction = true;
        for (const QChar c : m.captured(2))
            zeroFraction = zeroFraction && c == u'0';
        if (!zeroFraction)
            return {0, negative ? u"Eksi olamaz"_s : u"Tam sayı olmalı"_s};
        return ranged(m.captured(1), negative);
    }
    // Only the first 20 characters are quoted back.
    return {0, u"Sayı değil: \"%1\""_s.arg(text.left(20))};
}

QuickOrderList parseQuickOrderText(QStringView text)
{
    QuickOrderList list;
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QString limits = u"Bir seferde en çok %1 satır ve 1 MB eklenebilir; listeyi bölerek ekleyin."_s.arg(
        tr.toString(kQuickOrderMaxLines));
    // Compares the number of characters in the text with kQuickOrderMaxBytes.
    if (text.size() > kQuickOrderMaxBytes) {
        list.refused = u"Liste çok büyük (%1 KB). "_s.arg(tr.toString(text.size() / 1024)) + limits;
        return list;
    }
    qsizetype controls = 0;
    // A NUL, a replacement character, or any control character other than tab, CR or LF refuses
    // the whole text.
    for (const QChar c : text) {
        if (c.unicode() == 0 || c == QChar::ReplacementCharacter ||
            (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'))
            ++controls;
    }
    if (controls > 0) {
        list.refused = u"Yapıştırılan veri bir parça listesi değil: metin olmayan karakterler var. "
                       u"Listeyi Excel'den ya da bir metin dosyasından kopyalayın."_s;
        return list;
    }
    std::vector<std::pair<int, QStringList>> rows;
    std::vector<bool> blanks;
    int number = 0;
    int filled = 0;
    // number counts blank lines too, so source is the line number in the pasted text. A trailing
    // CR is dropped so CRLF text splits the same way.
    for (QStringView line : text.tokenize(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Only non-blank lines count toward kQuickOrderMaxLines.
        if (++filled > kQuickOrderMaxLines) {
            list.refused = u"Liste çok uzun (%1 satırdan fazla). "_s.arg(tr.toString(kQuickOrderMaxLines)) + limits;
            return list;
        }
        bool blankSeparated = false;
        rows.emplace_back(number, pastedFields(line.trimmed(), &blankSeparated));
        blanks.push_back(blankSeparated);
    }
    return fromFieldRows(rows, blanks);
}

QuickOrderList quickOrderFromRows(const std::vector<QStringList> &rows)
{
    std::vector<std::pair<int, QStringList>> numbered;
    numbered.reserve(rows.size());
    int filled = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only non-empty rows count toward the limit, but empty rows are still kept, so row
        // numbers match the sheet from 1.
        if (!nonEmpty(rows[i]).isEmpty() && ++filled > kQuickOrderMaxLines) {
            QuickOrderList list;
            list.refused = u"Dosyada %1 satırdan fazla parça var; bir seferde en çok bu kadar eklenebilir. "
                           u"Dosyayı bölerek ekleyin."_s.arg(QLocale(QLocale::Turkish).toString(kQuickOrderMaxLines));
            return list;
        }
        numbered.emplace_back(int(i) + 1, rows[i]);
    }
    // Rows are never treated as blank-separated, so a row of several cells without a header takes
    // its first cell as the code.
    return fromFieldRows(numbered, std::vector<bool>(numbered.size(), false));
}

} // namespace Basket
