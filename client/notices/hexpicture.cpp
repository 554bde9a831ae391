#include "hexpicture.h"

#include <QBuffer>
#include <QImageReader>

namespace Notices {

namespace {
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

QByteArray decodeHexPicture(QStringView hex)
{
    QByteArray bytes;
    bytes.reserve((hex.size() + 1) / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i].unicode());
        if (high < 0)
            return {};
        if (i + 1 == hex.size()) {
            bytes.append(char(high));
            break;
        }
        const int low = hexValue(hex[i + 1].unicode());
        if (low < 0)
            return {};
        bytes.append(char((high << 4) | low));
    }
    return bytes;
}

QImage readPicture(const QByteArray &bytes, const char *format)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(true);
    // What the header claims is checked before any pixel memory is taken.
    const QSize claimed = reader.size();
    if (!claimed.isValid() || claimed.width() > kMaxPictureSize.width() || claimed.height() > kMaxPictureSize.height())
        return {};
    reader.setAllocationLimit(kMaxPictureSize.width() * kMaxPictureSize.height() * 4 / (1024 * 1024) + 1);
    QImage image;
    if (!reader.read(&image))
        return {};
    // Some formats learn their real size only from the frame (a GIF's screen may say 1 × 1);
    // the allocation limit has bounded the memory, this bounds what is shown.
    if (image.width() > kMaxPictureSize.width() || image.height() > kMaxPictureSize.height())
        return {};
    return image;
}

} // namespace Notices
