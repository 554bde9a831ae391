#include "sendbar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Notices {

SendBar makeSendBar(QWidget *window)
{
    SendBar bar;
    bar.gonder = new QPushButton(u"Gönder"_s, window);
    bar.gonder->setObjectName(u"gonder"_s);
    bar.gonder->setAutoDefault(false);
    bar.kapat = new QPushButton(u"Kapat"_s, window);
    bar.kapat->setObjectName(u"kapat"_s);
    bar.kapat->setAutoDefault(false);
    bar.layout = new QHBoxLayout;
    bar.layout->addWidget(bar.gonder);
    bar.layout->addStretch();
    bar.layout->addWidget(bar.kapat);
    return bar;
}

void centreOnOwner(QDialog *window, QWidget *owner)
{
    if (!owner)
        return;
    const QRect frame = owner->window()->geometry();
    window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace Notices
