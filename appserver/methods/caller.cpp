#include "caller.h"

#include "appserver/store/database.h"
#include "appserver/store/keptmap.h"
#include "appserver/store/passwords.h"
#include "appserver/store/sql.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace Methods {

namespace {

Protocol::Error refused()
{
    return Protocol::makeError(u"Oturum bilgisi geçersiz: kullanıcı doğrulanamadı"_s);
}

// What a user's row says of him.
struct UserRow
{
    QString name;
    QString password; // as stored: a hash, or as typed on an older row
    bool active = false;
    int userType = 0;
    int ownCustomer = 0;
    int repNo = 0;
};

// The row of user number sirano; none when there is no such user.
Protocol::Expected<std::optional<UserRow>> readUser(const QSqlDatabase &db, int sirano)
{
    auto query = Store::exec(db,
                             u"SELECT adi, sifre, aktif, tipi, COALESCE(carino, 0), COALESCE(saticino, 0)"
                             u" FROM kullanicilar WHERE sirano = ?"_s,
                             {sirano});
    if (!query)
        return query.error();
    if (!query->next())
        return std::optional<UserRow>();
    UserRow row;
    row.name = query->value(0).toString();
    row.password = query->value(1).toString();
    row.active = query->value(2).toInt() == 1;
    row.userType = query->value(3).toInt();
    row.ownCustomer = query->value(4).toInt();
    row.repNo = query->value(5).toInt();
    return std::optional<UserRow>(std::move(row));
}

Protocol::Expected<Caller> callerOf(const std::optional<UserRow> &row, const Protocol::TSonucBilgisi &record)
{
    if (!row)
        return refused();
    // Names are kept in upper case, as the login types them. An inactive user hears so
    // whatever password he gave, so the answer tells nothing of it. The gate checked this
    // record's password before the call, so it is found right here without another run.
    if (row->name != record.FADI.trimmed().toUpper())
        return refused();
    if (!row->active)
        return Protocol::makeError(u"Kullanıcı hesabı etkin değil"_s);
    if (!Store::passwordMatches(row->password, record.FSIFRE))
        return refused();
    Caller caller;
    caller.sirano = record.FSirano;
    caller.name = row->name;
    caller.userType = row->userType;
    caller.ownCustomer = row->ownCustomer;
    caller.repNo = row->repNo;
    caller.password = record.FSIFRE;
    return caller;
}

// The users' rows by number, at the users table's data version.
struct KeptUsers
{
    Store::KeptMap<int, std::optional<UserRow>> rows{65536};
};

// Whether a representative has a customer, by (representative, customer), at the assignments'
// data version: a representative's every call asks it for the customer he works for.
struct KeptAssignments
{
    struct Hash
    {
        std::size_t operator()(const std::pair<int, int> &k) const
        {
            return std::hash<quint64>()(quint64(quint32(k.first)) << 32 | quint32(k.second));
        }
    };
    Store::KeptMap<std::pair<int, int>, bool, Hash> assigned{65536};
};

} // namespace

Protocol::Expected<Caller> authenticate(const QSqlDatabase &db, const Protocol::TSonucBilgisi *record)
{
    if (!record)
        return Protocol::makeError(u"Oturum bilgisi eksik"_s);
    auto row = readUser(db, record->FSirano);
    if (!row)
        return row.error();
    return callerOf(*row, *record);
}

Protocol::Expected<Caller> authenticate(Store::Database &db, const Protocol::TSonucBilgisi *record)
{
    if (!record)
        return Protocol::makeError(u"Oturum bilgisi eksik"_s);
    auto versions = db.dataVersions();
    if (!versions)
        return versions.error();
    KeptUsers &kept = db.kept<KeptUsers>();
    if (auto row = kept.rows.find(versions->users, record->FSirano))
        return callerOf(*row, *record);
    auto row = readUser(db.connection(), record->FSirano);
    if (!row)
        return row.error();
    kept.rows.keep(versions->users, record->FSirano, *row);
    return callerOf(*row, *record);
}

