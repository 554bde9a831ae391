/*
 * Checks whether a caller may use the customer and document numbers a call names. A static table
 * maps each operation name to the input positions it checks and the kind of number found there.
 * mayName walks those entries in order. It compares a Self entry with the caller's own number. It
 * resolves a document number to its owning customer through that kind's table and passes the
 * customer to mayUseCustomer. mayUseRecord does the same check for calls that carry a session
 * record, and for three basket and order operations it also checks the customer at input 1.
 */
#include "access.h"

#include "appserver/store/database.h"
#include "appserver/store/sql.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace Methods {

namespace {

// Kinds of number an input can hold. Order, StatementRow, CardPayment and BasketLine are each
// resolved to a customer through the carino column of their table in ownerOf; the other kinds are
// checked without a document lookup.
enum class Names {
    Customer,       // a customer number
    CustomerOrNone, // a customer number, or 0 for "the document's own customer"
    Order,          // siparisler.idno
    StatementRow,   // cari_hareketler.idno
    CardPayment,    // sanalpos.sirano
    BasketLine,     // sepet.sirano
    Self,           // the caller's own user number
};

// One checked input of an operation: its position in Inputs and the kind of number it holds.
struct Named
{
    // Zero-based position passed to intAt.
    std::size_t input;
    Names what;
};

// std::less<> lets find and contains take a std::string_view without building a key. An operation
// missing from the table is not checked by mayName. Example: FaturaGetir checks input 0 as a
// customer and input 1 as a statement row, so the named customer and the row's owner must both be
// allowed.
const std::map<std::string_view, std::vector<Named>, std::less<>> &rules()
{
    // Built once, on the first call; the string_view keys point at literals, so they stay valid
    // for the life of the program.
    static const std::map<std::string_view, std::vector<Named>, std::less<>> table{
        {"YenilerVer2", {{0, Names::Customer}}},
        {"KampanyaliVer2", {{0, Names::Customer}}},
        {"StokHareketVer", {{0, Names::Customer}}},
        {"SepetVer2", {{0, Names::Customer}}},
        {"SepetSecimGuncelle", {{0, Names::BasketLine}}},
        {"CariVadeGunGecmismiBul", {{0, Names::Customer}}},
        {"OncekiSiparisler", {{0, Names::Customer}}},
        {"SiparisAyrintisi2", {{0, Names::Customer}, {1, Names::Order}}},
        {"SiparisAytintisiDip", {{0, Names::CustomerOrNone}, {1, Names::Order}}},
        {"CariEkstreVer", {{0, Names::Customer}}},
        {"FaturaGetir", {{0, Names::Customer}, {1, Names::StatementRow}}},
        {"FaturaAltGetir", {{0, Names::StatementRow}}},
        {"Tahsilat", {{0, Names::StatementRow}}},
        {"SanalposSiranoVer", {{0, Names::StatementRow}}},
        {"SAnalPosPdfVer", {{0, Names::CardPayment}}},
        {"BakiyelerVer2", {{0, Names::Customer}}},
        {"TumSiparislerVer", {{0, Names::Customer}}},
        {"RaporGetir", {{2, Names::Self}, {3, Names::CustomerOrNone}}},
        {"CariDurumVer", {{0, Names::Customer}}},
    };
    return table;
}

// The customer a document belongs to; nullopt when the number names no document.
Protocol::Expected<std::optional<int>> ownerOf(const QSqlDatabase &db, Names what, int number)
{
    // Only document kinds run a query. Customer and CustomerOrNone take the default branch and
    // return the number itself as the owner. Self is handled in mayName before it would get here.
    QString sql;
    switch (what) {
    case Names::Order: sql = u"SELECT carino FROM siparisler WHERE idno = ?"_s; break;
    case Names::StatementRow: sql = u"SELECT carino FROM cari_hareketler WHERE idno = ?"_s; break;
    case Names::CardPayment: sql = u"SELECT carino FROM sanalpos WHERE sirano = ?"_s; break;
    case Names::BasketLine: sql = u"SELECT carino FROM sepet WHERE sirano = ?"_s; break;
    default: return std::optional<int>(number);
    }
    auto owner = Store::scalar(db, sql, {number});
    if (!owner)
        return owner.error();
    // An invalid value means no row matched, and this becomes the empty optional that mayName lets
    // through.
    return owner->isValid() ? std::optional<int>(owner->toInt()) : std::optional<int>();
}

// The refusal text for a document kind. Customer kinds get an empty string, because mayName uses
// mayUseCustomer's own message for them instead.
QString notYours(Names what)
{
    switch (what) {
    case Names::Order: return u"Bu sipariş için yetkiniz yok"_s;
    case Names::StatementRow: return u"Bu cari hareket için yetkiniz yok"_s;
    case Names::CardPayment: return u"Bu tahsilat makbuzu için yetkiniz yok"_s;
    case Names::BasketLine: return u"Bu sepet satırı için yetkiniz yok"_s;
    case Names::Self: return u"Başka bir kullanıcı adına rapor alınamaz"_s;
    default: return {};
    }
}

} // namespace

