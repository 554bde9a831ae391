// Equivalents against the real server's seeded catalogue: the parts that share an OE number,
// in the window of equivalents, in the add dialog of a part out at both depots and in the quick
// order's line for it.

#include "basketfixture.h"

#include "client/basket/quickorderwindow.h"
#include "client/basket/stokayarinti.h"
#include "client/catalogue/equivalents.h"
#include "client/catalogue/equivalentswindow.h"
#include "client/catalogue/folding.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>

#include <set>

namespace BasketTest {

namespace {

using Basket::LineState;

// A part out at both depots whose OE number other parts carry, some of them in stock, and
// what the catalogue holds under that OE number (read from the database, not the server).
struct Group
{
    qint32 outOfStock = 0;
    QString oemno;
    std::set<qint32> others;  // every other part whose OE numbers hold it
    std::set<qint32> inStock; // of them, those a depot has
};

class Equivalents : public BasketFixture
{
protected:
    Group seededGroup()
    {
        Group g;
        // Far from the first parts, which other tests of this program change.
        QSqlQuery q = sql(u"SELECT o.stokno, o.oemno FROM stoklar o WHERE o.durum = 0 AND o.durum2 = 0"
                          u" AND o.oemno <> '' AND EXISTS (SELECT 1 FROM stoklar e WHERE e.oemno = o.oemno"
                          u" AND e.stokno <> o.stokno AND (e.durum = 1 OR e.durum2 = 1)) ORDER BY o.stokno DESC LIMIT 1"_s);
        EXPECT_TRUE(q.next()) << "the seed has no part out of stock with an equivalent in stock";
        g.outOfStock = q.value(0).toInt();
        g.oemno = q.value(1).toString();
        const QString key = Catalogue::normalizedCode(g.oemno);
        QSqlQuery all = sql(u"SELECT stokno, oemno, oem1, oem2, oem3, oem4, durum, durum2 FROM stoklar"_s);
        while (all.next()) {
            const qint32 stokno = all.value(0).toInt();
            bool shares = false;
            for (int c = 1; c <= 5; ++c)
                shares = shares || Catalogue::normalizedCode(all.value(c).toString()) == key;
            if (!shares || stokno == g.outOfStock)
                continue;
            g.others.insert(stokno);
            if (all.value(6).toInt() == 1 || all.value(7).toInt() == 1)
                g.inStock.insert(stokno);
        }
        return g;
    }

    Catalogue::StockRow partNo(qint32 stokno)
    {
        QSqlQuery q = sql(u"SELECT COUNT(*) FROM stoklar WHERE kampanya = 0 AND stokno < ?"_s, {stokno});
        EXPECT_TRUE(q.next());
        QSqlQuery k = sql(u"SELECT kampanya FROM stoklar WHERE stokno = ?"_s, {stokno});
        EXPECT_TRUE(k.next());
        EXPECT_EQ(k.value(0).toInt(), 0) << "pick a part outside the campaign";
        return part(q.value(0).toInt());
    }
};

std::set<qint32> stoknos(const Protocol::ClientTable &t, int rows)
{
    std::set<qint32> out;
    const int c = t.columnIndex(u"STOK_STOKNO");
    for (int row = 0; row < rows; ++row)
        out.insert(qint32(t.number(row, c)));
    return out;
}

TEST_F(Equivalents, TheWindowListsTheSeededOeNumberInStockFirstAndAsksForTheAddDialog)
{
    m_sbilgi = signIn(false);
    const Group g = seededGroup();
    ASSERT_FALSE(g.inStock.empty());
    const Catalogue::StockRow p = partNo(g.outOfStock);
    ASSERT_EQ(p.stokno, g.outOfStock);
    EXPECT_TRUE(p.outAtBothDepots());

    Catalogue::EquivalentsWindow window(p);
    QSignalSpy loaded(&window, &Catalogue::EquivalentsWindow::loaded);
    window.load(m_bagc->copy(), m_sbilgi);
    window.show();
    ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }, 30000));
    EXPECT_TRUE(loaded.front().front().toBool());

    const Protocol::ClientTable &t = window.grid()->table();
    EXPECT_EQ(stoknos(t, t.rowCount()), g.others);
    // Those a depot has come first.
    EXPECT_EQ(stoknos(t, int(g.inStock.size())), g.inStock);
    EXPECT_TRUE(window.state()->text().contains(u"%1 tanesi stokta"_s.arg(g.inStock.size())))
        << window.state()->text().toStdString();

    // Enter on a row asks for the add dialog of that part, as the stock list does.
    QSignalSpy asked(&window, &Catalogue::EquivalentsWindow::addToBasketRequested);
    window.grid()->setCurrentTableRow(0);
    window.addButton()->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_TRUE(g.inStock.count(asked.front().front().value<Catalogue::StockRow>().stokno));

    // A part without an OE number has none, and no call is made for it.
    Catalogue::StockRow bare = p;
    bare.oemno = u" "_s;
    auto none = Catalogue::searchEquivalents(Server::Connection(), bare, m_sbilgi);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->rowCount(), 0);
}

