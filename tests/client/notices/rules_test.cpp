// The notices' rules without a window: hexadecimal pictures, the search key, the badge
// captions and the advertisement position.

#include "client/notices/advertposition.h"
#include "client/notices/badges.h"
#include "client/notices/hexpicture.h"
#include "client/notices/searchkey.h"
#include "testpictures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Notices::SearchKeyAction;
using namespace NoticesTest;

// Each case feeds a hex string to decodeHexPicture. Pairs of digits become one byte each, and a
// lone last digit becomes a byte of its own, so "abc" gives 0xab then 0x0c. Any character that is
// not a hex digit makes the whole result empty rather than a partial one: a 'g', a blank between
// pairs, or a non-Latin letter.
TEST(HexPicture, DecodesPairsAndALastSingleDigit)
{
    struct Case
    {
        QString hex;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u""_s, QByteArray()},
        {u"00ff7F"_s, QByteArray("\x00\xff\x7f", 3)},
        {u"abc"_s, QByteArray("\xab\x0c", 2)},
        {u"F"_s, QByteArray("\x0f", 1)},
        {u"0g"_s, QByteArray()},
        {u"12 34"_s, QByteArray()},
        {u"ÇA"_s, QByteArray()},
    };
    // The hex text is streamed after a failed expectation so the failing case can be told apart
    // from the others.
    for (const Case &c : cases)
        EXPECT_EQ(Notices::decodeHexPicture(c.hex), c.bytes) << c.hex.toStdString();
}

// Round trip for each format: the image is encoded, written as hex, decoded and read back, and it
// must keep its 60 × 40 size. The GIF comes from fixed bytes, because the encoder is not used to
// make it.
TEST(HexPicture, ReadsPicturesAndRefusesWhatIsNotOne)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    for (const char *format : {"PNG", "JPG", "BMP"}) {
        // The PNG, JPG and BMP hex is upper-cased while the GIF hex below stays lower-case, so
        // decodeHexPicture must accept both digit cases.
        const QString hex = QString::fromLatin1(encoded(image, format).toHex().toUpper());
        EXPECT_EQ(Notices::readPicture(Notices::decodeHexPicture(hex)).size(), QSize(60, 40)) << format;
    }
    const QString gifHex = QString::fromLatin1(kGif1x1.toHex());
    EXPECT_EQ(Notices::readPicture(Notices::decodeHexPicture(gifHex)).size(), QSize(1, 1));
    // Bytes that are no picture and empty input both yield a null image, so callers only need
    // isNull to tell failure.
    EXPECT_TRUE(Notices::readPicture(QByteArray("not a picture at all")).isNull());
    EXPECT_TRUE(Notices::readPicture({}).isNull());

    // Headers that claim 10,000 × 10,000 pixels: refused before any pixel is decoded.
    EXPECT_TRUE(Notices::readPicture(claimingHugeBmp(encoded(image, "BMP"))).isNull());
    EXPECT_TRUE(Notices::readPicture(claimingHugePng(encoded(image, "PNG"))).isNull());
    EXPECT_TRUE(Notices::readPicture(claimingHugeGif(kGif1x1)).isNull());
}

TEST(SearchKey, IsComparedAsStored)
{
    struct Case
    {
        QString key;
        SearchKeyAction action;
    };
    const Case cases[] = {
        {u""_s, SearchKeyAction::None},
        {u"   \t"_s, SearchKeyAction::None},
        {u"#KAMPANYA#"_s, SearchKeyAction::Campaign},
        {u"#YENİ#"_s, SearchKeyAction::New},
        {u" #KAMPANYA#"_s, SearchKeyAction::Search},
        {u"#kampanya#"_s, SearchKeyAction::Search},
        {u"#YENI#"_s, SearchKeyAction::Search},
        {u"FREN BALATASI"_s, SearchKeyAction::Search},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Notices::searchKeyAction(c.key), c.action) << c.key.toStdString();
}

