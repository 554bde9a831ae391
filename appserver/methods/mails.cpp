// The two mail operations: a customer's free message and the password change request.
// Mails are not sent from here: each is stored in the outbox (mail_kutusu) with the fields it
// came with, in one statement, and the outbox delivers it (appserver/http/mailoutbox.h).
// The password field is never kept: the request needs the user name, and a password has no
// business in an outbox or a mail.
//
// What one sender may queue is bounded (sendlimits.h: so many an hour per computer
// identifier, per user and per address, kOutboxBound waiting in all) and so is each field, so
// a flood neither fills the distributor's mailbox nor grows the database without end.

#include "accountparts.h"
#include "caller.h"
#include "inputs.h"
#include "registry.h"
#include "sendlimits.h"

#include "appserver/store/database.h"
#include "appserver/store/sql.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace Methods {

namespace {

constexpr int kFieldLimit = 500;     // one of the sixteen card fields but the title
constexpr int kTitleLimit = 1000;    // baslik, as long as the mail window lets it be
constexpr int kMessageLimit = 10000; // the message body of MailGonserCariNormal
const QString kRecipient = u"b2b@varseloto.com.tr"_s;

const char *const kFields[] = {"idsi", "baslik", "firmaadi", "adres1",  "adres2",       "ilce",  "sehir", "telefon",
                               "fax",  "vd",     "vn",       "yetkili", "kullaniciadi", "sifre", "mail",  "kargoambar"};
constexpr int kFieldCount = int(std::size(kFields));
constexpr int kTitleField = 1;     // baslik
constexpr int kPasswordField = 13; // sifre
constexpr int kUserField = 12;     // kullaniciadi

// The user a computer identifier is registered for; empty when none is (or it could not be read).
QString registeredUser(CallContext &context, const QString &computer)
{
    auto registered = Store::scalar(context.db.connection(),
                                    u"SELECT k.adi FROM bilgisayarlar b JOIN kullanicilar k ON k.sirano = b.kullanici"
                                    u" WHERE b.bilgisayarid = ?"_s,
                                    {computer});
    return registered && registered->isValid() ? registered->toString() : QString();
}

// Whom a mail counts against: the user whose credentials came with it, else the one the
// computer is registered for, else the name typed into it.
QString senderOf(CallContext &context, const Inputs &inputs)
{
    if (context.caller)
        return context.caller->name;
    if (const QString registered = registeredUser(context, textAt(inputs, 0)); !registered.isEmpty())
        return registered;
    return textAt(inputs, kUserField).trimmed().toUpper();
}

// What the distributor reads first in a password change request: whether it came from the
// computer of the user it names. Anyone may ask from anywhere; only a request from the
// user's own computer is what it says.
QString requestOrigin(CallContext &context, const Inputs &inputs)
{
    const QString named = textAt(inputs, kUserField).trimmed();
    const QString registered = registeredUser(context, textAt(inputs, 0).trimmed());
    if (registered.isEmpty())
        return u"DİKKAT: İstek, hiçbir kullanıcıya kayıtlı olmayan bir bilgisayardan geldi."_s;
    if (registered.compare(named, Qt::CaseInsensitive) != 0 &&
        registered != QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(named))
        return u"DİKKAT: İstek, bu kullanıcının değil %1 kullanıcısının bilgisayarından geldi."_s.arg(registered);
    return u"İstek, bu kullanıcıya kayıtlı bilgisayardan geldi."_s;
}

Outputs storeMail(CallContext &context, const Inputs &inputs, const char *operation, bool withMessage)
{
    for (int i = 0; i < kFieldCount; ++i) {
        const int limit = i == kTitleField ? kTitleLimit : kFieldLimit;
        if (textAt(inputs, i).size() > limit)
            return Protocol::makeError(
                u"%1 alanı çok uzun (en çok %2 karakter)"_s.arg(QLatin1StringView(kFields[i])).arg(limit));
    }
    if (textAt(inputs, 0).trimmed().isEmpty())
        return Protocol::makeError(u"Bilgisayar kimliği eksik"_s);
    if (textAt(inputs, 1).trimmed().isEmpty())
        return Protocol::makeError(u"Mail başlığı boş olamaz"_s);
    const QString message = withMessage ? textAt(inputs, kFieldCount) : QString();
    if (withMessage && message.trimmed().isEmpty())
        return Protocol::makeError(u"Mail içeriği boş olamaz"_s);
    if (message.size() > kMessageLimit)
        return Protocol::makeError(u"Mail içeriği çok uzun (en çok %1 karakter)"_s.arg(kMessageLimit));

    const QString computer = textAt(inputs, 0).trimmed();
    const QString sender = senderOf(context, inputs);
    if (context.mailLimits) {
        if (const auto wait = context.mailLimits->take(computer, sender, context.address, RateLimit::Clock::now()))
            return Protocol::makeError(u"Kısa sürede çok sayıda ileti gönderildi; iletiniz alınamadı. "_s +
                                       SendLimits::tryAgainIn(*wait));
    }
    const auto giveBack = [&] {
        if (context.mailLimits)
            context.mailLimits->giveBack(computer, sender, context.address);
    };

    QString columns = u"olusturma, islem, alici, gonderildi, konu"_s;
    // A request carries, where a message would be, where it came from.
    QVariantList binds{QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), QString::fromLatin1(operation),
                       kRecipient, 0, withMessage ? QVariant(message) : QVariant(requestOrigin(context, inputs))};
    for (int i = 0; i < kFieldCount; ++i) {
        columns += u", "_s + QLatin1StringView(kFields[i]);
        binds.append(i == kPasswordField ? QString() : textAt(inputs, i));
    }
    const QString placeholders = QStringList(binds.size(), u"?"_s).join(u", "_s);
    auto id = Store::inTransaction(context.db.connection(), [&](QSqlDatabase &db) -> Protocol::Expected<qint64> {
        auto waiting = Store::scalar(db, u"SELECT COUNT(*) FROM mail_kutusu WHERE gonderildi = 0"_s);
        if (!waiting)
            return waiting.error();
        if (waiting->toInt() >= kOutboxBound)
            return Protocol::makeError(u"Gönderilmeyi bekleyen ileti sayısı sınıra ulaştı; iletiniz alınamadı. "
                                       u"Lütfen daha sonra tekrar deneyiniz."_s);
        return Store::insertReturningId(
            db, u"INSERT INTO mail_kutusu ("_s + columns + u") VALUES ("_s + placeholders + u')', binds, u"id"_s);
    });
    if (!id) {
        giveBack();
        return id.error();
    }
    return answer(qint32(*id));
}

// MailGonserCari(16 texts): the password change request, without a message body.
Outputs mailGonserCari(CallContext &context, const Inputs &inputs)
{
    return storeMail(context, inputs, "MailGonserCari", false);
}

// MailGonserCariNormal(16 texts, konu): a customer's message with his card data.
Outputs mailGonserCariNormal(CallContext &context, const Inputs &inputs)
{
    return storeMail(context, inputs, "MailGonserCariNormal", true);
}

} // namespace

void registerMailMethods(Registry &registry)
{
    registry.add("MailGonserCari", mailGonserCari);
    registry.add("MailGonserCariNormal", mailGonserCariNormal);
}

} // namespace Methods
