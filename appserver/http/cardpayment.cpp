#include "cardpayment.h"

#include "appserver/store/database.h"
#include "appserver/store/sql.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Http {

Protocol::Expected<qint64> parseAmount(const QString &typed)
{
    static const QRegularExpression pattern(u"^([0-9]{1,12})(?:[.,]([0-9]{1,2}))?$"_s);
    const auto match = pattern.match(typed.trimmed());
    if (!match.hasMatch())
        return Protocol::makeError(u"Tutar geçerli bir sayı değil. Örnek: 1250,50"_s);
    const qint64 whole = match.captured(1).toLongLong();
    const QString fraction = match.captured(2).leftJustified(2, u'0');
    return whole * 100 + fraction.toLongLong();
}

bool luhnValid(const QString &digits)
{
    int sum = 0;
    bool doubleIt = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int d = digits.at(i).digitValue();
        if (d < 0)
            return false;
        int v = doubleIt ? d * 2 : d;
        if (v > 9)
            v -= 9;
        sum += v;
        doubleIt = !doubleIt;
    }
    return !digits.isEmpty() && sum % 10 == 0;
}

bool declinedTestCard(const QString &digits)
{
    return digits == u"4000000000000002"_s;
}

Protocol::Expected<CardPayment> checkCardForm(const CardForm &form, qint64 limitCents, const QDate &today)
{
    CardPayment payment;
    payment.holder = form.holder.simplified();
    if (payment.holder.isEmpty())
        return Protocol::makeError(u"Kart sahibinin adını giriniz."_s);
    if (payment.holder.size() > 100)
        return Protocol::makeError(u"Kart sahibinin adı en fazla 100 karakter olabilir."_s);

    QString digits = form.number;
    digits.remove(u' ');
    digits.remove(u'-');
    static const QRegularExpression onlyDigits(u"^[0-9]{12,19}$"_s);
    if (!onlyDigits.match(digits).hasMatch())
        return Protocol::makeError(u"Kart numarası yalnızca rakamlardan oluşmalı (12-19 hane)."_s);
    if (!luhnValid(digits))
        return Protocol::makeError(u"Kart numarası geçersiz. Lütfen kontrol ediniz."_s);
    payment.lastFour = digits.right(4);

    bool monthOk = false, yearOk = false;
    const int month = form.month.trimmed().toInt(&monthOk);
    int year = form.year.trimmed().toInt(&yearOk);
    if (yearOk && form.year.trimmed().size() == 2)
        year += 2000;
    if (!monthOk || !yearOk || month < 1 || month > 12 || year < 2000 || year > 2100)
        return Protocol::makeError(u"Son kullanma tarihi geçersiz (AA / YY)."_s);
    if (QDate(year, month, 1).addMonths(1) <= today)
        return Protocol::makeError(u"Kartın son kullanma tarihi geçmiş."_s);

    static const QRegularExpression code(u"^[0-9]{3,4}$"_s);
    if (!code.match(form.code.trimmed()).hasMatch())
        return Protocol::makeError(u"Güvenlik kodu 3 ya da 4 rakam olmalı."_s);

    auto cents = parseAmount(form.amount);
    if (!cents)
        return cents.error();
    if (*cents <= 0)
        return Protocol::makeError(u"Tutar sıfırdan büyük olmalı."_s);
    if (*cents > limitCents) {
        return Protocol::makeError(u"Tek seferde en fazla %1 TL ödenebilir."_s.arg(
            QLocale(QLocale::Turkish).toString(double(limitCents) / 100.0, 'f', 2)));
    }
    payment.cents = *cents;
    if (declinedTestCard(digits))
        return Protocol::makeError(u"Kartınızın bankası ödemeyi onaylamadı. Başka bir kartla deneyiniz."_s);
    return payment;
}