bool namesByNumber(std::string_view operation)
{
    return rules().contains(operation);
}

std::optional<Refusal> mayName(Store::Database &db, const Caller &caller, std::string_view operation,
                               const Inputs &inputs)
{
    // An unlisted operation passes with no checks.
    const auto it = rules().find(operation);
    if (it == rules().end())
        return std::nullopt;
    // Entries are checked in table order, and the first failure returns at once, so later inputs
    // are not queried.
    for (const Named &named : it->second) {
        const int number = intAt(inputs, named.input);
        // Self needs no database: RaporGetir with input 2 equal to 17 passes for caller 17 and is
        // refused with 403 for caller 18.
        if (named.what == Names::Self) {
            if (number != caller.sirano)
                return Refusal{403, notYours(named.what), {}};
            continue;
        }
        // 0 means "the document's own customer", so only the document's owner is checked;
        // SiparisAytintisiDip(0, 42) checks just the owner of order 42.
        if (named.what == Names::CustomerOrNone && number == 0)
            continue;
        auto owner = ownerOf(db.connection(), named.what, number);
        // A database failure refuses with 500 and carries the store's message.
        if (!owner)
            return Refusal{500, owner.error().message, {}};
        // A number that names no document passes here, and the method itself answers it as
        // unknown.
        if (!*owner)
            continue;
        auto allowed = mayUseCustomer(db, caller, **owner);
        if (!allowed) {
            const bool byCustomer = named.what == Names::Customer || named.what == Names::CustomerOrNone;
            return Refusal{403, byCustomer ? allowed.error().message : notYours(named.what), {}};
        }
    }
    return std::nullopt;
}

std::optional<Refusal> mayUseRecord(Store::Database &db, const Caller &caller, std::string_view operation,
                                    const Protocol::TSonucBilgisi &record, const Inputs &inputs)
{
    // The record's own customer is checked first; a refusal there ends the call before the second
    // customer is read.
    if (auto allowed = mayUseCustomer(db, caller, record.FCARINO); !allowed)
        return Refusal{403, allowed.error().message, {}};
    // 0 beside the record is "no customer chosen", which the method refuses with its own words.
    const bool namesOne = operation == "SepetEkle2" || operation == "SepetGuncelle2" || operation == "SiparisKaydet";
    // Only the three listed operations read a customer from input 1; for every other operation
    // carino is 0 and the second check is skipped.
    if (const int carino = namesOne ? intAt(inputs, 1) : 0; carino != 0) {
        if (auto allowed = mayUseCustomer(db, caller, carino); !allowed)
            return Refusal{403, allowed.error().message, {}};
    }
    return std::nullopt;
}

} // namespace Methods
