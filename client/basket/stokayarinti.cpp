/*
 * The modal dialog adds a part to the basket or changes a basket line. It shows the part's fixed
 * values and picture, a quantity box bound to a package size, and a price panel; callers fill it
 * through its setters before exec(). "Sipariş ekle" rounds the quantity up to the package and
 * confirms, while Enter in the quantity box confirms the quantity as typed. confirm stores
 * quantity, price and rates in m_values and accepts. While "Muadiller" is visible, F4 or that
 * button closes the dialog with kShowEquivalents instead.
 */
#include "stokayarinti.h"

#include "basketmath.h"

#include "client/widgets/moneyedit.h"
#include "client/catalogue/pricepanel.h"
#include "client/catalogue/tasyncresim.h"
#include "client/server/serversession.h"
#include "client/session/messagedialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Basket {

namespace {
// This is the quantity box's upper bound, unless setKoliAdet sets a larger package, which then
// becomes the maximum.
constexpr int kMostPieces = 10000;

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}
} // namespace

stokayarinti::stokayarinti(qint32 stokno, QWidget *parent)
    : QDialog(parent)
    , m_stokno(stokno)
{
    setObjectName(u"stokayarinti"_s);
    setWindowTitle(u"Sepete Ekle"_s);
    setModal(true);
    buildLayout();
}

stokayarinti::~stokayarinti() = default;