namespace {

Protocol::Expected<RecordedPayment> paymentWithKey(const QSqlDatabase &db, const QString &key)
{
    auto row = Store::exec(db,
                           u"SELECT p.sirano, COALESCE(t.evrakno, ''), p.onay_kodu, p.tutar FROM sanalpos p"
                           u" LEFT JOIN tahsilatlar t ON t.id = p.tahsilat WHERE p.islem_anahtari = ?"_s,
                           {key});
    if (!row)
        return row.error();
    if (!row->next())
        return Protocol::makeError(QString());
    RecordedPayment done;
    done.sirano = row->value(0).toInt();
    done.evrakno = row->value(1).toString();
    done.approval = row->value(2).toString();
    done.cents = qRound64(row->value(3).toDouble() * 100.0);
    done.repeated = true;
    return done;
}

} // namespace

Protocol::Expected<RecordedPayment> recordCardPayment(Store::Database &db, const CardPayment &payment)
{
    QSqlDatabase connection = db.connection();
    if (auto earlier = paymentWithKey(connection, payment.key))
        return earlier;

    const QDateTime now = QDateTime::currentDateTime();
    const QString date = now.date().toString(Qt::ISODate);
    const QString time = now.time().toString(u"HH:mm:ss"_s);
    const double amount = double(payment.cents) / 100.0;
    const QString approval = QString::number(100000 + QRandomGenerator::system()->bounded(900000));
    const QString note = u"Sanal pos ile tahsilat"_s;

    auto recorded = Store::inTransaction(connection, [&](QSqlDatabase &tx) -> Protocol::Expected<RecordedPayment> {
        auto customer = Store::scalar(tx, u"SELECT carino FROM cariler WHERE carino = ?"_s, {payment.carino});
        if (!customer)
            return customer.error();
        if (!customer->isValid())
            return Protocol::makeError(u"Cari hesap bulunamadı."_s);
        auto collection = Store::insertReturningId(
            tx, u"INSERT INTO tahsilatlar (carino, tarih, saat, turu, evrakno, aciklama) VALUES (?, ?, ?, ?, '', ?)"_s,
            {payment.carino, date, time, u"Tahsilat"_s, note}, u"id"_s);
        if (!collection)
            return collection.error();
        const QString evrakno = u"SP-"_s + QString::number(*collection).rightJustified(6, u'0');
        if (auto done = Store::exec(tx, u"UPDATE tahsilatlar SET evrakno = ? WHERE id = ?"_s, {evrakno, *collection});
            !done)
            return done.error();
        if (auto done = Store::exec(tx,
                                    u"INSERT INTO tahsilat_satirlari (tahsilat, cins, vade, tutar, kur, kurtl,"
                                    u" doviz_tutar, ref, aciklama) VALUES (?, ?, ?, ?, 'TL', 1, 0, ?, ?)"_s,
                                    {*collection, u"Kredi Kartı"_s, date, amount, approval, note});
            !done)
            return done.error();
        auto sirano = Store::insertReturningId(
            tx,
            u"INSERT INTO sanalpos (tahsilat, carino, tarih, tutar, kart_sahibi, kart_no, onay_kodu, islem_anahtari)"
            u" VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {*collection, payment.carino, QString(date + u' ' + time), amount, payment.holder,
             QString(u"**** **** **** "_s + payment.lastFour), approval, payment.key},
            u"sirano"_s);
        if (!sirano)
            return sirano.error();
        if (auto done = Store::exec(tx,
                                    u"INSERT INTO cari_hareketler (carino, tarih, vade_tarihi, turadi, evrakno, borc,"
                                    u" alacak, kur, aciklama, tahsilat) VALUES (?, ?, ?, ?, ?, 0, ?, 'TL', ?, ?)"_s,
                                    {payment.carino, date, date, u"Tahsilat"_s, evrakno, amount, note, *collection});
            !done)
            return done.error();
        if (auto done = Store::exec(tx, u"UPDATE cariler SET tlalacak = tlalacak + ? WHERE carino = ?"_s,
                                    {amount, payment.carino});
            !done)
            return done.error();
        return RecordedPayment{qint32(*sirano), evrakno, approval, payment.cents, false};
    });
    if (!recorded) {
        // Two submissions of one form at once: the second loses on the key and finds the first.
        if (auto earlier = paymentWithKey(connection, payment.key))
            return earlier;
    }
    return recorded;
}

} // namespace Http
