/*
 * A modal order confirmation dialog that shows who orders, for whom and how much, and collects a
 * delivery option, a cargo type, a carrier and a free message. The constructor builds the widgets
 * and their signal connections, then asks the server for the delivery options and cargo types and
 * fills two radio groups whose button ids are indexes into the stored choice vectors. Checking a
 * cargo type loads that type's carriers into m_kargo and the combo box, and picking a carrier
 * shows its warning text. Evet checks the three choices, turns them into server ids, remembers
 * them per user in ekran.ini and accepts.
 */
#include "onaysip.h"

#include "client/session/folders.h"
#include "client/session/messagedialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Basket {

namespace {
// Fixed pixel height of the top row that holds the four group boxes.
constexpr int kStripHeight = 171;

void warn(const QString &text)
{
    Session::MessageDialog(text, Session::DialogKind::Warning, Session::DialogButton::Ok);
}

// The last confirmed delivery option, cargo type and carrier of each user, in ekran.ini beside
// ayar.ini: the next order offers them again.
QString choicesPath()
{
    return Session::applicationDataFolder() + u"/ekran.ini"_s;
}
// The user name is percent-encoded so that a '/' or other special character cannot nest or break
// the INI group; "ali/veli" becomes "ali%2Fveli/siparisOnay", and an empty name becomes "-".
QString choicesGroup(const QString &user)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(user.isEmpty() ? u"-"_s : user)) + u"/siparisOnay"_s;
}
} // namespace