TEST_F(Equivalents, TheAddDialogOfAPartOutOfStockOffersItsEquivalentsInStock)
{
    Basket::SepetView &view = openView();
    loadView();
    const Group g = seededGroup();
    const Catalogue::StockRow p = partNo(g.outOfStock);
    QSignalSpy asked(&view, &Basket::SepetView::equivalentsRequested);
    QString said;
    bool offered = false;
    OnModal<Basket::stokayarinti> user([&](Basket::stokayarinti *d) {
        offered = d->equivalentsButton()->isVisible();
        // The count arrives from a worker while the dialog is up.
        waitFor([&] { return d->equivalentsLabel()->text().contains(u"muadili var"_s); }, 30000);
        said = d->equivalentsLabel()->text();
        // F4 in the quantity box, where the keyboard is; sent to it directly, so that what is
        // tested is the dialog's own handling and not whether the window was active.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QCoreApplication::sendEvent(d->adet(), &press);
        if (!waitFor([d] { return !d->isVisible(); }, 5000)) {
            ADD_FAILURE() << "F4 left the add dialog open";
            d->reject();
        }
    });
    view.addOrChange(p);
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(offered);
    EXPECT_EQ(said, u"Bu parça iki depoda da yok; stokta %1 muadili var (F4)."_s.arg(g.inStock.size()));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().value<Catalogue::StockRow>().stokno, p.stokno);
    // Nothing went into the basket.
    EXPECT_EQ(serverBasket().rowCount(), 0);

    // A part in stock gets no such line.
    const Catalogue::StockRow there = partNo(*g.inStock.begin());
    bool shown = true;
    OnModal<Basket::stokayarinti> closer([&](Basket::stokayarinti *d) {
        shown = d->equivalentsButton()->isVisible();
        d->reject();
    });
    view.addOrChange(there);
    ASSERT_TRUE(closer.ran());
    EXPECT_FALSE(shown);
}

TEST_F(Equivalents, AQuickOrderLineOutOfStockTakesAnEquivalentInStock)
{
    m_sbilgi = signIn(false);
    emptyBasket();
    const Group g = seededGroup();
    const Catalogue::StockRow p = partNo(g.outOfStock);
    sql(u"UPDATE stoklar SET koliadet = 1 WHERE stokno IN (SELECT stokno FROM stoklar WHERE oemno = ?)"_s, {g.oemno});

    Basket::QuickOrderHost host;
    host.bagc = m_bagc.get();
    host.sbilgi = &m_sbilgi;
    host.reloadBasket = [] {};
    Basket::QuickOrderWindow w(std::move(host));
    w.show();
    w.checkText(p.barkod + u";2\n"_s);
    ASSERT_TRUE(waitFor([&] { return !w.isBusy(); }, 60000));
    ASSERT_EQ(w.items().size(), 1u);
    const Basket::QuickOrderItem &line = w.items()[0];
    EXPECT_EQ(line.state, LineState::OutOfStock);
    std::set<qint32> offered;
    for (const Basket::PartMatch &m : line.equivalents)
        offered.insert(m.row.stokno);
    EXPECT_EQ(offered, g.inStock);
    EXPECT_TRUE(line.note.contains(u"stokta %1 muadili var"_s.arg(g.inStock.size()))) << line.note.toStdString();

    // F4 on the line: the first equivalent takes its place.
    qint32 picked = 0;
    w.setEquivalentQuestion([&picked](QWidget *, const Basket::QuickOrderItem &item) {
        picked = item.equivalents.front().row.stokno;
        return 0;
    });
    w.grid()->setCurrentTableRow(0);
    w.grid()->view()->setFocus();
    QTest::keyClick(w.grid()->view(), Qt::Key_F4);
    ASSERT_TRUE(waitFor([&] { return !w.isBusy(); }, 30000));
    ASSERT_NE(picked, 0);
    ASSERT_NE(w.items()[0].part(), nullptr);
    EXPECT_EQ(w.items()[0].part()->row.stokno, picked);
    EXPECT_EQ(w.items()[0].state, LineState::Ready);
    EXPECT_TRUE(w.items()[0].note.contains(u"Muadil: %1 yerine"_s.arg(p.barkod))) << w.items()[0].note.toStdString();

    bool done = false;
    QObject::connect(&w, &Basket::QuickOrderWindow::added, &w, [&done] { done = true; });
    w.addToBasket();
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
    const Protocol::ClientTable basket = serverBasket();
    ASSERT_EQ(basket.rowCount(), 1);
    EXPECT_EQ(qint32(basket.number(0, basket.columnIndex(u"STOKNO"))), picked);
    EXPECT_EQ(basket.number(0, basket.columnIndex(u"MIKTAR")), 2.0);
}

} // namespace

} // namespace BasketTest
