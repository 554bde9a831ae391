// The card-payment page of a real varsel-appserver, driven over HTTP as a browser would:
// the signed address, the customer's name and balance on the page, a payment that becomes a
// collection with its receipt, refused forms, a replayed form and a forged customer number.

#include "tests/appserver/account/methodcalls.h"
#include "tests/support/httpclient.h"

#include "protocol/passwordhash.h"
#include "protocol/paymentlink.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <curl/curl.h>

using namespace MethodTests;
using namespace Qt::StringLiterals;

namespace {

// Entities are turned back into characters with &amp; handled last, so a doubly escaped "&amp;lt;"
// becomes the text "&lt;" and not "<". For example, "A&amp;B" gives "A&B" and "&lt;b&gt;" gives
// "<b>".
QString unescapeHtml(QString text)
{
    text.replace(u"&quot;"_s, u"\""_s).replace(u"&#39;"_s, u"'"_s).replace(u"&lt;"_s, u"<"_s);
    return text.replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
}

// The hidden fields of the page's form.
QList<std::pair<QString, QString>> hiddenFields(const std::string &page)
{
    // The pattern matches only inputs written exactly in this attribute order with double quotes.
    // A value cannot hold a raw double quote, so quotes arrive as &quot; and are unescaped below.
    // Hidden inputs written in any other form are skipped without notice. The pattern is static,
    // so it is compiled once.
    static const QRegularExpression hidden(u"<input type=\"hidden\" name=\"(\\w+)\" value=\"([^\"]*)\">"_s);
    QList<std::pair<QString, QString>> fields;
    // Matches come back in page order, so the returned list keeps the form's field order, and
    // formBody posts them in that same order.
    auto it = hidden.globalMatch(QString::fromStdString(page));
    while (it.hasNext()) {
        const auto m = it.next();
        fields.append({m.captured(1), unescapeHtml(m.captured(2))});
    }
    return fields;
}

// Builds an application/x-www-form-urlencoded body from the pairs, percent-encoding both sides as
// UTF-8. For example, {"tutar","1250,50"} gives "tutar=1250%2C50". A space becomes %20, not '+'.
// An empty list gives an empty body.
std::string formBody(const QList<std::pair<QString, QString>> &fields)
{
    std::string body;
    for (const auto &[key, value] : fields) {
        // The separator goes only between pairs, so the body has no leading or trailing '&'.
        if (!body.empty())
            body += '&';
        body += QUrl::toPercentEncoding(key).toStdString() + '=' + QUrl::toPercentEncoding(value).toStdString();
    }
    return body;
}

// Returns the unescaped text between id="<id>"> and the next '<'. When nothing matches, the
// capture is an empty QString, so a missing cell reads as empty, and toInt on it gives 0. The id
// is put into the pattern as given, so it must contain no regular-expression metacharacters.
QString cellById(const std::string &page, const QString &id)
{
    const QRegularExpression cell(u"id=\""_s + id + u"\">([^<]*)<"_s);
    return unescapeHtml(cell.match(QString::fromStdString(page)).captured(1));
}

// All tests in this suite share one server, created once in SetUpTestSuite and deleted in
// TearDownTestSuite. State changed by one test, such as stored payments or a rewritten password
// row, stays visible to the tests that run after it.
class PaymentPage : public ::testing::Test
{
protected:
    // The dealer is the first demo user with userType of at least 3 and a positive customer
    // number. The isEmpty test stops later users from replacing it. The payment key is derived
    // here once from that user's name and password, the same way the server is expected to derive
    // it.
    static void SetUpTestSuite()
    {
        s_server = new Support::AppServer;
        for (const Support::DemoUser &user : s_server->users()) {
            if (user.userType >= 3 && user.customerNo > 0 && s_dealer.name.isEmpty())
                s_dealer = user;
        }
        s_key = Protocol::paymentKey(s_dealer.name, s_dealer.password);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // These checks run before every test, so a server that failed to start or a missing dealer
    // fails each test with a message instead of dereferencing a broken fixture.
    void SetUp() override
    {
        ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString();
        ASSERT_FALSE(s_dealer.name.isEmpty()) << "no dealer among the demo users";
    }

    static Calls calls() { return Calls(*s_server); }

    // The signature is computed last, over the fields already set. Any field changed afterwards
    // without signing again, as the refusal test does with the balance, no longer matches the
    // signature. The zaman field holds the current Unix time in seconds, so a link made here is
    // always fresh.
    static Protocol::PaymentLink link(const QString &name = u"Öz & Yedek #1"_s, const QString &balance = u"1234.50"_s)
    {
        Protocol::PaymentLink l;
        l.carino = s_dealer.customerNo;
        l.firmasi = name;
        l.bakiye = balance;
        l.kullanici = s_dealer.name;
        l.zaman = QDateTime::currentSecsSinceEpoch();
        l.imza = Protocol::paymentSignature(l, s_key);
        return l;
    }

    // Only the path and query of the signed address are sent, fully percent-encoded, because
    // httpGet is given the host and web port separately.
    static Support::HttpReply open(const Protocol::PaymentLink &l)
    {
        const QUrl url = Protocol::paymentAddress(s_server->webRoot(), l);
        return Support::httpGet(
            s_server->host(), s_server->webPort(),
            url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toStdString());
    }

    static Support::HttpReply pay(const QList<std::pair<QString, QString>> &fields)
    {
        return Support::httpPost(s_server->host(), s_server->webPort(), "/tahsilkart.html", formBody(fields),
                                 {{"Content-Type", "application/x-www-form-urlencoded"}});
    }

    // Returns the six card fields with a valid future expiry (12/39) and a three-digit code by
    // default. The amount is written with a decimal comma, as on the page.
    static QList<std::pair<QString, QString>> card(const QString &number, const QString &amount,
                                                   const QString &month = u"12"_s, const QString &year = u"39"_s,
                                                   const QString &code = u"123"_s)
    {
        return {{u"kartsahibi"_s, u"AYŞE IŞIK"_s},
                {u"kartno"_s, number},
                {u"ay"_s, month},
                {u"yil"_s, year},
                {u"cvv"_s, code},
                {u"tutar"_s, amount}};
    }

    // The row count of sanalpos is the count of stored card payments. Tests compare it before and
    // after a post to show that nothing was stored.
    static int cardPayments() { return DatabaseView(*s_server).scalar(u"SELECT COUNT(*) FROM sanalpos"_s).toInt(); }

    static Support::AppServer *s_server;
    static Support::DemoUser s_dealer;
    static QByteArray s_key; // the dealer's payment key, as the program makes it
};

Support::AppServer *PaymentPage::s_server = nullptr;
Support::DemoUser PaymentPage::s_dealer;
QByteArray PaymentPage::s_key;

TEST_F(PaymentPage, ShowsNameAndBalanceWhole)
{
    const QString names[] = {
        u"Öz & Yedek #1"_s,
        u"A&B Otomotiv"_s,
        u"Çağrı Şişli İğneada Gümüşhane"_s,
        u"  iki  boşluk  "_s,
        u"Yüzde %20 + artı = eşit?"_s,
        u"<script>alert(1)</script> \"tırnak\""_s,
    };
    for (const QString &name : names) {
        // The balance is sent already in Turkish format, and it must be shown unchanged with " TL"
        // appended.
        const Support::HttpReply reply = open(link(name, u"-12.345,67"_s));
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 200) << name.toStdString() << "\n" << reply.body;
        EXPECT_EQ(cellById(reply.body, u"firma"_s), name);
        EXPECT_EQ(cellById(reply.body, u"bakiye"_s), u"-12.345,67 TL"_s);
        // cellById unescapes the cell, so the exact match above together with the raw tag missing
        // here shows the name was sent as escaped text.
        EXPECT_FALSE(reply.body.find("<script>alert") != std::string::npos) << "shown as text, never as markup";
    }
    // The account's figure as the program sends it, in the Turkish money format of every screen.
    const std::pair<QString, QString> balances[] = {
        {u"276992.77"_s, u"276.992,77 TL"_s}, {u"-1234.5"_s, u"-1.234,50 TL"_s}, {u"0"_s, u"0,00 TL"_s},
        {u"1.234,50"_s, u"1.234,50 TL"_s},
    };
    // Each sent figure is reformatted with dot thousands, a decimal comma and two decimals. For
    // example, "276992.77" becomes "276.992,77 TL" and "-1234.5" becomes "-1.234,50 TL". A figure
    // already in Turkish form, "1.234,50", is kept as it is.
    for (const auto &[sent, shown] : balances) {
        const Support::HttpReply reply = open(link(names[1], sent));
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(cellById(reply.body, u"bakiye"_s), shown) << sent.toStdString();
    }
}

TEST_F(PaymentPage, RefusesAddressesNotMadeForTheCustomer)
{
    // Another customer's number under this dealer's signature.
    Protocol::PaymentLink forged = link();
    // The customer number is raised by one while the old signature is kept, so the signed fields
    // and the signature disagree.
    forged.carino += 1;
    // Signed anew by the dealer, but for a customer who is not his.
    Protocol::PaymentLink otherCustomer = forged;
    otherCustomer.imza = Protocol::paymentSignature(otherCustomer, s_key);
    // Signed with a wrong password's key, with the password itself (as addresses once were),
    // too old, or without a signature.
    Protocol::PaymentLink wrongKey = link();
    wrongKey.imza = Protocol::paymentSignature(wrongKey, Protocol::paymentKey(s_dealer.name, u"tahmin"_s));
    Protocol::PaymentLink password = link();
    password.imza = Protocol::paymentSignature(password, s_dealer.password.toUtf8());
    Protocol::PaymentLink old = link();
    // Two days is 2 × 24 × 3600 = 172800 seconds. The link is signed again after the change, so
    // age is the only thing wrong with it.
    old.zaman -= 2 * 24 * 3600;
    old.imza = Protocol::paymentSignature(old, s_key);
    Protocol::PaymentLink unsigned_ = link();
    unsigned_.imza.clear();
    Protocol::PaymentLink changedBalance = link();
    // The balance is changed after link() signed it, and no new signature is computed.
    changedBalance.bakiye = u"0.00"_s;

    const struct
    {
        const char *what;
        Protocol::PaymentLink link;
    } cases[] = {{"forged customer number", forged},
                 {"customer of another dealer", otherCustomer},
                 {"wrong password", wrongKey},
                 {"keyed with the password itself", password},
                 {"two days old", old},
                 {"no signature", unsigned_},
                 {"balance changed after signing", changedBalance}};
    // Every case must get 403 and a page without the kartno field, meaning no card form was
    // served.
    for (const auto &c : cases) {
        const Support::HttpReply reply = open(c.link);
        ASSERT_TRUE(reply.ok) << c.what;
        EXPECT_EQ(reply.status, 403) << c.what;
        EXPECT_EQ(reply.body.find("kartno"), std::string::npos) << c.what << ": no payment form";
    }
    // The old link is opened once more, to check that the refusal page explains the expiry.
    EXPECT_NE(open(old).body.find("süresi dolmuş"), std::string::npos) << "an old address says why it is refused";
}

TEST_F(PaymentPage, AUserWhosePasswordIsStillKeptAsTypedPaysWithTheSameKey)
{
    // A row from before hashes: the server makes the key from the password it still has, and
    // keeps the hash and the key from then on.
    const QString name = u"BAYI2"_s;
    {
        // The braces end the writable view before the read-only view below is opened.
        DatabaseView writable(*s_server, true);
        QSqlQuery q(writable.db());
        // This puts the password back in plain form and blanks the stored payment key, so the
        // server has only the plain password to derive the key from.
        ASSERT_TRUE(q.exec(u"UPDATE kullanicilar SET sifre = '8642', odeme_anahtari = '' WHERE adi = 'BAYI2'"_s));
    }
    DatabaseView db(*s_server);
    const int carino = db.scalar(u"SELECT carino FROM kullanicilar WHERE adi = ?"_s, {name}).toInt();
    ASSERT_GT(carino, 0);
    Protocol::PaymentLink l;
    l.carino = carino;
    l.firmasi = u"İkinci Bayi"_s;
    l.bakiye = u"10.00"_s;
    l.kullanici = name;
    l.zaman = QDateTime::currentSecsSinceEpoch();
    // The link is signed with the key made from the plain password. It must stay valid after the
    // server switches the row to a hash.
    l.imza = Protocol::paymentSignature(l, Protocol::paymentKey(name, u"8642"_s));
    // The same link is opened twice. The first time, the row holds the plain password. The second
    // time, it holds the hash and key written by the first request. Both opens must succeed, and
    // after each one the row must hold an argon2id hash and the hex form of the same key.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time == 0 ? "kept as typed" : "kept as a hash");
        const Support::HttpReply reply = open(l);
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_TRUE(db.scalar(u"SELECT sifre FROM kullanicilar WHERE adi = ?"_s, {name})
                        .toString()
                        .startsWith(u"$argon2id$"_s));
        EXPECT_EQ(db.scalar(u"SELECT odeme_anahtari FROM kullanicilar WHERE adi = ?"_s, {name}).toString(),
                  QString::fromLatin1(Protocol::paymentKey(name, u"8642"_s).toHex()));
    }
}