// A missing key gives an invalid value whose toInt fails, so a user with no saved choices, or only
// some of them, gets nullopt rather than zeros.
std::optional<RememberedChoices> rememberedChoices(const QString &user)
{
    QSettings settings(choicesPath(), QSettings::IniFormat);
    settings.beginGroup(choicesGroup(user));
    bool ok[3] = {};
    RememberedChoices r{settings.value(u"teslim"_s).toInt(&ok[0]), settings.value(u"kargoTuru"_s).toInt(&ok[1]),
                        settings.value(u"kargo"_s).toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return r;
}

// QSettings writes the values out when it is destroyed at the end of this scope.
void rememberChoices(const QString &user, const RememberedChoices &choices)
{
    QSettings settings(choicesPath(), QSettings::IniFormat);
    settings.beginGroup(choicesGroup(user));
    settings.setValue(u"teslim"_s, choices.teslim);
    settings.setValue(u"kargoTuru"_s, choices.kargoTuru);
    settings.setValue(u"kargo"_s, choices.kargo);
}

// buildLayout must run before loadChoices: it creates the labels set below and the idToggled
// connections that make a checked cargo type load its carriers. m_user is the key for the
// remembered choices.
ONAYSIP::ONAYSIP(const QString &toplam, const Protocol::TSonucBilgisi &sbilgi, const QString &uyari,
                 Server::Connection &bagc, QWidget *parent)
    : QDialog(parent)
    , m_bagc(bagc)
    , m_user(sbilgi.FADI)
{
    setObjectName(u"ONAYSIP"_s);
    setWindowTitle(u"Sipariş Onay"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildLayout();
    // 1. The warning and the summary.
    m_warning->setText(uyari);
    // A warning made only of whitespace hides the label, so it takes no room.
    m_warning->setVisible(!uyari.trimmed().isEmpty());
    QString summary = summaryText(sbilgi, toplam);
    // The record keeps "\r\n"; the label gets plain "\n" breaks.
    m_summary->setText(summary.remove(u'\r'));
    // 2.-4. The delivery options and the cargo types.
    loadChoices();
}

// The captions are padded to nine characters, so in the fixed-pitch font "Kullanıcı:", "Cari
// :" and "Tutar    :" put their colons in one column.
QString ONAYSIP::summaryText(const Protocol::TSonucBilgisi &sbilgi, const QString &toplam)
{
    return u"Kullanıcı: "_s + sbilgi.FADI + u"\r\n"_s + u"Cari     : "_s + sbilgi.FCariAdi + u"\r\n"_s +
           u"Tutar    : "_s + toplam;
}

QString ONAYSIP::aciklama() const
{
    return m_aciklamagir->toPlainText();
}

// The message box gets stretch 2 against 1 for each of the other three boxes, so it takes twice
// their width.
void ONAYSIP::buildLayout()
{
    auto *strip = new QWidget(this);
    strip->setFixedHeight(kStripHeight);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);

    m_teslimBox = new QGroupBox(u"Teslim Durumu"_s, strip);
    m_teslimBox->setObjectName(u"teslimdurumu"_s);
    m_teslim = new QButtonGroup(this);
    // No pointer to this layout is kept; fillGroup reaches it through box->layout().
    new QVBoxLayout(m_teslimBox);
    m_kargoTurBox = new QGroupBox(u"Kargo Türleri"_s, strip);
    m_kargoTurBox->setObjectName(u"kargoturleri"_s);
    m_kargoTurleri = new QButtonGroup(this);
    new QVBoxLayout(m_kargoTurBox);

    auto *kargoBox = new QGroupBox(u"Kargo"_s, strip);
    auto *kargoLayout = new QVBoxLayout(kargoBox);
    m_kargoList = new QComboBox(kargoBox);
    m_kargoList->setObjectName(u"kargolist"_s);
    m_kargoList->setEditable(false);
    m_kargoList->setMinimumWidth(180);
    m_uyarikargo = new QLabel(kargoBox);
    m_uyarikargo->setObjectName(u"uyarikargo"_s);
    m_uyarikargo->setWordWrap(true);
    m_uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kargoLayout->addWidget(m_kargoList);
    kargoLayout->addWidget(m_uyarikargo, 1);

    auto *mesajBox = new QGroupBox(u"Mesaj"_s, strip);
    auto *mesajLayout = new QVBoxLayout(mesajBox);
    m_aciklamagir = new QPlainTextEdit(mesajBox);
    m_aciklamagir->setObjectName(u"aciklamagir"_s);
    m_aciklamagir->setAccessibleName(u"Mesaj"_s);
    // Tab goes on to "Evet"; Enter still writes a new line.
    m_aciklamagir->setTabChangesFocus(true);
    mesajLayout->addWidget(m_aciklamagir);

    stripLayout->addWidget(m_teslimBox, 1);
    stripLayout->addWidget(m_kargoTurBox, 1);
    stripLayout->addWidget(kargoBox, 1);
    stripLayout->addWidget(mesajBox, 2);

    m_summary = new QLabel(this);
    m_summary->setObjectName(u"ozet"_s);
    // The captions are padded to one width: a fixed-pitch font keeps the colons aligned.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(15);
    fixed.setBold(true);
    m_summary->setFont(fixed);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_warning = new QLabel(this);
    m_warning->setObjectName(u"uyari"_s);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);

    auto *question = new QLabel(u"Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"_s, this);
    question->setAlignment(Qt::AlignCenter);
    QFont questionFont = question->font();
    questionFont.setPixelSize(16);
    questionFont.setBold(true);
    question->setFont(questionFont);

    m_evet = new QPushButton(u"Evet"_s, this);
    m_evet->setObjectName(u"evet"_s);
    m_hayir = new QPushButton(u"Hayır"_s, this);
    m_hayir->setObjectName(u"hayir"_s);
    // Enter in the message box writes a line; it never sends the order.
    m_evet->setAutoDefault(false);
    m_hayir->setAutoDefault(false);
    m_evet->setMinimumSize(120, 36);
    m_hayir->setMinimumSize(120, 36);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_evet);
    buttons->addSpacing(40);
    buttons->addWidget(m_hayir);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(strip);
    layout->addWidget(m_summary);
    layout->addWidget(m_warning);
    layout->addWidget(question);
    layout->addLayout(buttons);
    resize(900, 420);

    // idToggled fires for the button that is unchecked as well as for the one that is checked, so
    // only the checked side loads carriers. This runs once per switch of type.
    connect(m_kargoTurleri, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            kargoTuruSecildi(id);
    });
    connect(m_kargoList, &QComboBox::currentIndexChanged, this, &ONAYSIP::kargoSecildi);
    connect(m_teslim, &QButtonGroup::idToggled, this, &ONAYSIP::choicesChanged);
    // This is connected after the carrier-loading lambda, so it runs after the new carriers are in
    // the combo box. Qt calls slots in the order they were connected.
    connect(m_kargoTurleri, &QButtonGroup::idToggled, this, &ONAYSIP::choicesChanged);
    connect(m_kargoList, &QComboBox::currentIndexChanged, this, &ONAYSIP::choicesChanged);
    connect(m_evet, &QPushButton::clicked, this, &ONAYSIP::Evet);
    // "Hayır" rejects, so td, kt and KN keep their zero values.
    connect(m_hayir, &QPushButton::clicked, this, &QDialog::reject);
}

