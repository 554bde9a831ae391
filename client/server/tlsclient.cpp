#include "tlsclient.h"

#include "systemerror.h"

#include <QFile>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/error.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

using namespace Qt::StringLiterals;

namespace Server {

namespace asio = boost::asio;

Protocol::Expected<std::shared_ptr<asio::ssl::context>> clientTlsContext(const QString &pinnedFile)
{
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                         asio::ssl::context::no_compression);
    context->set_verify_mode(asio::ssl::verify_peer);
    boost::system::error_code ec;
    if (pinnedFile.isEmpty()) {
        context->set_default_verify_paths(ec);
        if (ec)
            return Protocol::makeError(u"Sistemin güvenilen sertifikaları okunamadı: "_s +
                                       QString::fromStdString(ec.message()));
        return context;
    }

    QFile file(pinnedFile);
    if (!file.open(QIODevice::ReadOnly))
        return Protocol::makeError(
            u"Sunucu sertifikası dosyası okunamıyor: %1: %2"_s.arg(pinnedFile, file.errorString()));
    const QByteArray pem = file.readAll();
    context->add_certificate_authority(asio::buffer(pem.constData(), std::size_t(pem.size())), ec);
    if (ec) {
        return Protocol::makeError(
            u"Sunucu sertifikası dosyasında PEM biçiminde bir sertifika yok: %1"_s.arg(pinnedFile));
    }
    // The pinned certificate is trusted as it stands, even when it is the server's own and
    // not a certificate authority's.
    X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(context->native_handle()), X509_V_FLAG_PARTIAL_CHAIN);
    return context;
}

Protocol::Expected<Protocol::Done> prepareTlsConnection(ssl_st *ssl, const QString &host)
{
    const QByteArray name = host.toUtf8();
    X509_VERIFY_PARAM *param = SSL_get0_param(ssl);
    bool ok = false;
    boost::system::error_code notAddress;
    (void)asio::ip::make_address(name.toStdString(), notAddress);
    if (!notAddress) {
        // An address is checked against the certificate's IP entries; it is no server name.
        ok = X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) == 1;
    } else {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        ok = X509_VERIFY_PARAM_set1_host(param, name.constData(), std::size_t(name.size())) == 1 &&
             SSL_set_tlsext_host_name(ssl, name.constData()) == 1;
    }
    ERR_clear_error();
    if (!ok)
        return Protocol::makeError(u"Sunucu adı TLS için kullanılamıyor: %1"_s.arg(host));
    return Protocol::Done{};
}

QString tlsFailureText(ssl_st *ssl, const boost::system::error_code &ec, const QString &host,
                       std::chrono::milliseconds timeout)
{
    const long verified = ssl ? SSL_get_verify_result(ssl) : X509_V_OK;
    if (verified != X509_V_OK) {
        QString why;
        switch (verified) {
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH: why = u"sertifika bu sunucuya (%1) verilmemiş"_s.arg(host); break;
        case X509_V_ERR_CERT_HAS_EXPIRED: why = u"sertifikanın süresi dolmuş"_s; break;
        case X509_V_ERR_CERT_NOT_YET_VALID: why = u"sertifika henüz geçerli değil"_s; break;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED: why = u"sertifikayı güvenilen bir sertifika makamı vermemiş"_s; break;
        default: why = u"sertifika geçersiz"_s; break;
        }
        return u"Sunucunun sertifikası doğrulanamadı: %1 (%2). Güvenli olmayan bağlantı kurulmadı."_s.arg(
            why, QString::fromUtf8(X509_verify_cert_error_string(verified)));
    }
    if (ec == boost::beast::error::timeout) {
        return u"Sunucuyla güvenli bağlantı %1 saniye içinde kurulamadı"_s.arg(double(timeout.count()) / 1000.0);
    }
    if (ec.category() == boost::system::system_category())
        return u"Sunucuyla güvenli bağlantı kurulamadı: "_s + systemErrorText(ec);
    return u"Sunucuyla güvenli bağlantı kurulamadı (sunucu bu portta HTTPS sunmuyor olabilir): "_s +
           QString::fromStdString(ec.message());
}

} // namespace Server
