#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QUrl>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

namespace Session {

// The update window: downloads the update package and its detached signature, checks the
// signature against the update key, saves a package that checks in the local application
// data folder, hands it to the system's package installer and ends the program. A package
// that does not check is never written or installed. A failure is shown, then the program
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
    bool m_basladi = false;
};

} // namespace Session
