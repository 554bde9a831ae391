/*
 * Builds a small throw-away PKI with the openssl command in a temporary folder, naming each file
 * there after its role. The constructor runs the steps in order: two self-signed authorities, a
 * server key and signing request, the server certificate signed with ca.key under the extensions
 * written to server.ext, and a lone key. The accessors only return paths, and ok() is false if any
 * step failed.
 */
#include "certificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace Support {

struct Certificates::Private
{
    QTemporaryDir dir;
    QString error;

    QString path(const QString &name) const { return dir.filePath(name); }

    // After the first failure every later call returns false at once, so error keeps the message
    // of the first failed step. Merged channels put openssl's diagnostics into that message. A run
    // has 60 s to finish and must exit normally with code 0.
    bool openssl(const QStringList &args)
    {
        if (!error.isEmpty())
            return false;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(u"openssl"_s, args);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            error =
                u"openssl %1: %2 %3"_s.arg(args.value(0), process.errorString(), QString::fromUtf8(process.readAll()));
            return false;
        }
        return true;
    }

    // P-256 keys: made in milliseconds, unlike RSA ones.
    bool authority(const QString &name, const QString &commonName)
    {
        // A self-signed certificate valid for 2 days with an unencrypted key (-nodes), saved as
        // name.key and name.pem.
        return openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s,
                        u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN="_s + commonName, u"-keyout"_s,
                        path(name + u".key"_s), u"-out"_s, path(name + u".pem"_s)});
    }
};

Certificates::Certificates()
    : d(std::make_unique<Private>())
{
    if (!d->dir.isValid()) {
        d->error = u"no temporary folder: "_s + d->dir.errorString();
        return;
    }
    QFile extensions(d->path(u"server.ext"_s));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write("basicConstraints = CA:FALSE\n"
                                                                   "keyUsage = digitalSignature, keyEncipherment\n"
                                                                   "extendedKeyUsage = serverAuth\n"
                                                                   "subjectAltName = IP:127.0.0.1\n") < 0) {
        d->error = u"cannot write "_s + extensions.fileName();
        return;
    }
    extensions.close();
    d->authority(u"ca"_s, u"Varsel Test CA"_s);
    d->authority(u"other-ca"_s, u"Baska Test CA"_s);
    // The order matters: the signing step below reads ca.key and server.csr, so the authority and
    // the request must exist first. Results are not checked here; a failure stays in d->error.
    d->openssl({u"req"_s, u"-new"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s, u"-nodes"_s,
                u"-subj"_s, u"/CN=127.0.0.1"_s, u"-keyout"_s, serverKey(), u"-out"_s, d->path(u"server.csr"_s)});
    // Signs with serial 2 for 2 days, applying the extension file, and writes the result to
    // server.pem.
    d->openssl({u"x509"_s, u"-req"_s, u"-in"_s, d->path(u"server.csr"_s), u"-CA"_s, authority(), u"-CAkey"_s,
                d->path(u"ca.key"_s), u"-set_serial"_s, u"2"_s, u"-days"_s, u"2"_s, u"-extfile"_s,
                extensions.fileName(), u"-out"_s, serverCertificate()});
    // A bare key made with genpkey, so no certificate is ever issued for it.
    d->openssl(
        {u"genpkey"_s, u"-algorithm"_s, u"EC"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:P-256"_s, u"-out"_s, otherKey()});
}

Certificates::~Certificates() = default;

bool Certificates::ok() const
{
    return d->error.isEmpty();
}

QString Certificates::error() const
{
    return d->error;
}

QString Certificates::authority() const
{
    return d->path(u"ca.pem"_s);
}

QString Certificates::serverCertificate() const
{
    return d->path(u"server.pem"_s);
}

QString Certificates::serverKey() const
{
    return d->path(u"server.key"_s);
}

QString Certificates::otherAuthority() const
{
    return d->path(u"other-ca.pem"_s);
}

QString Certificates::otherKey() const
{
    return d->path(u"other.key"_s);
}

QString Certificates::folder() const
{
    return d->dir.path();
}

} // namespace Support
