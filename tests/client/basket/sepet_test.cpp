// The basket tab and its add/change dialog against the real server: adding in whole packages,
// never adding a part twice, what a representative's change sends, the "Seç" toggle, select
// and clear all, deleting and emptying with their questions.

#include "basketfixture.h"

#include "client/basket/stokayarinti.h"
#include "client/basket/totalspanel.h"
#include "client/widgets/moneyedit.h"
#include "client/catalogue/pricepanel.h"
#include "client/session/statusnote.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace BasketTest {

namespace {

using Session::DialogButton;
using Session::DialogKind;

// Dialog texts in the order shown, so whole question-and-answer sequences can be compared in one
// go.
QStringList texts(const QList<Session::DialogRequest> &shown)
{
    QStringList out;
    for (const Session::DialogRequest &r : shown)
        out.append(r.text);
    return out;
}

// Reads a numeric cell by column name; the column index is looked up on every call.
double cell(const Protocol::ClientTable &t, int row, QStringView column)
{
    return t.number(row, t.columnIndex(column));
}

// The tests treat a negative result as "part not in this basket".
int rowOf(const Protocol::ClientTable &t, qint32 stokno)
{
    return Basket::basketRowOfPart(t, stokno);
}

// Adds nothing to BasketFixture; it only gives these tests their own suite name.
class Sepet : public BasketFixture
{
};

// With a package of 10 the box starts at 10 and steps by 10; "Sipariş ekle" rounds 15 up to
// whole packages, Enter sends what was typed.
TEST_F(Sepet, AddsInWholePackagesOnSiparisEkleButAsTypedOnEnter)
{
    struct Case
    {
        const char *how;
        bool enter;
        // The quantity expected on the server: 15 rounded up to two packages of 10 gives 20, while
        // Enter keeps 15.
        double sent;
    };
    QStringList notes;
    // Collects status-line notes. The sink captures a local by reference, so it is removed at the
    // end of the test.
    Session::installStatusSink([&notes](const QString &text) { notes << text; });
    for (const Case c : {Case{"Sipariş ekle", false, 20}, Case{"Enter", true, 15}}) {
        SCOPED_TRACE(c.how);
        // Each case gets a freshly opened view, so the second case does not find the part already
        // in the basket.
        Basket::SepetView &view = openView();
        const Catalogue::StockRow p = part(3);
        // The package size is written to the database before the dialog opens, so the dialog
        // starts from 10.
        sql(u"UPDATE stoklar SET koliadet = 10 WHERE stokno = ?"_s, {p.stokno});
        CallCounter calls;
        int start = 0, step = 0;
        OnModal<Basket::stokayarinti> typist([&](Basket::stokayarinti *d) {
            start = d->adet()->value();
            step = d->adet()->singleStep();
            // Selecting first makes the typed "15" replace the starting 10 instead of being added
            // to it.
            d->adet()->selectAll();
            QTest::keyClicks(d->adet(), u"15"_s);
            if (c.enter)
                QTest::keyClick(d->adet(), Qt::Key_Return);
            else
                QTest::mouseClick(d->siparisEkleButton(), Qt::LeftButton);
        });
        view.addOrChange(p);
        ASSERT_TRUE(typist.ran());
        EXPECT_EQ(start, 10);
        EXPECT_EQ(step, 10);
        EXPECT_EQ(calls.count(u"SepetEkle2"_s), 1);
        // Accepted by the server, so the basket was fetched again and shows the line.
        const int row = rowOf(view.sepet(), p.stokno);
        ASSERT_GE(row, 0);
        // The view's row and the server's row must both hold the quantity sent, proving the basket
        // was fetched again.
        EXPECT_EQ(cell(view.sepet(), row, u"MIKTAR"), c.sent);
        EXPECT_EQ(cell(serverBasket(), rowOf(serverBasket(), p.stokno), u"MIKTAR"), c.sent);
        EXPECT_TRUE(m_answerer.shown().isEmpty()) << texts(m_answerer.shown()).join(u'|').toStdString();
        // The add says so in the status line, and the tab's badge counts the line at once.
        EXPECT_EQ(notes, QStringList{u"Sepete eklendi: %1 %2, %3 adet"_s.arg(p.barkod, p.adi).arg(c.sent)});
        // The caption counts basket lines, here one.
        EXPECT_EQ(m_caption, u"1=Sepet"_s);
        // Cleared so the second case compares only its own note.
        notes.clear();
    }
    Session::installStatusSink({});
}

TEST_F(Sepet, APartAlreadyInTheBasketOpensTheChangeDialog)
{
    Basket::SepetView &view = openView();
    const Catalogue::StockRow p = part(5);
    // The line is added on the server and then loaded, so the view knows the part is already in
    // the basket.
    addDirectly(p, 3);
    loadView();
    CallCounter calls;
    QStringList notes;
    Session::installStatusSink([&notes](const QString &text) { notes << text; });
    int shownQuantity = 0;
    QString shownBarkod;
    QString title;
    QString button;
    OnModal<Basket::stokayarinti> typist([&](Basket::stokayarinti *d) {
        title = d->windowTitle();
        button = d->siparisEkleButton()->text();
        shownQuantity = d->adet()->value();
        shownBarkod = d->barkodLabel()->text();
        d->adet()->selectAll();
        QTest::keyClicks(d->adet(), u"4"_s);
        QTest::keyClick(d->adet(), Qt::Key_Enter);
    });
    view.addOrChange(p);
    ASSERT_TRUE(typist.ran());
    EXPECT_EQ(title, u"Sepet Satırını Değiştir"_s) << "the dialog says it changes a line";
    EXPECT_EQ(button, u"Değiştir"_s) << "and so does its button";
    // The dialog opens at the quantity already in the basket, not at one package.
    EXPECT_EQ(shownQuantity, 3);
    EXPECT_EQ(shownBarkod, p.barkod);
    EXPECT_EQ(calls.count(u"SepetEkle2"_s), 0);
    // A change sends an update and never a second add.
    EXPECT_EQ(calls.count(u"SepetGuncelle2"_s), 1);
    const Protocol::ClientTable server = serverBasket();
    EXPECT_EQ(server.rowCount(), 1);
    EXPECT_EQ(cell(server, 0, u"MIKTAR"), 4);
    EXPECT_EQ(cell(view.sepet(), 0, u"MIKTAR"), 4);
    // The change says so in the status line.
    EXPECT_EQ(notes, QStringList{u"Sepet satırı değiştirildi: %1 %2, 4 adet"_s.arg(p.barkod, p.adi)});
    Session::installStatusSink({});
}

TEST_F(Sepet, ABasketThatCannotBeLoadedOpensNoDialog)
{
    Basket::SepetView &view = openView();
    const Catalogue::StockRow p = part(6);
    // The server is out of reach for this one action.
    m_bagc->setPort(u"1"_s);
    // Rejects at once if a dialog does appear, so a failure cannot leave the test waiting.
    OnModal<Basket::stokayarinti> never([](Basket::stokayarinti *d) { d->reject(); });
    view.addOrChange(p);
    EXPECT_FALSE(never.ran());
    EXPECT_FALSE(view.isLoaded());
    ASSERT_FALSE(m_answerer.shown().isEmpty());
    // The last dialog shown is the standard connection-failure message.
    EXPECT_EQ(m_answerer.shown().last().text, Session::connectionFailureText());
}

TEST_F(Sepet, RepresentativesChangeOfPriceAndQuantityKeepsTheRowsRates)
{
    // true opens the view as a representative.
    Basket::SepetView &view = openView(true);
    const Catalogue::StockRow p = part(7);
    // Rates 10 and 5 are stored with the line. The dialog's edits to 33 and 44 must not reach the
    // server.
    addDirectly(p, 2, {10, 5, 0, 0});
    loadView();
    ASSERT_EQ(view.sepet().rowCount(), 1);
    const double oldPrice = cell(view.sepet(), 0, u"BIRIMFIYAT");
    bool ratesShown = false, priceEditable = false;
    OnModal<Basket::stokayarinti> typist([&](Basket::stokayarinti *d) {
        Catalogue::PricePanel *prices = d->pricePanel();
        ratesShown = prices->ratesPanel()->isVisible();
        priceEditable = !prices->birimfiyat()->isReadOnly();
        prices->edindirim(1)->setValue(33);
        prices->edindirim(2)->setValue(44);
        prices->birimfiyat()->setValue(oldPrice + 11);
        d->adet()->selectAll();
        QTest::keyClicks(d->adet(), u"5"_s);
        QTest::mouseClick(d->siparisEkleButton(), Qt::LeftButton);
    });
    // focusCell puts the current cell on the row before toggleOrChange, which opens the change
    // dialog when the cell is not "Seç".
    focusCell(0, u"BARKOD"_s);
    view.toggleOrChange();
    ASSERT_TRUE(typist.ran());
    EXPECT_TRUE(ratesShown);
    EXPECT_TRUE(priceEditable);
    const Protocol::ClientTable server = serverBasket();
    ASSERT_EQ(server.rowCount(), 1);
    EXPECT_EQ(cell(server, 0, u"MIKTAR"), 5);
    // The new price and quantity are stored.
    EXPECT_DOUBLE_EQ(cell(server, 0, u"BIRIMFIYAT"), oldPrice + 11);
    // The row's stored rates stay 10 and 5, not the 33 and 44 typed in the dialog.
    EXPECT_EQ(cell(server, 0, u"INDIRIMORANI1"), 10);
    EXPECT_EQ(cell(server, 0, u"INDIRIMORANI2"), 5);
}

TEST_F(Sepet, ADealerChangesOnlyTheQuantity)
{
    // false opens the view as a dealer, who sees neither rates nor an editable price.
    Basket::SepetView &view = openView(false);
    addDirectly(part(8), 1);
    loadView();
    // Started true so a dialog that never reports would fail the checks.
    bool ratesShown = true, priceEditable = true;
    OnModal<Basket::stokayarinti> look([&](Basket::stokayarinti *d) {
        ratesShown = d->pricePanel()->ratesPanel()->isVisible();
        priceEditable = !d->pricePanel()->birimfiyat()->isReadOnly();
        d->reject();
    });
    CallCounter calls;
    focusCell(0, u"STOKADI"_s);
    view.toggleOrChange();
    ASSERT_TRUE(look.ran());
    EXPECT_FALSE(ratesShown);
    EXPECT_FALSE(priceEditable);
    // "Vazgeç" changes and reloads nothing.
    EXPECT_EQ(calls.count(u"SepetGuncelle2"_s), 0);
    EXPECT_EQ(calls.count(u"SepetVer2"_s), 0);
}

TEST_F(Sepet, AQuantityThatIsNotANumberIsRefusedAndNothingIsSent)
{
    Basket::SepetView &view = openView();
    const Catalogue::StockRow p = part(9);
    CallCounter calls;
    bool stayedOpen = false;
    OnModal<Basket::stokayarinti> typist([&](Basket::stokayarinti *d) {
        // An empty box is not a number. Return is refused, and the dialog stays open for another
        // try.
        d->adet()->clear();
        QTest::keyClick(d->adet(), Qt::Key_Return);
        stayedOpen = d->isVisible();
        d->reject();
    });
    view.addOrChange(p);
    ASSERT_TRUE(typist.ran());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(calls.count(u"SepetEkle2"_s), 0);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    // Exactly one error dialog, whose text says the value is not a number.
    EXPECT_EQ(m_answerer.shown().first().kind, DialogKind::Error);
    EXPECT_TRUE(m_answerer.shown().first().text.contains(u"bir sayı değil"_s));
    EXPECT_EQ(serverBasket().rowCount(), 0);
}

// A tick in "Seç" is stored at once: 0 becomes 1, and 1 or any other value becomes 0.
TEST_F(Sepet, TheSecToggleStoresTheNewFlag)
{
    struct Case
    {
        int before, after;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.before);
        Basket::SepetView &view = openView();
        addDirectly(part(10), 1);
        const qint32 sirano = qRound(cell(serverBasket(), 0, u"SIRANO"));
        // A flag other than 0 and 1 is not the client's to give: it is written where it is kept.
        sql(u"UPDATE sepet SET sec = ? WHERE sirano = ?"_s, {c.before, sirano});
        loadView();
        ASSERT_EQ(cell(view.sepet(), 0, u"SEC"), c.before);
        CallCounter calls;
        focusCell(0, u"SEC"_s);
        view.toggleOrChange();
        EXPECT_EQ(calls.count(u"SepetSecimGuncelle"_s), 1);
        EXPECT_EQ(cell(view.sepet(), 0, u"SEC"), c.after);
        EXPECT_EQ(cell(serverBasket(), 0, u"SEC"), c.after);
        // The totals follow the tick.
        const double tutar = cell(view.sepet(), 0, u"TUTAR");
        // The subtotal shows the line's TUTAR in Turkish format with two decimals when ticked, and
        // "0,00" when not.
        EXPECT_EQ(view.totals()->aratoplaml()->text(),
                  c.after == 1 ? QLocale(QLocale::Turkish).toString(tutar, 'f', 2) : u"0,00"_s);
    }
}

