#pragma once

#include "protocol/expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The little of the zip format an .xlsx needs: reading named members (stored or deflated,
// with limits against members that inflate without end) and writing stored members.
namespace Spreadsheet {

class ZipReader final
{
public:
    // Reads the central directory; an archive that has none is no zip (error).
    static Protocol::Expected<ZipReader> open(const QByteArray &archive);

    bool contains(const QString &name) const;
    QStringList names() const;
    // A member's bytes, at most maxBytes once inflated.
    Protocol::Expected<QByteArray> read(const QString &name, qsizetype maxBytes = 64 * 1024 * 1024) const;

private:
    struct Member
    {
        QString name;
        quint16 method = 0;
        quint16 flags = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint32 localHeader = 0;
    };
    QByteArray m_archive; // shared, not copied
    std::vector<Member> m_members;
};

// A zip of stored members, in the order given.
QByteArray zipStored(const std::vector<std::pair<QString, QByteArray>> &members);

} // namespace Spreadsheet
