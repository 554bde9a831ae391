// The notices of the main window against a real varsel-appserver: what the start-up task
// shows (ticker, banners, badges, the opening advertisements), the announcements tab and the
// search-key action, and a server that cannot be reached.

#include "tests/client/app/mainwindow_fixture.h"

#include "client/app/notices_wiring.h"
#include "client/app/searchbar.h"
#include "client/notices/acilisreklam.h"
#include "client/notices/duyurularview.h"
#include "client/notices/gifbanner.h"
#include "client/server/callpatterns.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/realtimemarquee.h"
#include "testpictures.h"

#include <QLabel>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace NoticesTest {
namespace {

using namespace Qt::StringLiterals;
using App::TabId;
using AppTest::waitFor;

// A banner picture wider than the window (the server sends any picture up to 4096 pixels
// wide) is shown centred with its sides cut: it never makes the window wider, which on a
// maximised window would push its right edge, buttons and all, past the screen.
TEST(UpperBanner, APictureWiderThanTheWindowNeverWidensIt)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *banner = new ::Notices::GifBanner;
    layout->addWidget(banner);
    window.resize(800, 200);
    window.show();
    QImage wide(3000, 60, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    ASSERT_TRUE(banner->showPicture(encoded(wide, "PNG")));
    QCoreApplication::processEvents();
    EXPECT_EQ(banner->height(), 60);
    EXPECT_LT(window.minimumSizeHint().width(), 800);
    EXPECT_EQ(window.width(), 800);
    // The picture is there, centred: the banner's middle shows it.
    const QImage shown = banner->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 30), QColor(Qt::darkBlue));
}

class NoticesOnMainWindow : public AppTest::MainWindow
{
protected:
    void TearDown() override
    {
        App::setOpeningAdvertsShown(false);
        AppTest::MainWindow::TearDown();
    }

    template<typename T> T call(App::TForm1 &form, auto body)
    {
        Server::Connection copy = form.bagc().copy();
        auto result = Server::callOnOwnCopy(copy, false, body);
        EXPECT_TRUE(result.has_value());
        return result ? T(*result) : T();
    }

    static ::Notices::acilisreklam *advertWindow()
    {
        return qobject_cast<::Notices::acilisreklam *>(QApplication::activeModalWidget());
    }
};

