// The order confirmation against the real server: the preselected delivery option, the
// carrier list with its blank entry and single-carrier rule, the checks of "Evet" in their
// order, and "Gönder" with both answers of SiparisKaydet.

#include "basketfixture.h"

#include "client/basket/onaysip.h"
#include "client/basket/totalspanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace BasketTest {

namespace {

using Session::DialogButton;
using Session::DialogKind;

class Onay : public BasketFixture
{
protected:
    // Signs in again on every call and keeps the session in m_sbilgi, so a test can compare the
    // summary with the signed-in user's names. The dialog shares the fixture's connection, and the
    // defaults are a total of "1.234,50" and no warning text.
    std::unique_ptr<Basket::ONAYSIP> openOnay(const QString &toplam = u"1.234,50"_s, const QString &uyari = QString())
    {
        m_sbilgi = signIn(false);
        return std::make_unique<Basket::ONAYSIP>(toplam, m_sbilgi, uyari, *m_bagc);
    }

    // Matches the caption exactly and clicks through QTest, so the group reacts as it would to a
    // real mouse click. An unknown caption is a non-fatal failure, so the expectations that follow
    // still run and report what the missing choice caused.
    static void chooseCargoType(Basket::ONAYSIP &w, const QString &caption)
    {
        for (QAbstractButton *b : w.kargoTurleri()->buttons()) {
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no cargo type " << caption.toStdString();
    }

    // Collects the text of every recorded dialog in the order shown and flags any that is not a
    // warning, since the checks behind "Evet" should only ever warn.
    QStringList warnings() const
    {
        QStringList out;
        for (const Session::DialogRequest &r : m_answerer.shown()) {
            EXPECT_EQ(r.kind, DialogKind::Warning);
            out.append(r.text);
        }
        return out;
    }
};

TEST_F(Onay, OpensWithTheSecondDeliveryOptionAndNoCargoType)
{
    auto w = openOnay(u"165,55"_s, u"Vadesi geçmiş bakiyeniz var"_s);
    QStringList delivery;
    for (QAbstractButton *b : w->teslimDurumu()->buttons())
        delivery.append(b->text());
    EXPECT_EQ(delivery, (QStringList{u"Depodan Teslim Alınacak"_s, u"Kargo ile Gönderilsin"_s,
                                     u"Servis Aracımızla Gönderilsin"_s}));
    // Id 1 is the second of the three options listed above, the one the dialog opens with.
    EXPECT_EQ(w->teslimDurumu()->checkedId(), 1);
    EXPECT_EQ(w->kargoTurleri()->buttons().size(), 3);
    // QButtonGroup reports -1 when no button is checked, and the carrier list stays empty until a
    // cargo type is chosen.
    EXPECT_EQ(w->kargoTurleri()->checkedId(), -1);
    EXPECT_EQ(w->kargoList()->count(), 0);
    // summaryText is checked in full here, with its padded labels and CRLF line ends, so the label
    // on the widget only needs its tail compared.
    EXPECT_EQ(Basket::ONAYSIP::summaryText(m_sbilgi, u"165,55"_s),
              u"Kullanıcı: "_s + m_sbilgi.FADI + u"\r\nCari     : "_s + m_sbilgi.FCariAdi + u"\r\nTutar    : 165,55"_s);
    EXPECT_TRUE(w->summary()->text().endsWith(u"Tutar    : 165,55"_s));
    EXPECT_EQ(w->warning()->text(), u"Vadesi geçmiş bakiyeniz var"_s);

    // The focus waits at the first cargo type (the delivery is chosen already), and Tab goes
    // through the groups as they are read, then the message, "Evet" and "Hayır".
    const QList<QAbstractButton *> teslim = w->teslimDurumu()->buttons();
    const QList<QAbstractButton *> kargo = w->kargoTurleri()->buttons();
    EXPECT_EQ(w->focusWidget(), kargo.constFirst());
    QList<QWidget *> expected;
    for (QAbstractButton *b : teslim + kargo)
        expected.append(b);
    expected << w->kargoList() << w->aciklamagir() << w->evetButton() << w->hayirButton();
    // Walks the focus chain from the first delivery button and keeps only the widgets in expected,
    // so other focusable widgets in between do not matter. The cap stops the loop if the chain
    // never comes back to its start, and it still allows a full match because expected holds 3 + 3
    // + 4 = 10 widgets.
    QList<QWidget *> chain{teslim.constFirst()};
    for (QWidget *next = teslim.constFirst()->nextInFocusChain(); next != teslim.constFirst() && chain.size() < 10;
         next = next->nextInFocusChain()) {
        if (expected.contains(next))
            chain.append(next);
    }
    EXPECT_EQ(chain, expected);
    // Tab leaves the message box for "Evet"; it writes no tab into the message.
    w->show();
    w->aciklamagir()->setFocus();
    QTest::keyClick(w->aciklamagir(), Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), w->evetButton());
    EXPECT_TRUE(w->aciklamagir()->toPlainText().isEmpty());
}

TEST_F(Onay, TheNextOrderOffersTheChoicesConfirmedLast)
{
    QString carrier;
    {
        // The inner block destroys the first dialog before the second opens, so the second can
        // learn the choices only from what was stored when "Evet" was pressed.
        auto w = openOnay();
        w->show();
        QTest::mouseClick(w->teslimDurumu()->button(2), Qt::LeftButton);
        chooseCargoType(*w, u"Anlaşmalı Ambar"_s);
        ASSERT_TRUE(w->choicesComplete());
        // The carrier's text is captured here because the list is filled from the server, so the
        // test does not name it.
        carrier = w->kargoList()->currentText();
        QTest::mouseClick(w->evetButton(), Qt::LeftButton);
        ASSERT_EQ(w->result(), QDialog::Accepted);
    }
    auto again = openOnay();
    EXPECT_EQ(again->teslimDurumu()->checkedId(), 2);
    ASSERT_GE(again->kargoTurleri()->checkedId(), 0);
    EXPECT_EQ(again->kargoTurleri()->checkedButton()->text(), u"Anlaşmalı Ambar"_s);
    EXPECT_EQ(again->kargoList()->currentText(), carrier);
    EXPECT_EQ(again->focusWidget(), again->evetButton()) << "Enter sends as last time";

    // Another user on this computer starts with the defaults.
    Basket::rememberChoices(u"BASKASI"_s, {1, 1, 1});
    // Choices stored under another user name leave this user's own stored choice in place, so the
    // dialog still opens with delivery id 2.
    auto fresh = openOnay();
    EXPECT_EQ(fresh->teslimDurumu()->checkedId(), 2) << "this user's own choice, not the other's";
}

TEST_F(Onay, CarrierListFollowsTheCargoType)
{
    auto w = openOnay();
    w->show();
    // One carrier: chosen at once, with its note.
    chooseCargoType(*w, u"Anlaşmalı Ambar"_s);
    EXPECT_EQ(w->kargoList()->count(), 2);
    // Index 0 is a blank entry made of one space; it stays in the list even when the only carrier
    // is preselected at index 1.
    EXPECT_EQ(w->kargoList()->itemText(0), u" "_s);
    EXPECT_EQ(w->kargoList()->currentText(), u"Horoz Lojistik"_s);
    EXPECT_EQ(w->uyarikargo()->text(), u"Ambar teslimi 2-3 iş günü sürer."_s);
    // Two carriers: the blank entry and no note until one is picked.
    chooseCargoType(*w, u"Gönderici Ödemeli"_s);
    EXPECT_EQ(w->kargoList()->count(), 3);
    // With two carriers the blank entry stays current, so no carrier counts as chosen and no note
    // is shown.
    EXPECT_EQ(w->kargoList()->currentIndex(), 0);
    EXPECT_TRUE(w->uyarikargo()->text().isEmpty());
    w->kargoList()->setCurrentIndex(2);
    EXPECT_EQ(w->kargoList()->currentText(), u"Sürat Kargo"_s);
    EXPECT_EQ(w->uyarikargo()->text(), u"Kargo ücreti faturaya eklenir."_s);
    // Going back to the blank entry clears the note again.
    w->kargoList()->setCurrentIndex(0);
    EXPECT_TRUE(w->uyarikargo()->text().isEmpty());
}

TEST_F(Onay, EvetChecksTheThreeChoicesInOrder)
{
    auto w = openOnay();
    w->show();
    // Nothing chosen at all: only the first check speaks.
    w->teslimDurumu()->setExclusive(false);
    w->teslimDurumu()->checkedButton()->setChecked(false);
    w->teslimDurumu()->setExclusive(true);
    // Only the first missing choice is reported: the checks stop at the first one that fails, and
    // the dialog stays open.
    QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    EXPECT_EQ(warnings(), QStringList{u"Lütfen Teslim Durumu Seçiniz !"_s});
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_TRUE(w->isVisible());

    m_answerer.clear();
    // click() toggles the button and fires its signals without needing a mouse position.
    w->teslimDurumu()->button(0)->click();
    QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    EXPECT_EQ(warnings(), QStringList{u"Lütfen Kargo Türünü Seçiniz !"_s});

    // A carrier picked, then another cargo type: the choice is gone.
    m_answerer.clear();
    chooseCargoType(*w, u"Alıcı Ödemeli"_s);
    w->kargoList()->setCurrentIndex(2);
    // Switching the cargo type rebuilds the carrier list, so the carrier picked under the previous
    // type is lost. The expected warning has two spaces between its words, and the comparison is
    // exact.
    chooseCargoType(*w, u"Gönderici Ödemeli"_s);
    QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    EXPECT_EQ(warnings(), QStringList{u"Lütfen Kargo  Seçiniz !"_s});
    EXPECT_TRUE(w->isVisible());

    m_answerer.clear();
    // Index 1 is the first real carrier of "Gönderici Ödemeli", after the blank entry.
    w->kargoList()->setCurrentIndex(1);
    QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    // With all three choices made, no warning appears and the dialog closes as accepted.
    EXPECT_TRUE(m_answerer.shown().isEmpty());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->td(), 1);
    EXPECT_EQ(w->kt(), 2);
    EXPECT_EQ(w->KN(), 4); // Yurtiçi Kargo of "Gönderici Ödemeli"
}

