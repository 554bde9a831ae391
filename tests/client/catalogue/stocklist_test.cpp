// The stock list against a real server: the search typed into the box like a user does, the
// busy state, the failure paths, the modes by window width, the pop-up menu and the movements.
#include "catalogue_fixture.h"

#include "client/catalogue/columns.h"
#include "client/catalogue/hareketstok.h"
#include "client/catalogue/stocklistview.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/datagrid.h"
#include "client/widgets/griddelegate.h"
#include "client/widgets/gridview.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace CatalogueTest {
namespace {

class StockList : public RealServer
{
protected:
    void SetUp() override
    {
        // The base SetUp signs the dealer in first, so the context below points at a live
        // connection and a filled session record.
        RealServer::SetUp();
        // 1300 is above 1152, so the list starts in wide mode.
        m_window.resize(1300, 700);
        auto *layout = new QVBoxLayout(&m_window);
        m_box = new Session::UppercaseEdit(&m_window);
        m_busy = new QWidget(&m_window); // outside the layout, as in the search bar: it never resizes the list
        m_busy->setGeometry(0, 0, 24, 24);
        m_busy->hide();
        m_view = new Catalogue::StockListView(&m_window);
        layout->addWidget(m_box);
        layout->addWidget(m_view, 1);
        // The view keeps pointers to m_bagc and m_sbilgi, so a test that assigns m_bagc a new
        // connection redirects the next search without setting the context again.
        m_view->setContext({
            .araedit = m_box,
            .busy = m_busy,
            .bagc = &m_bagc,
            .sbilgi = &m_sbilgi,
            .activateTab = [this] { ++m_activations; },
            .setCaption = [this](const QString &caption) { m_caption = caption; },
        });
        // What the search bar does with Enter.
        QObject::connect(m_box, &QLineEdit::returnPressed, m_view, [this] { m_view->search(); });
        // The window must be exposed before the checks on isVisible and hasFocus mean anything;
        // focus goes to the box so the typed keys land there.
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_box->setFocus();
    }

    // Types the text and presses Enter; true when the search ended within the time.
    bool typeAndSearch(const QString &text, bool *succeeded = nullptr)
    {
        // The spy is made before Enter is pressed, so even a search that ends at once is counted.
        QSignalSpy finished(m_view, &Catalogue::StockListView::searchFinished);
        // Clearing first keeps an earlier search's text from ending up in front of the new one.
        m_box->clear();
        QTest::keyClicks(m_box, text);
        QTest::keyClick(m_box, Qt::Key_Return);
        // waitFor allows 60 seconds by default.
        if (!waitFor([&] { return finished.count() > 0; }))
            return false;
        if (succeeded)
            *succeeded = finished.first().first().toBool();
        return true;
    }

    // These are the rows now in the grid's table, which a failure empties; m_view->rowCount()
    // keeps the count of the last successful search.
    int rows() const { return m_view->grid()->table().rowCount(); }

