#include "systemerror.h"

#include <boost/asio/error.hpp>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace Server {

QString systemErrorText(const boost::system::error_code &ec)
{
    namespace error = boost::asio::error;
    if (ec == error::host_not_found)
        return u"Sunucu adresi bulunamadı"_s;
    if (ec == error::host_not_found_try_again)
        return u"Sunucu adresi şu an çözülemiyor (ad sunucusu cevap vermedi)"_s;
    if (ec == error::no_data || ec == error::no_recovery)
        return u"Sunucu adresi çözülemedi"_s;
    if (ec.category() == boost::system::system_category() || ec.category() == boost::system::generic_category()) {
        switch (ec.value()) {
        case ECONNREFUSED: return u"Sunucu bağlantıyı reddetti"_s;
        case ETIMEDOUT: return u"Bağlantı zaman aşımına uğradı"_s;
        case ENETUNREACH: return u"Ağa ulaşılamıyor"_s;
        case EHOSTUNREACH: return u"Sunucuya ulaşılamıyor"_s;
        case ENETDOWN: return u"Ağ bağlantısı yok"_s;
        case ECONNRESET: return u"Sunucu bağlantıyı kesti"_s;
        case ECONNABORTED: return u"Bağlantı yarıda kesildi"_s;
        case EPIPE: return u"Bağlantı koptu"_s;
        case EADDRNOTAVAIL: return u"Bu bilgisayarda ağ adresi kullanılamıyor"_s;
        default: break;
        }
    }
    if (ec == error::eof)
        return u"Sunucu bağlantıyı kapattı"_s;
    return u"Bağlantı hatası: "_s + QString::fromStdString(ec.message());
}

} // namespace Server
