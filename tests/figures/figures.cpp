/*
 * Starts the one server the figure suites share, logs in their three users, and turns what the
 * server sends into text and numbers a test can check. SetUpTestSuite runs once for the suite, and
 * the SetUp of each test fails at once if that server did not come up. pdfText writes the PDF
 * bytes to a temporary file and reads back the text that pdftotext prints for it through a pipe.
 * amountsIn then picks the Turkish-written amounts out of one line of that text.
 */
#include "figures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace FigureTests {

Support::AppServer *Figures::s_server = nullptr;
Protocol::TSonucBilgisi Figures::s_dealer;
Protocol::TSonucBilgisi Figures::s_rep;
Protocol::TSonucBilgisi Figures::s_manager;

void Figures::SetUpTestSuite()
{
    s_server = new Support::AppServer;
    // A server that failed to start gets no logins; SetUp reports its error in every test instead.
    if (!s_server->ok())
        return;
    const MethodTests::Calls calls(*s_server);
    s_dealer = calls.login(u"BAYI"_s);
    s_rep = calls.login(u"TEMSILCI"_s);
    // The representative is put on the dealer's account, so both logins work on the same customer.
    s_rep.FCARINO = s_dealer.FCARINO; // one of this representative's customers
    s_manager = calls.login(u"YONETICI"_s);
}

void Figures::TearDownTestSuite()
{
    delete s_server;
    s_server = nullptr;
}

QString pdfText(const QByteArray &pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"rapor.pdf"_s);
    QFile file(path);
    // A short write counts as a failure, as does a file that will not open.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    file.close();
    // The path is quoted for the shell, and "-" sends the text to standard output.
    const QByteArray command = "pdftotext -layout '" + QFile::encodeName(path) + "' -";
    FILE *pipe = ::popen(command.constData(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run pdftotext";
        return {};
    }
    QByteArray text;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, qsizetype(read));
    // A nonzero exit fails the test, but whatever text was read is still returned.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << "pdftotext failed (is poppler-utils installed?)";
    return QString::fromUtf8(text);
}

QList<double> amountsIn(const QString &line)
{
    // Digits in groups of three split by dots, then a comma and exactly two decimals; the
    // look-arounds reject parts of longer numbers, so "12.345,678" yields nothing.
    static const QRegularExpression amount(u"(?<![\\d.,])-?\\d{1,3}(?:\\.\\d{3})*,\\d{2}(?![\\d,])"_s);
    QList<double> amounts;
    auto it = amount.globalMatch(line);
    while (it.hasNext()) {
        QString text = it.next().captured(0);
        // "1.234,50" becomes "1234.50", then 1234.5.
        text.remove(u'.').replace(u',', u'.');
        amounts.append(text.toDouble());
    }
    return amounts;
}

} // namespace FigureTests
