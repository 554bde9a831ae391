#include "tls.h"

#include "httpconnection.h"

#include <QFile>
#include <QString>

#include <boost/asio/ssl/context.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

using namespace Qt::StringLiterals;

namespace Http {

namespace {

namespace net = boost::asio;

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

QString fileName(const std::string &path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

Protocol::Expected<QByteArray> readWhole(const std::string &path, const QString &what)
{
    QFile file(fileName(path));
    if (!file.open(QIODevice::ReadOnly))
        return Protocol::makeError(u"%1 okunamıyor: %2: %3"_s.arg(what, fileName(path), file.errorString()));
    return file.readAll();
}

// Never asks for a pass phrase: the server starts unattended, so an encrypted key fails
// instead of waiting on a terminal.
int noPassPhrase(char *, int, int, void *)
{
    return 0;
}

} // namespace

Protocol::Expected<std::shared_ptr<net::ssl::context>> serverTlsContext(const std::string &certificateFile,
                                                                        const std::string &keyFile)
{
    const auto certificate = readWhole(certificateFile, u"TLS sertifikası"_s);
    if (!certificate)
        return certificate.error();
    const auto key = readWhole(keyFile, u"TLS anahtarı"_s);
    if (!key)
        return key.error();

    auto context = std::make_shared<net::ssl::context>(net::ssl::context::tls_server);
    context->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                         net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 |
                         net::ssl::context::no_compression);
    boost::system::error_code ec;
    context->use_certificate_chain(net::buffer(certificate->constData(), std::size_t(certificate->size())), ec);
    if (ec) {
        ERR_clear_error();
        return Protocol::makeError(
            u"TLS sertifikası PEM biçiminde bir sertifika zinciri değil: %1"_s.arg(fileName(certificateFile)));
    }

    BIO *bio = BIO_new_mem_buf(key->constData(), int(key->size()));
    EVP_PKEY *privateKey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, &noPassPhrase, nullptr) : nullptr;
    BIO_free(bio);
    if (!privateKey) {
        ERR_clear_error();
        return Protocol::makeError(
            u"TLS anahtarı PEM biçiminde şifresiz bir özel anahtar değil: %1"_s.arg(fileName(keyFile)));
    }
    SSL_CTX *native = context->native_handle();
    const bool matches = X509_check_private_key(SSL_CTX_get0_certificate(native), privateKey) == 1;
    const bool used = matches && SSL_CTX_use_PrivateKey(native, privateKey) == 1;
    EVP_PKEY_free(privateKey);
    // What the checks left in this thread's error queue would be read as the failure of its
    // next TLS operation.
    ERR_clear_error();
    if (!matches) {
        return Protocol::makeError(
            u"TLS anahtarı sertifikaya ait değil: %1, %2"_s.arg(fileName(keyFile), fileName(certificateFile)));
    }
    if (!used)
        return Protocol::makeError(u"TLS anahtarı kullanılamıyor: %1"_s.arg(fileName(keyFile)));
    return context;
}

void startTlsConnection(net::ip::tcp::socket &&socket, Service &service, const Limits &limits,
                        net::ssl::context &context)
{
    std::make_shared<Detail::Connection<TlsStream>>(std::move(socket), service, limits, context)->start();
}

} // namespace Http
