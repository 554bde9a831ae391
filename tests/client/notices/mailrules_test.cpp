// The mail and payment rules without a window: the message body encoding, the lines of a
// typed message, the payment page's address and where the page opens.

#include "client/notices/mailbody.h"
#include "client/notices/paymentaddress.h"
#include "protocol/passwordhash.h"
#include "protocol/paymentlink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Notices;

namespace {

TEST(MessageBody, EncodesLinesAsTheServerReadsThem)
{
    const struct
    {
        QStringList lines;
        QString sent;
    } cases[] = {
        {{u"a b"_s, u"c"_s}, u"\"a b\",c"_s},
        {{u"x\"y"_s}, u"\"x\"\"y\""_s},
        {{u"tek"_s}, u"tek"_s},
        {{u"bir"_s, QString(), u"üç"_s}, u"bir,,üç"_s},
        {{u"1,5 TL"_s}, u"\"1,5 TL\""_s},
        {{u"sekme\tvar"_s}, u"\"sekme\tvar\""_s},
        {{u"şğüöçıİ"_s}, u"şğüöçıİ"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeMessageBody(c.lines), c.sent) << c.sent.toStdString();
}

TEST(MessageBody, LinesAreTheTextsOwnLineBreaks)
{
    EXPECT_EQ(messageLines(u"a b\nc"_s), (QStringList{u"a b"_s, u"c"_s}));
    EXPECT_EQ(messageLines(u"a\r\nb\rc"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(messageLines(u"son\n"_s), QStringList{u"son"_s});
    EXPECT_EQ(messageLines(u"\n\nx"_s), (QStringList{QString(), QString(), u"x"_s}));
}

// Names and balances as a customer may have them arrive whole, and the address is signed
// for them.
TEST(PaymentAddress, EveryValueArrivesWhole)
{
    const QString names[] = {
        u"Öz & Yedek"_s,
        u"Parça #1 Ltd."_s,
        u"  baştaki ve sondaki  "_s,
        u"Çağrı Şişli İğdır Gümüş"_s,
        u"A+B=%20 ?"_s,
        u"tek'tırnak\"çift"_s,
        QString(),
    };
    Protocol::TSonucBilgisi bilgi;
    bilgi.FCARINO = 1042;
    bilgi.FADI = u"BAYİ 1"_s;
    bilgi.FSIFRE = u"şifre&1"_s;
    const QByteArray key = Protocol::paymentKey(bilgi.FADI, bilgi.FSIFRE);
    for (const QString &name : names) {
        bilgi.FCariAdi = name;
        const QUrl url = paymentPageAddress(QUrl(u"https://odeme.varsel.test"_s), bilgi, u"-1.234,50"_s, 1700000000);
        ASSERT_TRUE(url.isValid()) << name.toStdString();
        EXPECT_EQ(url.scheme(), u"https"_s);
        EXPECT_EQ(url.host(), u"odeme.varsel.test"_s);
        EXPECT_EQ(url.path(), u"/tahsilkart.html"_s);
        EXPECT_TRUE(url.query(QUrl::FullyEncoded).startsWith(u"carino=1042&sube=MERKEZ&firmasi="_s));
        EXPECT_FALSE(url.hasFragment()) << "a # in the name stays in the query";

        const Protocol::PaymentLink link = Protocol::paymentLinkFrom(url.query(QUrl::FullyEncoded));
        EXPECT_EQ(link.carino, 1042);
        EXPECT_EQ(link.sube, u"MERKEZ"_s);
        EXPECT_EQ(link.firmasi, name);
        EXPECT_EQ(link.bakiye, u"-1.234,50"_s);
        EXPECT_EQ(link.kullanici, u"BAYİ 1"_s);
        EXPECT_EQ(link.zaman, 1700000000);
        // Signed with the key made of the password, never with the password itself.
        EXPECT_EQ(link.imza, Protocol::paymentSignature(link, key));
        EXPECT_NE(link.imza, Protocol::paymentSignature(link, bilgi.FSIFRE.toUtf8()));
        EXPECT_NE(link.imza, Protocol::paymentSignature(link, Protocol::paymentKey(bilgi.FADI, u"başka"_s)));
    }
}

TEST(PaymentAddress, HostWithPortOrPath)
{
    Protocol::TSonucBilgisi bilgi;
    bilgi.FCARINO = 7;
    for (const auto &[host, prefix] :
         {std::pair{u"http://127.0.0.1:8080"_s, u"http://127.0.0.1:8080/tahsilkart.html?"_s},
          std::pair{u"http://127.0.0.1:8080/"_s, u"http://127.0.0.1:8080/tahsilkart.html?"_s},
          std::pair{u"https://x.test/odeme/"_s, u"https://x.test/odeme/tahsilkart.html?"_s}}) {
        const QString address = paymentPageAddress(QUrl(host), bilgi, u"0"_s, 1).toString(QUrl::FullyEncoded);
        EXPECT_TRUE(address.startsWith(prefix)) << address.toStdString();
        EXPECT_TRUE(address.contains(u"&bakiye=0&"_s)) << "a balance of 0 is a balance";
    }
}

TEST(PaymentAddress, WhereThePageOpens)
{
    EXPECT_EQ(choosePaymentOpening(true, u"/usr/bin/chromium"_s), PaymentOpening::InTab);
    EXPECT_EQ(choosePaymentOpening(true, QString()), PaymentOpening::InTab);
    EXPECT_EQ(choosePaymentOpening(false, u"/usr/bin/google-chrome"_s), PaymentOpening::Chrome);
    EXPECT_EQ(choosePaymentOpening(false, u"   "_s), PaymentOpening::DefaultBrowser);
    EXPECT_EQ(choosePaymentOpening(false, QString()), PaymentOpening::DefaultBrowser);
}

} // namespace
