/*
 * Reads and writes the zip container. ZipReader::open finds the end record, reads each central
 * directory entry into a Member, and keeps a copy of the archive bytes. read() looks up a member,
 * checks its local header, and returns its data either as stored or inflated with zlib. The
 * inflated data is bounded by the member's declared size and by maxBytes. zipStored writes
 * uncompressed members, each local header followed by its data, then the central directory and the
 * end record.
 */
#include "ziparchive.h"

#include <QtEndian>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;

QString notAZip()
{
    return u"Dosya bozuk: .xlsx dosyası olarak okunamadı."_s;
}

// Read a little-endian value at a byte offset. No bounds are checked here; the callers test
// offsets before reading.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Append v in little-endian byte order.
void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

} // namespace

Protocol::Expected<ZipReader> ZipReader::open(const QByteArray &archive)
{
    // The end record is in the last 64 KB + 22 bytes (its comment is at most 64 KB).
    qsizetype end = -1;
    // An archive shorter than 22 bytes starts the loop at a negative offset, skips it, and is
    // refused.
    for (qsizetype at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 65535; --at) {
        if (u32(archive, at) == kEndSig) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return Protocol::makeError(notAZip());
    // The end record holds the entry count at 10, the directory size at 12 and the directory
    // offset at 16. The directory must end before the end record.
    const quint16 count = u16(archive, end + 10);
    const quint32 dirSize = u32(archive, end + 12);
    const quint32 dirStart = u32(archive, end + 16);
    if (qsizetype(dirStart) + qsizetype(dirSize) > end)
        return Protocol::makeError(notAZip());
    ZipReader zip;
    zip.m_archive = archive;
    qsizetype at = dirStart;
    // Each central entry is 46 fixed bytes followed by its name, extra and comment fields. The
    // fixed part holds flags at 8, method at 10, sizes at 20 and 24, lengths at 28, 30 and 32, and
    // the local header offset at 42.
    for (int i = 0; i < count; ++i) {
        if (at + 46 > end || u32(archive, at) != kCentralSig)
            return Protocol::makeError(notAZip());
        Member m;
        m.flags = u16(archive, at + 8);
        m.method = u16(archive, at + 10);
        m.compressed = u32(archive, at + 20);
        m.size = u32(archive, at + 24);
        const quint16 nameLen = u16(archive, at + 28);
        const quint16 extraLen = u16(archive, at + 30);
        const quint16 commentLen = u16(archive, at + 32);
        m.localHeader = u32(archive, at + 42);
        if (at + 46 + nameLen > end)
            return Protocol::makeError(notAZip());
        m.name = QString::fromUtf8(archive.constData() + at + 46, nameLen);
        zip.m_members.push_back(std::move(m));
        at += 46 + nameLen + extraLen + commentLen;
    }
    return zip;
}

// Exact, case-sensitive comparison against each member name.
bool ZipReader::contains(const QString &name) const
{
    for (const Member &m : m_members) {
        if (m.name == name)
            return true;
    }
    return false;
}

QStringList ZipReader::names() const
{
    QStringList out;
    for (const Member &m : m_members)
        out.append(m.name);
    return out;
}

Protocol::Expected<QByteArray> ZipReader::read(const QString &name, qsizetype maxBytes) const
{
    const Member *found = nullptr;
    // Because the loop does not stop at the first match, the last entry wins when names repeat.
    for (const Member &m : m_members) {
        if (m.name == name)
            found = &m;
    }
    if (!found)
        return Protocol::makeError(u"Dosyada %1 yok: .xlsx dosyası olarak okunamadı."_s.arg(name));
    const Member &m = *found;
    // Bit 0 of the flags marks an encrypted member, which is refused.
    if (m.flags & 1)
        return Protocol::makeError(u"Dosya parola korumalı: açılamaz. Parolayı Excel'de kaldırıp yeniden kaydedin."_s);
    const qsizetype at = m.localHeader;
    if (at + 30 > m_archive.size() || u32(m_archive, at) != kLocalSig)
        return Protocol::makeError(notAZip());
    // Data starts after the 30-byte local header plus the header's own name and extra lengths, at
    // offsets 26 and 28. These may differ from the lengths in the central entry.
    const qsizetype data = at + 30 + u16(m_archive, at + 26) + u16(m_archive, at + 28);
    if (data + qsizetype(m.compressed) > m_archive.size())
        return Protocol::makeError(notAZip());
    // The declared size is checked before anything is inflated.
    if (qsizetype(m.size) > maxBytes)
        return Protocol::makeError(
            u"Dosyadaki sayfa çok büyük; bir seferde en çok %1 MB okunur."_s.arg(maxBytes >> 20));
    if (m.method == 0)
        return m_archive.mid(data, m.compressed);
    if (m.method != 8)
        return Protocol::makeError(u"Dosya bu programın okuyamadığı bir biçimde sıkıştırılmış."_s);

    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return Protocol::makeError(notAZip());
    QByteArray out;
    // The buffer is one byte longer than the declared size, capped at maxBytes + 1. A stream that
    // produces more data fills it without reaching Z_STREAM_END and is refused. Example: a
    // declared 100 bytes gives a 101-byte buffer.
    out.resize(std::min<qsizetype>(qsizetype(m.size) + 1, maxBytes + 1));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_archive.constData() + data));
    z.avail_in = m.compressed;
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const qsizetype produced = qsizetype(z.total_out);
    inflateEnd(&z);
    // The declared size is the limit: a member that inflates beyond it is damage or a bomb.
    if (rc != Z_STREAM_END || produced != qsizetype(m.size))
        return Protocol::makeError(notAZip());
    // Shrinks the buffer to the bytes produced, which equal the declared size.
    out.resize(produced);
    return out;
}

// Computes a CRC-32 for each member and records the offset of its local header. Both the local
// header and the central entry record method 0 and equal compressed and uncompressed sizes.
QByteArray zipStored(const std::vector<std::pair<QString, QByteArray>> &members)
{
    QByteArray zip;
    QByteArray central;
    for (const auto &[name, bytes] : members) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
        const quint32 offset = quint32(zip.size());
        // Local header: version 2.0, UTF-8 names (bit 11), stored, a fixed time (1980-01-01).
        put32(zip, kLocalSig);
        put16(zip, 20);
        put16(zip, 0x0800);
        put16(zip, 0);
        put16(zip, 0);
        put16(zip, 0x0021);
        put32(zip, crc);
        put32(zip, quint32(bytes.size()));
        put32(zip, quint32(bytes.size()));
        put16(zip, quint16(n.size()));
        put16(zip, 0);
        zip.append(n);
        zip.append(bytes);

        // The central entry repeats the local fields after a version-made-by field of 20. Its
        // comment length, disk, attributes and extra fields are zero, and it ends with the local
        // header offset.
        put32(central, kCentralSig);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x0021);
        put32(central, crc);
        put32(central, quint32(bytes.size()));
        put32(central, quint32(bytes.size()));
        put16(central, quint16(n.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central.append(n);
    }
    // The end record follows the directory. It holds two zero disk numbers, the entry count twice,
    // the directory size and start, and an empty comment.
    const quint32 dirStart = quint32(zip.size());
    zip.append(central);
    put32(zip, kEndSig);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, quint16(members.size()));
    put16(zip, quint16(members.size()));
    put32(zip, quint32(central.size()));
    put32(zip, dirStart);
    put16(zip, 0);
    return zip;
}

} // namespace Spreadsheet