// Enter sends the order only once the three choices are made, and never from the message box
// or from "Hayır".
TEST_F(Onay, EnterPressesEvetOnceEveryChoiceIsMade)
{
    enum class Focus { Delivery, Carrier, Message, Hayir };
    enum class Outcome { StaysOpen, Accepted, Rejected };
    struct Case
    {
        const char *what;
        bool chooseCargo;
        Focus focus;
        Outcome outcome;
    };
    // One row for each focus position, with and without a cargo type; each case builds its own
    // dialog.
    const Case cases[] = {
        {"no cargo type yet", false, Focus::Delivery, Outcome::StaysOpen},
        {"all chosen, on a delivery option", true, Focus::Delivery, Outcome::Accepted},
        {"all chosen, on the carrier list", true, Focus::Carrier, Outcome::Accepted},
        {"all chosen, in the message box", true, Focus::Message, Outcome::StaysOpen},
        {"all chosen, on Hayır", true, Focus::Hayir, Outcome::Rejected},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the case's description to every failure reported inside this loop
        // pass.
        SCOPED_TRACE(c.what);
        m_answerer.clear();
        // The previous case's dialog is destroyed when its unique_ptr goes out of scope at the end
        // of the loop pass, so each case starts clean.
        auto w = openOnay();
        w->show();
        // Waits until the window is really exposed, so setFocus and the Return key reach the
        // chosen widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        if (c.chooseCargo)
            chooseCargoType(*w, u"Anlaşmalı Ambar"_s); // its single carrier is chosen with it
        // "Evet" becomes the default button only when every choice is made, and QDialog sends
        // Return to its default button.
        EXPECT_EQ(w->evetButton()->isDefault(), c.chooseCargo);
        // Both sides of a conditional operator need one common type; the casts bring the combo box
        // and the text edit to QWidget*, which the button pointers also convert to.
        QWidget *focus = c.focus == Focus::Delivery  ? w->teslimDurumu()->checkedButton()
                         : c.focus == Focus::Carrier ? static_cast<QWidget *>(w->kargoList())
                         : c.focus == Focus::Message ? static_cast<QWidget *>(w->aciklamagir())
                                                     : w->hayirButton();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_TRUE(m_answerer.shown().isEmpty()) << "Enter warns of nothing";
        EXPECT_EQ(w->isVisible(), c.outcome == Outcome::StaysOpen);
        if (c.outcome != Outcome::StaysOpen) {
            EXPECT_EQ(w->result(), c.outcome == Outcome::Accepted ? QDialog::Accepted : QDialog::Rejected);
        }
        // The message box takes Return itself and inserts a newline, which is why the dialog stays
        // open in that case.
        if (c.focus == Focus::Message) {
            EXPECT_EQ(w->aciklamagir()->toPlainText(), u"\n"_s);
        }
    }
}

