#pragma once

// A user's password as the server keeps and checks it. The row holds an Argon2id hash
// (protocol/passwordhash.h) and the key his payment addresses are signed with; a row from
// before hashes holds the password as typed until its user next signs in, when the hash
// takes its place.
//
// Every call carries the user's password, and one Argon2id run takes tens of milliseconds,
// so a password that was once found right is remembered for the process: under a keyed hash
// (a key made at random when the process starts) of the stored hash and the password, so a
// new password, which has a new hash, is never answered from what the old one left. A wrong
// password is never remembered: each costs a whole run, after the sign-in throttle let it by.

#include "protocol/expected.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace Store {

// Whether the password offered is the one the row keeps (stored: its sifre column). An empty
// password never matches and costs nothing; a row that keeps the password as typed is
// compared as it is, at the cost of a run all the same.
bool passwordMatches(const QString &stored, const QString &offered);

// One run's worth of work for a name that has no user: his refusal costs and takes as long
// as a wrong password's.
void spendPasswordCheck(const QString &offered);

// What the row keeps for a password being set: the hash and the payment key (hex).
struct KeptPassword
{
    QString hash;
    QString paymentKey;
};
KeptPassword keptPassword(const QString &userName, const QString &password);

// Whether a row's password must be made again at its user's next sign-in: kept as typed,
// with older settings than the present ones, or without its payment key.
bool passwordNeedsRenewal(const QString &stored, const QString &storedKey);

// After the user signed in with password: his row keeps its hash and payment key instead of
// what it held (stored), unless it changed meanwhile. The process remembers the password as
// right for the new hash, so the next call does not pay for it again.
Protocol::Expected<Protocol::Done> renewPassword(const QSqlDatabase &db, int sirano, const QString &userName,
                                                 const QString &stored, const QString &password);

// The key the user's payment addresses are signed with: the row's, or made from a password
// still kept as typed. Empty when the row has a hash without a key (made at his next sign-in).
QByteArray paymentKeyOf(const QString &userName, const QString &stored, const QString &storedKey);

} // namespace Store
