#pragma once

#include <QLocale>
#include <QString>

namespace Session {

// The update window's large text for an announced version ("... Version: 7-1").
QString updateAnnouncementText(qint32 announcedVersion);
// "Bilgi: %25,00  İndirilen: 1,00/4,00 Mb": percent, received and total mebibytes with two
// decimals and the locale's decimal separator. Empty when the total is unknown.
QString downloadProgressText(qint64 received, qint64 total, const QLocale &locale = QLocale());
// "Hata Oluştu !\r\nHata: " and the error.
QString downloadFailureText(const QString &error);
// Where the checked update package is saved: varsel-b2b.deb in the local application data
// folder.
QString setupFilePath();
// Said when the signature cannot be fetched or does not check; the package is not kept.
QString unsignedUpdateText(const QString &reason);
QString badSignatureText();
// Said when no installer can be started for the checked package: the command to type.
QString installCommandText(const QString &packagePath);

} // namespace Session