TEST_F(PaymentPage, PaymentBecomesCollectionWithReceiptAndIsTakenOnce)
{
    const Support::HttpReply page = open(link());
    ASSERT_EQ(page.status, 200) << page.body;
    const auto balance = [] {
        const Protocol::Value value = calls().value("CariDurumVer", {s_dealer.customerNo});
        return std::holds_alternative<QString>(value) ? std::get<QString>(value).toDouble() : 0.0;
    };
    const double balanceBefore = balance();
    const int statementBefore = calls().table("CariEkstreVer", {s_dealer.customerNo}).rowCount();

    // The signed hidden fields come first and the card fields are appended after them. The whole
    // list is reused below as the replayed form.
    auto fields = hiddenFields(page.body);
    fields.append(card(u"4111 1111 1111 1111"_s, u"1250,50"_s));
    const Support::HttpReply paid = pay(fields);
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(cellById(paid.body, u"tutar"_s), u"1.250,50 TL"_s);
    // toInt gives 0 for a missing or non-numeric cell, so the check that follows catches a page
    // without a receipt number.
    const qint32 receipt = cellById(paid.body, u"makbuz"_s).toInt();
    const QString document = cellById(paid.body, u"belge"_s);
    ASSERT_GT(receipt, 0);

    // The statement has the collection; its row leads to the receipt, which is a PDF.
    const Protocol::ClientTable rows = calls().table("CariEkstreVer", {s_dealer.customerNo});
    ASSERT_EQ(rows.rowCount(), statementBefore + 1);
    int found = -1;
    // The statement row is found by its document number. If several rows matched, the last one
    // would be kept.
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (text(rows, r, "EVRAK") == document)
            found = r;
    }
    ASSERT_GE(found, 0) << document.toStdString();
    EXPECT_EQ(text(rows, found, "TURADI"), u"Tahsilat"_s);
    EXPECT_DOUBLE_EQ(number(rows, found, "ALACAK"), 1250.50);
    // The row's IDNO leads to the card payment's sirano, which must be the receipt number shown on
    // the page.
    const qint32 idno = qint32(integer(rows, found, "IDNO"));
    const Protocol::Value sirano = calls().value("SanalposSiranoVer", {idno});
    ASSERT_TRUE(std::holds_alternative<qint32>(sirano));
    EXPECT_EQ(std::get<qint32>(sirano), receipt);
    const Protocol::ClientTable collection = calls().table("Tahsilat", {idno});
    ASSERT_EQ(collection.rowCount(), 1);
    EXPECT_EQ(text(collection, 0, "Cins"), u"Kredi Kartı"_s);
    // The PDF answer holds the announced size at index 0 and the byte stream at index 1. The size
    // must equal the stream's length.
    auto pdf = calls().call("SAnalPosPdfVer", {receipt});
    ASSERT_TRUE(pdf) << pdf.error().message.toStdString();
    const auto &stream = std::get<Protocol::Stream>(pdf->at(1));
    EXPECT_TRUE(stream.bytes.startsWith("%PDF"));
    EXPECT_EQ(std::get<qint64>(pdf->at(0)), stream.bytes.size());
    // The dealer's balance must fall by the paid amount, within 0.001 to allow for floating-point
    // rounding.
    EXPECT_NEAR(balanceBefore - balance(), 1250.50, 0.001);

    // The same form again (a double click, a reload): refused, nothing taken twice.
    const int payments = cardPayments();
    // The replay is the very same field list, signature included. It must get 409 with the first
    // receipt shown, and the payment count and the statement length must stay the same.
    const Support::HttpReply again = pay(fields);
    EXPECT_EQ(again.status, 409) << again.body;
    EXPECT_EQ(cellById(again.body, u"makbuz"_s).toInt(), receipt);
    EXPECT_EQ(cardPayments(), payments);
    EXPECT_EQ(calls().table("CariEkstreVer", {s_dealer.customerNo}).rowCount(), statementBefore + 1);

    // Only the last four digits are kept; the number and the code are nowhere in the database.
    EXPECT_EQ(DatabaseView(*s_server).scalar(u"SELECT kart_no FROM sanalpos WHERE sirano = ?"_s, {receipt}).toString(),
              u"**** **** **** 1111"_s);
    // The raw bytes of the database file and its WAL file are searched for the card number without
    // spaces. A file that cannot be opened, such as a missing WAL, is skipped.
    for (const QString &file : {s_server->dbPath(), QString(s_server->dbPath() + u"-wal"_s)}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains("4111111111111111")) << file.toStdString();
        }
    }
}

