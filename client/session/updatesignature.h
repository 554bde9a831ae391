#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Session {

// The update package is signed by the distributor with an Ed25519 key; the client carries
// the public half (a PEM "PUBLIC KEY", chosen when the program is built) and installs only
// a package whose detached signature (the 64 raw signature bytes) checks against it.
QByteArray builtInUpdateKey();

// True only when `signature` is a valid Ed25519 signature of all of `data` by the key in
// `publicKeyPem`; a key that cannot be read or is of another kind checks nothing.
bool signatureMatches(QByteArrayView data, QByteArrayView signature, QByteArrayView publicKeyPem);

} // namespace Session
