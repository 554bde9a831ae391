/*
 * Builds the mail fields from a customer card and sends either a normal customer mail or a
 * password request through the server proxy. sendCustomerMail fetches the card first and stops on
 * a call error or a missing card. sendPasswordRequest sends fields the caller has already
 * gathered. Both give back the proxy's qint32 result or its error.
 */
#include "mailcalls.h"

#include "mailbody.h"

#include "client/server/servermethods.h"

using namespace Qt::StringLiterals;

namespace Notices {

MailFields fieldsFromCard(const QString &idsi, const QString &baslik, const Protocol::TMobilCariBilgisi &card)
{
    MailFields f;
    f.idsi = idsi;
    f.baslik = baslik;
    f.firmaadi = card.FCARIADI;
    f.adres1 = card.FADRES1;
    f.adres2 = card.FADRES2;
    f.ilce = card.FILCE;
    f.sehir = card.FSEHIR;
    f.telefon = card.FTEL1;
    f.fax = card.FFAX1;
    f.vd = card.FVERGIDAIRESI;
    f.vn = card.FVERGINO;
    f.yetkili = card.FYETKILI;
    f.kullaniciadi = card.FKULLANICIADI;
    f.sifre = card.FSIFRE;
    f.mail = card.FMAIL;
    // The card supplies no cargo depot, so that field goes out empty.
    f.kargoambar = QString();
    return f;
}

Protocol::Expected<qint32> sendCustomerMail(Server::TServerMethods1Client &proxy, const QString &idsi,
                                            const QString &baslik, const QString &message)
{
    auto card = proxy.MobilCariBilgisiGetir(0, idsi);
    if (!card)
        return card.error();
    // A successful call that finds no card becomes an error, so callers see a single failure path.
    if (!card->has_value())
        return Protocol::makeError(u"Bu bilgisayar için cari kartı bulunamadı"_s);
    const MailFields f = fieldsFromCard(idsi, baslik, **card);
    // The message passes through messageLines and then encodeMessageBody, so its own line breaks
    // become commas, with lines quoted where needed.
    return proxy.MailGonserCariNormal(f.idsi, f.baslik, f.firmaadi, f.adres1, f.adres2, f.ilce, f.sehir, f.telefon,
                                      f.fax, f.vd, f.vn, f.yetkili, f.kullaniciadi, f.sifre, f.mail, f.kargoambar,
                                      encodeMessageBody(messageLines(message)));
}

Protocol::Expected<qint32> sendPasswordRequest(Server::TServerMethods1Client &proxy, const MailFields &f)
{
    // Sends the same fields as the normal mail but without a message body.
    return proxy.MailGonserCari(f.idsi, f.baslik, f.firmaadi, f.adres1, f.adres2, f.ilce, f.sehir, f.telefon, f.fax,
                                f.vd, f.vn, f.yetkili, f.kullaniciadi, f.sifre, f.mail, f.kargoambar);
}

} // namespace Notices
