// The typical order, end to end, as a dealer goes through it: the login window, a part code in
// the search box, a double-click in the stock list, the quantity in the add dialog with its
// price panel and picture, the basket with its ticks and totals, "Gönder", the choices in the
// confirmation window, "Siparişiniz Gönderildi !", the order as the server lists it, and the
// order at once in "Önceki Siparişler" with its detail. And a list of part codes pasted with
// Ctrl+Shift+V, put into the basket ticked by the quick order and sent as one order.

#include "orderflow.h"

#include "client/account/ayrintisiparis.h"
#include "client/account/oncekiview.h"
#include "client/account/ordersummary.h"
#include "client/app/account_wiring.h"
#include "client/app/basket_wiring.h"
#include "client/app/quickorder_wiring.h"
#include "client/basket/quickorderwindow.h"

#include <QApplication>
#include <QClipboard>

namespace E2E {
namespace {

class TypicalOrder : public AppTest::MainWindow
{
};

TEST_F(TypicalOrder, FromThePartCodeToTheOrderOnTheServer)
{
    const OrderedPart part = partWithPicture(s_server->dbPath());
    ASSERT_FALSE(part.barkod.isEmpty());

    // The login window, typed into; then the program's own installation of the two areas.
    std::unique_ptr<App::TForm1> form = signIn(3);
    ASSERT_TRUE(form && form->signedIn());
    Basket::SepetView *basket = App::installBasket(*form);
    const App::CatalogueViews views = App::installCatalogue(*form, {.addToBasket = App::basketAddAction(basket)});
    const App::AccountViews account = App::installAccount(*form);
    // With every page in place the window still fits a 1366 x 768 screen, so the basket's
    // "Gönder" and the legend stay in sight when it is maximized there.
    EXPECT_LE(form->minimumSizeHint().height(), 768);
    EXPECT_LE(form->minimumSizeHint().width(), 1366);
    form->resize(1400, 900);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    m_answerer.clear();

    orderOnePart(*form, views, basket, part, m_answerer);
    expectNewestOrderHolds(form->bagc().copy(), form->sbilgi().FCARINO, part);

    // "Önceki Siparişler" lists it at once, newest first; a double-click opens its detail with
    // the one line, the totals and the note typed in the confirmation.
    QSignalSpy ordersLoaded(account.onceki, &Account::OncekiView::loaded);
    Widgets::BadgeTabBar *bar = form->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(TabId::OncekiSiparisler)).center());
    ASSERT_TRUE(ordersLoaded.wait(30000));
    const Protocol::ClientTable &orders = account.onceki->grid()->table();
    ASSERT_GT(orders.rowCount(), 0);
    qint32 newest = 0;
    for (int row = 0; row < orders.rowCount(); ++row)
        newest = std::max(newest, qint32(orders.integer(row, orders.columnIndex(u"IDNO"))));
    int detailLines = 0;
    QString detailGrand, detailNote, detailBarkod;
    OnModal<Account::ayrinti_siparis> detail([&](Account::ayrinti_siparis *w) {
        const Protocol::ClientTable &lines = w->grid()->table();
        detailLines = lines.rowCount();
        if (detailLines > 0)
            detailBarkod = lines.text(0, lines.columnIndex(u"BARKOD"));
        detailGrand = w->summary()->total(4)->text();
        detailNote = w->summary()->sizin()->toPlainText();
        QTest::mouseClick(w->summary()->kapat(), Qt::LeftButton);
    });
    doubleClickCell(account.onceki->grid(), rowWhere(orders, u"IDNO", newest), u"IDNO"_s);
    ASSERT_TRUE(detail.ran());
    EXPECT_EQ(detailLines, 1);
    EXPECT_EQ(detailBarkod, part.barkod);
    EXPECT_FALSE(detailGrand.isEmpty());
    EXPECT_EQ(detailNote, u"Saat 10dan once"_s);
}

// Parts in stock at a depot, out of any campaign, with a package of more than one piece.
std::vector<OrderedPart> partsInStock(const QString &dbPath, int count)
{
    std::vector<OrderedPart> parts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"e2e-stock"_s);
        db.setDatabaseName(dbPath);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(u"SELECT barkod, stokno, koliadet FROM stoklar WHERE kampanya = 0 AND koliadet > 1"
                           u" AND (durum > 0 OR durum2 > 0) AND stokno NOT IN (SELECT stokno FROM sepet)"
                           u" ORDER BY stokno DESC LIMIT %1"_s.arg(count)));
        while (q.next())
            parts.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()});
    }
    QSqlDatabase::removeDatabase(u"e2e-stock"_s);
    return parts;
}

