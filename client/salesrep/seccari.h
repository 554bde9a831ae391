#pragma once

#include "customerchoice.h"

#include "client/server/connection.h"
#include "protocol/records.h"

#include <QDialog>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QSplitter;

namespace Session {
class UppercaseEdit;
}
namespace Widgets {
class DataGrid;
}

namespace SalesRep {

class CustomerCardBox;

// Where the window was opened: at login a cancelled choice ends the program; from the main
// window it only closes the window and the current customer stays.
enum class ChoiceMode { AtLogin, FromMainWindow };

// Opens a customer's open balances for the representative (installed by the program once
// the balances window exists; without it the menu item is not offered).
using BalancesOpener =
    std::function<void(QWidget *owner, Server::Connection &bag, const Protocol::TSonucBilgisi &recordForCustomer)>;
void setBalancesOpener(BalancesOpener opener);

// "Cari Seçimi": the representative chooses the customer he works for. The window searches
// the customers the server allows him, lists them by the state of their baskets and orders,
// shows the focused customer's card and produces the three reports. Choosing writes the
// customer into the session record it was given.
class seccari final : public QDialog
{
    Q_OBJECT

public:
    seccari(Server::Connection &bag, Protocol::TSonucBilgisi &bilgim, ChoiceMode mode, QWidget *parent = nullptr);
    ~seccari() override;

    // The counts on the buttons, fetched by the opener before the window is shown.
    void SepetSayisiYaz();
    void TusSonuclari();

    // The search with the box's text, and the list of a state button.
    void Ara();
    void listState(CustomerState state);
    // "Seç", a double-click or Enter on a row.
    void Sec();
    void Vazgec();
    void showReport(Report report);
    void showBalances();

    bool isLoading() const { return m_running > 0; }

    Widgets::DataGrid *grid() const { return m_grid; }
    Session::UppercaseEdit *NEdit1() const { return m_search; }
    CustomerCardBox *card() const { return m_card; }
    QPushButton *stateButton(CustomerState state) const;
    QPushButton *allButton() const { return m_all; }
    QPushButton *secButton() const { return m_sec; }
    QPushButton *vazgecButton() const { return m_vazgec; }
    QMenu *popupMenu() const { return m_popup; }
    QAction *balancesAction() const { return m_balances; }

signals:
    void loaded(bool succeeded); // a search or a state list has been shown (or failed)

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void placeOnScreen();
    void
    load(std::function<Protocol::Expected<Protocol::ClientTable>(Server::Connection &, const Protocol::TSonucBilgisi &)>
             fetch,
         bool keepSearchFocus);
    void showTable(Protocol::Expected<Protocol::ClientTable> result, bool keepSearchFocus);
    void focusedRowChanged(int tableRow);
    const CustomerCard *focused() const;
    void failedCounters(const QString &text);

    Server::Connection &m_bag;
    QString m_countersFailure; // the counters' last failure, said once
    Protocol::TSonucBilgisi &m_bilgim;
    ChoiceMode m_mode;
    std::optional<CustomerCard> m_focused;
    int m_generation = 0;
    int m_running = 0;

    Widgets::DataGrid *m_grid = nullptr;
    Session::UppercaseEdit *m_search = nullptr;
    CustomerCardBox *m_card = nullptr;
    QSplitter *m_splitter = nullptr;
    QPushButton *m_all = nullptr;
    QList<std::pair<CustomerState, QPushButton *>> m_stateButtons;
    QPushButton *m_sec = nullptr;
    QPushButton *m_vazgec = nullptr;
    QMenu *m_popup = nullptr;
    QAction *m_balances = nullptr;
};

// Opens the window modally as the opener does: counts first, then the window. True when a
// customer was chosen (the record then holds it).
bool chooseCustomer(QWidget *owner, Server::Connection &bag, Protocol::TSonucBilgisi &bilgim, ChoiceMode mode);

} // namespace SalesRep
