/*
 * Tests the program's message window, MessageWindow, and how messages reach the screen. It covers
 * button captions, focus, default and Escape rules, titles, sounds and fonts by kind, and the
 * plain form used for a failed call's own text. Through an installed WindowPresenter,
 * MessageDialog runs the window modally over the active window. attemptFailed and
 * connectionAttemptsEnded drive one progress window that counts connection tries, and it must be
 * gone before openWithRetry's final message appears. Fake platform services record the sounds
 * played.
 */
#include "client/platform/fakeservices.h"
#include "client/server/connection.h"
#include "client/server/openretry.h"
#include "client/session/messagewindow.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Session;
using B = DialogButton;

namespace {

class MessageWindowTest : public ::testing::Test
{
protected:
    Platform::FakeServices m_fake;
    // Declared after m_fake, so the fake is installed only while it exists.
    Platform::ScopedServices m_installed{m_fake};
};

// Shows and activates the window so key clicks reach the focused button; a failed ASSERT returns
// only from this helper.
void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST_F(MessageWindowTest, QuestionWithFirstButtonNoStillFocusesYes)
{
    // No is passed as the fourth value, yet Yes takes the focus and is the default.
    MessageWindow w({u"Programdan Çıkmak İstiyor musunuz ?"_s, DialogKind::Question, B::Yes | B::No, B::No});
    activate(w);

    QPushButton *yes = w.button(B::Yes);
    QPushButton *no = w.button(B::No);
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->text(), u"Evet"_s);
    EXPECT_EQ(no->text(), u"Hayır"_s);
    EXPECT_EQ(w.windowTitle(), u"Soru"_s);
    EXPECT_EQ(QApplication::focusWidget(), yes);
    EXPECT_TRUE(yes->isDefault());
    EXPECT_FALSE(no->isDefault());
    EXPECT_EQ(no->nextInFocusChain(), yes); // "Hayır" leads the Tab order
    EXPECT_LT(yes->geometry().left(), no->geometry().left());

    // Return presses the focused Yes, which answers and hides the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.answer(), B::Yes);
    EXPECT_EQ(m_fake.sounds(), QList<Platform::Sound>{Platform::Sound::Question});
}

TEST_F(MessageWindowTest, KeysFollowTheDefaultAndEscapeRules)
{
    struct
    {
        DialogButtons buttons;
        Qt::Key key;
        B expected; // None: the window stays open
    } cases[] = {
        {B::Yes | B::No, Qt::Key_Escape, B::No},
        {B::Ok, Qt::Key_Escape, B::Ok},
        {B::Ok, Qt::Key_Return, B::Ok},
        {B::Ok | B::Cancel, Qt::Key_Escape, B::Cancel},
        {B::Retry | B::Cancel, Qt::Key_Enter, B::Retry},
        {B::Abort | B::Retry | B::Ignore, Qt::Key_Escape, B::None},
    };
    for (const auto &c : cases) {
        MessageWindow w({u"metin"_s, DialogKind::Warning, c.buttons, B::None});
        activate(w);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(w.answer(), c.expected) << int(c.buttons) << ' ' << c.key;
        EXPECT_EQ(w.isVisible(), c.expected == B::None);
    }
}

TEST_F(MessageWindowTest, KindGivesTitleMessageFontAndCloseBoxAnswer)
{
    const struct
    {
        DialogKind kind;
        QString title;
        Platform::Sound sound;
    } kinds[] = {
        {DialogKind::Warning, u"Uyarı"_s, Platform::Sound::Exclamation},
        {DialogKind::Error, u"Hata"_s, Platform::Sound::Error},
        {DialogKind::Information, u"Bilgi"_s, Platform::Sound::Information},
    };
    for (const auto &k : kinds) {
        MessageWindow w({u"Siparişiniz Gönderildi !"_s, k.kind, B::Abort | B::Ignore, B::None});
        activate(w);
        EXPECT_EQ(w.windowTitle(), k.title);
        auto *label = w.findChild<QLabel *>(u"message"_s);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), u"Siparişiniz Gönderildi !"_s);
        EXPECT_EQ(label->font().pointSize(), 15);
        EXPECT_EQ(m_fake.sounds().last(), k.sound);
        w.close(); // no Escape button: the close box reads as "Vazgeç"
        EXPECT_EQ(w.answer(), B::Cancel);
    }
}