// The keys and clicks that reach "Seç": each toggles once, and nothing else toggles.
TEST_F(Sepet, SpaceAClickAndADoubleClickOnSecToggleOnce)
{
    Basket::SepetView &view = openView();
    addDirectly(part(10), 1);
    loadView();
    Widgets::GridView *grid = view.grid()->view();
    // Centre of the row-0 cell in the given column, in viewport coordinates, for clicks.
    const auto cellCentre = [&](const QString &column) {
        return grid->visualRect(view.grid()->model()->index(0, view.grid()->model()->columnOf(column))).center();
    };
    struct Case
    {
        const char *what;
        QString column;
        std::function<void()> act;
        int toggles;
    };
    // Each case starts from the flag the previous one left, so the expected value is worked out
    // from "before", not fixed.
    const Case cases[] = {
        {"Space on Seç", u"SEC"_s, [&] { QTest::keyClick(grid, Qt::Key_Space); }, 1},
        {"Enter on Seç", u"SEC"_s, [&] { QTest::keyClick(grid, Qt::Key_Return); }, 1},
        {"a click on Seç", u"STOKADI"_s,
         [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(u"SEC"_s)); }, 1},
        {"a double-click on Seç", u"STOKADI"_s,
         [&] {
             // A click, then a double-click and its release on the same cell, must still toggle
             // only once in all.
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(u"SEC"_s));
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(u"SEC"_s));
             QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cellCentre(u"SEC"_s));
         },
         1},
        {"Space elsewhere", u"STOKADI"_s, [&] { QTest::keyClick(grid, Qt::Key_Space); }, 0},
        {"a click elsewhere", u"SEC"_s,
         [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(u"STOKADI"_s)); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double before = cell(view.sepet(), 0, u"SEC");
        // The current cell chooses where Space and Enter act; grid focus makes the keys reach the
        // grid.
        focusCell(0, c.column);
        grid->setFocus();
        CallCounter calls;
        c.act();
        EXPECT_EQ(calls.count(u"SepetSecimGuncelle"_s), c.toggles);
        // Same rule as the toggle test: 0 becomes 1, anything else becomes 0; with no toggle the
        // flag is unchanged.
        const double expected = c.toggles == 1 ? (qRound(before) == 0 ? 1 : 0) : before;
        EXPECT_EQ(cell(view.sepet(), 0, u"SEC"), expected);
        EXPECT_EQ(cell(serverBasket(), 0, u"SEC"), expected);
    }
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

