// The cells of the first sheet of a BIFF8 workbook stream: shared strings, labels, numbers
// (plain, RK and MULRK), formula results and booleans. Everything else is skipped.

#include "sheetreader.h"

#include <QtEndian>

#include <cstring>
#include <map>

using namespace Qt::StringLiterals;

namespace Spreadsheet {

namespace {

// Record type codes of the workbook stream. readXlsWorkbook splits the stream into records: a
// 2-byte type, a 2-byte length, then that many data bytes.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kFormula = 0x0006,
    kString = 0x0207,
    kBoolErr = 0x0205,
};

// Rows and columns one sheet of the format can hold: a cell beyond them is damage.
constexpr int kRows = 65536;
constexpr int kColumns = 256;

// Message of the error returned when the stream holds no records or its first record is not a BOF.
QString damaged()
{
    return u"Dosya bozuk: Excel 97-2003 çalışma sayfası okunamadı."_s;
}

// One record split out of the stream: its type code and a copy of its data, without the 4-byte
// header.
struct Record
{
    quint16 type = 0;
    QByteArray data;
};

// Decodes a 32-bit RK number. When bit 1 is set, the upper 30 bits are a signed integer, and the
// arithmetic shift keeps the sign. Otherwise they are the upper bits of a double. Bit 0 then
// divides by 100. Example: 0x192 (402) has bit 1 set and bit 0 clear, so 402 >> 2 gives 100. 0x193
// gives 100 / 100 = 1.0.
double rkValue(quint32 rk)
{
    double value = 0;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        // The 30 bits become the high 32 bits of the double with the two flag bits cleared, and
        // the low 32 bits of the double are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100.0 : value;
}

// Strings that may run over CONTINUE records: at each record boundary inside the characters a
// new option byte says whether the rest is compressed.
class Pieces
{
public:
    // Each piece is read in order; piece boundaries stay visible so that chars() can find the
    // option byte that opens a continuation.
    explicit Pieces(std::vector<QByteArray> pieces)
        : m_pieces(std::move(pieces))
    {}

    bool atEnd() const { return m_piece >= m_pieces.size(); }
    // Copies n bytes into out, crossing piece boundaries as needed. Returns false if the pieces
    // run out first, leaving out with what was read. With n of 0 it succeeds and out is empty.
    bool take(int n, QByteArray *out)
    {
        out->clear();
        while (n > 0) {
            if (!advanceIfDone())
                return false;
            const QByteArray &p = m_pieces[m_piece];
            const int now = int(std::min<qsizetype>(n, p.size() - m_at));
            out->append(p.constData() + m_at, now);
            m_at += now;
            n -= now;
        }
        return true;
    }
    bool u8(quint8 *v)
    {
        QByteArray b;
        if (!take(1, &b))
            return false;
        *v = quint8(b[0]);
        return true;
    }
    // Little-endian reads built on take, so a number split across two pieces is joined before it
    // is decoded.
    bool u16(quint16 *v)
    {
        QByteArray b;
        if (!take(2, &b))
            return false;
        *v = qFromLittleEndian<quint16>(b.constData());
        return true;
    }
    bool u32(quint32 *v)
    {
        QByteArray b;
        if (!take(4, &b))
            return false;
        *v = qFromLittleEndian<quint32>(b.constData());
        return true;
    }
    // The characters of a string, with the option byte repeated at record boundaries.
    bool chars(int count, bool wide, QString *out)
    {
        out->clear();
        while (count > 0) {
            if (!advanceIfDone())
                return false;
            // A piece that starts after part of this string was already read opens with its own
            // option byte. Bit 0 of that byte sets the width of the remaining characters, so the
            // width may change mid-string. A string that starts a piece has its option byte read
            // by readUnicodeString instead, so m_startedString is false at that point.
            if (m_at == 0 && m_startedString) {
                quint8 flags = 0;
                if (!u8(&flags))
                    return false;
                wide = flags & 1;
                // If the option byte was the last byte of its piece, this moves on so the
                // characters are taken from the next piece.
                if (!advanceIfDone())
                    return false;
            }
            const QByteArray &p = m_pieces[m_piece];
            const int width = wide ? 2 : 1;
            const int fit = int((p.size() - m_at) / width);
            // When the characters are wide and only one byte is left in the piece, no whole
            // character fits, and the read fails.
            if (fit == 0)
                return false;
            const int now = std::min(count, fit);
            for (int i = 0; i < now; ++i) {
                const char *c = p.constData() + m_at + i * width;
                // A compressed character is one byte, the low byte of its UTF-16 unit, so it maps
                // directly to a code point from 0 to 255.
                out->append(wide ? QChar(qFromLittleEndian<quint16>(c)) : QChar(char16_t(quint8(*c))));
            }
            m_at += now * width;
            count -= now;
            m_startedString = true;
        }
        // Reset so that the first chunk of the next string is not taken to start with an option
        // byte.
        m_startedString = false;
        return true;
    }
    // Skips in steps of at most 1 MiB, so the buffer filled by take stays bounded even when runs *
    // 4 + ext is large. Fails if the pieces end first.
    bool skip(qint64 n)
    {
        QByteArray b;
        while (n > 0) {
            const int now = int(std::min<qint64>(n, 1 << 20));
            if (!take(now, &b))
                return false;
            n -= now;
        }
        return true;
    }

private:
    // Steps past used-up or empty pieces and reports whether any data is left. Each read calls it
    // before it indexes m_pieces.
    bool advanceIfDone()
    {
        while (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].size()) {
            ++m_piece;
            m_at = 0;
        }
        return m_piece < m_pieces.size();
    }

