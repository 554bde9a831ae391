#pragma once

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QDialog>

class QPushButton;

namespace Widgets {
class DataGrid;
}

namespace Account {

// "Sipariş Hareketleri": the order lines of the current customer, all of them (stock number 0)
// or those of one part, on its own copy of the main connection.
class tumsiparisler final : public QDialog
{
    Q_OBJECT

public:
    tumsiparisler(const Server::Connection &bagc, const Protocol::TSonucBilgisi &bilgi, qint32 stokno,
                  QWidget *owner = nullptr);

    // Opens it modally: the user type's columns, `Getir`, `Goster`.
    static void open(QWidget *owner, const Server::Connection &bagc, const Protocol::TSonucBilgisi &bilgi,
                     qint32 stokno);

    // TumSiparislerVer with a single plain open; a failure is shown and leaves no rows.
    bool Getir();
    void Goster(QWidget *opener);

    Widgets::DataGrid *grid() const { return m_grid; }
    qint32 stokno() const { return m_stokno; }

private:
    Server::Connection m_bagim;
    Protocol::TSonucBilgisi m_bilgi;
    qint32 m_stokno;
    Widgets::DataGrid *m_grid;
    QPushButton *m_excel;
    QPushButton *m_kapat;
};

} // namespace Account
