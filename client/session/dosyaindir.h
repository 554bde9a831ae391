#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <memory>

class QFile;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

namespace Session {

// The root-side installer the update is handed to, and the largest package taken (tests).
QString updateInstallerPath();
void setMostUpdateBytes(qint64 bytes);

// The update window: downloads the update package and its detached signature, checks the
// signature against the update key, keeps a package that checks (and its signature) in the local
// application data folder, hands both to the root-side installer and ends the program. A package
// that does not check, or is larger than any package can be, is removed and never installed. A failure is shown, then the program
// ends too; the next start tries again.
class dosyaindir final : public QDialog
{
    Q_OBJECT

public:
    // The download comes from the download host's package path unless another source is
    // given; the signature must check against the built-in update key unless another is given.
    dosyaindir(QWidget *owner, qint32 announcedVersion, const QUrl &source = {}, const QByteArray &updateKey = {});
    ~dosyaindir() override;

    // Opens the window modally for an announced version (the login's step).
    static void Yeni(QWidget *owner, qint32 announcedVersion);

    QLabel *bilgi() const { return m_bilgi; }
    QLabel *message() const { return m_text; }
    QProgressBar *progress() const { return m_bar; }
    bool basladi() const { return m_basladi; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startDownload();
    QNetworkReply *get(const QUrl &url);
    void signatureArrived();
    void progressed(qint64 received, qint64 total);
    void received();
    void finished();
    void install(const QString &path);
    void fail(const QString &error);

    QLabel *m_text = nullptr;
    QLabel *m_bilgi = nullptr;
    QProgressBar *m_bar = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_source;
    QByteArray m_updateKey;
    QByteArray m_signature;
    std::unique_ptr<QFile> m_part; // the package as it arrives
    bool m_tooLarge = false;
    QString m_writeError;
    bool m_basladi = false;
};

} // namespace Session
