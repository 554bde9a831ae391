#pragma once

#include "client/server/connection.h"

#include "protocol/clienttable.h"
#include "protocol/records.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace Widgets {
class DataGrid;
}

namespace Account {

// "Evrak Ayrıntısı": the lines of an invoice with its header ("Evrak Bilgileri") from the first
// line and its totals as the server computed them. An invoice without lines shows an empty
// window.
class ayrinti_fatura final : public QDialog
{
    Q_OBJECT

public:
    explicit ayrinti_fatura(QWidget *owner = nullptr);

    // The lines and the totals on the main connection, one request each; nothing opens when
    // either failed (the failure has been shown).
    static void open(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi, qint32 idno);

    // `EnIyile` with the two tables: the totals of alt's first row, the header of fatura's first row.
    void fill(Protocol::ClientTable &&fatura, const Protocol::ClientTable &alt);

    Widgets::DataGrid *grid() const { return m_grid; }
    // 0 "Toplam:" … 4 "Genel Toplam:"
    QLabel *total(int index) const { return m_totals[size_t(index)]; }
    // 0 "Tarih:" … 4 "Vade (Gün):"
    QLabel *header(int index) const { return m_header[size_t(index)]; }
    QPushButton *kapat() const { return m_kapat; }

private:
    Widgets::DataGrid *m_grid;
    std::array<QLabel *, 5> m_totals{};
    std::array<QLabel *, 5> m_header{};
    QPushButton *m_kapat;
    QPushButton *m_excel;
};

} // namespace Account
