/*
 * Shows announcement pictures in a table with one visible column and reloads them in the
 * background. AnnouncementModel holds the rows and serves each picture as its DecorationRole, and
 * PictureDelegate paints it into a fixed 605 × 405 cell. load() starts a background fetch on a
 * copy of the connection, writing into a shared vector. finishLoad() runs afterwards: it swaps the
 * rows in only on success, restores the view and replays one queued load. m_loading and
 * m_loadAgain together fold any number of loads asked for during a fetch into one extra run.
 */
#include "duyurularview.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace Notices {

namespace {

constexpr int kPictureColumnWidth = 605;
constexpr int kRowHeight = 405;

// Draws a row's picture whole, centred in its cell and never enlarged; no focus rectangle.
class PictureDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A missing or non-image value gives a null QImage, and the cell is left filled with the
        // base colour only.
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        painter->fillRect(option.rect, option.palette.base());
        if (picture.isNull())
            return;
        QSize size = picture.size();
        // Scales only when the picture exceeds the cell in either direction, keeping its aspect
        // ratio: 800 × 400 in a 605 × 405 cell becomes 605 × 302, while 300 × 200 stays as it is.
        if (size.width() > option.rect.width() || size.height() > option.rect.height())
            size.scale(option.rect.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(option.rect.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
    }

    // Matches the column width and row height set in the constructor.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kPictureColumnWidth, kRowHeight};
    }
};

} // namespace

void AnnouncementModel::setRows(std::vector<Announcement> rows)
{
    // The vector is swapped between begin and end so attached views drop their old indexes and
    // never read a half-replaced list.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AnnouncementModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AnnouncementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnnouncementModel::data(const QModelIndex &index, int role) const
{
    // Rows out of range give an empty QVariant instead of indexing past m_rows.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Announcement &announcement = m_rows[size_t(index.row())];
    switch (index.column()) {
    case Duyuru:
        if (role == Qt::DecorationRole)
            return announcement.picture;
        // The title becomes the picture's tooltip only when it is not empty.
        if (role == Qt::ToolTipRole && !announcement.baslik.isEmpty())
            return announcement.baslik;
        break;
    case Baslik:
        if (role == Qt::DisplayRole)
            return announcement.baslik;
        break;
    case Arama:
        if (role == Qt::DisplayRole)
            return announcement.arama;
        break;
    default: break;
    }
    return {};
}

Qt::ItemFlags AnnouncementModel::flags(const QModelIndex &index) const
{
    // Items can be selected but carry no editable flag.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

DuyurularView::DuyurularView(QWidget *parent)
    : QWidget(parent)
    , m_model(new AnnouncementModel(this))
    , m_view(new QTableView(this))
{
    setObjectName(u"sTabSheetduyuru"_s);
    QFont font(u"Arial"_s);
    font.setPointSize(8);
    font.setBold(false);
    m_view->setFont(font);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PictureDelegate(m_view));
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    // Fixed rows of kRowHeight make every row exactly one picture tall.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setColumnWidth(AnnouncementModel::Duyuru, kPictureColumnWidth);
    // The title and search-key columns stay in the model for the double-click handler but are
    // never shown.
    m_view->setColumnHidden(AnnouncementModel::Baslik, true);
    m_view->setColumnHidden(AnnouncementModel::Arama, true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setShowGrid(false);
    m_view->setSortingEnabled(false);
    m_view->setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] {
        // Reads the view's current index rather than the clicked one; a valid index lies within
        // the model, so row() is read in range.
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid() || current.row() < 0)
            return;
        emit searchKeyActivated(m_model->row(current.row()).arama);
    });
}

DuyurularView::~DuyurularView() = default;

void DuyurularView::load()
{
    // A load asked for while a fetch runs is only remembered; finishLoad starts it when the fetch
    // ends.
    if (m_loading) {
        m_loadAgain = true;
        return;
    }
    // Without a connection nothing is fetched and m_loading stays false, so loadFinished is not
    // emitted.
    if (!m_context.bagc)
        return;
    m_loading = true;
    // begin shows the busy widget and disables and freezes the view; there is no end step, and
    // finishLoad undoes all three.
    const Server::FetchSteps steps{
        .begin =
            [this] {
                if (m_context.busy)
                    m_context.busy->show();
                m_view->setEnabled(false);
                m_view->setUpdatesEnabled(false);
            },
        .end = {},
    };
    // The vector is shared by the worker and the completion lambdas, carrying the fetched rows
    // from one to the other and living as long as either holds it.
    auto rows = std::make_shared<std::vector<Announcement>>();
    m_task = Server::BackgroundFetch::start(
        this, steps,
        [rows, bagc = m_context.bagc->copy()] {
            auto fetched = fetchAnnouncements(bagc);
            if (!fetched)
                return true;
            *rows = std::move(*fetched);
            return false;
        },
        [this, rows](bool hata) { finishLoad(hata, rows.get()); });
}

void DuyurularView::finishLoad(bool hata, std::vector<Announcement> *rows)
{
    // A fetch that could not reach the server keeps the rows shown before.
    if (!hata)
        m_model->setRows(std::move(*rows));
    // Updates, enabling and the busy widget are restored whether or not the fetch succeeded.
    m_view->setUpdatesEnabled(true);
    m_view->setEnabled(true);
    if (m_context.busy)
        m_context.busy->hide();
    // m_loading is cleared before the signal and the replay, so the load() below runs instead of
    // queueing itself again.
    m_loading = false;
    emit loadFinished(!hata);
    // The flag is cleared before load() is called, so a request made during the new fetch is
    // queued again rather than lost.
    if (m_loadAgain) {
        m_loadAgain = false;
        load();
    }
}

} // namespace Notices
