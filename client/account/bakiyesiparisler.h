#pragma once

#include "accountcalls.h"
#include "accountmath.h"

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QDialog>

#include <memory>

class QAction;
class QMenu;

namespace Widgets {
class DataGrid;
}

namespace Account {

class OrderSummary;

// "Bakiye Siparişler": the open balances of the customer of its record, with the totals and the
// footer of the focused line; a balance may be deleted, its quantity changed and, for user type
// 2, its price and discount. Each change is one call on the main connection and a fresh load.
class bakiyesiparisler final : public QDialog
{
    Q_OBJECT

public:
    // bagim: the main connection; bilgi: the record whose customer is shown (kept as a copy).
    bakiyesiparisler(Server::Connection &bagim, const Protocol::TSonucBilgisi &bilgi, BalanceMode mode,
                     QWidget *parent = nullptr);
    ~bakiyesiparisler() override;

    // Loads the list (a single plain open) and recomputes the totals; false when it failed
    // (the error has been shown).
    bool BakiyeAlalim();
    // The size of a modal window: the screen less 100 by 150, centred over its opener.
    void Goster(QWidget *opener);

    void deleteBalance();  // "Bakiyeyi Sil"
    void changeQuantity(); // "Bakiye Değiştir"
    void changePrice();    // "Fiyat Değiştir"

    Widgets::DataGrid *grid() const { return m_grid; }
    OrderSummary *summary() const { return m_summary; }
    QMenu *popup() const { return m_menu; }
    QAction *B1() const { return m_b1; }
    QAction *B2() const { return m_b2; }
    QAction *F1() const { return m_f1; }
    const Protocol::TSiparisDipAyrinti &asagi() const { return *m_asagi; }
    BalanceMode mode() const { return m_mode; }

    // Embedded in its tab the window is never closed by Escape, which would leave the tab blank.
    void reject() override;

signals:
    void footerShown(qint32 idno); // the footer of a focused line has arrived and is shown
    void loaded();                 // the list has been read again (after showing it or a change)

private:
    void applyRules();
    void focusedRowChanged(int row);
    // A refused change: its text, then the list as the server has it now.
    void refused(const QString &message);
    std::optional<BalanceLine> focusedLine() const;

    Server::Connection &m_bagim;
    Protocol::TSonucBilgisi m_bilgi;
    BalanceMode m_mode;
    Widgets::DataGrid *m_grid;
    OrderSummary *m_summary;
    QMenu *m_menu;
    QAction *m_b1;
    QAction *m_b2;
    QAction *m_f1;
    std::unique_ptr<Protocol::TSiparisDipAyrinti> m_asagi;
    quint64 m_footerRound = 0;
    qint32 m_footerIdno = -1;
};

} // namespace Account
