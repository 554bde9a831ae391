/*
 * Fills the main window's notices. An upper banner goes above the tab pages, and two marquees go
 * into the bottom strip. The announcements view is installed, and start-up steps are registered
 * for the ticker, both banners, the advertisement count and the tab badges. Each step fetches over
 * a copy of the connection and passes its widget work through the context's hand-off, guarding
 * each widget with a QPointer. Customer and account changes reread the badges in the background
 * and keep only the newest answer. The task's completion opens the advertisements when some exist
 * and they are enabled.
 */
#include "notices_wiring.h"

#include "mainwindow.h"
#include "searchbar.h"

#include "client/notices/acilisreklam.h"
#include "client/notices/duyurularview.h"
#include "client/notices/gifbanner.h"
#include "client/notices/hexpicture.h"
#include "client/notices/noticecalls.h"
#include "client/notices/searchkey.h"
#include "client/notices/badges.h"
#include "client/server/callpatterns.h"
#include "client/server/servermethods.h"
#include "client/server/tawait.h"
#include "client/session/uppercaseedit.h"
#include "client/widgets/realtimemarquee.h"

#include <QPointer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace App {

namespace {

constexpr int kTickerHeight = 40;
// A lower banner of fewer bytes cannot be a bitmap.
constexpr qsizetype kMinBitmapBytes = 11;

// Atomic, so it can be set from any thread; true unless setOpeningAdvertsShown turns it off.
std::atomic_bool g_advertsShown{true};

void applyBadges(TabHost &tabs, const Notices::BadgeCaptions &captions)
{
    tabs.setCaption(TabId::Sepet, captions.sepet);
    tabs.setCaption(TabId::YeniStoklar, captions.yeniler);
    tabs.setCaption(TabId::KampanyaliStoklar, captions.kampanyali);
    tabs.setCaption(TabId::Duyurular, captions.duyurular);
    tabs.setCaption(TabId::Bakiyeler, captions.bakiyeler);
}

// The badges read again for the session's customer as it is now, in the background. Only the
// newest reading is shown: an older answer arriving late (a quick second change) is dropped.
void refreshBadges(TForm1 &form)
{
    // Each call takes the next round number. Two quick changes give rounds 1 and 2; if the first
    // answer arrives after the second call, its round 1 differs from newest 2 and it is dropped.
    static quint64 newest = 0;
    const quint64 round = ++newest;
    Protocol::TSonucBilgisi record;
    // The background body works on its own copy of the record, not on the form's record.
    record.Kopyala(form.sbilgi());
    auto rows = std::make_shared<std::optional<std::vector<Notices::BadgeCaptions>>>();
    const QPointer<TForm1> window(&form);
    // One plain open, no retries and no message: a server that is away leaves the badges as they
    // were, and the next change asks again.
    Server::TAwait::create([rows, bagc = form.bagc().copy(), record = std::move(record)]() mutable {
        auto table = Server::callWithPlainOpen(
            bagc, [&record](Server::TServerMethods1Client &proxy) { return proxy.BalonGetir(std::move(record)); });
        if (table)
            *rows = Notices::badgeCaptions(*table);
    })->Await(&form, [window, rows, round] {
        // Nothing is shown when the window is gone, a newer round has started, or the call gave no
        // table.
        if (!window || round != newest || !*rows)
            return;
        for (const Notices::BadgeCaptions &captions : **rows)
            applyBadges(*window->tabs(), captions);
    });
}

Marquee::TRealTimeMarquee *makeMarquee(QWidget *parent, const QString &name)
{
    auto *marquee = new Marquee::TRealTimeMarquee(parent);
    marquee->setObjectName(name);
    marquee->setSpacing(5);
    QFont font(u"Arial"_s);
    font.setPixelSize(24);
    // Set, not inherited from the window's bold base font: the ticker's own tags say what is bold.
    font.setBold(false);
    marquee->setFont(font);
    QPalette palette = marquee->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xE6));
    palette.setColor(QPalette::WindowText, QColor(0x16, 0x32, 0x4F));
    marquee->setPalette(palette);
    return marquee;
}

// The ticker's text, as the ticker step sets it on the UI thread.
void setTickerText(Marquee::TRealTimeMarquee &kayanyazi, const QString &text)
{
    // The marquee is stopped while its items are replaced; blank text leaves it running with no
    // item.
    kayanyazi.setActive(false);
    kayanyazi.Clear();
    if (!text.trimmed().isEmpty()) {
        Marquee::TMarqueeItem &item = kayanyazi.Add();
        item.setText(text);
        item.setStyle(Marquee::TMarqueeStyle::msHTML);
    }
    kayanyazi.setActive(true);
}

