#pragma once

// Pictures for the notices' tests and fuzzer: real ones of each format the server sends, and
// the same with a header that claims 10,000 × 10,000 pixels.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace NoticesTest {

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The smallest GIF there is (1 × 1): Qt writes no GIF, so the bytes are given.
inline const QByteArray
    kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
            ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
            "D\x01\x00;",
            43);

// The header fields of a BMP, a PNG and a GIF rewritten to claim 10,000 × 10,000 pixels.
inline QByteArray claimingHugeBmp(QByteArray bmp)
{
    const qint32 side = 10000;
    bmp.replace(18, 4, QByteArray(reinterpret_cast<const char *>(&side), 4));
    bmp.replace(22, 4, QByteArray(reinterpret_cast<const char *>(&side), 4));
    return bmp;
}

inline QByteArray claimingHugePng(QByteArray png)
{
    const char big[4] = {0, 0, 0x27, 0x10};
    png.replace(16, 4, QByteArray(big, 4));
    png.replace(20, 4, QByteArray(big, 4));
    return png;
}

inline QByteArray claimingHugeGif(QByteArray gif)
{
    const char big[4] = {0x10, 0x27, 0x10, 0x27};
    gif.replace(6, 4, QByteArray(big, 4));
    return gif;
}

} // namespace NoticesTest