    QWidget m_window;
    Session::UppercaseEdit *m_box = nullptr;
    QWidget *m_busy = nullptr;
    Catalogue::StockListView *m_view = nullptr;
    // Starts at the plain caption; the failure tests expect the view to write it back after a
    // successful search has put a count in front of it.
    QString m_caption = u"Stok Listesi"_s;
    int m_activations = 0;
};

TEST_F(StockList, TypedTurkishLettersAreFoldedButTextSetByTheProgramIsNot)
{
    // typeText sends the Turkish letters as key events that carry their own text, which is the
    // only path where the box folds them to ASCII before upper-casing.
    typeText(m_box, u"çağrı"_s);
    EXPECT_EQ(m_box->text(), u"CAGRI"_s);
    m_box->clear();
    typeText(m_box, u"şişe öğün"_s);
    EXPECT_EQ(m_box->text(), u"SISE OGUN"_s) << "a typed i is searched as a plain I";
    m_box->setText(u"çağrı"_s);
    EXPECT_EQ(m_box->text(), u"ÇAĞRI"_s) << "text put in by the program is upper-cased, not folded";
}

TEST_F(StockList, EnterSearchesInTheBackgroundAndWritesTheCaption)
{
    QSignalSpy finished(m_view, &Catalogue::StockListView::searchFinished);
    QTest::keyClicks(m_box, u"fren"_s);
    QTest::keyClick(m_box, Qt::Key_Return);
    // The search runs: the box is disabled, the busy indicator shows, a second Enter is ignored.
    EXPECT_FALSE(m_box->isEnabled());
    EXPECT_TRUE(m_busy->isVisible());
    EXPECT_EQ(m_activations, 1) << "the stock tab is made the current one";
    // Both a second Enter and a direct call to search() arrive while the first search is still
    // running.
    QTest::keyClick(m_box, Qt::Key_Return);
    m_view->search();
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    // The extra wait gives any second search that was wrongly started time to finish and be
    // counted.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 1) << "one search at a time";
    EXPECT_TRUE(finished.first().first().toBool()) << shownTexts();

    ASSERT_GT(rows(), 0);
    // The caption's number is the count of rows in the table.
    EXPECT_EQ(m_caption, u"%1=Stok Listesi"_s.arg(rows()));
    EXPECT_EQ(m_view->rowCount(), rows());
    EXPECT_TRUE(m_box->isEnabled());
    EXPECT_FALSE(m_busy->isVisible());
    EXPECT_TRUE(m_box->hasFocus());
    // The box upper-cases what is typed, so "fren" comes back as FREN, all of it selected.
    EXPECT_EQ(m_box->selectedText(), u"FREN"_s) << "the next search can be typed at once";
    EXPECT_TRUE(m_answerer.shown().isEmpty());
    // The rows are the grid's: the model shows them, the first row is focused.
    EXPECT_EQ(m_view->grid()->model()->rowCount(), rows());
    EXPECT_EQ(m_view->grid()->currentTableRow(), 0);
    // Prices come with the money format.
    const auto &table = m_view->grid()->table();
    // columnIndex finds the price column by name, and its format flag is set by the view.
    EXPECT_TRUE(table.column(table.columnIndex(u"NETFIYAT")).moneyFormat);
}

TEST_F(StockList, SearchesThatFindNothingOrCarryOddTextAreNoFailure)
{
    bool ok = false;
    ASSERT_TRUE(typeAndSearch(u"QQQZZZ-YOK-BOYLE-PARCA"_s, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(m_caption, u"0=Stok Listesi"_s);
    // The empty list says what was searched; for several words, that fewer would find more.
    const Widgets::GridView *view = m_view->grid()->view();
    // A single word gives the plain message; the search below has several words, which adds the
    // hint to use fewer.
    EXPECT_EQ(view->emptyText(), u"\"QQQZZZ-YOK-BOYLE-PARCA\" için parça bulunamadı."_s);
    ASSERT_TRUE(typeAndSearch(u"BALATA KANGOO XYZQ"_s, &ok));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(view->emptyText(), u"\"BALATA KANGOO XYZQ\" için parça bulunamadı. Daha az kelimeyle arayın."_s);
    // A search that finds parts leaves nothing of it for the next empty list.
    ASSERT_TRUE(typeAndSearch(u"FREN"_s, &ok));
    ASSERT_GT(rows(), 0);
    // empty() puts the generic empty text back in place of the search-specific one.
    m_view->empty();
    EXPECT_EQ(view->emptyText(), u"Bu listede kayıt yok"_s);

    // Quotes, backslashes and a very long text go to the server as they are.
    for (const QString &text : QStringList{u"\"'%_\\;--"_s, QString(10000, u'A') + u"\"x'"_s}) {
        QSignalSpy finished(m_view, &Catalogue::StockListView::searchFinished);
        // setText is used because the text is meant to reach the server unfolded; Enter still goes
        // through the search bar's connection.
        m_box->setText(text);
        QTest::keyClick(m_box, Qt::Key_Return);
        // Only the first 20 characters go into the failure message, which keeps the
        // 10000-character case readable.
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; })) << text.left(20).toStdString();
        EXPECT_TRUE(finished.first().first().toBool()) << text.left(20).toStdString();
        EXPECT_EQ(m_caption, u"%1=Stok Listesi"_s.arg(rows()));
        EXPECT_TRUE(m_box->isEnabled());
    }
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

TEST_F(StockList, AnUnreachableServerEmptiesTheListAndSaysSo)
{
    // A first successful search fills the table and stores a row count, so the failure below has
    // something to empty and something to leave alone.
    ASSERT_TRUE(typeAndSearch(u"fren"_s));
    ASSERT_GT(rows(), 0);
    const int before = m_view->rowCount();

    // Nobody listens on this port, so every attempt fails to connect.
    m_bagc = deadConnection();
    bool ok = true;
    ASSERT_TRUE(typeAndSearch(u"fren"_s, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(rows(), 0) << "the stock table is emptied";
    EXPECT_EQ(m_caption, u"Stok Listesi"_s);
    EXPECT_TRUE(m_box->isEnabled());
    EXPECT_FALSE(m_busy->isVisible());
    EXPECT_EQ(m_view->rowCount(), before) << "only a successful search stores a row count";
    // One plain box per failed attempt, then the connection message.
    ASSERT_EQ(m_answerer.shown().size(), 3);
    EXPECT_TRUE(m_answerer.shown().at(0).plain);
    EXPECT_TRUE(m_answerer.shown().at(1).plain);
    EXPECT_EQ(m_answerer.shown().at(2).text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
    EXPECT_EQ(m_answerer.shown().at(2).kind, Session::DialogKind::Error);
}

TEST_F(StockList, AServerThatDropsTheSearchIsAFailure)
{
    // A peer that takes the request and hangs up without an answer.
    QTcpServer dropper;
    ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost));
    // The peer reads whatever request arrives and aborts the socket without writing an answer.
    QObject::connect(&dropper, &QTcpServer::newConnection, &dropper, [&] {
        while (QTcpSocket *socket = dropper.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->abort();
                socket->deleteLater();
            });
        }
    });
    // A copy of the current parameters keeps host, credentials and the rest; only the port
    // changes.
    Server::ConnectionParams params = m_bagc.params();
    params.port = QString::number(dropper.serverPort());
    m_bagc = Server::Connection(params);

