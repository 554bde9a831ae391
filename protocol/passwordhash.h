#pragma once

// The one slow, memory-hard function passwords go through: Argon2id (libsodium's
// crypto_pwhash, version 1.3). What the server keeps of a password is such a hash in the
// PHC string form ("$argon2id$v=19$m=19456,t=2,p=1$SALT$HASH"), never the password; what a
// payment address is signed with is a key made by the same function from the password, so a
// guess at the password from an address costs as much as a guess at the stored hash.
//
// Cost: 2 passes over 19 MiB (kOpsLimit, kMemLimit), one thread. That is the smallest
// Argon2id setting the usual guidance accepts for interactive sign-in; each run takes its
// 19 MiB for as long as it runs, and at most kConcurrentRuns run at once in a process (the
// others wait), so a burst of sign-ins cannot take the memory of the machine.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>

namespace Protocol {

inline constexpr unsigned long long kOpsLimit = 2;
inline constexpr std::size_t kMemLimit = 19 * 1024 * 1024;
inline constexpr int kConcurrentRuns = 2;
inline constexpr qsizetype kSaltBytes = 16;

// Whether a stored value is a hash this code makes (otherwise it is a password kept as
// typed, from before hashes, which the next sign-in replaces).
bool isPasswordHash(QStringView stored);

// A new hash with a random salt; empty if the library failed (out of memory).
QString hashPassword(const QString &password);
// The same with a given salt of kSaltBytes bytes: the demo data is the same byte for byte
// on every run.
QString hashPasswordWithSalt(const QString &password, QByteArrayView salt);

// Whether the password is the one the hash was made of (the parameters are read from the
// hash, so older settings still verify). False for anything that is no such hash.
bool passwordHashMatches(const QString &stored, const QString &password);
// Whether a hash was made with other settings than the present ones.
bool passwordHashOutdated(const QString &stored);

// The key a payment address of this user is signed with: 32 bytes of Argon2id over the
// password, salted with the user's name (as kept, upper case). Empty for an empty password.
QByteArray paymentKey(const QString &userName, const QString &password);

} // namespace Protocol
