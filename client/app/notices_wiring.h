#pragma once

#include <QString>

namespace Marquee {
class TRealTimeMarquee;
}
namespace Notices {
class DuyurularView;
class GifBanner;
} // namespace Notices

namespace App {

class StartupTask;
class TForm1;

// The notices of the main window: the ticker `kayanyazi` and the lower banner marquee
// `RealTimeMarquee1` in the bottom strip, the upper banner below the search bar, the
// announcements in `sTabSheetduyuru`, and the start-up steps that fill them (the ticker, both
// banners, the advertisement count and the badges), whose completion shows the opening
// advertisements.
struct NoticeWidgets
{
    Marquee::TRealTimeMarquee *kayanyazi = nullptr;
    Marquee::TRealTimeMarquee *RealTimeMarquee1 = nullptr;
    Notices::GifBanner *upperBanner = nullptr;
    Notices::DuyurularView *duyurular = nullptr;
};

// Called once by the main window after the login, before its start-up task starts.
NoticeWidgets installNotices(TForm1 &form, StartupTask &task);

// The widgets installNotices made (found by their names).
NoticeWidgets noticeWidgets(const TForm1 &form);

// The search-key action: "#KAMPANYA#" shows the campaign tab, "#YENİ#" the new products, any
// other key that is not blank is searched in the catalogue as it stands.
void applySearchKey(TForm1 &form, const QString &key);

// Whether the start-up ends by showing the opening advertisements (on by default). The tests
// of other areas turn it off so that no advertisement window stands in their way.
void setOpeningAdvertsShown(bool shown);

} // namespace App