TEST_F(Sepet, SelectAllOnThirtyRowsStoresEveryRowOnce)
{
    Basket::SepetView &view = openView();
    for (int i = 0; i < 30; ++i)
        addDirectly(part(20 + i), 1);
    loadView();
    ASSERT_EQ(view.sepet().rowCount(), 30);
    EXPECT_EQ(m_caption, u"30=Sepet"_s);
    CallCounter calls;
    QTest::mouseClick(view.hepsiniSecButton(), Qt::LeftButton);
    EXPECT_EQ(calls.count(u"SepetSecimGuncelle"_s), 30);
    // Exactly 30 calls in total: one per row and nothing else, such as a reload.
    EXPECT_EQ(calls.calls().size(), 30);
    // After selecting all, focus goes back to search once.
    EXPECT_EQ(m_searchFocused, 1);
    Protocol::ClientTable server = serverBasket();
    double total = 0;
    for (int row = 0; row < server.rowCount(); ++row) {
        EXPECT_EQ(cell(server, row, u"SEC"), 1);
        // The expected subtotal is rounded after each addition with Yuvarla2, the same stepwise
        // sum the panel must show.
        total = Catalogue::Yuvarla2(total + cell(server, row, u"TUTAR"));
    }
    EXPECT_EQ(view.totals()->aratoplaml()->text(), QLocale(QLocale::Turkish).toString(total, 'f', 2));

    calls.clear();
    QTest::mouseClick(view.secimleriKaldirButton(), Qt::LeftButton);
    EXPECT_EQ(calls.count(u"SepetSecimGuncelle"_s), 30);
    server = serverBasket();
    for (int row = 0; row < server.rowCount(); ++row)
        EXPECT_EQ(cell(server, row, u"SEC"), 0);
    EXPECT_EQ(view.totals()->geneltoplaml()->text(), u"0,00"_s);
}

