// BuyukGetir over the wire: the real server on loopback, a computer registered with its
// command, the session record as the client receives it.

#include "tests/support/appserver.h"
#include "tests/support/httpclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs BuyukGetir through the real server over loopback HTTP: a test server with its seeded users,
// a computer registered for one dealer, and POSTs to kBuyukGetir. callBuyukGetir sends the
// identifier as the only element of _parameters, adds Basic credentials when given, and unwraps
// the one typed record from the JSON result.
constexpr std::string_view kBuyukGetir = "/datasnap/rest/TServerMethods1/%22BuyukGetir%22/";

// credentials: "NAME:PASSWORD" sent as HTTP Basic, as the login sends what was typed.
QJsonObject callBuyukGetir(const Support::AppServer &server, const QString &computerId, const QString &credentials = {})
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"_parameters"_s, QJsonArray{computerId}}}).toJson(QJsonDocument::Compact);
    Support::Headers headers;
    // With empty credentials no Authorization header is sent at all; otherwise "NAME:PASSWORD" is
    // Base64-encoded as Basic authentication requires.
    if (!credentials.isEmpty())
        headers.emplace_back("Authorization", "Basic " + credentials.toUtf8().toBase64().toStdString());
    const Support::HttpReply reply =
        Support::httpPost(server.host(), server.port(), kBuyukGetir, body.toStdString(), headers);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200) << reply.body;
    // The reply must hold a result array of one object naming the record type. On a mismatch the
    // EXPECTs record it, and the fields of whatever came back, possibly an empty object, are
    // returned.
    const QJsonArray result =
        QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object().value(u"result"_s).toArray();
    EXPECT_EQ(result.size(), 1) << reply.body;
    const QJsonObject record = result.at(0).toObject();
    EXPECT_EQ(record.value(u"type"_s).toString(), u"baglantiu.TSonucBilgisi"_s) << reply.body;
    return record.value(u"fields"_s).toObject();
}

TEST(BuyukGetirOverTheWire, ARegisteredDealerAndAnUnknownComputer)
{
    Support::AppServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QList<Support::DemoUser> users = server.users();
    // The dealer is the first listed user of type 3, whichever name the server seeded for him.
    const auto dealer = std::find_if(users.cbegin(), users.cend(), [](const auto &u) { return u.userType == 3; });
    ASSERT_NE(dealer, users.cend());
    QString error;
    ASSERT_TRUE(server.registerComputer(u"WIRE-PC"_s, dealer->name, &error)) << error.toStdString();

    // With his own credentials the dealer receives his name, password, account and type for the
    // computer just registered.
    const QJsonObject known = callBuyukGetir(server, u"WIRE-PC"_s, dealer->name + u':' + dealer->password);
    EXPECT_TRUE(known.value(u"FVarmi"_s).toBool());
    EXPECT_EQ(known.value(u"FADI"_s).toString(), dealer->name);
    EXPECT_EQ(known.value(u"FSIFRE"_s).toString(), dealer->password);
    EXPECT_EQ(known.value(u"FCARINO"_s).toInt(), dealer->customerNo);
    EXPECT_EQ(known.value(u"FCariAdi"_s).toString(), dealer->customerName);
    EXPECT_EQ(known.value(u"FMusteriTipi"_s).toInt(), 3);
    EXPECT_EQ(known.value(u"FVersion"_s).toInt(), 1);
    EXPECT_EQ(known.value(u"FBILGISAYARID"_s).toString(), u"WIRE-PC"_s);
    EXPECT_FALSE(known.value(u"FSaticiAdi"_s).toString().isEmpty());

    // Without credentials an unknown identifier yields FVarmi false and no user name.
    const QJsonObject unknown = callBuyukGetir(server, u"BILINMEYEN-PC"_s);
    EXPECT_FALSE(unknown.value(u"FVarmi"_s).toBool());
    EXPECT_EQ(unknown.value(u"FBILGISAYARID"_s).toString(), u"BILINMEYEN-PC"_s);
    EXPECT_TRUE(unknown.value(u"FADI"_s).toString().isEmpty());
}

} // namespace