TEST_F(TypicalOrder, PastedListGoesOutAsOneOrder)
{
    const std::vector<OrderedPart> parts = partsInStock(s_server->dbPath(), 3);
    ASSERT_EQ(parts.size(), 3u);

    std::unique_ptr<App::TForm1> form = signIn(3);
    ASSERT_TRUE(form && form->signedIn());
    Basket::SepetView *basket = App::installBasket(*form);
    App::installCatalogue(*form, {.addToBasket = App::basketAddAction(basket)});
    const App::AccountViews account = App::installAccount(*form);
    App::installQuickOrder(*form, basket, account.onceki);
    form->resize(1366, 768);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // The basket tab with every tick cleared: only what the list brings goes out.
    QSignalSpy loaded(basket, &Basket::SepetView::loaded);
    Widgets::BadgeTabBar *bar = form->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(TabId::Sepet)).center());
    ASSERT_TRUE(loaded.wait(30000));
    QTest::mouseClick(basket->secimleriKaldirButton(), Qt::LeftButton);
    m_answerer.clear();

    // A list as it comes out of a spreadsheet: a header, tabs, a quantity one piece over a
    // package (rounded up), one of exactly a package, and a code in small letters.
    const QString list = u"Kod\tAdet\n%1\t%2\n%3\t%4\n%5\t%6\n"_s.arg(parts[0].barkod)
                             .arg(parts[0].koliadet + 1)
                             .arg(parts[1].barkod)
                             .arg(parts[1].koliadet)
                             .arg(parts[2].barkod.toLower())
                             .arg(parts[2].koliadet);
    QApplication::clipboard()->setText(list);
    QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    auto *quick = form->findChild<Basket::QuickOrderWindow *>();
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(waitFor([quick] { return quick->items().size() == 3 && !quick->isBusy(); }, 60000));
    for (const Basket::QuickOrderItem &item : quick->items())
        EXPECT_TRUE(item.state == Basket::LineState::Ready || item.state == Basket::LineState::Rounded);
    EXPECT_EQ(quick->items()[0].state, Basket::LineState::Rounded);

    // "Sepete Ekle": the lines go in ticked and the basket tab has read them by the time it is done.
    QSignalSpy added(quick, &Basket::QuickOrderWindow::added);
    QTest::mouseClick(quick->addButton(), Qt::LeftButton);
    ASSERT_TRUE(added.count() > 0 || added.wait(60000));
    ASSERT_FALSE(m_answerer.shown().isEmpty());
    EXPECT_TRUE(m_answerer.shown().last().text.startsWith(u"Sepete eklenen: 3 satır (koli miktarına yuvarlanan: 1)"_s))
        << m_answerer.shown().last().text.toStdString();
    const Protocol::ClientTable &sepet = basket->sepet();
    int ticked = 0;
    for (int row = 0; row < sepet.rowCount(); ++row)
        ticked += sepet.number(row, sepet.columnIndex(u"SEC")) == 1.0;
    EXPECT_EQ(ticked, 3);
    quick->close();

    // "Gönder": the three lines as one order, with the quantities the list asked, rounded up.
    sendTicked(basket, m_answerer);
    const Protocol::ClientTable lines = newestOrderLines(form->bagc().copy(), form->sbilgi().FCARINO);
    ASSERT_EQ(lines.rowCount(), 3);
    const double expected[] = {2.0 * parts[0].koliadet, double(parts[1].koliadet), double(parts[2].koliadet)};
    for (size_t i = 0; i < parts.size(); ++i) {
        const int row = rowWhere(lines, u"BARKOD", parts[i].barkod);
        ASSERT_GE(row, 0) << parts[i].barkod.toStdString();
        EXPECT_EQ(lines.number(row, lines.columnIndex(u"MIKTAR")), expected[i]) << parts[i].barkod.toStdString();
    }
    for (const OrderedPart &part : parts)
        EXPECT_LT(rowWhere(basket->sepet(), u"STOKNO", part.stokno), 0);
}

} // namespace
} // namespace E2E
