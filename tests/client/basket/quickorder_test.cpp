// The quick order against the real server: a mixed list resolved on worker connections, the
// ready lines added, ticked and read back with SepetVer2, nothing added twice on a second
// press; the server dropping half-way through the additions; the reorder's flags on a
// repriced and on a removed part.

#include "basketfixture.h"

#include "client/basket/quickorderwindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <csignal>

namespace BasketTest {

namespace {

using Basket::LineState;
using Session::DialogButton;

class QuickOrder : public BasketFixture
{
protected:
    void TearDown() override
    {
        m_window.reset();
        BasketFixture::TearDown();
    }

    Basket::QuickOrderWindow &openWindow()
    {
        Basket::QuickOrderHost host;
        host.bagc = m_bagc.get();
        host.sbilgi = &m_sbilgi;
        host.reloadBasket = [this] { ++m_reloads; };
        m_window = std::make_unique<Basket::QuickOrderWindow>(std::move(host));
        m_window->show();
        return *m_window;
    }

    void waitResolved()
    {
        ASSERT_TRUE(waitFor([this] { return !m_window->isBusy(); }, 60000));
    }

    void pressAdd()
    {
        bool done = false;
        QObject::connect(m_window.get(), &Basket::QuickOrderWindow::added, m_window.get(), [&done] { done = true; });
        m_window->addToBasket();
        ASSERT_TRUE(waitFor([&done] { return done; }, 60000));
    }

    // The parts a list names: in stock, with a package of one, unless a test changes it.
    std::vector<Catalogue::StockRow> parts(int from, int count)
    {
        std::vector<Catalogue::StockRow> out;
        for (int i = from; i < from + count; ++i) {
            out.push_back(part(i));
            sql(u"UPDATE stoklar SET koliadet = 1, durum = 1 WHERE stokno = ?"_s, {out.back().stokno});
        }
        return out;
    }

    std::vector<LineState> states() const
    {
        std::vector<LineState> out;
        for (const Basket::QuickOrderItem &item : m_window->items())
            out.push_back(item.state);
        return out;
    }

