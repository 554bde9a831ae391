#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringView>

namespace Notices {

// The pictures of announcements and advertisements travel as hexadecimal text: two digits
// per byte, first byte first. Pairs are read from the start and the low eight bits of each
// become a byte; a last single character is read alone. A character that is not a
// hexadecimal digit makes the whole text unreadable: an empty result, never a crash.
QByteArray decodeHexPicture(QStringView hex);

// The largest picture a notice may claim: a picture whose header claims more is not decoded
// (no memory is taken for it).
inline constexpr QSize kMaxPictureSize{4096, 4096};

// Decodes picture bytes (the format is recognised from the bytes unless one is named); a null
// image for anything that is not a readable picture within kMaxPictureSize.
QImage readPicture(const QByteArray &bytes, const char *format = nullptr);

} // namespace Notices
