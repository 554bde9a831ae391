#pragma once

#include "stockrow.h"

#include "client/server/connection.h"

#include "protocol/clienttable.h"
#include "protocol/records.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QPushButton;

namespace Widgets {
class DataGrid;
}

namespace Catalogue {

// "Muadiller": the parts that share the OE number of one part, with their depot statuses and
// the user's prices, those in stock first. Enter, a double-click or "Sepete Ekle" asks for the
// add dialog of the focused one; the window stays open for the next.
class EquivalentsWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit EquivalentsWindow(StockRow part, QWidget *parent = nullptr);
    ~EquivalentsWindow() override;

    // Columns the user type has withdrawn from the stock list stay hidden here too.
    void setWithdrawnColumns(const QSet<QString> &columns);
    // The search, on a worker with its own connection copy.
    void load(Server::Connection copy, Protocol::TSonucBilgisi session);
    bool isLoading() const { return m_loading; }

    const StockRow &part() const { return m_part; }
    Widgets::DataGrid *grid() const { return m_grid; }
    QLabel *state() const { return m_state; }
    QPushButton *addButton() const { return m_add; }

signals:
    void addToBasketRequested(const Catalogue::StockRow &row);
    void loaded(bool succeeded);

private:
    void finish(Protocol::Expected<Protocol::ClientTable> found);
    void requestAdd(int tableRow);

    StockRow m_part;
    QLabel *m_title;
    QLabel *m_state;
    Widgets::DataGrid *m_grid;
    QPushButton *m_add;
    QPushButton *m_close;
    bool m_loading = false;
};

} // namespace Catalogue