TEST_F(NoticesOnMainWindow, StartupShowsTickerBannersBadgesAndTheOpeningAdverts)
{
    App::setOpeningAdvertsShown(true);
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    form->show();
    const App::NoticeWidgets widgets = App::noticeWidgets(*form);
    ASSERT_TRUE(widgets.kayanyazi && widgets.RealTimeMarquee1 && widgets.upperBanner && widgets.duyurular);

    // The ticker holds the server's text as simple HTML and scrolls.
    const QString ticker =
        call<QString>(*form, [](Server::TServerMethods1Client &proxy) { return proxy.KayanYaziGetir(); });
    ASSERT_FALSE(ticker.isEmpty());
    ASSERT_EQ(widgets.kayanyazi->count(), 1);
    EXPECT_EQ(widgets.kayanyazi->item(0).Text(), ticker);
    EXPECT_EQ(widgets.kayanyazi->item(0).Style(), Marquee::TMarqueeStyle::msHTML);
    EXPECT_TRUE(widgets.kayanyazi->Active());
    EXPECT_TRUE(widgets.kayanyazi->isTimerRunning());
    EXPECT_EQ(widgets.kayanyazi->height(), 40);

    // The upper banner animates at its picture's height; the lower one scrolls its bitmap above
    // the ticker.
    EXPECT_EQ(widgets.upperBanner->height(), 60);
    EXPECT_TRUE(widgets.upperBanner->isAnimating());
    EXPECT_EQ(widgets.upperBanner->frameCount(), 2);
    EXPECT_TRUE(widgets.RealTimeMarquee1->isVisible());
    EXPECT_TRUE(widgets.RealTimeMarquee1->Active());
    EXPECT_EQ(widgets.RealTimeMarquee1->height(), 36);
    EXPECT_EQ(form->tickerStrip()->height(), 36 + 40);
    EXPECT_EQ(widgets.RealTimeMarquee1->item(0).size(), QSize(1200, 36));

    // The badges carry the server's counts.
    Protocol::TSonucBilgisi record = form->sbilgi();
    const Protocol::ClientTable badges = call<Protocol::ClientTable>(
        *form, [record](Server::TServerMethods1Client &proxy) { return proxy.BalonGetir(record); });
    ASSERT_EQ(badges.rowCount(), 1);
    EXPECT_EQ(form->tabs()->caption(TabId::Sepet), QString::number(badges.integer(0, 0)) + u"=Sepet"_s);
    EXPECT_EQ(form->tabs()->caption(TabId::YeniStoklar), QString::number(badges.integer(0, 1)) + u"=Yeni Stoklar"_s);
    EXPECT_EQ(form->tabs()->caption(TabId::KampanyaliStoklar),
              QString::number(badges.integer(0, 2)) + u"=Kampanyalı"_s);
    EXPECT_EQ(form->tabs()->caption(TabId::Duyurular), u"4=Duyurular"_s);
    EXPECT_GT(badges.integer(0, 1), 0);

    // The opening advertisements: one after the other, stopping at both ends.
    EXPECT_EQ(form->acilisadet(), 3);
    ASSERT_TRUE(waitFor([] { return advertWindow() && !advertWindow()->isLoading(); }));
    ::Notices::acilisreklam *adverts = advertWindow();
    EXPECT_EQ(adverts->Label2()->text(), u"1 / 3"_s);
    EXPECT_EQ(adverts->Label1()->text(), u"Hoş Geldiniz"_s);
    EXPECT_FALSE(adverts->cxImage1()->pixmap().isNull());
    // The zoom bar scales the picture from its fitted size, and back.
    const QSize fitted = adverts->cxImage1()->pixmap().size();
    for (const auto &[percent, expected] :
         {std::pair{200, fitted * 2}, std::pair{50, fitted / 2}, std::pair{100, fitted}}) {
        adverts->zoomBar()->setValue(percent);
        // Scaled on a worker: the picture comes a moment later, and the window waits for nothing.
        ASSERT_TRUE(waitFor([adverts] { return !adverts->isScaling(); }));
        const QSize difference = adverts->cxImage1()->pixmap().size() - expected;
        EXPECT_LE(std::abs(difference.width()), 1) << percent;
        EXPECT_LE(std::abs(difference.height()), 1) << percent;
    }
    // The next advertisement keeps the zoom: its load ends once its scaled picture shows.
    adverts->zoomBar()->setValue(50);
    ASSERT_TRUE(waitFor([adverts] { return !adverts->isScaling(); }));
    adverts->Button2()->click();
    ASSERT_TRUE(waitFor([adverts] { return !adverts->isLoading(); }));
    EXPECT_EQ(adverts->Label2()->text(), u"2 / 3"_s);
    EXPECT_LE(std::abs(adverts->cxImage1()->pixmap().width() - fitted.width() / 2), 1);
    QTest::keyClick(adverts, Qt::Key_Left);
    ASSERT_TRUE(waitFor([adverts] { return !adverts->isLoading(); }));
    adverts->zoomBar()->setValue(100);
    ASSERT_TRUE(waitFor([adverts] { return !adverts->isScaling(); }));
    EXPECT_EQ(adverts->cxImage1()->pixmap().size(), fitted);
    QTest::keyClick(adverts, Qt::Key_Left);
    EXPECT_EQ(adverts->position().sirasi, 1);
    for (int i = 0; i < 4; ++i) {
        adverts->Button2()->click();
        ASSERT_TRUE(waitFor([adverts] { return !adverts->isLoading(); }));
    }
    EXPECT_EQ(adverts->Label2()->text(), u"3 / 3"_s);
    EXPECT_EQ(adverts->Label1()->text(), u"Amortisör"_s);
    QTest::keyClick(adverts, Qt::Key_Left);
    ASSERT_TRUE(waitFor([adverts] { return !adverts->isLoading(); }));
    EXPECT_EQ(adverts->Label2()->text(), u"2 / 3"_s);
    EXPECT_EQ(adverts->arama(), u"#KAMPANYA#"_s);
    // A click on the picture with a key closes the window and shows the campaign list.
    QTest::mouseClick(adverts->cxImage1(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return advertWindow() == nullptr; }));
    EXPECT_EQ(form->tabs()->current(), TabId::KampanyaliStoklar);
}