void openAdverts(TForm1 &form)
{
    // The window deletes itself on close; the owner pointer guards against a main window that is
    // gone by the time it finishes.
    auto *window = new Notices::acilisreklam(&form, form.sbilgi(), form.bagc());
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TForm1> owner(&form);
    QObject::connect(window, &QDialog::finished, &form, [owner, window](int result) {
        // Only an accepted window passes its search key on, which may switch tabs or start a
        // search.
        if (owner && result == QDialog::Accepted)
            applySearchKey(*owner, window->arama());
    });
    window->start();
    // Modal for the whole program, but the start-up's completion does not wait in it.
    window->show();
}

void installSteps(TForm1 &form, StartupTask &task, const NoticeWidgets &widgets)
{
    // Every step captures QPointers, so a widget destroyed before its step's UI work is simply
    // skipped.
    const QPointer<TForm1> window(&form);
    const QPointer<Marquee::TRealTimeMarquee> kayanyazi(widgets.kayanyazi);
    const QPointer<Marquee::TRealTimeMarquee> lower(widgets.RealTimeMarquee1);
    const QPointer<Notices::GifBanner> upper(widgets.upperBanner);
    const QPointer<QWidget> bottomPanel(form.tickerStrip());

    task.setStep(StartupStep::KayanYazi, [kayanyazi](const StartupContext &context) {
        const auto text = Notices::fetchTicker(context.connectionCopy());
        if (!text)
            return;
        context.handOff([&] {
            if (kayanyazi)
                setTickerText(*kayanyazi, *text);
        });
    });

    task.setStep(StartupStep::BannerREsimAlUst, [upper](const StartupContext &context) {
        const Notices::Banner banner = Notices::fetchBanner(context.connectionCopy(), Notices::BannerKind::Upper);
        // None clears the banner and Picture shows it; any other state leaves it as it was.
        if (banner.state == Notices::Banner::State::None) {
            context.handOff([&] {
                if (upper)
                    upper->clear();
            });
        } else if (banner.state == Notices::Banner::State::Picture) {
            // A picture that cannot be read is not shown; nothing is said.
            context.handOff([&] {
                if (upper)
                    upper->showPicture(banner.bytes);
            });
        }
    });

    task.setStep(StartupStep::BannerREsimAlAlt, [lower, bottomPanel](const StartupContext &context) {
        const Notices::Banner banner = Notices::fetchBanner(context.connectionCopy(), Notices::BannerKind::Lower);
        if (banner.state == Notices::Banner::State::None) {
            context.handOff([&] {
                // With no lower banner, the bottom panel shrinks back to the ticker's height
                // alone.
                if (bottomPanel)
                    bottomPanel->setFixedHeight(kTickerHeight);
            });
            return;
        }
        // Any state but Picture, or fewer than 11 bytes, leaves the bottom strip as it is.
        if (banner.state != Notices::Banner::State::Picture || banner.bytes.size() < kMinBitmapBytes)
            return;
        // Decoded here, off the UI thread; `Image3` is the picture the marquee's item copies.
        const QImage Image3 = Notices::readPicture(banner.bytes, "BMP");
        if (Image3.isNull())
            return;
        context.handOff([&] {
            if (!lower || !bottomPanel)
                return;
            // The draw callback shares ownership of the image, so the image outlives this
            // hand-off; each call copies it into the item's bitmap.
            auto kept = std::make_shared<QImage>(Image3);
            lower->setOnDrawItem(
                [kept](Marquee::TRealTimeMarquee &, Marquee::TMarqueeItem &, QImage &bitmap) { bitmap = *kept; });
            lower->Clear();
            lower->Add().setStyle(Marquee::TMarqueeStyle::msOwnerDraw);
            // Capped at the marquee's largest item height: a 60-pixel picture under that cap gives
            // a 60-pixel marquee and a 100-pixel bottom panel.
            const int height = std::min(Image3.height(), Marquee::kMaxItemHeight);
            lower->setFixedHeight(height);
            bottomPanel->setFixedHeight(height + kTickerHeight);
            lower->show();
            lower->setActive(true);
        });
    });

    task.setStep(StartupStep::AcilisReklamAdetAl, [window](const StartupContext &context) {
        // The count is reset first, so a failed fetch leaves 0 and the completion opens no
        // advertisements.
        context.handOff([&] {
            if (window)
                window->setAcilisadet(0);
        });
        const auto count = Notices::fetchAdvertCount(context.connectionCopy());
        if (!count)
            return;
        context.handOff([&] {
            if (!window)
                return;
            window->setAcilisadet(*count);
            // A count of 3 gives the caption "3=Duyurular".
            window->tabs()->setCaption(TabId::Duyurular, QString::number(*count) + u"=Duyurular"_s);
        });
    });

    task.setStep(StartupStep::BalonYaz, [window](const StartupContext &context) {
        const auto rows = Notices::fetchBadges(context.connectionCopy(), context.record());
        if (!rows)
            return;
        // Each row is handed off on its own; as every row sets the same five captions, the last
        // row's values remain.
        for (const Notices::BadgeCaptions &captions : *rows) {
            context.handOff([&] {
                if (window)
                    applyBadges(*window->tabs(), captions);
            });
        }
    });

    task.addCompletion([window] {
        // The advertisements open only when the fetched count is not 0 and they have not been
        // turned off.
        if (window && window->acilisadet() != 0 && g_advertsShown)
            openAdverts(*window);
    });
}

} // namespace

