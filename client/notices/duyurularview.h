#pragma once

#include "noticecalls.h"

#include "client/server/connection.h"
#include "client/server/tawait.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <vector>

class QTableView;

namespace Notices {

// The announcement view's rows: the picture (`duyuru`, shown), `baslik` and `arama` (kept,
// not shown).
class AnnouncementModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Duyuru, Baslik, Arama, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Announcement> rows);
    const Announcement &row(int index) const { return m_rows[size_t(index)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<Announcement> m_rows;
};

// What the announcements tab uses of the main window; the wiring fills it in.
struct DuyurularContext
{
    QWidget *busy = nullptr;                  // `gifduyuru`
    const Server::Connection *bagc = nullptr; // the main connection (copied for each load)
};

// The tab "Duyurular": the distributor's announcement pictures, 605 × 405 each, fetched again
// in the background (pictures decoded there too) each time the tab is shown. A double-click
// hands the focused row's search key on.
class DuyurularView final : public QWidget
{
    Q_OBJECT

public:
    explicit DuyurularView(QWidget *parent = nullptr);
    ~DuyurularView() override;

    void setContext(DuyurularContext context) { m_context = context; }

    // A showing of the tab; a showing while a load runs loads once more after it.
    void load();
    bool isLoading() const { return m_loading; }

    QTableView *view() const { return m_view; }
    AnnouncementModel *model() const { return m_model; }

signals:
    // A double-click on a row: its `arama` value, as stored.
    void searchKeyActivated(const QString &key);
    void loadFinished(bool succeeded);

private:
    void finishLoad(bool hata, std::vector<Announcement> *rows);

    DuyurularContext m_context;
    AnnouncementModel *m_model;
    QTableView *m_view;
    Server::IAwait m_task;
    bool m_loading = false;
    bool m_loadAgain = false;
};

} // namespace Notices