TEST_F(PaymentPage, RefusesInvalidFormsAndStoresNothing)
{
    const Support::HttpReply page = open(link());
    ASSERT_EQ(page.status, 200);
    const auto hidden = hiddenFields(page.body);
    const QString good = u"4111111111111111"_s;
    const struct
    {
        const char *what;
        QList<std::pair<QString, QString>> card;
        int status;
    } cases[] = {
        {"amount 0", card(good, u"0"_s), 422},
        {"amount -1", card(good, u"-1"_s), 422},
        {"amount 1e30", card(good, u"1e30"_s), 422},
        {"amount as text", card(good, u"bin lira"_s), 422},
        {"amount over the limit", card(good, u"250000,01"_s), 422},
        {"three decimals", card(good, u"10,005"_s), 422},
        {"letters in the card number", card(u"4111 1111 1111 11a1"_s, u"10"_s), 422},
        {"Luhn check fails", card(u"4111 1111 1111 1112"_s, u"10"_s), 422},
        {"expired card", card(good, u"10"_s, u"01"_s, u"20"_s), 422},
        {"month 13", card(good, u"10"_s, u"13"_s), 422},
        {"two-digit security code", card(good, u"10"_s, u"12"_s, u"39"_s, u"12"_s), 422},
        {"card the bank declines", card(u"4000 0000 0000 0002"_s, u"10"_s), 422},
    };
    const int before = cardPayments();
    for (const auto &c : cases) {
        // The shared hidden fields are put in front of each case's card fields, so only the card
        // part differs between posts.
        const Support::HttpReply reply = pay(hidden + c.card);
        ASSERT_TRUE(reply.ok) << c.what;
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_FALSE(cellById(reply.body, u"hata"_s).isEmpty()) << c.what << ": a message says why";
        // Every case's card number except the bad ones starts with 4111, so this shows that no
        // submitted card number is echoed on the refusal page.
        EXPECT_EQ(reply.body.find("4111"), std::string::npos) << c.what << ": the number is not shown back";
    }
    EXPECT_EQ(cardPayments(), before);

    // A form whose signed fields were changed is refused before anything else.
    auto tampered = hidden;
    // Only carino is changed, raised by one, while the other signed fields and the signature stay
    // as served. The card itself is valid, so the 403 can come only from the tampered field.
    for (auto &[key, value] : tampered) {
        if (key == u"carino"_s)
            value = QString::number(value.toInt() + 1);
    }
    EXPECT_EQ(pay(tampered + card(good, u"10"_s)).status, 403);
    EXPECT_EQ(cardPayments(), before);
}

