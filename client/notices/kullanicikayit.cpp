/*
 * Builds the password-change request dialog, fills it from the session record and the customer
 * card, and sends it as a mail. The kRows table drives the grid: a row with no first box is a
 * heading, and any other row is a label plus one or two QLineEdits. The object names of those
 * boxes are the keys box() later finds them by. The constructor copies the connection, and both
 * fillFromCard() and send() work on that copy, m_con. send() checks the boxes in kRequired order,
 * stops at the first empty one, then copies every box into MailFields.
 */
#include "kullanicikayit.h"

#include "mailcalls.h"
#include "sendbar.h"

#include "client/server/callpatterns.h"
#include "client/session/messagedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

using namespace Qt::StringLiterals;

namespace Notices {

namespace {

// The required boxes in the order they are checked, with their messages.
struct Required
{
    // Must match a box name in kRows for box() to find the box.
    const char *box;
    const char16_t *message;
};
// The first empty box in this order gets focus and its message, so the order decides which box the
// user is sent back to.
const Required kRequired[] = {
    {"firmaadi", u"Firma Adı boş olamaz !"},
    {"adres1", u"Adres boş olamaz !"},
    {"ilce", u"İlçe Adı boş olamaz !"},
    {"sehir", u"Şehir Adı boş olamaz !"},
    {"telefon", u"Telefon  boş olamaz !"},
    {"yetkili", u"Yetkili  boş olamaz !"},
    {"kullaniciadi", u"Kullanıcı  boş olamaz !"},
    {"sifre", u"Şifre  boş olamaz !"},
    {"mail", u"Mail  boş olamaz !"},
};

// The rows of the form: a label and one or two boxes, or a centred heading.
struct Row
{
    // A null first marks a heading spanning all three columns; a set second puts a second box in
    // column 2.
    const char16_t *label;
    const char *first;
    const char *second;
};
const Row kRows[] = {
    {u"Firma Bilgileri", nullptr, nullptr},
    {u"Firma Adı:", "firmaadi", nullptr},
    {u"Adres:", "adres1", nullptr},
    {u"Adres2:", "adres2", nullptr},
    {u"İlçe/Şehir:", "ilce", "sehir"},
    {u"Telefon/Fax:", "telefon", "fax"},
    {u"Vergi Dairesi / No:", "vd", "vn"},
    {u"Yetkili:", "yetkili", nullptr},
    {u"Kullanıcı Bilgileri", nullptr, nullptr},
    {u"Kullanıcı Adı:", "kullaniciadi", nullptr},
    {u"Şifre:", "sifre", nullptr},
    {u"Mail:", "mail", nullptr},
    {u"Kargo Ambar:", "kargoambar", nullptr},
};

} // namespace

QString kullanicikayit::sentText()
{
    return u"İsteğiniz Gönderildi!"_s;
}

kullanicikayit::kullanicikayit(const Protocol::TSonucBilgisi &bilgi, const Server::Connection &bagc, QWidget *owner)
    : QDialog(owner)
    , m_con(bagc.copy())
{
    m_bilgim.Kopyala(bilgi);
    setObjectName(u"kullanicikayit"_s);
    setWindowTitle(u"Şifre Değiştirme İsteği"_s);
    QFont bold(u"Tahoma"_s);
    bold.setPixelSize(13);
    bold.setBold(true);
    setFont(bold);

    m_lblid = new QLabel(this);
    m_lblid->setObjectName(u"lblid"_s);
    m_lblid->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Boxes in columns 1 and 2 share the spare width equally, while labels in column 0 keep their
    // natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    int r = 0;
    // Holds the last box made, so newBox chains the tab order in kRows order.
    QWidget *previous = nullptr;
    const auto newBox = [&](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        // Compares by content through string_view, not by pointer: adres1 and adres2 take up to
        // 500 characters, every other box 200.
        box->setMaxLength(name == std::string_view("adres1") || name == std::string_view("adres2") ? 500 : 200);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
        return box;
    };
    for (const Row &row : kRows) {
        if (!row.first) {
            auto *heading = new QLabel(QString::fromUtf16(row.label), this);
            heading->setAlignment(Qt::AlignCenter);
            heading->setProperty("heading", true);
            heading->setStyleSheet(u"color:#b00000; padding-top:6px;"_s);
            // A heading takes a grid row of its own across columns 0 to 2.
            grid->addWidget(heading, r++, 0, 1, 3);
            continue;
        }
        auto *label = new QLabel(QString::fromUtf16(row.label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, r, 0);
        QLineEdit *first = newBox(row.first);
        label->setBuddy(first);
        if (row.second) {
            grid->addWidget(first, r, 1);
            grid->addWidget(newBox(row.second), r, 2);
        } else {
            // A row with a single box lets it span both box columns.
            grid->addWidget(first, r, 1, 1, 2);
        }
        ++r;
    }
    // Only the password box hides what is typed.
    box("sifre")->setEchoMode(QLineEdit::Password);

    const SendBar bar = makeSendBar(this);
    m_gonder = bar.gonder;
    m_kapat = bar.kapat;
    // At this point previous is the last box of kRows (kargoambar), so tabbing goes on from it to
    // Gönder and then Kapat.
    setTabOrder(previous, m_gonder);
    setTabOrder(m_gonder, m_kapat);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_lblid);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bar.layout);