TEST_F(Onay, GonderWithNothingSelectedOpensNoWindowUnlessTheUserTicksEveryLine)
{
    Basket::SepetView &view = openView();
    // Before any load the view has no lines, so the only response is the "nothing to send"
    // warning.
    QTest::mouseClick(view.gonderButton(), Qt::LeftButton); // never loaded
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown().first().text, u"Gönderilecek Parça Yok "_s);
    EXPECT_EQ(m_answerer.shown().first().kind, DialogKind::Warning);

    addDirectly(part(30), 1);
    addDirectly(part(29), 1);
    loadView();
    // Runs twice on the same loaded basket, first answering No to the question and then Yes, so
    // the server's SEC values show both outcomes.
    for (const bool tick : {false, true}) {
        m_answerer.clear();
        m_answerer.enqueue(tick ? DialogButton::Yes : DialogButton::No);
        // The handler rejects the confirmation, so no order is placed in either pass; ran() shows
        // whether the dialog opened at all.
        OnModal<Basket::ONAYSIP> confirmation([](Basket::ONAYSIP *w) { w->reject(); });
        QTest::mouseClick(view.gonderButton(), Qt::LeftButton); // loaded, nothing ticked
        ASSERT_EQ(m_answerer.shown().size(), 1);
        EXPECT_EQ(m_answerer.shown().first().text, Basket::untickedBasketText());
        EXPECT_EQ(m_answerer.shown().first().kind, DialogKind::Question);
        EXPECT_EQ(confirmation.ran(), tick) << "the confirmation opens only once the lines are ticked";
        const Protocol::ClientTable basket = serverBasket();
        const int sec = basket.columnIndex(u"SEC");
        ASSERT_EQ(basket.rowCount(), 2);
        for (int row = 0; row < basket.rowCount(); ++row)
            EXPECT_EQ(basket.number(row, sec), tick ? 1.0 : 0.0) << "ticked on the server too";
    }
}

