#pragma once

#include "client/server/connection.h"
#include "client/server/tawait.h"

#include "protocol/records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace Widgets {
class DataGrid;
}

namespace Account {

// What an account tab borrows from the main window.
struct AccountHost
{
    Server::Connection *bagc = nullptr;        // the main connection
    Protocol::TSonucBilgisi *sbilgi = nullptr; // the session record
    std::function<void(bool on)> busy;         // the tab's busy indicator
};

// The tab "Önceki Siparişler": the orders of the current customer, loaded in the background
// each time the tab is shown; "Siparişi İncele" (and a double-click) opens an order's detail.
class OncekiView final : public QWidget
{
    Q_OBJECT

public:
    explicit OncekiView(AccountHost host, QWidget *parent = nullptr);

    Widgets::DataGrid *grid() const { return m_grid; }
    QMenu *poponceki() const { return m_menu; }
    QAction *S1() const { return m_s1; }
    QAction *SipariBakiyeleriniz1() const { return m_bakiyeler; }
    QAction *T1() const { return m_t1; }
    QAction *tekrarAction() const { return m_tekrar; }

    void load();
    Server::IAwait loadRun() const { return m_loadRun; }
    // The detail of the focused order; nothing without a focused row.
    void siparisiIncele();
    // "Tekrar Sipariş" (Ctrl+R): the focused order's lines into the quick order.
    void tekrarSiparis();

signals:
    void loaded(bool hata);
    void balancesRequested();           // "Sipariş Bakiyeleriniz"
    void allOrdersRequested();          // "Tüm Siparişler"
    void reorderRequested(qint32 idno); // "Tekrar Sipariş"

private:
    // The IDNO of the focused order row; none without one.
    std::optional<qint32> focusedOrder() const;
    AccountHost m_host;
    Widgets::DataGrid *m_grid;
    QMenu *m_menu;
    QAction *m_s1;
    QAction *m_bakiyeler;
    QAction *m_t1;
    QAction *m_tekrar;
    Server::IAwait m_loadRun;
};

} // namespace Account