// Old buttons are removed and deleted before new ones are added. Each new button's id is its index
// in choices, and Evet and offerRememberedChoices rely on that to index m_teslimChoices and
// m_kargoChoices.
void ONAYSIP::fillGroup(QGroupBox *box, QButtonGroup *group, const std::vector<Choice> &choices)
{
    for (QAbstractButton *button : group->buttons()) {
        group->removeButton(button);
        delete button;
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        auto *radio = new QRadioButton(choices[i].caption, box);
        group->addButton(radio, int(i));
        box->layout()->addWidget(radio);
    }
}

void ONAYSIP::loadChoices()
{
    const std::optional<OrderChoices> choices = orderChoices(m_bagc);
    if (!choices)
        return; // the open with retry has said why; both groups stay empty
    m_teslimChoices = choices->teslim;
    m_kargoChoices = choices->kargo;
    fillGroup(m_teslimBox, m_teslim, m_teslimChoices);
    // The second option, not the first, is the default; a single one is chosen too.
    if (m_teslimChoices.size() >= 2)
        m_teslim->button(1)->setChecked(true);
    else if (m_teslimChoices.size() == 1)
        m_teslim->button(0)->setChecked(true);
    // No cargo type is checked here, so no carriers load until the user or offerRememberedChoices
    // checks one.
    fillGroup(m_kargoTurBox, m_kargoTurleri, m_kargoChoices);
    offerRememberedChoices();
    orderFocus();
}

// Saved ids are turned into button indexes. An id the server no longer lists leaves that group as
// it is, and an unknown cargo type also stops the carrier from being restored.
void ONAYSIP::offerRememberedChoices()
{
    // What this user confirmed last time, as far as the server still offers it.
    const std::optional<RememberedChoices> last = rememberedChoices(m_user);
    if (!last)
        return;
    const auto indexOf = [](const std::vector<Choice> &choices, qint32 id) {
        for (size_t i = 0; i < choices.size(); ++i) {
            if (choices[i].id == id)
                return int(i);
        }
        return -1;
    };
    if (const int teslim = indexOf(m_teslimChoices, last->teslim); teslim >= 0)
        m_teslim->button(teslim)->setChecked(true);
    const int tur = indexOf(m_kargoChoices, last->kargoTuru);
    if (tur < 0)
        return;
    // The toggle signal runs kargoTuruSecildi synchronously, so m_kargo already holds this type's
    // carriers when the SIRANO search below runs.
    m_kargoTurleri->button(tur)->setChecked(true); // loads that type's carriers
    const int sirano = m_kargo.columnIndex(u"SIRANO");
    const int adi = m_kargo.columnIndex(u"ADI");
    for (int row = 0; sirano >= 0 && adi >= 0 && row < m_kargo.rowCount(); ++row) {
        if (m_kargo.value(row, sirano).toInt() == last->kargo) {
            // The combo box holds names only, so the saved carrier is matched by its SIRANO and
            // then selected through its ADI text.
            m_kargoList->setCurrentIndex(m_kargoList->findText(m_kargo.text(row, adi)));
            break;
        }
    }
}

// The choices come after the window's other controls; Tab goes through them as they are read,
// left to right, and the focus starts at the first group that still lacks a choice.
void ONAYSIP::orderFocus()
{
    QList<QWidget *> chain;
    for (QAbstractButton *b : m_teslim->buttons())
        chain.append(b);
    for (QAbstractButton *b : m_kargoTurleri->buttons())
        chain.append(b);
    chain << m_kargoList << m_aciklamagir << m_evet << m_hayir;
    // Each neighbouring pair is chained in list order: delivery buttons, cargo type buttons,
    // carrier list, message, Evet, Hayır.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // The carrier list is the fallback only when no cargo type buttons exist. When a delivery
    // option is checked and cargo types exist, focus goes to the first cargo type button even if
    // one is already checked.
    QWidget *first = m_kargoList;
    if (choicesComplete())
        first = m_evet; // everything offered again from last time: Enter sends
    else if (!m_teslim->buttons().isEmpty() && !m_teslim->checkedButton())
        first = m_teslim->buttons().constFirst();
    else if (!m_kargoTurleri->buttons().isEmpty())
        first = m_kargoTurleri->buttons().constFirst();
    first->setFocus();
}

