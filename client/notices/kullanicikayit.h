#pragma once

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Notices {

// The password change request window `kullanicikayit` ("Şifre Değiştirme İsteği"): the
// company's details from the session record and the customer card, the user's details
// typed, sent with MailGonserCari. Everything runs on the user-interface thread.
class kullanicikayit final : public QDialog
{
    Q_OBJECT

public:
    // Opening fills the boxes (MobilCariBilgisiGetir on its own connection copy).
    kullanicikayit(const Protocol::TSonucBilgisi &bilgi, const Server::Connection &bagc, QWidget *owner = nullptr);

    QLineEdit *box(const char *name) const; // by the box's name, e.g. "firmaadi"
    QLabel *lblid() const { return m_lblid; }
    QPushButton *gonder() const { return m_gonder; }
    QPushButton *kapat() const { return m_kapat; }

    static QString sentText(); // "İsteğiniz Gönderildi!"

private:
    void fillFromCard();
    void send();

    Protocol::TSonucBilgisi m_bilgim;
    Server::Connection m_con;
    QString m_idsi;
    QLabel *m_lblid;
    QPushButton *m_gonder;
    QPushButton *m_kapat;
};

} // namespace Notices
