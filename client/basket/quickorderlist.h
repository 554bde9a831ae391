#pragma once

#include "client/catalogue/folding.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The quick order's list of codes and quantities, read from what the user pasted, typed or
// opened, before any server call: which text is the code, which the quantity, what is wrong
// with a line and which lines name the same code.
namespace Basket {

// What a pasted text may be at most: beyond it nothing is read, so a stray paste of a whole
// report does not start thousands of searches.
constexpr int kQuickOrderMaxLines = 5000;
constexpr qsizetype kQuickOrderMaxBytes = 1024 * 1024;
// A basket line's quantity may not pass what the server keeps in one line.
constexpr qint32 kQuickOrderMaxQuantity = 99999;
// A part code longer than this is no part code (the catalogue's code columns hold 50).
constexpr int kQuickOrderMaxCodeLength = 50;

// The texts the template file and the header row use.
QString quickOrderCodeHeader();     // "Parça Kodu"
QString quickOrderQuantityHeader(); // "Miktar"

// One input line (or spreadsheet row) that held something.
struct QuickOrderLine
{
    int source = 0;           // its line (or row) number in the input, from 1
    QString code;             // as written, trimmed
    QString quantityText;     // as written, trimmed; empty when the line had none
    qint32 quantity = 0;      // the quantity asked for, when problem is empty
    QString problem;          // why the line cannot be ordered ("Sıfır olamaz"); empty when it can
    bool codeProblem = false; // the problem is the code's, not the quantity's
    QString note;             // what was done to it ("Miktar yazılmamış, 1 alındı")
    int mergedInto = -1;      // index of the earlier line of the same code it was added to, else -1
    int mergedCount = 0;      // how many later lines were added to this one
};

struct QuickOrderList
{
    std::vector<QuickOrderLine> lines;
    QString refused;            // non-empty: the whole input is refused, with this text, and lines is empty
    bool headerSkipped = false; // the first row held column headers
    int merged = 0;             // lines added to an earlier line of the same code
};

// Codes are compared as the catalogue compares them ("17040-0el22" is "170400EL22").
using Catalogue::normalizedCode;

// A quantity as written: a whole number from 1 to kQuickOrderMaxQuantity ("1.000" is a
// thousand, "2,00" is 2). Anything else gives the reason in problem.
struct QuantityReading
{
    qint32 quantity = 0;
    QString problem;
};
QuantityReading readQuantity(QStringView text);

// A pasted or typed text: one line per part, the code and the quantity separated by a tab, a
// semicolon, a comma or blanks, in either order; a header row is skipped; a line with a code
// alone asks for 1. Empty lines are left out. Text beyond the limits, or that is no text at all
// (binary data), is refused as a whole.
QuickOrderList parseQuickOrderText(QStringView text);

// The rows of a spreadsheet or of a CSV file, cell by cell: a header row decides which
// columns hold the code and the quantity (the program's own basket export included); without
// one, as a pasted line of two fields.
QuickOrderList quickOrderFromRows(const std::vector<QStringList> &rows);

} // namespace Basket
