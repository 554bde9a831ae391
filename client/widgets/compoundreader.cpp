// Reading one stream out of a compound file (the container of Excel 97-2003 workbooks and of
// encrypted Office files). Every offset and chain is checked: a damaged or hostile file gives
// an error, never a read outside the file or an endless chain.

#include "sheetreader.h"

#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;

QString damaged()
{
    return u"Dosya bozuk: Excel 97-2003 dosyası olarak okunamadı."_s;
}

struct Compound
{
    const QByteArray *file = nullptr;
    int shift = 9;
    int miniShift = 6;
    quint32 miniCutoff = 4096;
    std::vector<quint32> fat;
    std::vector<quint32> miniFat;
    QByteArray miniStream;

    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(file->constData() + at); }
    qsizetype sectorSize() const { return qsizetype(1) << shift; }

    // The bytes of a chain in the FAT, at most limit bytes; none when the chain is broken.
    std::optional<QByteArray> chain(quint32 start, qsizetype limit) const
    {
        QByteArray out;
        quint32 n = start;
        size_t steps = 0;
        while (n != kEndOfChain && out.size() < limit) {
            if (n >= fat.size() || ++steps > fat.size())
                return std::nullopt;
            const qsizetype at = (qsizetype(n) + 1) * sectorSize();
            if (at + sectorSize() > file->size())
                return std::nullopt;
            out.append(file->constData() + at, sectorSize());
            n = fat[n];
        }
        if (out.size() < limit && limit != std::numeric_limits<qsizetype>::max())
            return std::nullopt;
        if (out.size() > limit)
            out.truncate(limit);
        return out;
    }

    std::optional<QByteArray> miniChain(quint32 start, qsizetype limit) const
    {
        QByteArray out;
        quint32 n = start;
        size_t steps = 0;
        const qsizetype size = qsizetype(1) << miniShift;
        while (n != kEndOfChain && out.size() < limit) {
            if (n >= miniFat.size() || ++steps > miniFat.size())
                return std::nullopt;
            const qsizetype at = qsizetype(n) * size;
            if (at + size > miniStream.size())
                return std::nullopt;
            out.append(miniStream.constData() + at, size);
            n = miniFat[n];
        }
        if (out.size() < limit)
            return std::nullopt;
        out.truncate(limit);
        return out;
    }
};

struct Entry
{
    QString name;
    int type = 0;
    quint32 start = 0;
    quint32 size = 0;
};

Protocol::Expected<std::vector<Entry>> openCompound(const QByteArray &file, Compound &cf)
{
    static const char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                      char(0xA1), char(0xB1), char(0x1A), char(0xE1)};
    if (file.size() < 512 || !file.startsWith(QByteArray(signature, 8)))
        return Protocol::makeError(damaged());
    cf.file = &file;
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    cf.shift = u16(30);
    cf.miniShift = u16(32);
    if ((cf.shift != 9 && cf.shift != 12) || cf.miniShift != 6)
        return Protocol::makeError(damaged());
    const quint32 fatSectors = cf.u32(44);
    const quint32 dirStart = cf.u32(48);
    cf.miniCutoff = cf.u32(56);
    const quint32 miniFatStart = cf.u32(60);
    const quint32 miniFatSectors = cf.u32(64);
    quint32 difat = cf.u32(68);
    const quint32 difatSectors = cf.u32(72);
    const qsizetype ss = cf.sectorSize();
    const qsizetype maxSectors = file.size() / ss + 1;
    if (fatSectors > quint32(maxSectors) || difatSectors > quint32(maxSectors) || miniFatSectors > quint32(maxSectors))
        return Protocol::makeError(damaged());

    std::vector<quint32> fatIds;
    for (int i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(cf.u32(76 + 4 * i));
    for (quint32 d = 0; d < difatSectors && fatIds.size() < fatSectors; ++d) {
        const qsizetype at = (qsizetype(difat) + 1) * ss;
        if (difat >= quint32(maxSectors) || at + ss > file.size())
            return Protocol::makeError(damaged());
        const int per = int(ss / 4) - 1;
        for (int i = 0; i < per && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(cf.u32(at + 4 * i));
        difat = cf.u32(at + 4 * per);
    }
    for (const quint32 id : fatIds) {
        const qsizetype at = (qsizetype(id) + 1) * ss;
        if (id >= quint32(maxSectors) || at + ss > file.size())
            return Protocol::makeError(damaged());
        for (qsizetype i = 0; i < ss / 4; ++i)
            cf.fat.push_back(cf.u32(at + 4 * i));
    }
    const std::optional<QByteArray> dir = cf.chain(dirStart, std::numeric_limits<qsizetype>::max());
    if (!dir || dir->isEmpty())
        return Protocol::makeError(damaged());
    std::vector<Entry> entries;
    for (qsizetype at = 0; at + 128 <= dir->size(); at += 128) {
        const char *e = dir->constData() + at;
        Entry entry;
        const int nameBytes = qFromLittleEndian<quint16>(e + 64);
        const int chars = std::clamp(nameBytes / 2 - 1, 0, 31);
        for (int i = 0; i < chars; ++i)
            entry.name.append(QChar(qFromLittleEndian<quint16>(e + 2 * i)));
        entry.type = quint8(e[66]);
        entry.start = qFromLittleEndian<quint32>(e + 116);
        entry.size = qFromLittleEndian<quint32>(e + 120);
        entries.push_back(entry);
    }
    if (entries.empty() || entries.front().type != 5)
        return Protocol::makeError(damaged());
    if (miniFatSectors > 0 && miniFatStart != kEndOfChain && miniFatStart != kFreeSect) {
        const std::optional<QByteArray> mf = cf.chain(miniFatStart, qsizetype(miniFatSectors) * ss);
        if (!mf)
            return Protocol::makeError(damaged());
        for (qsizetype i = 0; i + 4 <= mf->size(); i += 4)
            cf.miniFat.push_back(qFromLittleEndian<quint32>(mf->constData() + i));
        const Entry &root = entries.front();
        const std::optional<QByteArray> ms = cf.chain(root.start, qsizetype(root.size));
        if (!ms)
            return Protocol::makeError(damaged());
        cf.miniStream = *ms;
    }
    return entries;
}

} // namespace

bool compoundHasStream(const QByteArray &file, const QString &name)
{
    Compound cf;
    const auto entries = openCompound(file, cf);
    if (!entries)
        return false;
    for (const Entry &e : *entries) {
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Protocol::Expected<QByteArray> compoundStream(const QByteArray &file, const QString &name)
{
    Compound cf;
    const auto entries = openCompound(file, cf);
    if (!entries)
        return entries.error();
    for (const Entry &e : *entries) {
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (qsizetype(e.size) > file.size())
            return Protocol::makeError(damaged());
        const std::optional<QByteArray> bytes =
            e.size < cf.miniCutoff ? cf.miniChain(e.start, e.size) : cf.chain(e.start, e.size);
        if (!bytes)
            return Protocol::makeError(damaged());
        return *bytes;
    }
    return Protocol::makeError(u"Dosyada çalışma sayfası yok: Excel dosyası olarak okunamadı."_s);
}

} // namespace Spreadsheet