// index is a cargo type button id, so it indexes m_kargoChoices. Any other value clears the
// carrier warning and leaves the list as it was.
void ONAYSIP::kargoTuruSecildi(int index)
{
    m_uyarikargo->clear();
    if (index < 0 || size_t(index) >= m_kargoChoices.size())
        return;
    std::optional<Protocol::ClientTable> carriers = KargolarVer(m_bagc, m_kargoChoices[size_t(index)].id);
    // A list that could not be loaded (reported already) must not keep the carriers of the
    // type chosen before: they would go with an order of another cargo type.
    m_kargo = carriers ? std::move(*carriers) : Protocol::ClientTable();
    const int adi = m_kargo.columnIndex(u"ADI");
    // Entry 0 is a blank placeholder meaning "no carrier". A type with exactly one carrier gives
    // two entries, and that carrier is preselected.
    QStringList entries{u" "_s};
    for (int row = 0; adi >= 0 && row < m_kargo.rowCount(); ++row)
        entries.append(m_kargo.text(row, adi));
    {
        // Blocking stops clear and addItems from calling kargoSecildi and choicesChanged with
        // passing indexes. kargoSecildi is then called once, by hand, with the final index.
        const QSignalBlocker block(m_kargoList);
        m_kargoList->clear();
        m_kargoList->addItems(entries);
        m_kargoList->setCurrentIndex(entries.size() == 2 ? 1 : 0);
    }
    kargoSecildi(m_kargoList->currentIndex());
}

// Rows are found by name because the combo box keeps no row number. With two carriers of one name,
// the first row wins. The result is -1 when the ADI column is missing.
int ONAYSIP::firstCarrierNamed(const QString &name) const
{
    const int adi = m_kargo.columnIndex(u"ADI");
    for (int row = 0; adi >= 0 && row < m_kargo.rowCount(); ++row) {
        if (m_kargo.text(row, adi) == name)
            return row;
    }
    return -1;
}

void ONAYSIP::kargoSecildi(int index)
{
    // Index 0 is the blank placeholder and maps to no row, so the warning is cleared.
    const int row = index > 0 ? firstCarrierNamed(m_kargoList->itemText(index)) : -1;
    const int uyari = m_kargo.columnIndex(u"UYARI");
    if (row < 0 || uyari < 0) {
        m_uyarikargo->clear();
        return;
    }
    m_uyarikargo->setText(m_kargo.text(row, uyari));
}

bool ONAYSIP::choicesComplete() const
{
    // The carrier must be a real entry (index above 0) whose name is still found in m_kargo.
    return m_teslim->checkedId() >= 0 && m_kargoTurleri->checkedId() >= 0 && m_kargoList->currentIndex() > 0 &&
           firstCarrierNamed(m_kargoList->currentText()) >= 0;
}

void ONAYSIP::choicesChanged()
{
    // The frame of the default button shows when Enter would send the order.
    m_evet->setDefault(choicesComplete());
}

// Enter arrives here only when the focused widget leaves it unhandled. The message box handles it
// as a new line. Keypad Enter counts as plain Enter, but Shift, Ctrl or Alt pass the key on to
// QDialog.
void ONAYSIP::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool modified = (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)).toInt() != 0;
    if (!enter || modified) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The key is accepted even when nothing happens, so QDialog's own Enter handling never presses
    // a button.
    event->accept();
    if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
        button->click();
    else if (choicesComplete())
        Evet();
}

// The checks run in the order delivery, cargo type, carrier, and the first missing choice warns
// and returns. Checked ids index the choice vectors, and the stored values are the server's ids
// and the carrier's SIRANO.
void ONAYSIP::Evet()
{
    const int teslim = m_teslim->checkedId();
    if (teslim < 0) {
        warn(u"Lütfen Teslim Durumu Seçiniz !"_s);
        return;
    }
    const int tur = m_kargoTurleri->checkedId();
    if (tur < 0) {
        warn(u"Lütfen Kargo Türünü Seçiniz !"_s);
        return;
    }
    const int carrier = m_kargoList->currentIndex() > 0 ? firstCarrierNamed(m_kargoList->currentText()) : -1;
    if (carrier < 0) {
        warn(u"Lütfen Kargo  Seçiniz !"_s);
        m_kargoList->setFocus();
        return;
    }
    m_kn = m_kargo.value(carrier, m_kargo.columnIndex(u"SIRANO")).toInt();
    m_td = m_teslimChoices[size_t(teslim)].id;
    m_kt = m_kargoChoices[size_t(tur)].id;
    // The choices are saved before accept, so a confirmed order's selection is offered again next
    // time.
    rememberChoices(m_user, {m_td, m_kt, m_kn});
    accept();
}

} // namespace Basket