    std::vector<QByteArray> m_pieces;
    // Index of the current piece. It equals m_pieces.size() once everything has been read.
    size_t m_piece = 0;
    // Read position inside the current piece; it is reset to 0 on each move to the next piece.
    qsizetype m_at = 0;
    bool m_startedString = false;
};

// Reads one string: a character count of 1 or 2 bytes (chosen by lengthBytes), then an option
// byte. Bit 3 of the option byte adds a 2-byte run count, bit 2 adds a 4-byte extension length,
// and bit 0 makes the characters wide. The characters follow, then the run and extension bytes are
// skipped.
bool readUnicodeString(Pieces &in, int lengthBytes, QString *out)
{
    quint16 count16 = 0;
    quint8 count8 = 0;
    int count = 0;
    if (lengthBytes == 2) {
        if (!in.u16(&count16))
            return false;
        count = count16;
    } else {
        if (!in.u8(&count8))
            return false;
        count = count8;
    }
    quint8 flags = 0;
    if (!in.u8(&flags))
        return false;
    quint16 runs = 0;
    quint32 ext = 0;
    if ((flags & 0x08) && !in.u16(&runs))
        return false;
    if ((flags & 0x04) && !in.u32(&ext))
        return false;
    if (!in.chars(count, flags & 1, out))
        return false;
    // Each run takes 4 bytes. Example: runs 3 and ext 10 skip 3 * 4 + 10 = 22 bytes after the
    // characters.
    return in.skip(qint64(runs) * 4 + ext);
}

// Reads a string from one record's data starting at byte at, as a single piece, so no option byte
// is expected mid-string. Returns an empty string if the data ends early.
QString cellText(const QByteArray &d, int at, int lengthBytes)
{
    Pieces p({d.mid(at)});
    QString s;
    return readUnicodeString(p, lengthBytes, &s) ? s : QString();
}

} // namespace

