#pragma once

// What the figure suites share: one server with the demo data, the dealer, his representative
// and the manager as the login leaves them, and the text of a document the server made.

#include "tests/appserver/account/methodcalls.h"
#include "tests/appserver/catalogue/dbedit.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace FigureTests {

class Figures : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override { ASSERT_TRUE(s_server->ok()) << s_server->error().toStdString(); }

    static MethodTests::Calls calls() { return MethodTests::Calls(*s_server); }

    static Support::AppServer *s_server;
    static Protocol::TSonucBilgisi s_dealer;  // BAYI, working on his own account
    static Protocol::TSonucBilgisi s_rep;     // TEMSILCI, working for BAYI's account
    static Protocol::TSonucBilgisi s_manager; // YONETICI
};

// A PDF's text laid out as on the page (pdftotext -layout); empty, with a test failure, when
// it cannot be read.
QString pdfText(const QByteArray &pdf);

// The amounts written in the Turkish way ("1.234,50") in a line of text, in order, as numbers.
QList<double> amountsIn(const QString &line);

} // namespace FigureTests
