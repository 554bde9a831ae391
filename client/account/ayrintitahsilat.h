#pragma once

#include "client/server/connection.h"

#include "protocol/clienttable.h"

#include <QDialog>

class QPushButton;

namespace Widgets {
class DataGrid;
}

namespace Account {

// "Evrak Ayrıntı": the rows of a payment or collection and, for a card payment made through the
// payment page, "PDF Al", which fetches its receipt, saves it and opens it.
class ayrinti_tahsilat final : public QDialog
{
    Q_OBJECT

public:
    // con: the main connection, which the receipt is fetched on.
    ayrinti_tahsilat(Server::Connection &con, QWidget *owner = nullptr);

    // The rows and the receipt number on one opening of the main connection; when it cannot be
    // opened the window shows no rows and no "PDF Al"; nothing opens when a call failed.
    static void open(QWidget *owner, Server::Connection &bagc, qint32 idno);

    // `EnIyile` and the receipt button: "PDF Al" is there only for a number above 0.
    void fill(Protocol::ClientTable &&tah, qint32 sirano);
    void pdfAl();

    Widgets::DataGrid *grid() const { return m_grid; }
    QPushButton *belgeyaz() const { return m_belgeyaz; }
    qint32 sirano() const { return m_sirano; }
    QString lastReceipt() const { return m_lastReceipt; }

private:
    Server::Connection &m_con;
    Widgets::DataGrid *m_grid;
    QPushButton *m_belgeyaz;
    QPushButton *m_kapat;
    QPushButton *m_excel;
    qint32 m_sirano = 0;
    QString m_lastReceipt;
};

} // namespace Account
