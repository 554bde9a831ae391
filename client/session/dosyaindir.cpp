#include "dosyaindir.h"

#include "addresses.h"
#include "messagedialog.h"
#include "programexit.h"
#include "updatesignature.h"
#include "updatetext.h"

#include "client/platform/services.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace Session {

namespace {

QString forDisplay(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s);
}

qint64 g_mostPackageBytes = qint64(512) << 20;

} // namespace

void setMostUpdateBytes(qint64 bytes)
{
    g_mostPackageBytes = bytes;
}

QString updateInstallerPath()
{
    return u"/usr/libexec/varsel-b2b/install-update"_s;
}

dosyaindir::dosyaindir(QWidget *owner, qint32 announcedVersion, const QUrl &source, const QByteArray &updateKey)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_manager(new QNetworkAccessManager(this))
    , m_source(source.isEmpty() ? setupDownloadUrl() : source)
    , m_updateKey(updateKey.isEmpty() ? builtInUpdateKey() : updateKey)
{
    setObjectName(u"dosyaindir"_s);
    setWindowTitle(u"Dosya İndir"_s);
    setFixedSize(543, 309);

    QFont big;
    big.setFamilies({u"Tahoma"_s, u"DejaVu Sans"_s});
    big.setPixelSize(27);
    m_text = new QLabel(forDisplay(updateAnnouncementText(announcedVersion)), this);
    m_text->setObjectName(u"yazi"_s);
    m_text->setFont(big);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);

    QFont small = big;
    small.setPixelSize(13);
    small.setBold(true);
    m_bilgi = new QLabel(u"bilgi"_s, this);
    m_bilgi->setObjectName(u"bilgi"_s);
    m_bilgi->setFont(small);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_bilgi);
    layout->addWidget(m_bar);

    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

dosyaindir::~dosyaindir()
{
    if (m_reply)
        m_reply->abort();
}

void dosyaindir::Yeni(QWidget *owner, qint32 announcedVersion)
{
    dosyaindir window(owner, announcedVersion);
    window.exec();
}

void dosyaindir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activateWindow();
    // The download starts once the window is up, whether or not the desktop activates it.
    QTimer::singleShot(0, this, &dosyaindir::startDownload);
}

void dosyaindir::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        startDownload();
}

void dosyaindir::startDownload()
{
    if (m_basladi)
        return;
    m_basladi = true;

    const QString path = setupFilePath();
    const QStringList leftovers{path, path + u".sig"_s, path + u".part"_s};
    for (const QString &old : leftovers) {
        if (QFile::exists(old) && !QFile::remove(old)) {
            fail(u"Eski güncelleme paketi silinemedi: "_s + old);
            return;
        }
    }

    // The signature first: it is small, and without it the package is not worth fetching.
    m_reply = get(signatureUrl(m_source));
    connect(m_reply, &QNetworkReply::finished, this, &dosyaindir::signatureArrived);
}

QNetworkReply *dosyaindir::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Accept",
                         "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8");
    request.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    request.setRawHeader("User-Agent",
                         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                         "Chrome/60.0.3112.32 Safari/537.36");
    return m_manager->get(request);
}

void dosyaindir::signatureArrived()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        fail(unsignedUpdateText(reply->errorString()));
        return;
    }
    // A signature is 64 bytes; anything much larger is not one, and is not kept.
    m_signature = reply->read(1024);
    // The package goes to disk as it comes, never whole into memory, and no further than the
    // largest package there can be; it keeps its ".part" name until its signature checks.
    m_part = std::make_unique<QFile>(setupFilePath() + u".part"_s);
    if (!m_part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(m_part->errorString());
        return;
    }
    m_reply = get(m_source);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &dosyaindir::progressed);
    connect(m_reply, &QNetworkReply::readyRead, this, &dosyaindir::received);
    connect(m_reply, &QNetworkReply::finished, this, &dosyaindir::finished);
}

void dosyaindir::received()
{
    if (!m_reply || !m_part || m_tooLarge || !m_writeError.isEmpty())
        return;
    const QByteArray block = m_reply->readAll();
    if (m_part->size() + block.size() > g_mostPackageBytes) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (m_part->write(block) != block.size()) {
        m_writeError = m_part->errorString();
        m_reply->abort();
    }
}

void dosyaindir::progressed(qint64 received, qint64 total)
{
    // Without an announced length nothing is shown (the network layer reports the received
    // size as the total once such a download ends; that is no announcement).
    if (total <= 0 || !m_reply || !m_reply->header(QNetworkRequest::ContentLengthHeader).isValid())
        return;
    m_bilgi->setText(downloadProgressText(received, total));
    // Bytes, as long as they fit the bar's int range; KiB beyond 2 GiB.
    const qint64 unit = total > std::numeric_limits<int>::max() ? 1024 : 1;
    m_bar->setMaximum(int(total / unit));
    m_bar->setValue(int(received / unit));
}

void dosyaindir::finished()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    received(); // what is left of the body
    const std::unique_ptr<QFile> part = std::move(m_part);
    const QString path = setupFilePath();
    // Nothing of a package that is not installed stays behind.
    const auto refuse = [&](const QString &error) {
        if (part)
            part->remove();
        fail(error);
    };
    if (m_tooLarge) {
        refuse(u"Güncelleme paketi %1 MB'tan büyük, kurulmayacak."_s.arg(g_mostPackageBytes >> 20));
        return;
    }
    if (!m_writeError.isEmpty()) {
        refuse(m_writeError);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        refuse(reply->errorString());
        return;
    }
    if (!part || !part->flush()) {
        refuse(part ? part->errorString() : badSignatureText());
        return;
    }
    part->close();
    // The signature is checked on the bytes on disk, mapped rather than read into memory.
    if (!part->open(QIODevice::ReadOnly)) {
        refuse(part->errorString());
        return;
    }
    const qint64 size = part->size();
    const uchar *bytes = size > 0 ? part->map(0, size) : nullptr;
    const bool matches = (size == 0 || bytes) &&
                         signatureMatches(QByteArrayView(bytes, size), m_signature, m_updateKey);
    if (bytes)
        part->unmap(const_cast<uchar *>(bytes));
    part->close();
    if (!matches) {
        refuse(badSignatureText());
        return;
    }
    QSaveFile signature(path + u".sig"_s);
    if (!signature.open(QIODevice::WriteOnly) || signature.write(m_signature) != m_signature.size() ||
        !signature.commit()) {
        refuse(signature.errorString());
        return;
    }
    if (!part->rename(path)) {
        refuse(part->errorString());
        return;
    }
    install(path);
}

// The package goes to the system's installer through pkexec, which asks for an administrator's
// password. The installer copies package and signature where only root can write, checks them
// again there and installs that copy, and only a newer version than the one installed. The
// program ends so that its files can be replaced. Where pkexec cannot be started the user is
// told the command instead.
void dosyaindir::install(const QString &path)
{
    const QStringList arguments{updateInstallerPath(), path, path + u".sig"_s};
    if (!Platform::services().startProgram(u"pkexec"_s, arguments))
        plainMessage(installCommandText(path), DialogKind::Information);
    exitProgram(0);
    done(Accepted); // reached only where the exit is only recorded
}

void dosyaindir::fail(const QString &error)
{
    plainMessage(downloadFailureText(error), DialogKind::Error);
    exitProgram(0);
    done(Rejected);
}

} // namespace Session