TEST_F(Onay, GonderPlacesTheSelectedLinesAsOneOrder)
{
    Basket::SepetView &view = openView();
    const Catalogue::StockRow a = part(31), b = part(32), c = part(33);
    for (const Catalogue::StockRow &p : {a, b, c})
        addDirectly(p, 2);
    loadView();
    // Ticks lines a and c through the SEC cell and leaves b unticked, so the order must hold
    // exactly two lines.
    for (const Catalogue::StockRow &p : {a, c}) {
        focusCell(Basket::basketRowOfPart(view.sepet(), p.stokno), u"SEC"_s);
        view.toggleOrChange();
    }
    // The grand total is read before sending, so it can be compared with the tail of the dialog's
    // summary.
    const QString toplam = view.totals()->geneltoplaml()->text();
    QString summary;
    // The handler acts as the user: it picks the cargo type, types a message and presses "Evet",
    // all while the dialog is modal.
    OnModal<Basket::ONAYSIP> user([&](Basket::ONAYSIP *w) {
        summary = w->summary()->text();
        chooseCargoType(*w, u"Anlaşmalı Ambar"_s);
        w->aciklamagir()->setFocus();
        w->aciklamagir()->insertPlainText(u"Öğleden önce lütfen"_s);
        QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view.gonderButton(), Qt::LeftButton);
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(summary.endsWith(u"Tutar    : "_s + toplam));
    ASSERT_EQ(m_answerer.shown().size(), 1);
    const QString sent = m_answerer.shown().first().text;
    EXPECT_EQ(m_answerer.shown().first().kind, DialogKind::Information);
    // The basket was fetched again: only the line not ticked is left, and the badge and the
    // totals say so at once.
    ASSERT_EQ(view.sepet().rowCount(), 1);
    EXPECT_EQ(Basket::basketRowOfPart(view.sepet(), b.stokno), 0);
    EXPECT_EQ(m_caption, u"1=Sepet"_s);
    ASSERT_EQ(view.sepet().number(0, view.sepet().columnIndex(u"SEC")), 0);
    // The one line left has SEC 0, and the grand total shows "0,00".
    EXPECT_EQ(view.totals()->geneltoplaml()->text(), u"0,00"_s);

    // The customer's newest order is the one with the highest idno.
    QSqlQuery order = sql(u"SELECT idno, teslim, kargo_turu, kargo, aciklama FROM siparisler WHERE carino = ?"
                          u" ORDER BY idno DESC LIMIT 1"_s,
                          {m_sbilgi.FCARINO});
    ASSERT_TRUE(order.next());
    // The message names the order the server has just stored.
    EXPECT_EQ(sent, u"Siparişiniz Gönderildi !\r\nSipariş No: "_s + order.value(0).toString());
    EXPECT_EQ(order.value(1).toInt(), 2);
    EXPECT_EQ(order.value(2).toInt(), 3);
    EXPECT_EQ(order.value(3).toInt(), 6);
    EXPECT_EQ(order.value(4).toString(), u"Öğleden önce lütfen"_s);
    QSqlQuery lines = sql(u"SELECT stokno FROM siparis_satirlari WHERE idno = ? ORDER BY stokno"_s, {order.value(0)});
    QList<int> ordered;
    while (lines.next())
        ordered.append(lines.value(0).toInt());
    // Both lists are sorted, so the order in which the lines were ticked or stored does not
    // matter.
    QList<int> expected{a.stokno, c.stokno};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ordered, expected);
}