    bool ok = true;
    ASSERT_TRUE(typeAndSearch(u"fren"_s, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(m_caption, u"Stok Listesi"_s);
    // Only the last message is checked, because how many attempts reach the dropping peer is not
    // fixed here.
    ASSERT_FALSE(m_answerer.shown().isEmpty());
    EXPECT_EQ(m_answerer.shown().last().text, u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s);
    EXPECT_TRUE(m_box->isEnabled());
}

TEST_F(StockList, WideAndNarrowModesFollowTheWindowWidth)
{
    ASSERT_TRUE(typeAndSearch(u"fren"_s));
    Widgets::DataGrid *grid = m_view->grid();
    const QStringList prices{u"KDVDAHIL"_s, u"NETFIYAT"_s, u"KAMPFIYAT"_s, u"LISTEFIYAT1"_s};
    // Wide rows are two lines of the list's font high.
    const int twoLines = grid->textRowHeight(2);
    EXPECT_GE(twoLines, 2 * grid->view()->fontMetrics().height());

    m_window.resize(1153, 700);
    // The grid relayouts after the resize is handled, so the check waits for it rather than
    // reading at once.
    ASSERT_TRUE(waitFor([&] { return grid->rowHeight() == twoLines; }));
    for (const QString &column : prices)
        EXPECT_TRUE(grid->isColumnVisible(column)) << column.toStdString();
    EXPECT_FALSE(grid->isColumnVisible(Catalogue::kFiyatBilgisi.toString()));

    m_window.resize(1152, 700);
    ASSERT_TRUE(waitFor([&] { return grid->rowHeight() == 100; }));
    for (const QString &column : prices)
        EXPECT_FALSE(grid->isColumnVisible(column)) << column.toStdString();
    EXPECT_TRUE(grid->isColumnVisible(Catalogue::kFiyatBilgisi.toString()));
    // The price cell keeps a fixed width of 150 in narrow mode.
    EXPECT_EQ(grid->columnWidth(Catalogue::kFiyatBilgisi.toString()), 150);
    // The rest by weight, none narrower than it needs: the codes whole, the captions whole.
    const Widgets::TableModel *model = grid->model();
    int total = 0;
    // total adds up the widths of all visible columns for the scroll bar check below.
    for (const QString &column : grid->visibleColumnsInOrder()) {
        total += grid->columnWidth(column);
        // The price cell is left out, because its width is fixed rather than shared out by weight.
        if (column != Catalogue::kFiyatBilgisi) {
            EXPECT_GE(grid->columnWidth(column), grid->leastWidth(model->columnOf(column))) << column.toStdString();
        }
    }
    // Every row's barcode text must fit whole in the column's width, not just the least width of
    // the column.
    const int barkod = model->columnOf(u"BARKOD");
    for (int row = 0; row < grid->table().rowCount(); ++row) {
        EXPECT_GE(
            grid->columnWidth(u"BARKOD"_s),
            Widgets::GridDelegate::wholeTextWidth(model->displayText(row, barkod), grid->view()->font(), grid->view()));
    }
    // What does not fit the window is reached by the horizontal scroll bar.
    QCoreApplication::processEvents();
    if (total > grid->view()->viewport()->width()) {
        EXPECT_GT(grid->view()->horizontalScrollBar()->maximum(), 0);
    }

    // A resize while a search runs changes nothing; the end of the search sizes the list for
    // the window it now has. The search goes to a peer that holds it until the test lets it fail.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&holder, &QTcpServer::newConnection, &holder, [&] {
        while (QTcpSocket *socket = holder.nextPendingConnection())
            held << socket;
    });
    Server::ConnectionParams params = m_bagc.params();
    params.port = QString::number(holder.serverPort());
    m_bagc = Server::Connection(params);
    QSignalSpy finished(m_view, &Catalogue::StockListView::searchFinished);
    m_box->setText(u"FREN"_s);
    m_view->search();
    // The connection reaching the holder shows that the search is in flight before the resize.
    ASSERT_TRUE(waitFor([&] { return !held.isEmpty(); }, 10000));
    m_window.resize(1300, 700);
    QTest::qWait(100);
    // The width is back above 1152, yet the list keeps its narrow row height and hidden price
    // columns while the search runs.
    EXPECT_EQ(grid->rowHeight(), 100);
    EXPECT_FALSE(grid->isColumnVisible(u"NETFIYAT"_s));
    // Aborting the held sockets makes the search fail, which ends it.
    for (QTcpSocket *socket : held)
        socket->abort();
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    // Even a failed search, as it ends, sizes the list for the 1300-wide window: wide rows and the
    // price columns.
    EXPECT_EQ(grid->rowHeight(), twoLines);
    EXPECT_TRUE(grid->isColumnVisible(u"NETFIYAT"_s));
}