TEST_F(PaymentPage, MayNotBeFramedAndOneAddressPostsBoundedly)
{
    const Support::HttpReply page = open(link());
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Security-Policy"), "frame-ancestors 'none'");
    EXPECT_EQ(page.header("X-Frame-Options"), "DENY");

    // A server of its own, so that the posts of the other cases do not count: card numbers
    // tried one after another from one address are refused past the bound, with the wait.
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const auto post = [&server](const std::string &body) {
        return Support::httpPost(server.host(), server.webPort(), "/tahsilkart.html", body,
                                 {{"Content-Type", "application/x-www-form-urlencoded"}});
    };
    // The body holds only card fields and no signed hidden fields. Each post is therefore refused
    // with 403 on its own, and the limit counts these refusals per address.
    const std::string guess = formBody(card(u"4000 0000 0000 0002"_s, u"10"_s));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(post(guess).status, 403) << i << ": an unsigned form, refused for itself";
    const Support::HttpReply refused = post(guess);
    EXPECT_EQ(refused.status, 429);
    // A missing Retry-After header is read as "0", so it fails the check below instead of passing
    // an empty string to std::stoi.
    const int wait = std::stoi(refused.header("Retry-After").empty() ? "0" : refused.header("Retry-After"));
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 3600);
    EXPECT_NE(refused.body.find("tekrar deneyiniz"), std::string::npos);
    EXPECT_EQ(refused.header("X-Frame-Options"), "DENY");
}

