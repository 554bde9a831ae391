#pragma once

#include "protocol/expected.h"
#include "protocol/records.h"

#include <QString>

namespace Server {
class TServerMethods1Client;
}

namespace Notices {

// The sixteen texts both mail operations take, in their order.
struct MailFields
{
    QString idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre,
        mail, kargoambar;
};

// A customer's message: the card registered for the computer from MobilCariBilgisiGetir, then
// MailGonserCariNormal with the title as typed and the message's lines encoded. No card is a
// failure like any error of the two calls.
Protocol::Expected<qint32> sendCustomerMail(Server::TServerMethods1Client &proxy, const QString &idsi,
                                            const QString &baslik, const QString &message);

// The fields of a customer's message from his card.
MailFields fieldsFromCard(const QString &idsi, const QString &baslik, const Protocol::TMobilCariBilgisi &card);

// The password change request as MailGonserCari takes it.
Protocol::Expected<qint32> sendPasswordRequest(Server::TServerMethods1Client &proxy, const MailFields &fields);

} // namespace Notices
