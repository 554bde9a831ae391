#pragma once

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTabWidget;

namespace Widgets {
class DataGrid;
}

namespace Account {

// "Raporlar": over two dates, the orders taken, grouped by representative ("Alınan Siparişler"),
// and the parts sold ("Satılan Stoklar"). Nothing is loaded until "Göster".
class raporform final : public QDialog
{
    Q_OBJECT

public:
    // bag: the opener's own copy of the main connection, kept for the window's life.
    raporform(Server::Connection bag, const Protocol::TSonucBilgisi &sbilgi, QWidget *owner = nullptr);

    static void open(QWidget *owner, const Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi);

    // "Göster": the report of the active tab replaces its table.
    void Goster();

    QDateEdit *tarih1() const { return m_tarih1; }
    QDateEdit *tarih2() const { return m_tarih2; }
    QPushButton *goster() const { return m_goster; }
    QTabWidget *tabs() const { return m_tabs; }
    Widgets::DataGrid *siparis() const { return m_siparis; }
    Widgets::DataGrid *stok() const { return m_stok; }

private:
    Server::Connection m_bag;
    Protocol::TSonucBilgisi m_sbilgi;
    QDateEdit *m_tarih1;
    QDateEdit *m_tarih2;
    QPushButton *m_goster;
    QTabWidget *m_tabs;
    Widgets::DataGrid *m_siparis;
    Widgets::DataGrid *m_stok;
};

} // namespace Account
