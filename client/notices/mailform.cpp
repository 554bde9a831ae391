#include "mailform.h"

#include "mailcalls.h"
#include "sendbar.h"

#include "client/server/callpatterns.h"
#include "client/server/tawait.h"
#include "client/session/messagedialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace Notices {

QString mailform::sentText()
{
    return u"Mail Gönderildi !"_s;
}

QString mailform::failedText()
{
    return u"Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !"_s;
}

mailform::mailform(const Protocol::TSonucBilgisi &bilgi, const Server::Connection &bagc, QWidget *owner)
    : QDialog(owner)
    , m_con(bagc.copy())
{
    m_bilgim.Kopyala(bilgi);
    setObjectName(u"mailform"_s);
    setWindowTitle(u"Mail Gönder"_s);

    m_baslik = new QLineEdit(this);
    m_baslik->setObjectName(u"baslik"_s);
    m_baslik->setMaxLength(1000);
    m_konu = new QPlainTextEdit(this);
    m_konu->setObjectName(u"konu"_s);
    m_konu->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_konu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_konu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_konu->setTabChangesFocus(true);

    auto *baslikLabel = new QLabel(u"Konu:"_s, this);
    baslikLabel->setBuddy(m_baslik);
    auto *konuLabel = new QLabel(u"Mail:"_s, this);
    konuLabel->setBuddy(m_konu);
    konuLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *fields = new QGridLayout;
    fields->setContentsMargins(12, 12, 12, 6);
    fields->setHorizontalSpacing(8);
    fields->addWidget(baslikLabel, 0, 0);
    fields->addWidget(m_baslik, 0, 1);
    fields->addWidget(konuLabel, 1, 0);
    fields->addWidget(m_konu, 1, 1);
    fields->setRowStretch(1, 1);

    const SendBar bar = makeSendBar(this);
    m_gonder = bar.gonder;
    m_kapat = bar.kapat;
    bar.layout->setContentsMargins(12, 6, 12, 10);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields, 1);
    layout->addLayout(bar.layout);

    connect(m_gonder, &QPushButton::clicked, this, &mailform::send);
    connect(m_kapat, &QPushButton::clicked, this, &mailform::close_);

    resize(671, 451);
    centreOnOwner(this, owner);
    m_baslik->setFocus();
}

void mailform::close_()
{
    if (!m_gonder->isEnabled())
        return;
    accept();
}

void mailform::reject()
{
    // Escape is "Kapat": nothing while a send runs.
    if (m_sending)
        return;
    QDialog::reject();
}

void mailform::send()
{
    if (m_baslik->text().trimmed().isEmpty()) {
        m_baslik->selectAll();
        m_baslik->setFocus();
        Session::MessageDialog(u"Lütfen Başlık Giriniz !"_s, Session::DialogKind::Warning, Session::DialogButton::Ok);
        return;
    }
    if (m_konu->toPlainText().trimmed().isEmpty()) {
        m_konu->selectAll();
        m_konu->setFocus();
        Session::MessageDialog(u"Lütfen Konu Giriniz !"_s, Session::DialogKind::Warning, Session::DialogButton::Ok);
        return;
    }
    m_gonder->setEnabled(false);
    m_sending = true;

    // The worker owns its connection copy and the texts as they were when the send started.
    auto sent = std::make_shared<std::atomic_bool>(false);
    Server::Connection copy = m_con;
    const QString idsi = m_bilgim.FBILGISAYARID;
    const QString baslik = m_baslik->text();
    const QString konu = m_konu->toPlainText();
    auto task = Server::TAwait::create([sent, copy, idsi, baslik, konu] {
        auto result = Server::callOnOwnCopy(copy, true, [&](Server::TServerMethods1Client &proxy) {
            return sendCustomerMail(proxy, idsi, baslik, konu);
        });
        sent->store(bool(result));
    });
    // The completion runs even when the window has gone meanwhile: the answer is shown all the same.
    QPointer<mailform> self(this);
    task->Await(QCoreApplication::instance(), [self, sent] {
        const bool ok = sent->load();
        if (self) {
            self->m_sending = false;
            self->m_gonder->setEnabled(true);
        }
        if (ok)
            Session::MessageDialog(sentText(), Session::DialogKind::Information, Session::DialogButton::Ok);
        else
            Session::MessageDialog(failedText(), Session::DialogKind::Error, Session::DialogButton::Ok);
        if (self)
            emit self->sendFinished(ok);
    });
}

} // namespace Notices
