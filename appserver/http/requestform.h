#pragma once

#include "listener.h"

#include "appserver/methods/sendlimits.h"

#include <QString>

#include <string_view>

namespace Store {
class Database;
}

namespace Http {

// formmailgonder.aspx: the request form that an unregistered computer is sent to. GET shows
// the form for ?carino=..&kullanici=..&id=COMPUTER; POST checks the typed fields and stores
// the request. A refused submission shows the form again with what was typed and the reason.
// Every field is bounded, the hidden ones too, and so is how many requests are kept per
// computer identifier, per user and per address in an hour (Methods::kRequestFormLimits;
// past them 429 with Retry-After).
class RequestForm final
{
public:
    explicit RequestForm(Store::Database &db);

    void show(std::string_view query, Response &response) const;
    // address: the caller's, as the connection gives it.
    void submit(const Request &request, const QString &address, Response &response);

private:
    Store::Database &m_db;
    Methods::SendLimits m_limits{Methods::kRequestFormLimits};
};

} // namespace Http
