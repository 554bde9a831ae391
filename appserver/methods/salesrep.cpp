// Sales representative tools: the customers a representative may choose (searched or by
// the state of their baskets and orders), the counts on the state buttons, and the PDF
// reports of the customer selection. Which customers a user sees is decided here, from the
// user the session record names: a representative his assigned customers, a dealer his own.

#include "areas.h"
#include "caller.h"
#include "customertexts.h"
#include "inputs.h"
#include "registry.h"
#include "reports.h"
#include "tablefill.h"

#include "appserver/store/database.h"
#include "appserver/store/folding.h"
#include "appserver/store/sql.h"

#include <QSqlQuery>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace Methods {

namespace {

constexpr int kStates = 6; // siparis_durumlari 1..6; a state list n is state n − 1, n = 1 the baskets

Protocol::ClientTable customerTable()
{
    return makeTable({
        int32(u"CARINO"_s),
        text(u"CARIKOD"_s, 25),
        text(u"CARIADI"_s),
        text(u"SATICISI"_s, 50),
        money(u"TLBAKIYE"_s),
        text(u"DURUM"_s, 10),
        text(u"OZELKOD"_s, 50),
        text(u"KOD1"_s, 50),
        text(u"KOD2"_s, 50),
        text(u"KOD3"_s, 50),
        text(u"KOD4"_s, 50),
        text(u"KOD5"_s, 50),
        text(u"TEL1"_s, 30),
        text(u"TEL2"_s, 30),
        text(u"ILCE"_s, 50),
        text(u"IL"_s, 50),
        text(u"GSM"_s, 30),
        int32(u"SEPET"_s),
        text(u"YETKILI"_s, 50),
        money(u"INDIRIM"_s),
        int32(u"VADE"_s),
        int32(u"VADEKONTROLGUN"_s),
        int32(u"VADEKONTROLAY"_s),
        text(u"VERGIDAIRESI"_s, 50),
        text(u"VERGINO"_s, 20),
        text(u"ADRES1"_s),
        text(u"ADRES2"_s),
        text(u"ANAGRUP"_s, 50),
        text(u"ALTGRUP"_s, 50),
        text(u"FAX1"_s, 30),
        text(u"FAX2"_s, 30),
        text(u"EMAIL"_s),
        int32(u"ALINDI"_s),
        int32(u"ONAYLANDI"_s),
        int32(u"GORULDU"_s),
        int32(u"HAZIRLANDI"_s),
        int32(u"PARCALIHAZIRLANDI"_s),
        int32(u"SEVKEDILDI"_s),
    });
}

// A customer's basket lines and his orders per state (1..kStates), for choosing the rows of
// a state list.
struct CustomerCounts
{
    int basketLines = 0;
    std::array<int, kStates + 1> orders{};
};

// The caller's customers with their figures, in code order. The basket lines and the orders
// per state are counted once per table and joined, not asked again for every customer: a
// representative with 10,000 customers would otherwise cost 70,000 look-ups per list.
// They go straight into `table` (customerTable()); `only`, when given, narrows them to those
// numbers (none: no rows), and `keep`, when given, chooses them by their counts.
Protocol::Expected<Protocol::Done> appendVisibleCustomers(Protocol::ClientTable &table, const QSqlDatabase &db,
                                                          const Caller &caller, const QList<int> *only = nullptr,
                                                          const std::function<bool(const CustomerCounts &)> &keep = {})
{
    if (only && only->isEmpty())
        return Protocol::Done{};
    // Numbers the server read from its own database, written as literals: a search that
    // matches thousands of customers would pass the drivers' limit of bound values.
    QString numbers;
    if (only) {
        QStringList each;
        each.reserve(only->size());
        for (const int carino : *only)
            each.append(QString::number(carino));
        numbers = each.join(u',');
    }
    const auto narrowed = [&numbers](const QString &column) {
        return numbers.isEmpty() ? QString() : u" AND "_s + column + u" IN ("_s + numbers + u')';
    };
    QString stateCounts;
    QString stateColumns;
    for (int state = 1; state <= kStates; ++state) {
        stateCounts += u", SUM(CASE WHEN durum = %1 THEN 1 ELSE 0 END) AS s%1"_s.arg(state);
        stateColumns += u", COALESCE(o.s%1, 0)"_s.arg(state);
    }
    const QString visible = visibleCustomers(caller, u"carino"_s);
    auto query =
        Store::exec(db,
                    u"SELECT c.carino, c.carikod, c.cariadi, COALESCE(sa.adi, ''), c.tlborc - c.tlalacak,"
                    u" c.ozelkod, c.kod1, c.kod2, c.kod3, c.kod4, c.kod5, c.tel1, c.tel2, c.ilce, c.il, c.gsm,"
                    u" COALESCE(b.n, 0), c.yetkili, c.indirim, c.vade,"
                    u" c.vadekontrolgun, c.vadekontrolay, c.vergidairesi, c.vergino, c.adres1, c.adres2,"
                    u" c.anagrup, c.altgrup, c.fax1, c.fax2, c.email"_s +
                        stateColumns +
                        u" FROM cariler c LEFT JOIN saticilar sa ON sa.saticino = c.saticino"
                        u" LEFT JOIN (SELECT carino, COUNT(*) AS n FROM sepet WHERE "_s +
                        visible + narrowed(u"carino"_s) +
                        u" GROUP BY carino) b ON b.carino = c.carino"
                        u" LEFT JOIN (SELECT carino"_s +
                        stateCounts + u" FROM siparisler WHERE "_s + visible + narrowed(u"carino"_s) +
                        u" GROUP BY carino) o ON o.carino = c.carino WHERE "_s +
                        visibleCustomers(caller, u"c.carino"_s) + narrowed(u"c.carino"_s) + u" ORDER BY c.carikod"_s,
                    {visibleBind(caller), visibleBind(caller), visibleBind(caller)});
    if (!query)
        return query.error();
    constexpr int kCustomerColumns = 31; // the query's columns before the order counts
    CustomerCounts counts;
    while (query->next()) {
        counts.basketLines = query->value(16).toInt();
        for (int state = 1; state <= kStates; ++state)
            counts.orders[size_t(state)] = query->value(kCustomerColumns - 1 + state).toInt();
        if (keep && !keep(counts))
            continue;
        int col = 0;
        for (int i = 0; i < kCustomerColumns; ++i) {
            if (i == 4) {
                // TLBAKIYE and its mark DURUM: B when the customer owes, A when he is owed.
                const double balance = std::round(query->value(4).toDouble() * 100.0) / 100.0;
                table.appendNumber(balance);
                table.appendText(balance > 0 ? u"B"_s : balance < 0 ? u"A"_s : QString());
                col += 2;
                continue;
            }
            appendCell(table, col++, query->value(i));
        }
        // ALINDI, ONAYLANDI, GORULDU, HAZIRLANDI, PARCALIHAZIRLANDI, SEVKEDILDI
        for (const int state : {1, 2, 3, 5, 4, 6})
            table.appendInteger(counts.orders[size_t(state)]);
        table.endRow();
    }
    return Protocol::Done{};
}

// CariAra(bil, aranan): the caller's customers whose code, name, contact, city, district or
// special code hold every word of the text (folded as the catalogue search folds); an
// empty text lists them all.
Outputs cariAra(CallContext &context, const Inputs &inputs)
{
    const QSqlDatabase db = context.db.connection();
    auto caller = authenticateFor(db, inputAt<Protocol::TSonucBilgisi>(inputs, 0));
    if (!caller)
        return caller.error();
    const QStringList words = Store::foldForSearch(textAt(inputs, 1)).split(u' ', Qt::SkipEmptyParts);
    // The words are matched against the kept texts first, so that only the matching
    // customers' rows, balances and counts are read.
    std::optional<QList<int>> matching;
    if (!words.isEmpty()) {
        auto texts = CustomerTexts::current(db);
        if (!texts)
            return texts.error();
        matching = (*texts)->matching(words);
    }
    Protocol::ClientTable table = customerTable();
    if (auto done = appendVisibleCustomers(table, db, *caller, matching ? &*matching : nullptr); !done)
        return done.error();
    return answer(std::move(table));
}

// CariSepetVer(bil, n): the caller's customers with basket lines (n = 1) or with orders in
// state n − 1 (n = 2..7). Another n lists nobody.
Outputs cariSepetVer(CallContext &context, const Inputs &inputs)
{
    const QSqlDatabase db = context.db.connection();
    auto caller = authenticateFor(db, inputAt<Protocol::TSonucBilgisi>(inputs, 0));
    if (!caller)
        return caller.error();
    const int n = intAt(inputs, 1);
    Protocol::ClientTable table = customerTable();
    if (n < 1 || n > kStates + 1)
        return answer(std::move(table));
    const auto inList = [n](const CustomerCounts &counts) {
        return n == 1 ? counts.basketLines > 0 : counts.orders[size_t(n - 1)] > 0;
    };
    if (auto done = appendVisibleCustomers(table, db, *caller, nullptr, inList); !done)
        return done.error();
    return answer(std::move(table));
}

// SepetSayisi(bil): how many of the caller's customers have something in their basket.
Outputs sepetSayisi(CallContext &context, const Inputs &inputs)
{
    const QSqlDatabase db = context.db.connection();
    auto caller = authenticateFor(db, inputAt<Protocol::TSonucBilgisi>(inputs, 0));
    if (!caller)
        return caller.error();
    auto count = Store::scalar(
        db, u"SELECT COUNT(DISTINCT b.carino) FROM sepet b WHERE "_s + visibleCustomers(*caller, u"b.carino"_s),
        {visibleBind(*caller)});
    if (!count)
        return count.error();
    return answer(qint32(count->toInt()));
}

// TusSonuclariVer(bil): the orders of the caller's customers, counted per state.
Outputs tusSonuclariVer(CallContext &context, const Inputs &inputs)
{
    const QSqlDatabase db = context.db.connection();
    auto caller = authenticateFor(db, inputAt<Protocol::TSonucBilgisi>(inputs, 0));
    if (!caller)
        return caller.error();
    auto query = Store::exec(db,
                             u"SELECT s.durum, COUNT(*) FROM siparisler s WHERE "_s +
                                 visibleCustomers(*caller, u"s.carino"_s) + u" GROUP BY s.durum"_s,
                             {visibleBind(*caller)});
    if (!query)
        return query.error();
    Protocol::TTusSonuclari counts;
    while (query->next()) {
        const qint32 count = query->value(1).toInt();
        switch (query->value(0).toInt()) {
        case 1: counts.FAlindi = count; break;
        case 2: counts.FOnaylandi = count; break;
        case 3: counts.FGoruldu = count; break;
        case 4: counts.FParcaliHazirlandi = count; break;
        case 5: counts.FHazirlandi = count; break;
        case 6: counts.FSevkEdildi = count; break;
        default: break;
        }
    }
    return answer(counts);
}

// RaporGetir(raporno, bolum, idno, carino, saticiadi, tarih1, tarih2) → size, stream.
// idno is the requesting user's record number; the customer must be one he may see.
Outputs raporGetir(CallContext &context, const Inputs &inputs)
{
    const QSqlDatabase db = context.db.connection();
    ReportRequest request;
    request.number = intAt(inputs, 0);
    request.carino = intAt(inputs, 3);
    request.repName = textAt(inputs, 4).trimmed();
    auto caller = callerByNumber(db, intAt(inputs, 2));
    if (!caller)
        return caller.error();
    if (request.carino != 0) {
        if (auto allowed = mayUseCustomer(db, *caller, request.carino); !allowed)
            return allowed.error();
    }
    auto range = dateRange(doubleAt(inputs, 5), doubleAt(inputs, 6));
    if (!range)
        return range.error();
    request.range = *range;
    auto pdf = makeReport(db, *caller, request);
    if (!pdf)
        return pdf.error();
    return streamAnswer(*pdf);
}

} // namespace

void registerSalesRepMethods(Registry &registry)
{
    registry.add("CariAra", cariAra);
    registry.add("CariSepetVer", cariSepetVer);
    registry.add("SepetSayisi", sepetSayisi);
    registry.add("TusSonuclariVer", tusSonuclariVer);
    registry.add("RaporGetir", raporGetir);
}

} // namespace Methods