// A failed call's own text (a plain message) comes in the program's own window, titled with
// the program's name; as information it has no icon.
TEST_F(MessageWindowTest, APlainMessageLooksLikeTheProgramsOwn)
{
    for (const DialogKind kind : {DialogKind::Information, DialogKind::Error}) {
        // The fifth value, true, asks for the plain form.
        MessageWindow w({u"Sunucu bağlantıyı reddetti"_s, kind, B::Ok, B::None, true});
        activate(w);
        EXPECT_EQ(w.windowTitle(), QGuiApplication::applicationDisplayName());
        auto *icon = w.findChild<QLabel *>(u"icon"_s);
        ASSERT_TRUE(icon);
        // An error keeps its icon; information hides it.
        EXPECT_EQ(icon->isVisible(), kind != DialogKind::Information);
        EXPECT_EQ(w.findChild<QLabel *>(u"message"_s)->font().pointSize(), 15);
        w.close();
    }
}

TEST_F(MessageWindowTest, PresenterRunsTheWindowModallyOverTheActiveWindow)
{
    QWidget owner;
    owner.resize(800, 600);
    activate(owner);
    WindowPresenter presenter;
    // MessageDialog goes through this presenter until installPresenter(nullptr) below, which runs
    // before the local presenter is destroyed.
    installPresenter(&presenter);

    QPoint ownerCentre = owner.frameGeometry().center();
    QPoint dialogCentre;
    // MessageDialog blocks in the modal window, so this zero-delay timer fires only once that
    // window's event loop is running.
    QTimer::singleShot(0, &owner, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        dialogCentre = modal->frameGeometry().center();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    const B answer = MessageDialog(u"Silinsin mi ?"_s, DialogKind::Question, B::Yes | B::No);
    installPresenter(nullptr);

    EXPECT_EQ(answer, B::No);
    // The dialog must be centred on the owner to within four pixels of Manhattan distance.
    EXPECT_LE((dialogCentre - ownerCentre).manhattanLength(), 4);
}

// The failed attempts of an open with retry count in one progress window, which is gone
// before the connection-failure message opens.
TEST_F(MessageWindowTest, FailedAttemptsCountInOneWindowThatCloses)
{
    QWidget owner;
    owner.resize(800, 600);
    activate(owner);
    WindowPresenter presenter;
    installPresenter(&presenter);
    // Counts visible top-level progress dialogs, so a second window, or one left open, shows up in
    // the count.
    const auto progressWindows = [] {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += qobject_cast<QProgressDialog *>(w) && w->isVisible() ? 1 : 0;
        return count;
    };

    // Three failures out of 11 share one window, whose label and value show the latest attempt.
    for (int attempt = 1; attempt <= 3; ++attempt)
        attemptFailed(u"Sunucu bağlantıyı reddetti"_s, attempt, 11);
    ASSERT_NE(presenter.attempts().dialog(), nullptr);
    EXPECT_EQ(progressWindows(), 1);
    EXPECT_EQ(presenter.attempts().dialog()->labelText(),
              u"Sunucuya bağlanılamadı: Sunucu bağlantıyı reddetti\nDeneme 3 / 11"_s);
    EXPECT_EQ(presenter.attempts().dialog()->value(), 3);
    EXPECT_EQ(presenter.attempts().dialog()->maximum(), 11);
    EXPECT_TRUE(presenter.attempts().dialog()->isModal());
    // Ending the attempts removes the window.
    connectionAttemptsEnded();
    EXPECT_EQ(presenter.attempts().dialog(), nullptr);
    EXPECT_EQ(progressWindows(), 0);

    // The whole open against a port nobody listens on: the final message comes alone.
    QTcpServer probe;
    // Binding and then closing leaves a port that nothing listens on.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Server::ConnectionParams params;
    params.hostName = u"127.0.0.1"_s;
    params.port = QString::number(port);
    Server::Connection connection(params);
    int progressAtTheEnd = -1;
    QString finalText;
    // The attempts let timers run while they paint, so the answer waits for the message itself.
    QTimer answer;
    // Polls until a MessageWindow is modal, then records the open progress windows and the message
    // text before pressing Return.
    QObject::connect(&answer, &QTimer::timeout, &owner, [&] {
        auto *modal = qobject_cast<MessageWindow *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        answer.stop();
        progressAtTheEnd = progressWindows();
        if (const auto *message = modal->findChild<QLabel *>(u"message"_s))
            finalText = message->text();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    answer.start(10);
    // Three tries 5 ms apart all fail.
    EXPECT_FALSE(Server::openWithRetry(connection, true, {3, std::chrono::milliseconds(5)}));
    // Removed before the local presenter goes out of scope.
    installPresenter(nullptr);
    EXPECT_EQ(progressAtTheEnd, 0);
    EXPECT_FALSE(finalText.isEmpty());
    EXPECT_EQ(presenter.attempts().dialog(), nullptr);
}

} // namespace