// A whole number below 1e15 in magnitude is written without a decimal point, so 42.0 gives "42".
// Any other value is written with 15 significant digits, so 2.5 gives "2.5".
QString numberText(double value)
{
    if (value == double(qint64(value)) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Works in three passes. It splits the stream into records, reads the globals up to their EOF,
// then reads the cell records of the first worksheet from its BOF to its EOF. Rows and columns are
// zero-based.
Protocol::Expected<std::vector<QStringList>> readXlsWorkbook(const QByteArray &stream)
{
    std::vector<Record> records;
    // The loop stops when fewer than 4 header bytes are left.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        Record r;
        r.type = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 len = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (at + 4 + len > stream.size())
            break; // the padding of a short stream, or a cut file: what came whole is read
        r.data = stream.mid(at + 4, len);
        records.push_back(std::move(r));
        at += 4 + len;
    }
    if (records.empty() || records.front().type != kBof)
        return Protocol::makeError(damaged());

    // The globals: shared strings, the sheets, encryption.
    std::vector<QString> sst;
    qint64 firstSheet = -1;
    // i is kept after the loop. It indexes the globals' EOF, or equals records.size(), and the
    // fallback search for a sheet BOF starts after it.
    size_t i = 1;
    for (; i < records.size() && records[i].type != kEof; ++i) {
        const Record &r = records[i];
        if (r.type == kFilePass)
            return Protocol::makeError(
                u"Dosya parola korumalı: açılamaz. Parolayı Excel'de kaldırıp yeniden kaydedin."_s);
        // Only the first BOUNDSHEET whose byte 5 is zero is used. Its first 4 bytes give the byte
        // offset of the sheet's BOF record within the stream.
        if (r.type == kBoundSheet && r.data.size() >= 6 && firstSheet < 0 && quint8(r.data[5]) == 0)
            firstSheet = qFromLittleEndian<quint32>(r.data.constData());
        // Bytes 4 to 7 hold the count of unique strings, and the strings start at byte 8. They may
        // run on into the CONTINUE records that follow, which are added as further pieces. Reading
        // stops at the count, at the end of the pieces, or at the first string that cannot be read
        // whole, keeping the strings before it.
        if (r.type == kSst && r.data.size() >= 8) {
            std::vector<QByteArray> pieces{r.data.mid(8)};
            for (size_t k = i + 1; k < records.size() && records[k].type == kContinue; ++k)
                pieces.push_back(records[k].data);
            const quint32 unique = qFromLittleEndian<quint32>(r.data.constData() + 4);
            Pieces in(std::move(pieces));
            for (quint32 s = 0; s < unique && !in.atEnd(); ++s) {
                QString text;
                if (!readUnicodeString(in, 2, &text))
                    break;
                sst.push_back(text);
            }
        }
    }
    // The first worksheet's records: from the BOF at its offset to its EOF.
    size_t sheetStart = 0;
    qsizetype offset = 0;
    // Rebuilds each record's offset by adding up 4 + data length. Example: data lengths 16 and 2
    // give offsets 0, 20 and 26. A firstSheet of -1 matches no offset.
    for (size_t k = 0; k < records.size(); ++k) {
        if (offset == firstSheet)
            sheetStart = k;
        offset += 4 + records[k].data.size();
    }
    // sheetStart 0 also covers a match on the globals' own BOF. In either case, the first BOF
    // after the globals' EOF is taken instead.
    if (sheetStart == 0) {
        for (size_t k = i + 1; k < records.size(); ++k) {
            if (records[k].type == kBof) {
                sheetStart = k;
                break;
            }
        }
    }
    if (sheetStart == 0)
        return Protocol::makeError(u"Dosyada çalışma sayfası yok."_s);

    // Ordered by row and then by column, so the output is built in order. A later record for the
    // same cell replaces the earlier one. put drops cells past 256 columns, such as MULRK entries
    // that run off the sheet.
    std::map<int, std::map<int, QString>> cells;
    const auto put = [&cells](int row, int col, QString text) {
        if (row >= 0 && row < kRows && col >= 0 && col < kColumns)
            cells[row][col] = std::move(text);
    };
    const auto u16 = [](const QByteArray &d, int at) { return int(qFromLittleEndian<quint16>(d.constData() + at)); };
    // Cell of the last FORMULA with a text result, waiting for its STRING record. Any STRING
    // record resets it.
    int formulaRow = -1, formulaCol = -1;
    for (size_t k = sheetStart + 1; k < records.size() && records[k].type != kEof; ++k) {
        const QByteArray &d = records[k].data;
        switch (records[k].type) {
        // Row at offset 0, column at 2, shared-string index at 6. An index past the strings that
        // were read gives an empty cell.
        case kLabelSst:
            if (d.size() >= 10) {
                const quint32 index = qFromLittleEndian<quint32>(d.constData() + 6);
                put(u16(d, 0), u16(d, 2), index < sst.size() ? sst[index] : QString());
            }
            break;
        case kLabel:
            if (d.size() >= 9)
                put(u16(d, 0), u16(d, 2), cellText(d, 6, 2));
            break;
        case kNumber:
            if (d.size() >= 14) {
                double v = 0;
                std::memcpy(&v, d.constData() + 6, sizeof v);
                // An 8-byte little-endian double at offset 6. It is copied out first and then
                // byte-swapped if the host is big-endian.
                put(u16(d, 0), u16(d, 2), numberText(qFromLittleEndian<double>(&v)));
            }
            break;
        case kRk:
            if (d.size() >= 10)
                put(u16(d, 0), u16(d, 2), numberText(rkValue(qFromLittleEndian<quint32>(d.constData() + 6))));
            break;
        // Layout: row, first column, 6-byte entries (a 2-byte field, then a 4-byte RK), and a
        // trailing 2-byte field. Example: size 24 gives n = 3, with RKs at offsets 6, 12 and 18
        // for columns first to first + 2.
        case kMulRk:
            if (d.size() >= 6) {
                const int row = u16(d, 0);
                const int first = u16(d, 2);
                const int n = (int(d.size()) - 6) / 6;
                for (int c = 0; c < n; ++c)
                    put(row, first + c, numberText(rkValue(qFromLittleEndian<quint32>(d.constData() + 4 + 6 * c + 2))));
            }
            break;
        // The 8-byte result starts at offset 6. When its last two bytes are 0xFF it is not a
        // double. In that case res[0] of 0 waits for a STRING record, res[0] of 1 takes a boolean
        // from res[2], and any other value leaves the cell out.
        case kFormula:
            if (d.size() >= 14) {
                const int row = u16(d, 0), col = u16(d, 2);
                const auto *res = reinterpret_cast<const unsigned char *>(d.constData() + 6);
                if (res[6] == 0xFF && res[7] == 0xFF) {
                    if (res[0] == 0) { // a text result follows in a STRING record
                        formulaRow = row;
                        formulaCol = col;
                    } else if (res[0] == 1) {
                        put(row, col, res[2] ? u"1"_s : u"0"_s);
                    }
                } else {
                    double v = 0;
                    std::memcpy(&v, res, sizeof v);
                    put(row, col, numberText(qFromLittleEndian<double>(&v)));
                }
            }
            break;
        case kString:
            // Used only when a text formula is waiting. The record's data is a string with a
            // 2-byte count at offset 0.
            if (formulaRow >= 0 && d.size() >= 3)
                put(formulaRow, formulaCol, cellText(d, 0, 2));
            formulaRow = formulaCol = -1;
            break;
        case kBoolErr:
            // Byte 7 of zero means byte 6 is a boolean, written as "1" or "0". Other BOOLERR
            // records are skipped.
            if (d.size() >= 8 && d[7] == 0)
                put(u16(d, 0), u16(d, 2), d[6] ? u"1"_s : u"0"_s);
            break;
        default: break;
        }
    }
    // Missing rows become empty lists and missing columns become empty strings, so rows[r][c] is
    // the cell at row r, column c. Example: a single cell at (2, 1) gives two empty rows, then
    // {"", text}.
    std::vector<QStringList> rows;
    for (const auto &[row, columns] : cells) {
        while (int(rows.size()) < row)
            rows.emplace_back();
        QStringList line;
        for (const auto &[col, text] : columns) {
            while (line.size() < col)
                line.append(QString());
            line.append(text);
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

} // namespace Spreadsheet