TEST_F(Onay, ARefusedOrderSaysSoAndLeavesTheBasketAsShown)
{
    Basket::SepetView &view = openView();
    addDirectly(part(34), 1);
    loadView();
    focusCell(0, u"SEC"_s);
    view.toggleOrChange();
    // Meanwhile the line was taken out of the order elsewhere: the server has nothing to order.
    const qint32 sirano = qRound(view.sepet().number(0, view.sepet().columnIndex(u"SIRANO")));
    // Clears the tick on the server only, so the view still shows the line ticked while the server
    // has nothing to order.
    setSec(sirano, 0);
    // Counts the server calls made by name from this point on.
    CallCounter calls;
    OnModal<Basket::ONAYSIP> user([&](Basket::ONAYSIP *w) {
        chooseCargoType(*w, u"Anlaşmalı Ambar"_s);
        QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view.gonderButton(), Qt::LeftButton);
    ASSERT_TRUE(user.ran());
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown().first().text, Basket::failedOrderText());
    EXPECT_EQ(m_answerer.shown().first().kind, DialogKind::Error);
    EXPECT_EQ(calls.count(u"SiparisKaydet"_s), 1);
    // After a refusal the basket is not fetched again, so the view keeps the row it showed.
    EXPECT_EQ(calls.count(u"SepetVer2"_s), 0);
    EXPECT_EQ(view.sepet().rowCount(), 1);
}