// This is the libcurl write callback. It appends the size × count bytes it is given to the
// std::string passed through CURLOPT_WRITEDATA. Returning the full count tells libcurl that all
// bytes were taken, and returning less would abort the transfer.
size_t keep(char *data, size_t size, size_t count, void *out)
{
    static_cast<std::string *>(out)->append(data, size * count);
    return size * count;
}

// The page is an https page: with a certificate the web port speaks TLS, checked by libcurl.
TEST_F(PaymentPage, WebPortServesTlsWithCertificate)
{
    // The temporary folder and the certificate files in it are removed when the test ends.
    QTemporaryDir folder;
    const QString cert = folder.filePath(u"web.pem"_s);
    const QString key = folder.filePath(u"web.key"_s);
    QProcess openssl;
    openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                                 u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                                 u"-keyout"_s, key, u"-out"_s, cert});
    // This waits up to 60 seconds. A missing or failing openssl stops the test here.
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);

    Support::AppServer::Options options;
    // The TLS server uses the shared server's database, so the dealer and the key made in
    // SetUpTestSuite hold for it too.
    options.dbUrl = s_server->dbUrl();
    options.extraArgs = {u"--tls-cert"_s, cert, u"--tls-key"_s, key};
    Support::AppServer tls(options);
    ASSERT_TRUE(tls.ok()) << tls.error().toStdString();

    const QUrl url = Protocol::paymentAddress(u"https://127.0.0.1:%1"_s.arg(tls.webPort()), link(u"TLS & Co"_s));
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray caFile = cert.toLocal8Bit();
    std::string body;
    CURL *curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Only this certificate is trusted, so peer and host verification stay on and still succeed
    // with the self-signed certificate.
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // The status is read before cleanup, because the handle cannot be used after
    // curl_easy_cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // The assertions come after cleanup, so the handle is freed even when one of them fails.
    ASSERT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(cellById(body, u"firma"_s), u"TLS & Co"_s);

    // Plain HTTP on the TLS port gets no page.
    const Support::HttpReply plain = Support::httpGet(tls.host(), tls.webPort(), "/ip");
    // The check passes whether the plain request fails outright or gets any status other than 200.
    EXPECT_FALSE(plain.ok && plain.status == 200);
}

} // namespace
