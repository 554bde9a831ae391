/*
 * Builds the search bar as one fixed-height row laid out from left to right, and turns its buttons
 * into three signals. Enter, "Ara" and "Temizle" do nothing while the search box is disabled. The
 * busy indicators are created hidden, in BusyId order. A status label takes the spare width and
 * clears itself a fixed time after the last note.
 */
#include "searchbar.h"

#include "busyindicator.h"
#include "generalmenu.h"

#include "client/resources/resources.h"
#include "client/session/uppercaseedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace App {

namespace {

// Children are kHeight - 6 = 29 pixels high, which fits inside the 3-pixel top and bottom layout
// margins.
constexpr int kHeight = 35;
constexpr int kSearchBoxWidth = 340;
// How long a status note stays visible before the timer clears it.
constexpr int kNoteMs = 8000;

QFont searchFont()
{
    QFont font(u"Tahoma"_s);
    // The fallback families are used where Tahoma is not installed.
    font.setFamilies({u"Tahoma"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s});
    font.setPixelSize(20);
    font.setBold(false);
    return font;
}

QPushButton *barButton(const QString &name, const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(Resources::icon(icon), text, parent);
    button->setObjectName(name);
    button->setToolTip(text);
    // TabFocus lets a mouse click press the button without taking focus away from the search box.
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedHeight(kHeight - 6);
    return button;
}

} // namespace

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
    , m_araedit(new Session::UppercaseEdit(this))
    , m_ara(barButton(u"araButton"_s, u"Ara"_s, u"icons/search-light.svg"_s, this))
    , m_temizle(barButton(u"temizleButton"_s, u"Temizle"_s, u"icons/clear.svg"_s, this))
    , m_musteritus(barButton(u"musteritus"_s, u"Başka Cari Seç"_s, u"icons/customer.svg"_s, this))
    , m_menuButton(new QToolButton(this))
    , m_menu(new GeneralMenu(this))
    , m_status(new QLabel(this))
    , m_statusTimer(new QTimer(this))
{
    setObjectName(u"searchBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    auto *picture = new QLabel(this);
    picture->setPixmap(Resources::icon(u"icons/search.svg"_s).pixmap(22, 22));

    m_araedit->setObjectName(u"araedit"_s);
    m_araedit->setFixedWidth(kSearchBoxWidth);
    m_araedit->setFixedHeight(kHeight - 6);
    m_araedit->setFont(searchFont());
    // The box has only a picture beside it; screen readers need its purpose in words.
    m_araedit->setAccessibleName(u"Stok Ara"_s);
    m_araedit->setAccessibleDescription(u"Parça kodu veya adı yazıp Enter'a basın"_s);
    picture->setAccessibleName(u"Ara"_s);
    picture->setBuddy(m_araedit);

    m_ara->setToolTip(u"Ara"_s);
    m_temizle->setToolTip(u"Temizle"_s);
    // Hidden at start. "Başka Cari Seç" is not offered until something shows it.
    m_musteritus->setVisible(false);

    m_menuButton->setObjectName(u"menuButton"_s);
    m_menuButton->setIcon(Resources::icon(u"icons/menu.svg"_s));
    m_menuButton->setAccessibleName(u"Genel Menü"_s);
    // A split button: the arrow part drops down the general menu.
    m_menuButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setFixedHeight(kHeight - 6);
    m_menuButton->setFocusPolicy(Qt::TabFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(6);
    layout->addWidget(picture);
    layout->addWidget(m_araedit);
    layout->addWidget(m_ara);
    layout->addWidget(m_temizle);
    layout->addWidget(m_musteritus);
    // Taken by reference so that each array slot is filled. Slot i matches BusyId value i.
    for (BusyIndicator *&busy : m_busy) {
        busy = new BusyIndicator(this);
        busy->setVisible(false);
        layout->addWidget(busy);
    }
    m_status->setObjectName(u"durumSatiri"_s);
    // An Ignored horizontal policy keeps a long note from widening the bar. The stretch of 1 below
    // gives the label the spare width and pushes the menu button to the right end.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Plain text, so a note that contains markup characters is shown as written.
    m_status->setTextFormat(Qt::PlainText);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(kNoteMs);
    connect(m_statusTimer, &QTimer::timeout, m_status, &QLabel::clear);
    layout->addSpacing(6);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_menuButton);

    // The search box is disabled while a search runs, so Enter is ignored until that search ends.
    connect(m_araedit, &QLineEdit::returnPressed, this, [this] {
        if (m_araedit->isEnabled())
            emit searchRequested();
    });
    connect(m_ara, &QPushButton::clicked, this, [this] {
        if (m_araedit->isEnabled())
            emit searchRequested();
    });
    connect(m_temizle, &QPushButton::clicked, this, [this] {
        if (m_araedit->isEnabled())
            emit clearRequested();
    });
    // Forwarded without the enabled check, unlike the other buttons.
    connect(m_musteritus, &QPushButton::clicked, this, &SearchBar::customerChangeRequested);
}

void SearchBar::showNote(const QString &text)
{
    m_status->setText(text);
    // The tooltip shows the whole note when the label clips it.
    m_status->setToolTip(text);
    // Restarting the timer gives each new note the full 8000 ms and drops the previous countdown.
    m_statusTimer->start();
}

} // namespace App
