/*
 * Draws the main window's header in two forms: an unfolded one with the logo, a picture and
 * caption/value rows for user, firm and representative, and a folded single line. A corner toggle
 * switches between them. fill() writes one record into both forms, so folding never needs the
 * record again. setCollapsed() sets visibility, fixed height, arrow and hint and does not emit;
 * only the toggle's click emits collapseToggled. The toggle sits in no layout, so placeToggle()
 * moves it after every fold and resize.
 */
#include "headerpanel.h"

#include "svgpicture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace App {

namespace {

// The fixed height of the unfolded form; the folded height is worked out from the font and the
// toggle.
constexpr int kHeight = 255;
constexpr int kPictureWidth = 784;

// The "role" property is a dynamic property a style sheet can select on to tell captions from
// values.
QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", u"caption"_s);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("role", u"value"_s);
    label->setTextFormat(Qt::PlainText); // names come from the server as they are
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// With name "X", phone "1" and mail "m" this gives "X Telefonu: 1 email: m"; empty fields still
// leave the words in.
QString saticiText(const Protocol::TSonucBilgisi &record)
{
    return record.FSaticiAdi + u" Telefonu: "_s + record.FSaticiTelefon + u" email: "_s + record.FSaticiMail;
}

// The value labels, logo and picture are children of m_full, so hiding m_full hides all of them at
// once.
HeaderPanel::HeaderPanel(QWidget *parent)
    : QWidget(parent)
    , m_full(new QWidget(this))
    , m_line(new QLabel(this))
    , m_toggle(new QToolButton(this))
    , m_kullanici(valueLabel(u"kullanicilbl"_s, m_full))
    , m_cariadi(valueLabel(u"cariadilbl"_s, m_full))
    , m_satici(valueLabel(u"saticilbl"_s, m_full))
    , m_logo(new SvgPicture(u"images/logo.svg"_s, Qt::AlignLeft | Qt::AlignTop, m_full))
    , m_picture(new SvgPicture(u"images/header.svg"_s, u"images/header-moving.svg"_s, Qt::AlignRight | Qt::AlignVCenter,
                               m_full))
{
    setObjectName(u"headerPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    // The logo keeps its natural height, and the layout cannot squeeze or stretch it.
    m_logo->setFixedHeight(m_logo->sizeHint().height());
    m_logo->setMinimumWidth(160);
    m_picture->setMaximumWidth(kPictureWidth);
    m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto *identity = new QGridLayout;
    identity->setHorizontalSpacing(6);
    identity->setVerticalSpacing(8);
    // Column 1 takes the spare width, so captions stay as narrow as their text and values wrap in
    // the rest.
    identity->setColumnStretch(1, 1);
    const std::pair<QString, QLabel *> rows[] = {
        {u"Kullanıcı: "_s, m_kullanici},
        {u"Firma: "_s, m_cariadi},
        {u"Temsilci: "_s, m_satici},
    };
    int row = 0;
    for (const auto &[caption, value] : rows) {
        QLabel *label = captionLabel(caption, m_full);
        label->setBuddy(value);
        // The values were made first; raising each after its caption puts the pair in reading
        // order for screen readers, which walk the children in the order they were stacked.
        value->raise();
        identity->addWidget(label, row, 0);
        identity->addWidget(value, row, 1);
        ++row;
    }

    auto *left = new QVBoxLayout;
    left->setContentsMargins(16, 14, 12, 10);
    left->setSpacing(18);
    left->addWidget(m_logo);
    left->addLayout(identity);
    left->addStretch(1);

    auto *full = new QHBoxLayout(m_full);
    full->setContentsMargins(0, 0, 0, 0);
    full->setSpacing(0);
    full->addLayout(left, 1);
    full->addWidget(m_picture, 0);

    // The folded form: the three values on one line, cut at the end with their full text in
    // the tooltip when the window is too narrow for them.
    m_line->setObjectName(u"baslikSatiri"_s);
    m_line->setProperty("role", u"value"_s);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setContentsMargins(16, 0, 40, 0);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With an ignored horizontal size hint the window can become narrower than the line's text.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_line->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_full);
    layout->addWidget(m_line);

    m_toggle->setObjectName(u"baslikDaralt"_s);
    m_toggle->setAutoRaise(true);
    m_toggle->setFocusPolicy(Qt::NoFocus); // the window's keys reach it; it takes no tab stop
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        setCollapsed(!m_collapsed);
        emit collapseToggled(m_collapsed);
    });
    // Sets the initial height, arrow and hint and places the toggle, without emitting
    // collapseToggled.
    setCollapsed(false);
}

void HeaderPanel::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_full->setVisible(!collapsed);
    m_line->setVisible(collapsed);
    if (collapsed)
        setFixedHeight(std::max(m_line->fontMetrics().height(), m_toggle->sizeHint().height()) + 10);
    else
        setFixedHeight(kHeight);
    m_toggle->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
    // The hint names what a click will do, and serves as tooltip and accessible name.
    const QString hint = collapsed ? u"Başlığı genişlet"_s : u"Başlığı daralt"_s;
    m_toggle->setToolTip(hint);
    m_toggle->setAccessibleName(hint);
    placeToggle();
}

void HeaderPanel::fill(const Protocol::TSonucBilgisi &record)
{
    m_kullanici->setText(record.FADI);
    m_cariadi->setText(record.FCariAdi);
    m_satici->setText(saticiText(record));
    // Five spaces part the three values, which keep the captions of the unfolded form.
    const QString line = u"Kullanıcı: "_s + record.FADI + u"     Firma: "_s + record.FCariAdi + u"     Temsilci: "_s +
                         saticiText(record);
    m_line->setText(line);
    m_line->setToolTip(line);
    m_line->setAccessibleName(line);
}

void HeaderPanel::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the toggle is placed against the new width.
    QWidget::resizeEvent(event);
    placeToggle();
}

void HeaderPanel::placeToggle()
{
    // Over the top right corner, in both forms.
    const QSize size = m_toggle->sizeHint();
    // x keeps the button 4 pixels from the right edge; folded it is centred vertically, so a
    // height of 32 and a button of 22 give y = 5.
    m_toggle->setGeometry(width() - size.width() - 4, m_collapsed ? (height() - size.height()) / 2 : 4, size.width(),
                          size.height());
    // The toggle lies over m_full or m_line, so it is raised to stay on top of them.
    m_toggle->raise();
}

} // namespace App
