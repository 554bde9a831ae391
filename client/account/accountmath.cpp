/*
 * Implements the customer-account rules that need no window: order totals, the statement's running
 * balance, the detail window a statement row opens, the footer note text, the quantity editor's
 * parsing and clamping, the net price, the user-type switches of the balances window, and the
 * receipt path. The functions share no state. The only shared piece is `cell`, which every table
 * reader goes through, and `limitedBalance` builds on `typedBalance`.
 */
#include "accountmath.h"

#include "protocol/clienttable.h"
#include "protocol/money.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Account {

namespace {

// A column index below 0 means `columnIndex` did not find the name, so a table without, say,
// INDIRIMTUTAR sums a discount of 0 rather than failing; a NaN or infinite cell also reads as 0,
// so one bad cell cannot turn a whole sum into NaN.
double cell(const Protocol::ClientTable &table, int row, int col)
{
    if (col < 0 || table.isNull(row, col))
        return 0.0;
    const double v = table.number(row, col);
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

SiparisToplamlari SepetHesapla(const Protocol::ClientTable &lines)
{
    // The tax is the lines' own tax amounts, as the basket and the server sum them: a fixed
    // 20 per cent of the net would show another grand total than the order list for any
    // order with a part taxed at another rate.
    const int tutar = lines.columnIndex(u"TUTAR");
    const int indirim = lines.columnIndex(u"INDIRIMTUTAR");
    const int vergi = lines.columnIndex(u"VERGITUTARI");
    Protocol::TotalsSum sum;
    // Each row adds all three amounts even when one of the columns is absent; an empty table gives
    // five zeros.
    for (int row = 0; row < lines.rowCount(); ++row)
        sum.add(cell(lines, row, tutar), cell(lines, row, indirim), cell(lines, row, vergi));
    const Protocol::Totals totals = sum.totals();
    SiparisToplamlari t;
    t.toplam = totals.gross;
    t.indirim = totals.discount;
    t.araToplam = totals.net;
    t.vergi = totals.tax;
    t.genelToplam = totals.total;
    return t;
}

QString balanceMark(double balance)
{
    QString mark = u" "_s;
    // A balance of exactly 0 (or NaN) passes neither test and keeps the single blank: 125.5 gives
    // "B", -3 gives "A".
    if (balance > 0)
        mark = u"B"_s;
    if (balance < 0)
        mark = u"A"_s;
    return mark;
}

double runningBalance(Protocol::ClientTable &ekstre)
{
    const int borc = ekstre.columnIndex(u"BORC");
    const int alacak = ekstre.columnIndex(u"ALACAK");
    const int bakiye = ekstre.columnIndex(u"BAKIYE");
    const int d = ekstre.columnIndex(u"D");
    // If any of the four columns is missing, the function returns before writing anything, so no
    // column is filled half-way.
    if (borc < 0 || alacak < 0 || bakiye < 0 || d < 0)
        return 0.0;
    const int rows = ekstre.rowCount();
    // The mark column is written whole at the end: one cell at a time would rebuild its text
    // block for every row.
    std::vector<std::string> marks;
    marks.reserve(size_t(rows));
    double balance = 0;
    for (int row = 0; row < rows; ++row) {
        // Example: rows with BORC 100 / ALACAK 0, then BORC 0 / ALACAK 150, get BAKIYE 100 and
        // then -50, marks "B" and then "A", and -50 is returned.
        balance += cell(ekstre, row, borc) - cell(ekstre, row, alacak);
        ekstre.setValue(row, bakiye, balance);
        marks.push_back(balanceMark(balance).toStdString());
    }
    // Only a text column can take the whole vector at once; any other kind of column falls back to
    // writing each row's mark separately.
    if (ekstre.column(d).kind == Protocol::ColumnKind::Text) {
        ekstre.setTextColumn(d, marks);
    } else {
        for (int row = 0; row < rows; ++row)
            ekstre.setValue(row, d, QString::fromStdString(marks[size_t(row)]));
    }
    ekstre.first();
    return balance;
}

DocumentKind documentKind(const QString &turadi)
{
    // The two collection names must match exactly; any name that merely contains "Fatura", such as
    // "Satış Faturası", is an invoice.
    if (turadi == u"Tediye"_s || turadi == u"Tahsilat"_s)
        return DocumentKind::Collection;
    if (turadi.contains(u"Fatura"_s))
        return DocumentKind::Invoice;
    return DocumentKind::None;
}

QString distributorNote(const Protocol::TSiparisDipAyrinti &dip, bool withSellerNote)
{
    QString text = dip.FBizimMesaj;
    // A note of only spaces adds nothing. Each added line gets a newline only if text is already
    // non-empty, so an empty message starts directly with the separator.
    if (withSellerNote && !dip.FSaticiNotu.trimmed().isEmpty()) {
        const QStringList lines{u"----------------------"_s, u"Satıcı Notu:"_s, dip.FSaticiNotu};
        for (const QString &line : lines) {
            if (!text.isEmpty())
                text += u'\n';
            text += line;
        }
    }
    return text;
}

std::optional<qint64> typedBalance(const QString &typed)
{
    bool ok = false;
    // Surrounding spaces are dropped, so " 25 " reads as 25; empty text, letters, or a number
    // beyond the qint64 range leave ok false.
    const qint64 value = typed.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint32 limitedBalance(const QString &typed)
{
    const std::optional<qint64> value = typedBalance(typed);
    if (!value)
        return kMinBalance;
    // The clamp is done in 64 bits before narrowing to qint32, so "5000000" becomes 1000 instead
    // of wrapping; "0" and "abc" both give 1.
    return qint32(std::clamp<qint64>(*value, kMinBalance, kMaxBalance));
}

NetPrice netPrice(double price, double discountRate)
{
    NetPrice p;
    // Rounded as the server rounds the net price of the balance line this price goes into.
    p.net = Protocol::lineNet(1, price, {discountRate, 0, 0, 0});
    // The tax rate is fixed at 20 here, whatever the item's own rate.
    p.withTax = Protocol::priceWithTax(p.net, 20);
    return p;
}

BalanceRules balanceRules(BalanceMode mode, qint32 musteriTipi)
{
    // Types 1 and 2 count as representatives; type 2 alone also gets ILKFIYAT and the price
    // change, in every mode. In Tab mode type 3 gets only hideDurum; in Representative mode any
    // type gets eldeki and alinanVerilen, and hideDurum stays false.
    const bool representative = musteriTipi == 1 || musteriTipi == 2;
    BalanceRules rules;
    rules.ilkFiyat = musteriTipi == 2;
    rules.priceChange = musteriTipi == 2;
    switch (mode) {
    case BalanceMode::Tab:
        rules.eldeki = representative;
        rules.alinanVerilen = representative;
        rules.hideDurum = musteriTipi == 3;
        break;
    case BalanceMode::Modal:
        rules.eldeki = representative;
        rules.hideDurum = musteriTipi == 3;
        break;
    case BalanceMode::Representative:
        rules.eldeki = true;
        rules.alinanVerilen = true;
        break;
    }
    return rules;
}

QString shortestDecimal(double value)
{
    // Fifteen significant digits with 'g' drop trailing zeros and binary noise: 12.0 gives "12",
    // and 0.1+0.2 gives "0.3" rather than the 17-digit form.
    return QString::number(value, 'g', 15);
}

QString receiptFileName(const QString &documentsFolder, qint32 sirano)
{
    const QString name = u"sanalposodeme"_s + QString::number(sirano) + u".pdf"_s;
    // `filePath` joins with '/', which `toNativeSeparators` turns into backslashes on Windows;
    // sirano 42 gives "…/sanalposodeme42.pdf".
    return QDir::toNativeSeparators(QDir(documentsFolder).filePath(name));
}

} // namespace Account