namespace {

Protocol::Error notYours(int carino)
{
    return Protocol::makeError(u"Bu cari hesap (%1) için yetkiniz yok"_s.arg(carino));
}

// Whether the customer is among the representative's.
Protocol::Expected<bool> assignedTo(const QSqlDatabase &db, int repNo, int carino)
{
    auto assigned =
        Store::scalar(db, u"SELECT 1 FROM satici_cariler WHERE saticino = ? AND carino = ?"_s, {repNo, carino});
    if (!assigned)
        return assigned.error();
    return assigned->isValid();
}

} // namespace

Protocol::Expected<Protocol::Done> mayUseCustomer(const QSqlDatabase &db, const Caller &caller, int carino)
{
    if (!caller.representative())
        return carino == caller.ownCustomer && carino > 0 ? Protocol::Expected<Protocol::Done>(Protocol::Done{})
                                                          : notYours(carino);
    if (carino == 0)
        return Protocol::Done{};
    auto assigned = assignedTo(db, caller.repNo, carino);
    if (!assigned)
        return assigned.error();
    if (!*assigned)
        return notYours(carino);
    return Protocol::Done{};
}

Protocol::Expected<Caller> authenticateFor(const QSqlDatabase &db, const Protocol::TSonucBilgisi *record)
{
    auto caller = authenticate(db, record);
    if (!caller)
        return caller;
    if (auto allowed = mayUseCustomer(db, *caller, record->FCARINO); !allowed)
        return allowed.error();
    return caller;
}

Protocol::Expected<Protocol::Done> mayUseCustomer(Store::Database &db, const Caller &caller, int carino)
{
    if (!caller.representative() || carino == 0)
        return mayUseCustomer(db.connection(), caller, carino);
    auto versions = db.dataVersions();
    if (!versions)
        return versions.error();
    KeptAssignments &kept = db.kept<KeptAssignments>();
    const std::pair<int, int> key(caller.repNo, carino);
    std::optional<bool> assigned = kept.assigned.find(versions->assignments, key);
    if (!assigned) {
        auto read = assignedTo(db.connection(), caller.repNo, carino);
        if (!read)
            return read.error();
        assigned = *read;
        kept.assigned.keep(versions->assignments, key, *read);
    }
    if (!*assigned)
        return notYours(carino);
    return Protocol::Done{};
}

Protocol::Expected<Caller> authenticateFor(Store::Database &db, const Protocol::TSonucBilgisi *record)
{
    auto caller = authenticate(db, record);
    if (!caller)
        return caller;
    if (auto allowed = mayUseCustomer(db, *caller, record->FCARINO); !allowed)
        return allowed.error();
    return caller;
}

Protocol::Expected<Caller> callerByNumber(const QSqlDatabase &db, int sirano)
{
    auto query = Store::exec(db,
                             u"SELECT sirano, adi, tipi, COALESCE(carino, 0), COALESCE(saticino, 0) FROM kullanicilar"
                             u" WHERE sirano = ? AND aktif = 1"_s,
                             {sirano});
    if (!query)
        return query.error();
    if (!query->next())
        return Protocol::makeError(u"Kullanıcı bulunamadı: %1"_s.arg(sirano));
    Caller caller;
    caller.sirano = query->value(0).toInt();
    caller.name = query->value(1).toString();
    caller.userType = query->value(2).toInt();
    caller.ownCustomer = query->value(3).toInt();
    caller.repNo = query->value(4).toInt();
    return caller;
}

QString visibleCustomers(const Caller &caller, const QString &column)
{
    if (caller.representative())
        return column + u" IN (SELECT carino FROM satici_cariler WHERE saticino = ?)"_s;
    return column + u" = ?"_s;
}

int visibleBind(const Caller &caller)
{
    return caller.representative() ? caller.repNo : caller.ownCustomer;
}

} // namespace Methods