TEST_F(Sepet, EmptyingAnEmptyBasketAsksAndCallsNothing)
{
    Basket::SepetView &view = openView();
    CallCounter calls;
    // Triggered both before any load and on a loaded empty basket; neither may ask a question or
    // call the server.
    view.hepsiniSilAction()->trigger(); // never loaded
    loadView();
    calls.clear();
    view.hepsiniSilAction()->trigger(); // loaded, no rows
    EXPECT_TRUE(calls.calls().isEmpty()) << calls.calls().join(u',').toStdString();
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

TEST_F(Sepet, EmptyingAsksFirstAndOnlyYesEmpties)
{
    Basket::SepetView &view = openView();
    addDirectly(part(11), 1);
    addDirectly(part(12), 1);
    loadView();
    // The answer is queued before the action, and the question takes it. No leaves both rows on
    // the server.
    m_answerer.enqueue(DialogButton::No);
    view.hepsiniSilAction()->trigger();
    EXPECT_EQ(texts(m_answerer.shown()), QStringList{u"Tüm Sepeti Silmek İstiyor musunuz "_s});
    EXPECT_EQ(serverBasket().rowCount(), 2);

    m_answerer.clear();
    m_answerer.enqueue(DialogButton::Yes);
    view.hepsiniSilAction()->trigger();
    // Yes empties the basket, and an information dialog follows the question; the question text
    // ends with a space, compared exactly.
    EXPECT_EQ(texts(m_answerer.shown()), (QStringList{u"Tüm Sepeti Silmek İstiyor musunuz "_s, u"Sepet Silindi !"_s}));
    EXPECT_EQ(m_answerer.shown().last().kind, DialogKind::Information);
    EXPECT_EQ(serverBasket().rowCount(), 0);
    EXPECT_EQ(view.sepet().rowCount(), 0);
}

TEST_F(Sepet, DeletingARowAsksFirstAndSaysSo)
{
    Basket::SepetView &view = openView();
    const Catalogue::StockRow keep = part(13);
    const Catalogue::StockRow gone = part(14);
    addDirectly(keep, 1);
    addDirectly(gone, 1);
    loadView();
    // Row of the part to delete in the loaded view; the other row must survive.
    const int row = rowOf(view.sepet(), gone.stokno);
    focusCell(row, u"BARKOD"_s);
    m_answerer.enqueue(DialogButton::No);
    view.satirSilAction()->trigger();
    EXPECT_EQ(serverBasket().rowCount(), 2);

    m_answerer.clear();
    m_answerer.enqueue(DialogButton::Yes);
    // The cell is focused again before the second attempt, as the first one already used it.
    focusCell(row, u"BARKOD"_s);
    view.satirSilAction()->trigger();
    EXPECT_EQ(texts(m_answerer.shown()), (QStringList{u"Satırı silmek istiyor musunuz "_s, u"Satır silindi !"_s}));
    const Protocol::ClientTable server = serverBasket();
    ASSERT_EQ(server.rowCount(), 1);
    EXPECT_EQ(rowOf(server, keep.stokno), 0);
    EXPECT_EQ(view.sepet().rowCount(), 1);
}

TEST_F(Sepet, TheTabLoadSetsCaptionTotalsAndWarning)
{
    Basket::SepetView &view = openView();
    addDirectly(part(15), 2);
    addDirectly(part(16), 1);
    // The first server row is ticked so the subtotal covers only that line.
    const qint32 sirano = qRound(cell(serverBasket(), 0, u"SIRANO"));
    setSec(sirano, 1);
    // A stale text is set first, so the check proves the load replaced it.
    view.lbluyarbakiye()->setText(u"eski uyarı"_s);
    bool warned = false;
    QObject::connect(&view, &Basket::SepetView::warningShown, &view, [&warned] { warned = true; });
    loadView();
    EXPECT_FALSE(m_busy);
    EXPECT_EQ(m_caption, u"2=Sepet"_s);
    EXPECT_TRUE(view.grid()->isEnabled());
    const Protocol::ClientTable server = serverBasket();
    // Picks whichever row carries the tick, since server and view order are not assumed to agree.
    const int selected = qRound(cell(server, 0, u"SEC")) == 1 ? 0 : 1;
    EXPECT_EQ(view.totals()->aratoplaml()->text(),
              QLocale(QLocale::Turkish).toString(cell(server, selected, u"TUTAR"), 'f', 2));
    // The warning arrives after the load, so the test waits for warningShown before reading the
    // label.
    ASSERT_TRUE(waitFor([&] { return warned; }));
    // The expected warning comes straight from the server method, for the session's customer
    // number.
    auto expected = call([&](Server::TServerMethods1Client &p) { return p.CariVadeGunGecmismiBul(m_sbilgi.FCARINO); });
    ASSERT_TRUE(expected);
    EXPECT_EQ(view.lbluyarbakiye()->text(), *expected);
}

TEST_F(Sepet, ExcelKaydetWritesTheGridWhereTheUserSays)
{
    Basket::SepetView &view = openView();
    addDirectly(part(17), 3);
    loadView();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The question's answer has no extension; the file is expected as "sepetim.xls".
    view.setFileNameQuestion([&](QWidget *) { return dir.filePath(u"sepetim"_s); });
    QTest::mouseClick(view.excelButton(), Qt::LeftButton);
    const QFileInfo written(dir.filePath(u"sepetim.xls"_s));
    EXPECT_TRUE(written.exists());
    EXPECT_GT(written.size(), 0);
    EXPECT_TRUE(m_answerer.shown().isEmpty());
    // Cancelled: nothing is written.
    view.setFileNameQuestion([](QWidget *) { return QString(); });
    QTest::mouseClick(view.excelButton(), Qt::LeftButton);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace

} // namespace BasketTest
