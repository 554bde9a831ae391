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

} // namespace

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
    if (QFile::exists(path) && !QFile::remove(path)) {
        fail(u"Eski güncelleme paketi silinemedi: "_s + path);
        return;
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
    m_reply = get(m_source);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &dosyaindir::progressed);
    connect(m_reply, &QNetworkReply::finished, this, &dosyaindir::finished);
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
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    // Checked in memory: a package that does not check never reaches the disk.
    const QByteArray package = reply->readAll();
    if (!signatureMatches(package, m_signature, m_updateKey)) {
        fail(badSignatureText());
        return;
    }
    const QString path = setupFilePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
        return;
    }
    file.write(package);
    if (!file.commit()) {
        fail(file.errorString());
        return;
    }
    install(path);
}

// The package goes to apt through pkexec, which asks for an administrator's password; the
// program ends so that its files can be replaced. Where pkexec cannot be started the user
// is told the command instead.
void dosyaindir::install(const QString &path)
{
    const QStringList arguments{u"apt-get"_s, u"install"_s, u"--yes"_s, u"--allow-downgrades"_s, path};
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
