// The simple-HTML document of the marquee: the tree a text gives, its character references,
// colours, and where parsing stops.

#include "client/widgets/simplehtml.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Marquee::TSimpleHTML;

struct TreeCase
{
    const char16_t *text;
    const char16_t *tree;
    bool valid;
};

class ParsedTree : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(ParsedTree, GivesTheExpectedTreeAndValidity)
{
    const TreeCase &c = GetParam();
    const TSimpleHTML document{QStringView(c.text)};
    EXPECT_EQ(Marquee::dumpTree(document).toStdU16String(), std::u16string(c.tree))
        << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(document.isValid(), c.valid) << QString::fromUtf16(c.text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SimpleHtml, ParsedTree,
    ::testing::Values(
        // Plain text is the root's own text; text before an end tag of a childless element is its own.
        TreeCase{u"", u"HTML", true}, TreeCase{u"düz yazı", u"HTML\"düz yazı\"", true},
        TreeCase{u"<b>kalın</b> yazı", u"HTML{B\"kalın\" \" yazı\"}", true},
        TreeCase{u"a<i>b</i>c<u>d</u>", u"HTML{\"a\" I\"b\" \"c\" U\"d\"}", true},
        TreeCase{u"<font color=\"#FF0000\" size=+2><b>16:00</b></font>",
                 u"HTML{FONT[color=#FF0000,size=+2]{B\"16:00\"}}", true},
        // Tag names are upper-cased; blanks after the name; a self-closed element.
        TreeCase{u"<Font\r\n face='Arial'>x</FONT >", u"HTML{FONT[face=Arial]\"x\"}", true},
        TreeCase{u"a<img src=\"x.png\" width=10 />b", u"HTML{\"a\" IMG[src=x.png,width=10] \"b\"}", true},
        // An unquoted value runs to a space or ">": the "/" is the value's, and IMG stays open.
        TreeCase{u"a<img width=10/>b", u"HTML{\"a\" IMG[width=10/]\"b\"}", false},
        // An attribute with an empty value is not kept; a later one of the same name wins.
        TreeCase{u"<a href=\"\" title=x>y</a>", u"HTML{A[title=x]\"y\"}", true},
        TreeCase{u"<a href=1 HREF=2>y</a>", u"HTML{A[href=2]\"y\"}", true},
        TreeCase{u"<a href>y</a>", u"HTML{A\"y\"}", true},
        // A comment produces nothing.
        TreeCase{u"a<!-- <b> -->b", u"HTML{\"a\" \"b\"}", true},
        // Where parsing stops: what was built stays.
        TreeCase{u"<b>one</i>", u"HTML{B\"one\"}", false}, TreeCase{u"<b>one", u"HTML{B\"one\"}", false},
        TreeCase{u"a < b", u"HTML{\"a \"}", false}, TreeCase{u"a <", u"HTML{\"a \"}", false},
        TreeCase{u"</b>", u"HTML", false}, TreeCase{u"<b>x</b", u"HTML{B\"x\"}", false},
        TreeCase{u"<font =red>x</font>", u"HTML", false}, TreeCase{u"<font color=>x</font>", u"HTML", false},
        TreeCase{u"<font color=", u"HTML", false}, TreeCase{u"<font color=\"red>x", u"HTML", false},
        TreeCase{u"<font color=red", u"HTML", false}, TreeCase{u"<b/x>", u"HTML", false},
        TreeCase{u"x<!-- açık", u"HTML{\"x\"}", false}, TreeCase{u"</html>", u"HTML", false}));

TEST(SimpleHtml, CharacterReferences)
{
    EXPECT_EQ(Marquee::namedCharacterCount(), 60);
    struct Case
    {
        const char16_t *text;
        const char16_t *shown;
    };
    const Case cases[] = {
        {u"a &amp; b", u"a & b"},
        {u"&foo; kalır", u"&foo; kalır"},
        {u"&#65;", u"A"},
        {u"&#0; &#x41;", u"&#0; &#x41;"},
        {u"&euro;&nbsp;&Dagger;&dagger;", u"€\u00A0‡†"},
        {u"&AMP; &amp", u"&AMP; &amp"},
        {u"&#65601;", u"A"}, // modulo 65536
        {u"&#55296;", u"\uFFFD"},
        {u"&lt;b&gt;", u"<b>"},
    };
    for (const Case &c : cases) {
        const TSimpleHTML document{QStringView(c.text)};
        EXPECT_EQ(document.root().text.toStdU16String(), std::u16string(c.shown))
            << QString::fromUtf16(c.text).toStdString();
    }
    // In a value an unknown reference goes; a known one is decoded.
    const TSimpleHTML link(u"<a href=\"x?a=1&foo;&amp;b=2\">y</a>");
    EXPECT_EQ(link.node(link.root().children.at(0)).attribute(u"HREF"), u"x?a=1&b=2"_s);
}

TEST(SimpleHtml, Colours)
{
    EXPECT_EQ(Marquee::parseHtmlColor(u"#F00"), QColor(255, 0, 0));
    EXPECT_EQ(Marquee::parseHtmlColor(u"#12aBcD"), QColor(0x12, 0xAB, 0xCD));
    EXPECT_EQ(Marquee::parseHtmlColor(u"moneygreen"), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(Marquee::parseHtmlColor(u"RED"), QColor(255, 0, 0));
    EXPECT_TRUE(Marquee::parseHtmlColor(u"BtnFace").has_value());
    for (const char16_t *bad : {u"#GG0000", u"#12345", u"#1234567890123456789", u"kırmızı", u"", u"#"})
        EXPECT_FALSE(Marquee::parseHtmlColor(QStringView(bad)).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(SimpleHtml, NestingAndSizeAreBounded)
{
    QString deep;
    for (int i = 0; i < 100000; ++i)
        deep += u"<b>"_s;
    const TSimpleHTML nested(deep);
    EXPECT_FALSE(nested.isValid());
    EXPECT_LE(nested.nodeCount(), Marquee::kMaxNestingDepth + 1);

    QString many;
    for (int i = 0; i < 100000; ++i)
        many += u"<br/>"_s;
    const TSimpleHTML wide(many);
    EXPECT_FALSE(wide.isValid());
    EXPECT_LE(wide.nodeCount(), Marquee::kMaxNodes);
}

} // namespace