void stokayarinti::buildLayout()
{
    auto *top = new QFormLayout;
    m_barkod = valueLabel(u"barkod"_s, this);
    m_adi = valueLabel(u"adi"_s, this);
    m_finishkod = valueLabel(u"finishkod"_s, this);
    m_marka = valueLabel(u"marka"_s, this);
    m_model = valueLabel(u"model"_s, this);
    top->addRow(u"Barkod:"_s, m_barkod);
    top->addRow(u"Açıklama:"_s, m_adi);
    top->addRow(u"Finish Kod:"_s, m_finishkod);
    top->addRow(u"Marka:"_s, m_marka);
    top->addRow(u"Model:"_s, m_model);

    m_picture = new Catalogue::TAsyncResim(this);
    m_picture->setObjectName(u"resim"_s);
    m_picture->setMinimumSize(360, 240);

    m_adet = new QSpinBox(this);
    m_adet->setObjectName(u"adet"_s);
    // The range starts at 1 and stays so until setKoliAdet raises the minimum to the package size.
    m_adet->setRange(1, kMostPieces);
    m_adet->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_adet->setAlignment(Qt::AlignRight);
    m_adet->setMinimumWidth(140);
    m_adet->installEventFilter(this);
    // The inner line edit also needs the filter, because typed keys reach that focused child, not
    // the spin box.
    m_adet->findChild<QLineEdit *>()->installEventFilter(this);
    auto *adetRow = new QFormLayout;
    adetRow->addRow(u"Adet:"_s, m_adet);

    m_prices = new Catalogue::PricePanel(this);
    m_prices->setObjectName(u"fiyatpaneli"_s);
    // Enter in the price box does nothing: it neither confirms nor cancels.
    m_prices->birimfiyat()->installEventFilter(this);

    m_ekle = new QPushButton(u"Sipariş ekle"_s, this);
    m_ekle->setObjectName(u"siparisekle"_s);
    m_vazgec = new QPushButton(u"Vazgeç"_s, this);
    m_vazgec->setObjectName(u"vazgec"_s);
    for (QPushButton *b : {m_ekle, m_vazgec}) {
        // Enter is handled by the box it is pressed in, never by a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumSize(130, 36);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ekle);
    buttons->addWidget(m_vazgec);

    m_muadilYazi = new QLabel(this);
    m_muadilYazi->setObjectName(u"muadilyazi"_s);
    m_muadilYazi->setWordWrap(true);
    m_muadilYazi->setAccessibleName(u"Stok durumu"_s);
    m_muadiller = new QPushButton(u"Muadiller (F4)"_s, this);
    m_muadiller->setObjectName(u"muadiller"_s);
    m_muadiller->setAutoDefault(false);
    // The shortcut alone can miss F4; keyPressEvent and eventFilter also handle it.
    m_muadiller->setShortcut(QKeySequence(Qt::Key_F4));
    auto *equivalents = new QHBoxLayout;
    equivalents->addWidget(m_muadilYazi, 1);
    equivalents->addWidget(m_muadiller);
    // Both stay hidden until offerEquivalents; the F4 handlers check visibility.
    m_muadilYazi->hide();
    m_muadiller->hide();
    connect(m_muadiller, &QPushButton::clicked, this, [this] { done(kShowEquivalents); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_picture, 1, Qt::AlignHCenter);
    layout->addLayout(equivalents);
    layout->addLayout(adetRow);
    layout->addWidget(m_prices);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // The price panel follows every change of the quantity.
    connect(m_adet, &QSpinBox::valueChanged, this, [this](int value) { m_prices->setQuantity(value); });
    connect(m_ekle, &QPushButton::clicked, this, &stokayarinti::siparisEkle);
    connect(m_vazgec, &QPushButton::clicked, this, &QDialog::reject);
}

void stokayarinti::offerEquivalents()
{
    m_muadilYazi->setText(u"Bu parça iki depoda da yok. Stokta olan muadilleri aranıyor…"_s);
    m_muadilYazi->show();
    m_muadiller->show();
}

void stokayarinti::setEquivalentsInStock(int count)
{
    // -1 means the search failed, 0 means no equivalent is in stock, and a positive count is
    // shown. For example, 2 gives "stokta 2 muadili var" in bold.
    if (count < 0)
        m_muadilYazi->setText(u"Bu parça iki depoda da yok. Muadilleri aranamadı; F4 ile yeniden deneyin."_s);
    else if (count == 0)
        m_muadilYazi->setText(u"Bu parça iki depoda da yok; stokta muadili de yok."_s);
    else
        m_muadilYazi->setText(u"Bu parça iki depoda da yok; stokta %1 muadili var (F4)."_s.arg(count));
    QFont font = m_muadilYazi->font();
    font.setBold(count > 0);
    m_muadilYazi->setFont(font);
}

void stokayarinti::setTopValues(const QString &barkod, const QString &adi, const QString &finishkod,
                                const QString &marka, const QString &model)
{
    m_barkod->setText(barkod);
    m_adi->setText(adi);
    m_finishkod->setText(finishkod);
    m_marka->setText(marka);
    m_model->setText(model);
}

void stokayarinti::setKdv(double kdv)
{
    Catalogue::OpenerTexts texts;
    texts.taxRate = kdv;
    // Only the tax rate is passed, with setsPrice false, so no price is set here; a later
    // applyOpener can supply one.
    texts.setsPrice = false;
    m_prices->open(texts);
}

void stokayarinti::setKoliAdet(qint32 koliadet)
{
    m_koliadet = packageQuantity(koliadet);
    // The range is set before the value so the new value is not clamped to the old range. For
    // example, a package of 12 gives a range of 12 to 10000, step 12 and value 12; a package of
    // 20000 raises the maximum to 20000.
    m_adet->setRange(m_koliadet, std::max(kMostPieces, m_koliadet));
    m_adet->setSingleStep(m_koliadet);
    m_adet->setValue(m_koliadet);
    m_prices->setQuantity(m_adet->value());
}

void stokayarinti::applyUserType(qint32 musteriTipi, bool fromCampaignList)
{
    const bool editable = pricesEditable(musteriTipi);
    m_prices->setPriceEditable(editable);
    m_prices->setRatesEditable(editable);
    // Rates are hidden for a part from the campaign list even when prices are editable.
    m_prices->setRatesVisible(editable && !fromCampaignList);
}

void stokayarinti::applyOpener(const Catalogue::OpenerTexts &texts)
{
    m_prices->open(texts);
    m_prices->setQuantity(m_adet->value());
}

void stokayarinti::setQuantity(double quantity)
{
    // The value is rounded, then clamped; for example, 7.6 with a range of 12 to 10000 becomes 8,
    // then 12.
    m_adet->setValue(std::clamp(qRound(quantity), m_adet->minimum(), m_adet->maximum()));
}

void stokayarinti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The picture request and the initial focus happen on the first showing only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_prices->setQuantity(m_adet->value());
    m_picture->setUrl(Server::ServerSession::instance().imagePrefix() + QString::number(m_stokno));
    m_adet->setFocus();
    // The text is selected so that typing replaces the package quantity.
    m_adet->selectAll();
}

// F4 is the button's shortcut; a key the shortcut did not take (the quantity box's
// override, a window activated late) still reaches the dialog here.
void stokayarinti::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier && m_muadiller->isVisible()) {
        done(kShowEquivalents);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool stokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    // The price box also passes through here, so it is neither the spin box nor its line edit and
    // Enter there is swallowed without confirming.
    const bool inAdet = watched == m_adet || watched == m_adet->findChild<QLineEdit *>();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F4 && m_muadiller->isVisible()) {
            done(kShowEquivalents); // the quantity box would swallow the key
            return true;
        }
        // Enter never reaches the dialog's default handling. In the quantity box it confirms
        // without roundQuantityUp, so the value is only clamped to the box's range.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (inAdet)
                confirm(); // at once, with the quantity as typed
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_adet) {
        roundQuantityUp();
    }
    return QDialog::eventFilter(watched, event);
}

void stokayarinti::roundQuantityUp()
{
    // interpretText commits the typed text first. If the text is not a number, the value is left
    // unchanged and confirm reports the problem.
    m_adet->interpretText();
    const std::optional<qint32> typed = quantityFromText(m_adet->cleanText());
    if (!typed)
        return;
    m_adet->setValue(roundUpToPackage(*typed, m_koliadet));
}

void stokayarinti::siparisEkle()
{
    roundQuantityUp();
    confirm();
}

void stokayarinti::confirm()
{
    // The typed text, not the spin box's value, is what is parsed.
    const QString typed = m_adet->cleanText();
    const std::optional<qint32> quantity = quantityFromText(typed);
    if (!quantity) {
        // Nothing is sent; the dialog stays open so the user can correct the number.
        Session::MessageDialog(notANumberText(typed), Session::DialogKind::Error, Session::DialogButton::Ok);
        m_adet->setFocus();
        m_adet->selectAll();
        return;
    }
    // The stored quantity is clamped to the box's current range, package minimum included.
    m_values.quantity = std::clamp(*quantity, m_adet->minimum(), m_adet->maximum());
    m_values.price = m_prices->price();
    m_values.rates = m_prices->rates();
    accept();
}

} // namespace Basket
