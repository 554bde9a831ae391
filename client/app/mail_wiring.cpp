/*
 * Connects the main window's mail and password-change requests to modal windows built over its
 * session record and connection, and installs the payment tab's view, which opens its page each
 * time that tab is shown.
 */
#include "mail_wiring.h"

#include "mainwindow.h"

#include "client/notices/kullanicikayit.h"
#include "client/notices/mailform.h"
#include "client/notices/sanalpos.h"

namespace App {

Notices::SanalPosView *installMailAndPayment(TForm1 &form)
{
    QObject::connect(&form, &TForm1::mailRequested, &form, [&form] {
        // A stack window: exec blocks until it closes, and the window is destroyed when the lambda
        // returns.
        Notices::mailform window(form.sbilgi(), form.bagc(), &form);
        window.exec();
    });
    QObject::connect(&form, &TForm1::passwordChangeRequested, &form, [&form] {
        Notices::kullanicikayit window(form.sbilgi(), form.bagc(), &form);
        window.exec();
    });

    TabHost *tabs = form.tabs();
    Notices::SanalPosHost host;
    host.bagc = &form.bagc();
    host.sbilgi = &form.sbilgi();
    host.showStockList = [tabs] { tabs->setCurrent(TabId::StokListesi); };
    auto *view = new Notices::SanalPosView(std::move(host));
    tabs->installView(TabId::SanalPos, view);
    QObject::connect(tabs, &TabHost::tabShown, view, [view](TabId shown) {
        if (shown == TabId::SanalPos)
            view->open();
    });
    return view;
}

} // namespace App
