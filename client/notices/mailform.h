#pragma once

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Notices {

// The mail window `mailform` ("Mail Gönder"): a subject and a message, sent in the background
// with the customer's card through the server. While it sends, "Gönder" is disabled and
// "Kapat" (and Escape) do nothing; closing it by its title bar is allowed, and the send's
// answer is still shown when it comes, since the send owns everything it uses.
class mailform final : public QDialog
{
    Q_OBJECT

public:
    mailform(const Protocol::TSonucBilgisi &bilgi, const Server::Connection &bagc, QWidget *owner = nullptr);

    QLineEdit *baslik() const { return m_baslik; }
    QPlainTextEdit *konu() const { return m_konu; }
    QPushButton *gonder() const { return m_gonder; }
    QPushButton *kapat() const { return m_kapat; }
    bool sending() const { return m_sending; }

    // Texts of the answer's message.
    static QString sentText();   // "Mail Gönderildi !"
    static QString failedText(); // "Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"

    void reject() override;

signals:
    // After the answer's message of a send, whether or not the window is still open.
    void sendFinished(bool sent);

private:
    void send();
    void close_();

    Protocol::TSonucBilgisi m_bilgim;
    Server::Connection m_con;
    QLineEdit *m_baslik;
    QPlainTextEdit *m_konu;
    QPushButton *m_gonder;
    QPushButton *m_kapat;
    bool m_sending = false;
};

} // namespace Notices
