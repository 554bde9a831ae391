#include "tarihsec.h"

#include "client/widgets/dateedit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace SalesRep {

namespace {

QDateEdit *datePicker(const QString &name, const QDate &date, QWidget *parent)
{
    auto *edit = new Widgets::DateEdit(date, parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(150);
    return edit;
}

} // namespace

tarihsec::tarihsec(bool twoDates, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    // A two-date report starts with this month so far; one date starts with today.
    , m_tarih1(datePicker(u"tarih1"_s, twoDates ? Widgets::monthToDate(QDate::currentDate()).first : QDate::currentDate(), this))
    , m_tarih2(datePicker(u"tarih2"_s, QDate::currentDate(), this))
    , m_label2(new QLabel(u"Tarih 2:"_s, this))
    , m_sec(new QPushButton(u"Seç"_s, this))
{
    setObjectName(u"tarihsec"_s);
    setWindowTitle(u"Tarih Seç"_s);
    setModal(true);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(u"Tarih 1:"_s, this), m_tarih1);
    form->addRow(m_label2, m_tarih2);
    m_label2->setVisible(twoDates);
    m_tarih2->setVisible(twoDates);

    m_sec->setObjectName(u"sec"_s);
    m_sec->setDefault(true);
    m_sec->setAutoDefault(true);
    connect(m_sec, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sec, 0, Qt::AlignRight);
    // Wide enough for the title bar to read "Tarih Seç" whole.
    setFixedSize(std::max(320, sizeHint().width()), sizeHint().height());

    m_tarih1->setFocus();
}

std::optional<std::pair<QDate, QDate>> tarihsec::ask(QWidget *owner, bool twoDates)
{
    tarihsec window(twoDates, owner);
    if (owner) {
        window.adjustSize();
        window.move(owner->window()->frameGeometry().center() - window.rect().center());
    }
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    const QDate first = window.m_tarih1->date();
    return std::pair{first, twoDates ? window.m_tarih2->date() : first};
}

} // namespace SalesRep
