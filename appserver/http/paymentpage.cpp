#include "paymentpage.h"

#include "cardpayment.h"

#include "appserver/methods/caller.h"
#include "appserver/store/database.h"
#include "appserver/store/passwords.h"
#include "appserver/store/sql.h"
#include "protocol/passwordhash.h"
#include "protocol/paymentlink.h"

#include <QDateTime>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <boost/beast/http/field.hpp>

namespace http = boost::beast::http;
using namespace Qt::StringLiterals;

namespace Http {

namespace {

constexpr qint64 kLinkLifetime = 12 * 3600; // an address older than this is refused
constexpr qint64 kLinkSkew = 300;           // clocks of client and server may differ this much
constexpr qint64 kFormLifetime = 3600;      // a form older than this must be opened again
constexpr qint64 kDefaultLimitCents = 250000 * 100;

const QString kTitle = u"Varsel Otomotiv Sanal Pos"_s;

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString page(const QString &body)
{
    return u"<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
           u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>"_s +
           kTitle +
           u"</title><style>"
           u"body{font-family:Tahoma,Verdana,'DejaVu Sans',sans-serif;font-size:14px;margin:0;background:#eef1f5;"
           u"color:#222}"
           u".kutu{max-width:560px;margin:12px auto;background:#fff;border:1px solid #cfd6df;border-radius:6px;"
           u"box-shadow:0 1px 4px rgba(0,0,0,.08)}"
           u"header{background:#b00000;color:#fff;padding:10px 20px;border-radius:6px 6px 0 0}"
           u"header h1{margin:0;font-size:19px}header p{margin:4px 0 0;font-size:12px;opacity:.9}"
           u".icerik{padding:16px 20px}"
           u"table.bilgi{width:100%;border-collapse:collapse;margin-bottom:12px}"
           u"table.bilgi th{text-align:left;font-weight:normal;color:#555;width:40%;padding:4px 0}"
           u"table.bilgi td{font-weight:bold;padding:4px 0}"
           u".bakiye{color:#b00000;font-size:16px}"
           u"label{display:block;margin:10px 0 3px;color:#333}"
           u"input{box-sizing:border-box;width:100%;padding:7px 8px;font-size:15px;border:1px solid #aab4c0;"
           u"border-radius:4px}"
           u".yan{display:flex;gap:10px}.yan div{flex:1}"
           u"button{margin-top:16px;width:100%;padding:10px;font-size:16px;background:#b00000;color:#fff;border:0;"
           u"border-radius:4px;cursor:pointer}button:disabled{background:#999}"
           u".hata{background:#fdecec;border:1px solid #e0a0a0;color:#900;padding:8px 10px;border-radius:4px}"
           u".tamam{background:#eaf7ea;border:1px solid #9c9;color:#205020;padding:8px 10px;border-radius:4px}"
           u".not{color:#666;font-size:12px;margin-top:12px}"
           u"</style></head><body><div class=\"kutu\"><header><h1>"_s +
           kTitle + u"</h1><p>Cari hesap ödemesi</p></header><div class=\"icerik\">\n"_s + body +
           u"</div></div></body></html>\n"_s;
}

void answer(Response &response, Status status, const QString &html)
{
    response.result(status);
    response.set(http::field::content_type, "text/html; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    // Never inside another site's frame, where a page over it could make the customer click.
    response.set("Content-Security-Policy", "frame-ancestors 'none'");
    response.set("X-Frame-Options", "DENY");
    response.body() = html.toStdString();
}

void refuse(Response &response, Status status, const QString &message)
{
    answer(response, status,
           page(u"<p class=\"hata\">"_s + esc(message) +
                u"</p>\n<p class=\"not\">Ödeme sayfasını programın "
                u"Sanal Pos sekmesinden yeniden açınız.</p>\n"_s));
}

bool sameText(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// Whether a user who may pay for the link's customer made the link, and not too long ago.
Protocol::Expected<Protocol::Done> checkLink(Store::Database &db, const Protocol::PaymentLink &link)
{
    const auto refused = [] {
        return Protocol::makeError(u"Bu ödeme adresi geçersiz ya da bu cari hesap için açılmamış."_s);
    };
    if (link.carino <= 0 || link.kullanici.isEmpty() || link.imza.isEmpty())
        return refused();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (link.zaman > now + kLinkSkew || link.zaman < now - kLinkLifetime)
        return Protocol::makeError(u"Ödeme sayfasının süresi dolmuş."_s);
    QSqlDatabase connection = db.connection();
    auto user = Store::exec(connection,
                            u"SELECT sirano, adi, sifre, tipi, COALESCE(carino, 0), COALESCE(saticino, 0),"
                            u" odeme_anahtari FROM kullanicilar WHERE adi = ? AND aktif = 1"_s,
                            {link.kullanici});
    if (!user)
        return user.error();
    if (!user->next())
        return refused();
    // Signed with the user's payment key, which the program made from his password and the
    // row keeps beside its hash: the address gives away neither.
    const QByteArray key =
        Store::paymentKeyOf(user->value(1).toString(), user->value(2).toString(), user->value(6).toString());
    if (key.isEmpty())
        return refused();
    const QString expected = Protocol::paymentSignature(link, key);
    if (!sameText(expected.toLatin1(), link.imza.toLatin1()))
        return refused();
    Methods::Caller caller;
    caller.sirano = user->value(0).toInt();
    caller.name = user->value(1).toString();
    caller.userType = user->value(3).toInt();
    caller.ownCustomer = user->value(4).toInt();
    caller.repNo = user->value(5).toInt();
    // A row that still keeps the password as typed keeps its hash and key from now on.
    const QString stored = user->value(2).toString();
    user->finish();
    if (!Protocol::isPasswordHash(stored)) {
        if (auto done = Store::renewPassword(connection, caller.sirano, caller.name, stored, stored); !done)
            qWarning("Şifre özeti yazılamadı (kullanıcı %d): %s", caller.sirano, qUtf8Printable(done.error().message));
    }
    if (!Methods::mayUseCustomer(connection, caller, link.carino))
        return refused();
    return Protocol::Done{};
}

// The form's hidden fields travel back signed with the server's key.
struct FormState
{
    qint32 carino = 0;
    QString firmasi, bakiye, anahtar;
    qint64 gecerlilik = 0;
};

QString formSignature(Store::Database &db, const FormState &state)
{
    const QByteArray text = QByteArray::number(state.carino) + '\n' + state.firmasi.toUtf8() + '\n' +
                            state.bakiye.toUtf8() + '\n' + state.anahtar.toUtf8() + '\n' +
                            QByteArray::number(state.gecerlilik);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text, db.serverSecret() + "/tahsilkart", QCryptographicHash::Sha256).toHex());
}

// The balance as the program sent it (the account's figure, "276992.77"), in the Turkish money
// format every other screen uses ("276.992,77"); a text that is no number is shown as it came.
QString balanceShown(const QString &sent)
{
    const QString text = sent.trimmed();
    static const QRegularExpression plain(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
    bool ok = false;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const double value = plain.match(text).hasMatch() ? text.toDouble(&ok) : turkish.toDouble(text, &ok);
    return ok ? turkish.toString(value, 'f', 2) : sent;
}

// The customer as the program sent him; after a payment the balance is the account's own.
QString customerTable(const FormState &state, const QString &balanceCaption = u"Güncel Bakiye"_s)
{
    return u"<table class=\"bilgi\"><tr><th>Firma</th><td id=\"firma\">"_s + esc(state.firmasi) +
           u"</td></tr><tr><th>Cari No</th><td>"_s + QString::number(state.carino) + u"</td></tr><tr><th>"_s +
           esc(balanceCaption) + u"</th><td class=\"bakiye\" id=\"bakiye\">"_s + esc(balanceShown(state.bakiye)) +
           u" TL</td></tr></table>\n"_s;
}

QString formHtml(Store::Database &db, const FormState &state, const CardForm &typed, const QString &problem)
{
    QString html = customerTable(state);
    if (!problem.isEmpty())
        html += u"<p class=\"hata\" id=\"hata\">"_s + esc(problem) + u"</p>\n"_s;
    const auto hidden = [](const char *name, const QString &value) {
        return u"<input type=\"hidden\" name=\"%1\" value=\"%2\">"_s.arg(QLatin1StringView(name), esc(value));
    };
    // Every check is the server's (its messages are Turkish); a second click while the first
    // submission is on its way sends nothing, and the one-time key refuses a resent form.
    html += u"<form method=\"post\" action=\"tahsilkart.html\" accept-charset=\"UTF-8\" autocomplete=\"off\""
            u" novalidate onsubmit=\"if(this.dataset.gonderildi)return false;this.dataset.gonderildi='1';"
            u"var b=this.querySelector('button');setTimeout(function(){b.disabled=true;"
            u"b.textContent='İşleniyor...';},0);return true;\">\n"_s;
    html += hidden("carino", QString::number(state.carino)) + hidden("firmasi", state.firmasi) +
            hidden("bakiye", state.bakiye) + hidden("anahtar", state.anahtar) +
            hidden("gecerlilik", QString::number(state.gecerlilik)) + hidden("belirtec", formSignature(db, state)) +
            u"\n"_s;
    // The card number and the security code are never written back into a page.
    html +=
        u"<label for=\"kartsahibi\">Kart Üzerindeki İsim</label>"
        u"<input id=\"kartsahibi\" name=\"kartsahibi\" maxlength=\"100\" value=\"%1\">\n"
        u"<label for=\"kartno\">Kart Numarası</label>"
        u"<input id=\"kartno\" name=\"kartno\" inputmode=\"numeric\" maxlength=\"23\""
        u" placeholder=\"0000 0000 0000 0000\">\n"
        u"<div class=\"yan\"><div><label for=\"ay\">Son Kullanma Ay</label>"
        u"<input id=\"ay\" name=\"ay\" inputmode=\"numeric\" maxlength=\"2\" placeholder=\"AA\""
        u" value=\"%2\"></div>"
        u"<div><label for=\"yil\">Yıl</label><input id=\"yil\" name=\"yil\" inputmode=\"numeric\" maxlength=\"4\""
        u" placeholder=\"YY\" value=\"%3\"></div>"
        u"<div><label for=\"cvv\">Güvenlik Kodu</label><input id=\"cvv\" name=\"cvv\" type=\"password\""
        u" inputmode=\"numeric\" maxlength=\"4\" placeholder=\"CVV\"></div></div>\n"
        u"<label for=\"tutar\">Ödenecek Tutar (TL)</label>"
        u"<input id=\"tutar\" name=\"tutar\" inputmode=\"decimal\" maxlength=\"16\" placeholder=\"0,00\""
        u" value=\"%4\">\n"
        u"<button type=\"submit\">Ödemeyi Yap</button>\n</form>\n"
        u"<p class=\"not\">Kart bilgileriniz saklanmaz; makbuzda yalnızca kartın son dört hanesi yer alır.</p>\n"_s.arg(
            esc(typed.holder), esc(typed.month), esc(typed.year), esc(typed.amount));
    return html;
}

QString value(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

PaymentPage::PaymentPage(Store::Database &db)
    : m_db(db)
    , m_posts(kPostsPerAddress, kPostWindow)
{}

void PaymentPage::show(std::string_view query, Response &response) const
{
    const Protocol::PaymentLink link =
        Protocol::paymentLinkFrom(QString::fromUtf8(query.data(), qsizetype(query.size())));
    if (auto valid = checkLink(m_db, link); !valid)
        return refuse(response, Status::forbidden, valid.error().message);
    FormState state;
    state.carino = link.carino;
    state.firmasi = link.firmasi;
    state.bakiye = link.bakiye;
    state.anahtar = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.gecerlilik = QDateTime::currentSecsSinceEpoch() + kFormLifetime;
    answer(response, Status::ok, page(formHtml(m_db, state, {}, {})));
}

void PaymentPage::submit(const Request &request, const QString &address, Response &response)
{
    // Card numbers tried one after another from one address: a few posts, then a wait.
    if (const auto wait = m_posts.take(address, Methods::RateLimit::Clock::now())) {
        refuse(response, Status::too_many_requests,
               u"Kısa sürede çok sayıda ödeme denemesi yapıldı. Lütfen %1 saniye sonra tekrar deneyiniz."_s.arg(
                   wait->count()));
        response.set(http::field::retry_after, std::to_string(wait->count()));
        return;
    }
    const auto type = request[http::field::content_type];
    if (!std::string_view(type.data(), type.size()).starts_with("application/x-www-form-urlencoded"))
        return refuse(response, Status::unsupported_media_type, u"Form verisi okunamadı."_s);
    QString body = QString::fromUtf8(request.body().data(), qsizetype(request.body().size()));
    body.replace(u'+', u"%20"_s);
    const QUrlQuery typed(body);

    FormState state;
    state.carino = value(typed, "carino").toInt();
    state.firmasi = value(typed, "firmasi");
    state.bakiye = value(typed, "bakiye");
    state.anahtar = value(typed, "anahtar");
    state.gecerlilik = value(typed, "gecerlilik").toLongLong();
    if (state.carino <= 0 || state.anahtar.isEmpty() ||
        !sameText(formSignature(m_db, state).toLatin1(), value(typed, "belirtec").toLatin1())) {
        return refuse(response, Status::forbidden, u"Bu ödeme formu geçersiz ya da değiştirilmiş."_s);
    }

    CardForm form{value(typed, "kartsahibi"), value(typed, "kartno"), value(typed, "ay"),
                  value(typed, "yil"),        value(typed, "cvv"),    value(typed, "tutar")};
    const qint64 limit = [this] {
        bool ok = false;
        const double tl = m_db.setting(u"sanalpos_limit"_s).toDouble(&ok);
        return ok && tl > 0 ? qRound64(tl * 100.0) : kDefaultLimitCents;
    }();
    auto checked = checkCardForm(form, limit, QDate::currentDate());
    if (!checked)
        return answer(response, Status::unprocessable_entity,
                      page(formHtml(m_db, state, form, checked.error().message)));
    if (state.gecerlilik < QDateTime::currentSecsSinceEpoch())
        return refuse(response, Status::forbidden, u"Ödeme formunun süresi dolmuş."_s);
    checked->carino = state.carino;
    checked->key = state.anahtar;

    auto recorded = recordCardPayment(m_db, *checked);
    if (!recorded) {
        return answer(response, Status::internal_server_error,
                      page(formHtml(m_db, state, form,
                                    u"Ödemeniz kaydedilemedi; kartınızdan tutar çekilmedi. Lütfen daha sonra tekrar "
                                    u"deneyiniz."_s)));
    }
    const QLocale turkish(QLocale::Turkish);
    const QString amount = turkish.toString(double(recorded->cents) / 100.0, 'f', 2);
    FormState after = state;
    if (auto balance = Store::scalar(m_db.connection(), u"SELECT tlborc - tlalacak FROM cariler WHERE carino = ?"_s,
                                     {state.carino});
        balance && balance->isValid()) {
        after.bakiye = turkish.toString(balance->toDouble(), 'f', 2);
    }
    QString html = customerTable(after, u"Ödeme Sonrası Bakiye"_s);
    if (recorded->repeated) {
        html += u"<p class=\"hata\" id=\"hata\">Bu ödeme daha önce alındı; ikinci kez çekilmedi.</p>\n"_s;
    } else {
        html += u"<p class=\"tamam\" id=\"sonuc\">Ödemeniz alındı. Teşekkür ederiz.</p>\n"_s;
    }
    html += u"<table class=\"bilgi\"><tr><th>Tutar</th><td id=\"tutar\">%1 TL</td></tr>"
            u"<tr><th>Makbuz No</th><td id=\"makbuz\">%2</td></tr>"
            u"<tr><th>Belge No</th><td id=\"belge\">%3</td></tr>"
            u"<tr><th>Onay Kodu</th><td>%4</td></tr></table>\n"
            u"<p class=\"not\">Ödemeniz cari ekstrenizde tahsilat olarak görünür; makbuzunu oradan "
            u"indirebilirsiniz.</p>\n"_s.arg(amount)
                .arg(recorded->sirano)
                .arg(esc(recorded->evrakno), esc(recorded->approval));
    answer(response, recorded->repeated ? Status::conflict : Status::ok, page(html));
}

} // namespace Http