// The cases expect integral values without a decimal part and other values with just enough digits
// to give the same double back. 0.1 + 0.2 keeps all 17 significant digits, 1e20 is written in
// plain digits with no exponent, and the given character is used as the decimal mark.
TEST(Badges, ShortestNumberForm)
{
    EXPECT_EQ(Notices::shortestNumber(3.0, u','), u"3"_s);
    EXPECT_EQ(Notices::shortestNumber(0.0, u','), u"0"_s);
    EXPECT_EQ(Notices::shortestNumber(2.5, u','), u"2,5"_s);
    EXPECT_EQ(Notices::shortestNumber(0.1 + 0.2, u'.'), u"0.30000000000000004"_s);
    EXPECT_EQ(Notices::shortestNumber(1e20, u','), u"100000000000000000000"_s);
    EXPECT_EQ(Notices::shortestNumber(-12.75, u','), u"-12,75"_s);
}

// Builds a table with up to five columns in the fixed order SEPET, YENI, KAMPANYA, DUYURU, BAKIYE.
// The fifth is Float and the rest are Int32. columns must not exceed the five names.
Protocol::ClientTable badgeTable(const QList<QVariantList> &rows, int columns = 5)
{
    using Protocol::ColumnKind;
    const char16_t *names[] = {u"SEPET", u"YENI", u"KAMPANYA", u"DUYURU", u"BAKIYE"};
    Protocol::ClientTable table;
    for (int c = 0; c < columns; ++c) {
        Protocol::ColumnInfo info;
        info.name = QString::fromUtf16(names[c]);
        info.kind = c == 4 ? ColumnKind::Float : ColumnKind::Int32;
        table.addColumn(info);
    }
    for (const QVariantList &values : rows)
        table.appendRow(values.mid(0, columns));
    return table;
}

// badgeCaptions gives one caption set per row. It gives none for an empty table or for one with
// only the first four columns. Each caption is the number, '=' and a fixed label, so a row of
// zeros still yields five captions.
TEST(Badges, CaptionsOfEachRow)
{
    EXPECT_TRUE(Notices::badgeCaptions(badgeTable({})).empty());
    EXPECT_TRUE(Notices::badgeCaptions(badgeTable({{1, 2, 3, 4}}, 4)).empty());
    const auto zeros = Notices::badgeCaptions(badgeTable({{0, 0, 0, 0, 0.0}}));
    ASSERT_EQ(zeros.size(), 1u);
    EXPECT_EQ(zeros[0], (Notices::BadgeCaptions{u"0=Sepet"_s, u"0=Yeni Stoklar"_s, u"0=Kampanyalı"_s, u"0=Duyurular"_s,
                                                u"0=Bakiyeler"_s}));
    const auto two = Notices::badgeCaptions(badgeTable({{3, 120, 45, 4, 7.0}, {1, 1, 1, 1, 2.5}}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].sepet, u"3=Sepet"_s);
    EXPECT_EQ(two[0].bakiyeler, u"7=Bakiyeler"_s);
    // The Float column goes through shortestNumber with its default separator, so the expected
    // text is built the same way instead of fixing the decimal mark.
    EXPECT_EQ(two[1].bakiyeler, Notices::shortestNumber(2.5) + u"=Bakiyeler"_s);
}

// next and previous return whether the position moved; over three adverts each moves twice and
// then stops, at 3 and at 1. A default-built position stays at 1 and moves neither way, and text()
// reads "position / count".
TEST(AdvertPosition, StopsAtBothEndsAndNeverRunsWithoutAdverts)
{
    Notices::AdvertPosition none;
    EXPECT_FALSE(none.next());
    EXPECT_FALSE(none.previous());
    EXPECT_EQ(none.sirasi, 1);

    Notices::AdvertPosition one{1, 1};
    EXPECT_FALSE(one.next());
    EXPECT_FALSE(one.previous());
    EXPECT_EQ(one.text(), u"1 / 1"_s);

    Notices::AdvertPosition three{1, 3};
    EXPECT_TRUE(three.next());
    EXPECT_TRUE(three.next());
    EXPECT_FALSE(three.next());
    EXPECT_EQ(three.text(), u"3 / 3"_s);
    EXPECT_TRUE(three.previous());
    EXPECT_TRUE(three.previous());
    EXPECT_FALSE(three.previous());
    EXPECT_EQ(three.sirasi, 1);

    // A count that fell below the position on the server: next does not run past it.
    Notices::AdvertPosition shrunk{4, 2};
    EXPECT_FALSE(shrunk.next());
    // previous still steps back from the position left beyond the count.
    EXPECT_TRUE(shrunk.previous());
}

} // namespace
