#pragma once

#include <QString>
#include <QUrl>

namespace Session {

// The web services the session reaches besides the application server. Built in with
// their production values; the command line (or the environment) may point them elsewhere.

// The address-echo service; the lookup asks its path "/ip".
QUrl publicAddressService();
void setPublicAddressServiceOverride(const QUrl &base); // empty restores the built-in one
QUrl publicAddressUrl();

// The host the update is downloaded from. On this platform the update is the Debian package
// "/exe/varsel-b2b.deb" there, with its detached signature beside it (".sig" appended).
QUrl downloadHost();
void setDownloadHostOverride(const QUrl &base);
QUrl setupDownloadUrl();
QUrl signatureUrl(QUrl package);

// The distributor's card-payment web host (scheme and host; the page is its
// "/tahsilkart.html"). It does not follow the application server chosen at login.
QUrl paymentHost();
void setPaymentHostOverride(const QUrl &base);

// The request form of an unregistered computer: the web root, the form's page and the
// computer identifier, not encoded (the blank after "kullanici=" is the form's own).
QString requestFormAddress(const QString &webRoot, const QString &computerId);

} // namespace Session
