#pragma once

#include <QString>

#include <boost/system/error_code.hpp>

namespace Server {

// What the operating system says of a failed connection, in the user's words: the causes a
// user meets (refused, no such host, timed out, no network, cut off) in Turkish, anything
// rarer as "Bağlantı hatası: " and the system's own text, so that support can still read it.
QString systemErrorText(const boost::system::error_code &ec);

} // namespace Server