NoticeWidgets installNotices(TForm1 &form, StartupTask &task)
{
    NoticeWidgets widgets;

    // The upper banner: between the search bar and the tab pages, 0 pixels high until it comes.
    widgets.upperBanner = new Notices::GifBanner(&form);
    // Inserted just before the tab pages; if the form's layout is not a QVBoxLayout, the banner is
    // left unplaced.
    if (auto *layout = qobject_cast<QVBoxLayout *>(form.layout()))
        layout->insertWidget(layout->indexOf(form.tabs()), widgets.upperBanner);

    // The bottom panel: the lower banner (hidden until it comes) above the ticker.
    QWidget *bottom = form.tickerStrip();
    widgets.RealTimeMarquee1 = makeMarquee(bottom, u"RealTimeMarquee1"_s);
    // The lower banner marquee starts hidden at 0 pixels; the lower-banner step gives it a height
    // and shows it.
    widgets.RealTimeMarquee1->setFixedHeight(0);
    widgets.RealTimeMarquee1->hide();
    widgets.kayanyazi = makeMarquee(bottom, u"kayanyazi"_s);
    widgets.kayanyazi->setFixedHeight(kTickerHeight);
    if (auto *layout = qobject_cast<QVBoxLayout *>(bottom->layout())) {
        layout->addWidget(widgets.RealTimeMarquee1);
        layout->addWidget(widgets.kayanyazi);
    }

    // The announcements, loaded each time their tab is shown.
    widgets.duyurular = new Notices::DuyurularView;
    // The view takes the search bar's busy handle for announcements and reads over the main
    // connection.
    widgets.duyurular->setContext({.busy = form.searchBar()->busy(BusyId::Announcements), .bagc = &form.bagc()});
    TabHost *tabs = form.tabs();
    tabs->installView(TabId::Duyurular, widgets.duyurular);
    // The view is the connection's context, so the link ends with it; the view reloads each time
    // its tab is shown.
    QObject::connect(tabs, &TabHost::tabShown, widgets.duyurular, [view = widgets.duyurular](TabId shown) {
        if (shown == TabId::Duyurular)
            view->load();
    });
    const QPointer<TForm1> owner(&form);
    QObject::connect(widgets.duyurular, &Notices::DuyurularView::searchKeyActivated, &form,
                     [owner](const QString &key) {
                         if (owner)
                             applySearchKey(*owner, key);
                     });

    // A new customer, an order or a changed balance: the badges follow at once, as the lists do.
    QObject::connect(&form, &TForm1::customerChanged, &form, [owner] {
        if (owner)
            refreshBadges(*owner);
    });
    QObject::connect(&form, &TForm1::accountChanged, &form, [owner] {
        if (owner)
            refreshBadges(*owner);
    });

    installSteps(form, task, widgets);
    return widgets;
}

// The marquees are found by object name, and the banner and view by type; each is the first match
// among the form's descendants, or null when none is found.
NoticeWidgets noticeWidgets(const TForm1 &form)
{
    NoticeWidgets widgets;
    widgets.kayanyazi = form.findChild<Marquee::TRealTimeMarquee *>(u"kayanyazi"_s);
    widgets.RealTimeMarquee1 = form.findChild<Marquee::TRealTimeMarquee *>(u"RealTimeMarquee1"_s);
    widgets.upperBanner = form.findChild<Notices::GifBanner *>();
    widgets.duyurular = form.findChild<Notices::DuyurularView *>();
    return widgets;
}

void applySearchKey(TForm1 &form, const QString &key)
{
    // A None action changes nothing, and the two tab actions only switch the current tab.
    switch (Notices::searchKeyAction(key)) {
    case Notices::SearchKeyAction::None: return;
    case Notices::SearchKeyAction::Campaign: form.tabs()->setCurrent(TabId::KampanyaliStoklar); return;
    case Notices::SearchKeyAction::New: form.tabs()->setCurrent(TabId::YeniStoklar); return;
    case Notices::SearchKeyAction::Search:
        // The key becomes the search box's text before Ara, which does nothing while the box is
        // disabled.
        form.searchBar()->araedit()->setText(key);
        form.Ara();
        return;
    }
}

void setOpeningAdvertsShown(bool shown)
{
    // Read by the start-up completion when it decides on the advertisements.
    g_advertsShown = shown;
}

} // namespace App