TEST_F(NoticesOnMainWindow, AnnouncementsShowTheirPicturesAndLeadWhereTheirKeysSay)
{
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    form->show();
    ::Notices::DuyurularView *view = App::noticeWidgets(*form).duyurular;
    ASSERT_TRUE(view);
    QSignalSpy loaded(view, &::Notices::DuyurularView::loadFinished);
    form->tabs()->setCurrent(TabId::Duyurular);
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    ASSERT_EQ(view->model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(view->model()->row(row).picture.size(), QSize(605, 405)) << row;
    EXPECT_EQ(view->view()->rowHeight(0), 405);
    EXPECT_EQ(view->view()->columnWidth(0), 605);
    EXPECT_TRUE(view->view()->isColumnHidden(1));
    EXPECT_TRUE(view->view()->isColumnHidden(2));

    auto doubleClickRow = [view](int row) {
        const QModelIndex index = view->model()->index(row, 0);
        view->view()->scrollTo(index);
        const QPoint at = view->view()->visualRect(index).center();
        QTest::mouseClick(view->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->view()->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClickRow(0);
    EXPECT_EQ(form->tabs()->current(), TabId::KampanyaliStoklar);
    form->tabs()->setCurrent(TabId::Duyurular);
    ASSERT_TRUE(loaded.wait(30000));
    doubleClickRow(1);
    EXPECT_EQ(form->tabs()->current(), TabId::YeniStoklar);
    form->tabs()->setCurrent(TabId::Duyurular);
    ASSERT_TRUE(loaded.wait(30000));
    // Any other key is searched in the catalogue as it stands (the stock list is not wired in
    // this window, so the search box shows it).
    doubleClickRow(2);
    EXPECT_EQ(form->searchBar()->araedit()->text(), u"FREN BALATASI"_s);

    // Directly: a blank key does nothing; a key with a blank before it is not recognised.
    form->tabs()->setCurrent(TabId::Sepet);
    App::applySearchKey(*form, u"   "_s);
    EXPECT_EQ(form->tabs()->current(), TabId::Sepet);
    App::applySearchKey(*form, u" #KAMPANYA#"_s);
    EXPECT_EQ(form->tabs()->current(), TabId::Sepet);
    EXPECT_EQ(form->searchBar()->araedit()->text(), u" #KAMPANYA#"_s);
    App::applySearchKey(*form, u"#YENİ#"_s);
    EXPECT_EQ(form->tabs()->current(), TabId::YeniStoklar);
}

TEST_F(NoticesOnMainWindow, TheAdvertWindowClosesOnAnyOtherKeyAndSaysWhenTheServerIsAway)
{
    auto form = signIn(3);
    ASSERT_TRUE(form->signedIn());
    {
        ::Notices::acilisreklam adverts(form.get(), form->sbilgi(), form->bagc());
        QSignalSpy loaded(&adverts, &::Notices::acilisreklam::loadFinished);
        adverts.start();
        adverts.show();
        ASSERT_TRUE(loaded.wait(30000));
        QTest::keyClick(&adverts, Qt::Key_Escape);
        EXPECT_EQ(adverts.result(), QDialog::Rejected);
        EXPECT_FALSE(adverts.isVisible());
    }
    {
        ::Notices::acilisreklam adverts(form.get(), form->sbilgi(), form->bagc());
        QSignalSpy loaded(&adverts, &::Notices::acilisreklam::loadFinished);
        adverts.start();
        adverts.show();
        ASSERT_TRUE(loaded.wait(30000));
        // The first advertisement has no key: a click on it closes the window and does nothing.
        QTest::mouseClick(adverts.cxImage1(), Qt::LeftButton);
        EXPECT_EQ(adverts.result(), QDialog::Rejected);
    }
    // A server that does not answer: the failure is said, the buttons come back, nothing changes.
    Server::Connection away = form->bagc().copy();
    away.setHostName(u"127.0.0.1"_s);
    away.setPort(u"1"_s);
    m_answerer.clear();
    ::Notices::acilisreklam adverts(form.get(), form->sbilgi(), away);
    QSignalSpy loaded(&adverts, &::Notices::acilisreklam::loadFinished);
    adverts.start();
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(adverts.Button1()->isEnabled());
    EXPECT_TRUE(adverts.Button2()->isEnabled());
    EXPECT_TRUE(adverts.Label1()->text().isEmpty());
    EXPECT_TRUE(adverts.cxImage1()->pixmap().isNull());
    ASSERT_FALSE(m_answerer.shown().isEmpty());
    EXPECT_EQ(m_answerer.shown().constLast().text, Session::connectionFailureText());
    EXPECT_EQ(adverts.position().adet, 0);
    adverts.next();
    EXPECT_EQ(adverts.position().sirasi, 1);
}

} // namespace
} // namespace NoticesTest
