// Fuzzes the simple-HTML parser and layout with generated and mutated texts: unclosed tags,
// deep nesting, huge attributes, unknown references, invalid UTF-8, a megabyte of text.
//
//     fuzz_simplehtml [ITERATIONS] [SEED]
//
// Every input is parsed and measured, every 64th also drawn. Any result outside the bounds
// the marquee promises (nodes, nesting, extent, picture size) ends the run with exit code 1;
// a crash or a hang ends it anyway. The peak memory of the run is printed at the end.

#include "client/widgets/simplehtmllayout.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <sys/resource.h>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const char *const kFragments[] = {
    "<b>",
    "</b>",
    "<i>",
    "</i>",
    "<u>",
    "</u>",
    "<s>",
    "</strike>",
    "<sup>",
    "</sup>",
    "<sub>",
    "</sub>",
    "<small>",
    "<big>",
    "</big>",
    "<font size=+",
    "<font size=-",
    "<font size=\"",
    "<font color=#F00>",
    "<font color=\"#12ab\">",
    "<font bgcolor=Red>",
    "<font face='",
    "</font>",
    "<a href=\"",
    "<a href=http://x/>",
    "</a>",
    "<img src=\"",
    "<img src=x width=",
    " height=",
    " hspace=",
    " vspace=",
    "/>",
    ">",
    "<",
    "</",
    "=",
    "\"",
    "'",
    " ",
    "\t",
    "\r\n",
    "&amp;",
    "&lt;",
    "&foo;",
    "&#",
    "&#65;",
    "&#0;",
    "&#x41;",
    "&#99999999999;",
    "&",
    ";",
    "<!--",
    "-->",
    "<dur>",
    "</dur>",
    "<p dir=rtl>",
    "</p>",
    "dir=",
    "ltr",
    "Çığ Şöü İ",
    "€",
    "999999999",
    "-2147483648",
    "yazı",
    "<strong>",
    "</strong>",
    "<html>",
    "</html>",
};

QString randomText(std::mt19937_64 &random)
{
    std::uniform_int_distribution<int> pick(0, int(std::size(kFragments)) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> kind(0, 9);
    QByteArray utf8;
    const int parts = length(random);
    for (int i = 0; i < parts; ++i) {
        if (kind(random) == 0) {
            // Raw bytes, most of them not valid UTF-8.
            std::uniform_int_distribution<int> byte(0, 255);
            for (int b = 0, n = length(random) / 4; b < n; ++b)
                utf8.append(char(byte(random)));
        } else {
            utf8.append(kFragments[pick(random)]);
        }
    }
    return QString::fromUtf8(utf8);
}

QString mutate(QString text, std::mt19937_64 &random)
{
    if (text.isEmpty())
        return text;
    std::uniform_int_distribution<qsizetype> at(0, text.size() - 1);
    std::uniform_int_distribution<int> op(0, 3);
    switch (op(random)) {
    case 0: text.remove(at(random), 1); break;
    case 1: text.insert(at(random), QChar(char16_t(random() % 0x10000))); break;
    case 2: text.insert(at(random), text.mid(at(random), 16)); break;
    default: text[at(random)] = u'<'; break;
    }
    return text;
}

// The inputs a hostile ticker would try first.
QList<QString> extremeInputs()
{
    return {
        QString(u"<b>"_s).repeated(100000),
        QString(u"<b>x</b>"_s).repeated(100000),
        u"<font size=+99999999>"_s + QString(1 << 20, u'W'),
        QString(1 << 20, u'Ş'),
        u"<a href=\""_s + QString(1 << 20, u'a') + u"\">x</a>"_s,
        u"<img src=x width=99999999 height=99999999 hspace=99999999 vspace=99999999>"_s,
        QString(u"&foo;"_s).repeated(200000),
        QString(u"<!--"_s).repeated(100000),
        QString::fromUtf8(QByteArray(1 << 20, char(0xC3))),
    };
}

bool check(const QString &text, bool draw, const QImage &picture)
{
    const Marquee::TSimpleHTML document(text);
    if (document.nodeCount() > Marquee::kMaxNodes) {
        std::fprintf(stderr, "too many nodes: %d\n", document.nodeCount());
        return false;
    }
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(24);
    const Marquee::ImageRequest images = [&picture](const QString &) { return picture; };
    const Marquee::SimpleHtmlLayout layout(document, font, Qt::black, false, images);
    const QSize extent = layout.Extend();
    if (extent.width() > Marquee::kMaxItemWidth || extent.height() > Marquee::kMaxItemHeight || extent.width() < 0 ||
        extent.height() < 0) {
        std::fprintf(stderr, "extent out of bounds: %d x %d\n", extent.width(), extent.height());
        return false;
    }
    if (draw) {
        const Marquee::RenderedHtml rendered =
            Marquee::renderSimpleHtml(text, font, Qt::black, Qt::white, false, images);
        if (rendered.image.width() > Marquee::kMaxItemWidth + 64 || rendered.image.height() > Marquee::kMaxItemHeight) {
            std::fprintf(stderr, "picture out of bounds\n");
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Damaged input makes the decoders and the font database talk; only a failure matters here.
    QLoggingCategory::setFilterRules(u"*.warning=false"_s);
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    const long long iterations = argc > 1 ? std::atoll(argv[1]) : 20000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 random(seed);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);

    for (const QString &text : extremeInputs()) {
        if (!check(text, true, picture))
            return 1;
    }
    QString previous;
    for (long long i = 0; i < iterations; ++i) {
        const QString text = (i % 2 == 1 && !previous.isEmpty()) ? mutate(previous, random) : randomText(random);
        if (!check(text, i % 64 == 0, picture)) {
            std::fprintf(stderr, "input %lld (seed %llu): %s\n", i, seed, text.toUtf8().toHex().constData());
            return 1;
        }
        previous = text;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld inputs, seed %llu, peak memory %ld MB\n", iterations + qsizetype(extremeInputs().size()), seed,
                usage.ru_maxrss / 1024);
    return 0;
}