TEST_F(Onay, AnOrderThatCannotReachTheServerCountsAsFailed)
{
    Basket::SepetView &view = openView();
    addDirectly(part(36), 1);
    loadView();
    focusCell(0, u"SEC"_s);
    view.toggleOrChange();
    // The port is kept so it can be put back before the server's basket is read.
    const QString port = m_bagc->params().port;
    OnModal<Basket::ONAYSIP> user([&](Basket::ONAYSIP *w) {
        chooseCargoType(*w, u"Anlaşmalı Ambar"_s);
        // The server goes out of reach between the choice and the order.
        m_bagc->setPort(u"1"_s);
        QTest::mouseClick(w->evetButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view.gonderButton(), Qt::LeftButton);
    ASSERT_TRUE(user.ran());
    // The connection failure comes just before the failed-order message, and earlier dialogs may
    // come before both.
    ASSERT_GE(m_answerer.shown().size(), 2);
    EXPECT_EQ(m_answerer.shown().at(m_answerer.shown().size() - 2).text, Session::connectionFailureText());
    EXPECT_EQ(m_answerer.shown().last().text, Basket::failedOrderText());
    m_bagc->setPort(port);
    // The server still holds the line, and the view keeps it too.
    EXPECT_EQ(serverBasket().rowCount(), 1);
    EXPECT_EQ(view.sepet().rowCount(), 1);
}

TEST_F(Onay, HayirSendsNothing)
{
    Basket::SepetView &view = openView();
    addDirectly(part(35), 1);
    loadView();
    focusCell(0, u"SEC"_s);
    view.toggleOrChange();
    CallCounter calls;
    // After "Hayır" no save call is made, no message is shown and the basket stays on the server.
    OnModal<Basket::ONAYSIP> user([](Basket::ONAYSIP *w) { QTest::mouseClick(w->hayirButton(), Qt::LeftButton); });
    QTest::mouseClick(view.gonderButton(), Qt::LeftButton);
    ASSERT_TRUE(user.ran());
    EXPECT_EQ(calls.count(u"SiparisKaydet"_s), 0);
    EXPECT_TRUE(m_answerer.shown().isEmpty());
    EXPECT_EQ(serverBasket().rowCount(), 1);
}

// Options this server does not list by default: one delivery option, two carriers of one name.
TEST_F(Onay, ASingleDeliveryOptionIsChosenAndTheFirstOfTwoNamesakesIsSent)
{
    // Adds a cargo type 90 with two carriers that share one name, 901 and 902, each with its own
    // note.
    sql(u"INSERT INTO kargo_turleri (id, adi, sira) VALUES (90, 'Deneme Türü', 90)"_s);
    sql(u"INSERT INTO kargolar (sirano, kargo_turu, adi, uyari, sira) VALUES"
        u" (901, 90, 'Aynı Kargo', 'birinci', 1), (902, 90, 'Aynı Kargo', 'ikinci', 2)"_s);
    {
        auto w = openOnay();
        w->show();
        chooseCargoType(*w, u"Deneme Türü"_s);
        EXPECT_EQ(w->kargoList()->count(), 3);
        // Index 2 is the second namesake, yet its note reads "birinci" and 901 is the carrier
        // sent: with two carriers of one name, the first one is used.
        w->kargoList()->setCurrentIndex(2);
        EXPECT_EQ(w->uyarikargo()->text(), u"birinci"_s);
        QTest::mouseClick(w->evetButton(), Qt::LeftButton);
        EXPECT_EQ(w->KN(), 901);
    }
    sql(u"DELETE FROM kargolar WHERE kargo_turu = 90"_s);
    sql(u"DELETE FROM kargo_turleri WHERE id = 90"_s);

    // Only one delivery option listed while this part runs.
    QSqlQuery saved = sql(u"SELECT id, adi, sira FROM teslim_sekilleri WHERE id <> 3"_s);
    // Every delivery option except id 3 is saved and deleted here, then put back at the end, so
    // other tests see the full table.
    QList<QVariantList> others;
    while (saved.next())
        others.append({saved.value(0), saved.value(1), saved.value(2)});
    sql(u"DELETE FROM teslim_sekilleri WHERE id <> 3"_s);
    {
        auto w = openOnay();
        // With a single option listed, its button, id 0, is checked when the dialog opens.
        EXPECT_EQ(w->teslimDurumu()->buttons().size(), 1);
        EXPECT_EQ(w->teslimDurumu()->checkedId(), 0);
    }
    // std::as_const keeps the range-for from detaching the QList.
    for (const QVariantList &row : std::as_const(others))
        sql(u"INSERT INTO teslim_sekilleri (id, adi, sira) VALUES (?, ?, ?)"_s, row);
}

} // namespace

} // namespace BasketTest
