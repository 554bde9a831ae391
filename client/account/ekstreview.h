#pragma once

#include "oncekiview.h"

#include <QWidget>

class QAction;
class QMenu;

namespace Widgets {
class DataGrid;
}

namespace Account {

// The tab "Cari Ekstre": the statement of the current customer in the server's order with the
// running balance and its mark, loaded in the background each time the tab is shown;
// "Hareket İncele" (and a double-click) opens the invoice or collection behind a row.
class EkstreView final : public QWidget
{
    Q_OBJECT

public:
    explicit EkstreView(AccountHost host, QWidget *parent = nullptr);

    Widgets::DataGrid *grid() const { return m_grid; }
    QMenu *popekstre() const { return m_menu; }
    QAction *H1() const { return m_h1; }

    void load();
    Server::IAwait loadRun() const { return m_loadRun; }
    // The document behind the focused row; nothing without one or for another kind of row.
    void hareketIncele();

signals:
    void loaded(bool hata);

private:
    AccountHost m_host;
    Widgets::DataGrid *m_grid;
    QMenu *m_menu;
    QAction *m_h1;
    Server::IAwait m_loadRun;
};

} // namespace Account