TEST_F(StockList, PopupMenuAndDoubleClick)
{
    // Separators are written as "-" so their places in the menu are checked along with the
    // captions.
    QMenu *menu = m_view->popstok();
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << (action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(captions, (QStringList{u"Sepete Ekle"_s, u"-"_s, u"Sipariş Bakiyeleriniz"_s, u"-"_s,
                                     u"Siparişleri Göster"_s, u"-"_s, u"Stok Hareketleri"_s, u"-"_s,
                                     u"Muadiller"_s}));

    QSignalSpy add(m_view, &Catalogue::StockListView::addToBasketRequested);
    QSignalSpy orders(m_view, &Catalogue::StockListView::orderMovementsRequested);
    // On an empty list nothing happens.
    m_view->S2()->trigger();
    m_view->S3()->trigger();
    m_view->StokHareketleri1()->trigger();
    EXPECT_EQ(add.count(), 0);
    EXPECT_EQ(orders.count(), 0);
    EXPECT_TRUE(m_answerer.shown().isEmpty());

    ASSERT_TRUE(typeAndSearch(u"fren"_s));
    ASSERT_GT(rows(), 1);
    Widgets::GridView *view = m_view->grid()->view();
    // A cell in the second row; the single click makes that row current before the double click
    // asks to add it to the basket.
    const QRect second = view->visualRect(view->model()->index(1, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(add.count(), 1);
    // The signal carries a whole StockRow, read back from the QVariant and compared with the
    // current table row.
    const auto row = add.first().first().value<Catalogue::StockRow>();
    const auto &table = m_view->grid()->table();
    const int tableRow = m_view->grid()->currentTableRow();
    EXPECT_EQ(row.stokno, table.integer(tableRow, table.columnIndex(u"STOK_STOKNO")));
    EXPECT_EQ(row.barkod, table.text(tableRow, table.columnIndex(u"BARKOD")));
    EXPECT_EQ(row.source, Catalogue::ProductSource::StockList);

    // S2 emits the same signal as the double click, for the same current row.
    m_view->S2()->trigger();
    EXPECT_EQ(add.count(), 2);
    m_view->S3()->trigger();
    ASSERT_EQ(orders.count(), 1);
    // The order movements request carries only the part's stock number.
    EXPECT_EQ(orders.first().first().toInt(), row.stokno);
}

TEST_F(StockList, StockMovementsWindowShowsCountAndAverages)
{
    // An empty search text returns parts too, which gives the most rows to choose from.
    ASSERT_TRUE(typeAndSearch(u""_s));
    ASSERT_GT(rows(), 0);
    // Find a part that this dealer has bought: its movements come back with rows.
    int found = -1;
    int emptyFound = -1;
    const auto &table = m_view->grid()->table();
    // At most 300 rows are tried, and the loop stops once both a part with movements and a part
    // without have been found.
    for (int r = 0; r < std::min(rows(), 300) && (found < 0 || emptyFound < 0); ++r) {
        const qint32 stokno = qint32(table.integer(r, table.columnIndex(u"STOK_STOKNO")));
        // The movements are asked directly for the dealer's FCARINO, the same question the window
        // will ask.
        auto movements = Server::callDirectOnCopy(m_bagc, [&](Server::TServerMethods1Client &proxy) {
            return proxy.StokHareketVer(m_sbilgi.FCARINO, stokno);
        });
        ASSERT_TRUE(movements);
        // More than one row is required, so the count and the average are taken over several
        // movements.
        if (movements->rowCount() > 1 && found < 0)
            found = r;
        if (movements->rowCount() == 0 && emptyFound < 0)
            emptyFound = r;
    }
    ASSERT_GE(found, 0) << "the demo history has no movements for this dealer";

    struct Seen
    {
        int rows = -1;
        QStringList visible;
        QString count, netAverage, expectedNetAverage;
        bool hadKapat = false;
        QString title;
    };
    // The window opens modally and trigger() returns only once it closes, so the zero-delay timer
    // runs inside that modal loop, reads the window and closes it with its Kapat button.
    const auto openFor = [&](int tableRow) {
        Seen seen;
        m_view->grid()->setCurrentTableRow(tableRow);
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<Catalogue::hareket_stok *>(QApplication::activeModalWidget());
            // Without a modal window, rows stays at -1 and the checks below fail.
            if (!window)
                return;
            Widgets::DataGrid *grid = window->grid();
            Widgets::TableModel *model = grid->model();
            seen.rows = grid->table().rowCount();
            seen.visible = grid->visibleColumnsInOrder();
            seen.count = model->summaryText(model->columnOf(u"MIKTAR"));
            seen.netAverage = model->summaryText(model->columnOf(u"NETBIRIMFIYAT"));
            double sum = 0;
            const int c = grid->table().columnIndex(u"NETBIRIMFIYAT");
            for (int r = 0; r < seen.rows; ++r)
                sum += grid->table().number(r, c);
            // The expected average is worked out here from the table's own numbers, to two
            // decimals.
            seen.expectedNetAverage = seen.rows ? QString::number(sum / seen.rows, 'f', 2) : QString();
            seen.hadKapat = window->kapat()->text() == u"Kapat"_s;
            seen.title = window->windowTitle();
            window->kapat()->click();
        });
        m_view->StokHareketleri1()->trigger();
        return seen;
    };

    const Seen bought = openFor(found);
    ASSERT_GT(bought.rows, 1);
    EXPECT_TRUE(bought.hadKapat);
    const QString code = table.text(found, table.columnIndex(u"BARKOD"));
    EXPECT_TRUE(bought.title.startsWith(u"Stok Hareketleri"_s) && bought.title.contains(code))
        << "the window names its part: " << bought.title.toStdString();
    EXPECT_EQ(bought.visible,
              (QStringList{u"TARIH"_s, u"TURU"_s, u"EVRAKSERI"_s, u"EVRAKSIRA"_s, u"MIKTAR"_s, u"TLBIRIMFIYAT"_s,
                           u"TLVERGI"_s, u"TLTUTAR"_s, u"TOPLAMINDIRIM"_s, u"NETBIRIMFIYAT"_s, u"NETTLTUTAR"_s,
                           u"KDVDAHILBIRIMFIYAT"_s, u"KDVDAHILTUTAR"_s}));
    EXPECT_TRUE(bought.count.contains(QString::number(bought.rows))) << bought.count.toStdString();
    // The average in whatever digits the footer writes, read back.
    QString shown = bought.netAverage;
    // The footer groups thousands with dots and uses a comma for decimals: "1.234,56" becomes
    // "1234.56", and the last space-separated word is read as the number.
    shown.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double average = shown.section(u' ', -1).toDouble(&ok);
    ASSERT_TRUE(ok) << bought.netAverage.toStdString();
    EXPECT_NEAR(average, bought.expectedNetAverage.toDouble(), 0.01);

    // Only runs when the scanned rows included a part without movements.
    if (emptyFound >= 0) {
        const Seen none = openFor(emptyFound);
        EXPECT_EQ(none.rows, 0) << "a part without movements opens an empty window";
        EXPECT_TRUE(none.count.contains(u'0')) << none.count.toStdString();
    }
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

} // namespace
} // namespace CatalogueTest