    std::unique_ptr<Basket::QuickOrderWindow> m_window;
    int m_reloads = 0;
};

double basketQuantity(const Protocol::ClientTable &t, qint32 stokno)
{
    const int row = Basket::basketRowOfPart(t, stokno);
    return row < 0 ? 0 : t.number(row, t.columnIndex(u"MIKTAR"));
}

TEST_F(QuickOrder, MixedListGoesInTickedOnceAndNotTwice)
{
    m_sbilgi = signIn(false);
    emptyBasket();
    const std::vector<Catalogue::StockRow> p = parts(20, 5);
    sql(u"UPDATE stoklar SET koliadet = 6 WHERE stokno = ?"_s, {p[1].stokno});
    sql(u"UPDATE stoklar SET durum = 0, durum2 = 0 WHERE stokno = ?"_s, {p[2].stokno});
    // Two parts under one OE number, as several makes of one part are.
    const QString shared = u"ORTAK-77X"_s;
    sql(u"UPDATE stoklar SET oemno = ?, arama = arama || ' ORTAK-77X ORTAK77X' WHERE stokno IN (?, ?)"_s,
        {shared, p[3].stokno, p[4].stokno});
    // The search index follows the catalogue when a server opens it.
    sql(u"DELETE FROM settings WHERE key = 'arama_dizini'"_s);
    Support::AppServer::Options options;
    options.dbUrl = s_server->dbUrl();
    Support::AppServer reindexed(options);
    ASSERT_TRUE(reindexed.ok()) << reindexed.error().toStdString();
    auto &session = Server::ServerSession::instance();
    session.setServerOverride(QString::fromStdString(reindexed.host()), reindexed.port());
    session.applyProductionValues();
    *m_bagc = Server::Connection();

    Basket::QuickOrderWindow &w = openWindow();
    // A code written with a dash and in small letters finds its part all the same.
    QString lowered = p[1].barkod.toLower();
    lowered.insert(2, u'-');
    const QString list = u"Parça Kodu;Miktar\n"_s + p[0].barkod + u";3\n"_s + lowered + u"\t7\n"_s +
                         u"YOK-BOYLE-KOD 2\n"_s + shared + u",1\n"_s + p[2].barkod + u";2\n"_s + p[0].barkod +
                         u";1\n"_s + p[1].barkod + u";beş\n"_s;
    w.checkText(list);
    waitResolved();
    ASSERT_EQ(states(),
              (std::vector<LineState>{LineState::Ready, LineState::Rounded, LineState::NotFound, LineState::Ambiguous,
                                      LineState::OutOfStock, LineState::Merged, LineState::BadQuantity}));
    EXPECT_EQ(w.items()[0].put, 4); // 3 + 1 merged
    EXPECT_EQ(w.items()[1].put, 12);
    EXPECT_EQ(w.items()[3].matches.size(), 2u);
    EXPECT_TRUE(w.summary()->text().contains(u"Eklenecek: 2"_s)) << w.summary()->text().toStdString();
    // B2B_LOOK_MS keeps the window up that long for a person (or a screenshot) to look at it.
    if (const int look = qEnvironmentVariableIntValue("B2B_LOOK_MS"); look > 0) {
        w.showMaximized();
        QTest::qWait(500);
        qInfo("B2B_LOOK: the window is up");
        QTest::qWait(look);
    }

    // The choice among the parts of the shared OE number.
    w.setChoiceQuestion([](QWidget *, const Basket::QuickOrderItem &item) { return int(item.matches.size()) - 1; });
    w.grid()->setCurrentTableRow(3);
    w.actOnCurrentLine();
    waitResolved();
    EXPECT_EQ(w.items()[3].state, LineState::Ready);
    const qint32 chosen = w.items()[3].part()->row.stokno;

    CallCounter calls;
    m_answerer.clear();
    pressAdd();
    EXPECT_EQ(calls.count(u"SepetEkle2"_s), 3);
    EXPECT_EQ(calls.count(u"SepetSecimGuncelle"_s), 3);
    EXPECT_EQ(m_reloads, 1);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_TRUE(m_answerer.shown().front().text.startsWith(u"Sepete eklenen: 3 satır (koli miktarına yuvarlanan: 1)"_s))
        << m_answerer.shown().front().text.toStdString();

    Protocol::ClientTable basket = serverBasket();
    ASSERT_EQ(basket.rowCount(), 3);
    EXPECT_EQ(basketQuantity(basket, p[0].stokno), 4);
    EXPECT_EQ(basketQuantity(basket, p[1].stokno), 12);
    EXPECT_EQ(basketQuantity(basket, chosen), 1);
    for (int row = 0; row < basket.rowCount(); ++row)
        EXPECT_EQ(basket.number(row, basket.columnIndex(u"SEC")), 1) << row;

    // Pressed again: nothing is sent, the basket stays as it is.
    calls.clear();
    m_answerer.clear();
    w.addToBasket();
    EXPECT_EQ(calls.count(u"SepetEkle2"_s), 0);
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_TRUE(m_answerer.shown().front().text.contains(u"kalmadı"_s));
    basket = serverBasket();
    EXPECT_EQ(basket.rowCount(), 3);
    EXPECT_EQ(basketQuantity(basket, p[0].stokno), 4);

    // The part out of stock goes in once the user says so, and only it.
    m_answerer.enqueue(DialogButton::Yes);
    w.grid()->setCurrentTableRow(4);
    w.actOnCurrentLine();
    EXPECT_EQ(w.items()[4].state, LineState::Ready);
    calls.clear();
    pressAdd();
    EXPECT_EQ(calls.count(u"SepetEkle2"_s), 1);
    basket = serverBasket();
    EXPECT_EQ(basket.rowCount(), 4);
    EXPECT_EQ(basketQuantity(basket, p[2].stokno), 2);

    session.setServerOverride(QString::fromStdString(s_server->host()), s_server->port());
    session.applyProductionValues();
}

TEST_F(QuickOrder, RefusedPasteAddsNothing)
{
    m_sbilgi = signIn(false);
    emptyBasket();
    Basket::QuickOrderWindow &w = openWindow();
    CallCounter calls;
    w.checkText(QString(u"X;1\n"_s).repeated(100000));
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_TRUE(m_answerer.shown().front().text.startsWith(u"Liste çok"_s));
    EXPECT_TRUE(w.items().empty());
    EXPECT_TRUE(w.editor()->toPlainText().isEmpty());
    EXPECT_TRUE(calls.calls().isEmpty());
}

// The server goes away while the lines are being added: what went in is said, and the next
// press sends only what did not.
TEST_F(QuickOrder, ServerDropHalfWayAddsNothingTwice)
{
    m_sbilgi = signIn(false);
    emptyBasket();
    const std::vector<Catalogue::StockRow> p = parts(40, 5);

    Support::AppServer::Options options;
    options.dbUrl = s_server->dbUrl();
    auto first = std::make_unique<Support::AppServer>(options);
    ASSERT_TRUE(first->ok()) << first->error().toStdString();
    auto &session = Server::ServerSession::instance();
    const auto pointAt = [&](const Support::AppServer &server) {
        session.setServerOverride(QString::fromStdString(server.host()), server.port());
        session.applyProductionValues();
        *m_bagc = Server::Connection();
    };
    pointAt(*first);

    Basket::QuickOrderWindow &w = openWindow();
    QString list;
    for (const Catalogue::StockRow &part : p)
        list += part.barkod + u"\t2\n"_s;
    w.checkText(list);
    waitResolved();
    ASSERT_EQ(w.counts().ready, 5);

    int sent = 0;
    const qint64 pid = first->pid();
    Basket::setCallObserver([&sent, pid](const QString &op) {
        if (op == u"SepetEkle2"_s && ++sent == 3)
            ::kill(pid_t(pid), SIGKILL); // the third line never reaches it
    });
    m_answerer.clear();
    pressAdd();
    Basket::setCallObserver({});
    const QList<Session::DialogRequest> shown = m_answerer.shown();
    ASSERT_FALSE(shown.isEmpty());
    const QString report = shown.back().text;
    EXPECT_TRUE(report.startsWith(u"Sunucu bağlantısı kesildi"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Sepete eklenen: 2 satır"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Gönderilemeyen: 3 satır"_s)) << report.toStdString();
    EXPECT_EQ(w.counts().added, 2);

    // The server is back (another instance on the same database); the same button again.
    pointAt(*s_server);
    m_answerer.clear();
    pressAdd();
    EXPECT_EQ(w.counts().added, 5);
    const Protocol::ClientTable basket = serverBasket();
    ASSERT_EQ(basket.rowCount(), 5);
    for (const Catalogue::StockRow &part : p)
        EXPECT_EQ(basketQuantity(basket, part.stokno), 2) << part.barkod.toStdString();
}

TEST_F(QuickOrder, ReorderFlagsRepricedAndRemovedParts)
{
    m_sbilgi = signIn(false);
    emptyBasket();
    const std::vector<Catalogue::StockRow> p = parts(60, 3);
    // An order of the three parts, placed the ordinary way.
    for (const Catalogue::StockRow &part : p)
        addDirectly(part, 2);
    for (int row = 0; row < serverBasket().rowCount(); ++row)
        setSec(qint32(serverBasket().integer(row, serverBasket().columnIndex(u"SIRANO"))), 1);
    Protocol::TSonucBilgisi copy = m_sbilgi;
    auto placed = call([&](Server::TServerMethods1Client &proxy) {
        return proxy.SiparisKaydet(copy, m_sbilgi.FCARINO, 1, 1, u"tekrar"_s, m_sbilgi.FSirano, 1);
    });
    ASSERT_TRUE(placed) << placed.error().message.toStdString();
    ASSERT_TRUE(*placed);
    const std::optional<qint32> idno = Basket::placedOrderNumber(*m_bagc, m_sbilgi);
    ASSERT_TRUE(idno);
    emptyBasket();

    // Since then one part costs 10 % more and one has left the catalogue's codes.
    sql(u"UPDATE stoklar SET fiyat = fiyat * 1.1 WHERE stokno = ?"_s, {p[1].stokno});
    sql(u"UPDATE stoklar SET barkod = 'ESKI-' || barkod, arama = 'ESKI' WHERE stokno = ?"_s, {p[2].stokno});

    Basket::QuickOrderWindow &w = openWindow();
    w.reorder(*idno);
    ASSERT_TRUE(waitFor([&w] { return !w.isBusy() && !w.items().empty(); }, 60000));
    waitResolved();
    ASSERT_EQ(w.items().size(), 3u);
    EXPECT_EQ(w.items()[0].state, LineState::Ready);
    EXPECT_EQ(w.items()[1].state, LineState::PriceChanged);
    EXPECT_TRUE(w.items()[1].note.contains(u"+10,0 %"_s)) << w.items()[1].note.toStdString();
    EXPECT_EQ(w.items()[2].state, LineState::NotFound);
    EXPECT_TRUE(w.items()[2].note.contains(u"artık"_s));

    // Nothing went in before the user confirmed.
    EXPECT_EQ(serverBasket().rowCount(), 0);
    pressAdd();
    const Protocol::ClientTable basket = serverBasket();
    EXPECT_EQ(basket.rowCount(), 2);
    EXPECT_EQ(basketQuantity(basket, p[0].stokno), 2);
    EXPECT_EQ(basketQuantity(basket, p[1].stokno), 2);
}

} // namespace

} // namespace BasketTest
