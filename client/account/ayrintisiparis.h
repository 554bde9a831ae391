#pragma once

#include "accountmath.h"

#include "client/server/connection.h"

#include "protocol/clienttable.h"
#include "protocol/records.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Widgets {
class DataGrid;
}

namespace Account {

class OrderSummary;

// "Sipariş Ayrıntısı": the lines of one order with its totals computed here and its footer,
// "Kapat" and "Excel Kaydet".
class ayrinti_siparis final : public QDialog
{
    Q_OBJECT

public:
    explicit ayrinti_siparis(QWidget *owner = nullptr);
    ~ayrinti_siparis() override;

    // Opens the order modally: its lines and footer on the main connection, one request each.
    // Nothing opens when either could not be fetched (the failure has been shown).
    static void open(QWidget *owner, Server::Connection &bagc, const Protocol::TSonucBilgisi &sbilgi, qint32 idno);

    // What "Tekrar Sipariş" does with the order's number (the main window installs it; without
    // one the button is not shown). The detail window closes first.
    using ReorderAction = std::function<void(qint32 idno)>;
    static void setReorderAction(ReorderAction action);
    void setOrderNumber(qint32 idno);

    // Fills the window (what open() does between the requests and showing it).
    void fill(Protocol::ClientTable &&lines, const Protocol::TSiparisDipAyrinti &dip);
    // `SepetHesapla`: the totals of the lines and the footer into the bottom panel.
    void SepetHesapla();

    Widgets::DataGrid *grid() const { return m_grid; }
    OrderSummary *summary() const { return m_summary; }
    const Protocol::TSiparisDipAyrinti &asagi() const { return *m_asagi; }

private:
    Widgets::DataGrid *m_grid;
    OrderSummary *m_summary;
    std::unique_ptr<Protocol::TSiparisDipAyrinti> m_asagi;
    qint32 m_idno = 0;
};

} // namespace Account
