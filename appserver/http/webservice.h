#pragma once

#include "listener.h"
#include "paymentpage.h"
#include "productpictures.h"
#include "requestform.h"
#include "updatefiles.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace Store {
class Database;
}

namespace Http {

// The distributor's web port: the address echo (/ip), the setup download
// (/exe/VarselSetup.exe, also without a length), the client's update package
// (/exe/varsel-b2b.deb and its signature, from the update folder), the request form
// (formmailgonder.aspx), the product pictures (resimgoster.ashx) and the card-payment page
// (tahsilkart.html).
class WebService final : public Service
{
public:
    // setupFile: the program the setup download delivers; empty: the built-in demo program,
    // written once to a temporary file, so that either way a file is what is sent.
    // updateFolder: where the update package and its signature are; empty: none is served.
    WebService(Store::Database &db, const QString &setupFile = {}, std::string updateFolder = {});

    void handle(const Request &request, const boost::asio::ip::address &peer, Response &response) override;
    void reject(Status status, const QString &message, Response &response) override;

private:
    void setupDownload(const Request &request, std::string_view query, bool withLength, Response &response);

    RequestForm m_requestForm;
    ProductPictures m_pictures;
    std::unique_ptr<QTemporaryFile> m_builtInSetup;
    std::string m_setupPath;
    PaymentPage m_payment;
    UpdateFiles m_updates;
};

// The caller's address as the echo reports it: the first X-Forwarded-For entry when a
// balancer in front of us gives a valid one, else the peer; IPv4 inside IPv6 as IPv4.
std::string callerAddress(std::string_view forwardedFor, const boost::asio::ip::address &peer);

} // namespace Http