    connect(m_gonder, &QPushButton::clicked, this, &kullanicikayit::send);
    // Kapat closes the dialog with accept; send() leaves the dialog open.
    connect(m_kapat, &QPushButton::clicked, this, &QDialog::accept);

    resize(705, 514);
    centreOnOwner(this, owner);

    // Opening.
    m_idsi = m_bilgim.FBILGISAYARID;
    // The computer ID comes from the session record and is also the key of the card lookup in
    // fillFromCard.
    m_lblid->setText(u"Bilgisayar ID: "_s + m_idsi);
    box("kullaniciadi")->setText(m_bilgim.FADI);
    box("firmaadi")->setText(m_bilgim.FCariAdi);
    // Runs after every box exists, since fillFromCard writes into the boxes by name.
    fillFromCard();
    box("firmaadi")->setFocus();
}

QLineEdit *kullanicikayit::box(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void kullanicikayit::fillFromCard()
{
    // Without a connection or a card the boxes stay empty; the window opens all the same.
    if (!Server::openWithRetry(m_con, true))
        return;
    // card stays empty both when the call fails (shown as an error message) and when the server
    // has no card; either way the boxes are left as they are.
    std::optional<Protocol::TMobilCariBilgisi> card;
    {
        // The proxy lives only in this inner scope, so it is gone before m_con is closed.
        Server::TServerMethods1Client proxy(m_con);
        auto fetched = proxy.MobilCariBilgisiGetir(0, m_idsi);
        if (!fetched)
            Session::plainMessage(fetched.error().message, Session::DialogKind::Error);
        else if (fetched->has_value())
            card = **fetched;
    }
    // The connection is closed whether or not a card was found.
    m_con.close();
    if (!card)
        return;
    // Only the address, phone and tax fields come from the card; the company and user names were
    // set from the session record.
    box("adres1")->setText(card->FADRES1);
    box("adres2")->setText(card->FADRES2);
    box("ilce")->setText(card->FILCE);
    box("sehir")->setText(card->FSEHIR);
    box("telefon")->setText(card->FTEL1);
    box("fax")->setText(card->FFAX1);
    box("vd")->setText(card->FVERGIDAIRESI);
    box("vn")->setText(card->FVERGINO);
}

void kullanicikayit::send()
{
    // A box holding only spaces counts as empty, though the untrimmed text is what gets sent. The
    // first empty box has its text selected and takes focus, and its warning is shown; nothing is
    // sent.
    for (const Required &required : kRequired) {
        QLineEdit *b = box(required.box);
        if (!b->text().trimmed().isEmpty())
            continue;
        b->selectAll();
        b->setFocus();
        Session::MessageDialog(QString::fromUtf16(required.message), Session::DialogKind::Warning,
                               Session::DialogButton::Ok);
        return;
    }
    MailFields f;
    f.idsi = m_idsi;
    // The mail title is the same text as the window title.
    f.baslik = u"Şifre Değiştirme İsteği"_s;
    f.firmaadi = box("firmaadi")->text();
    f.adres1 = box("adres1")->text();
    f.adres2 = box("adres2")->text();
    f.ilce = box("ilce")->text();
    f.sehir = box("sehir")->text();
    f.telefon = box("telefon")->text();
    f.fax = box("fax")->text();
    f.vd = box("vd")->text();
    f.vn = box("vn")->text();
    f.yetkili = box("yetkili")->text();
    f.kullaniciadi = box("kullaniciadi")->text();
    f.sifre = box("sifre")->text();
    f.mail = box("mail")->text();
    f.kargoambar = box("kargoambar")->text();
    // Only a successful result shows the sent message; this method adds no message of its own on
    // failure.
    const auto sent =
        Server::callOnMain(m_con, [&f](Server::TServerMethods1Client &proxy) { return sendPasswordRequest(proxy, f); });
    if (sent)
        Session::MessageDialog(sentText(), Session::DialogKind::Information, Session::DialogButton::Ok);
}

} // namespace Notices
