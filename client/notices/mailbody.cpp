/*
 * Splits typed text into lines on any form of line break and joins them into the comma-separated,
 * quoted body that the mail call takes.
 */
#include "mailbody.h"

using namespace Qt::StringLiterals;

namespace Notices {

QStringList messageLines(const QString &text)
{
    QString normal = text;
    // "\r\n" is replaced before a lone "\r" so a Windows break gives one line, not an empty extra
    // one: "a\r\nb\r\n" gives ["a", "b"].
    normal.replace(u"\r\n"_s, u"\n"_s);
    normal.replace(u'\r', u'\n');
    normal.replace(QChar::ParagraphSeparator, u'\n');
    normal.replace(QChar::LineSeparator, u'\n');
    QStringList lines = normal.split(u'\n');
    // A text ending with a line break has no empty line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString encodeMessageBody(const QStringList &lines)
{
    QStringList written;
    written.reserve(lines.size());
    for (const QString &line : lines) {
        bool quote = false;
        for (const QChar c : line) {
            // The range 1 to 32 includes space, so "a b" is written as "a b" in quotes, and x"y
            // becomes "x""y".
            if (c == u'"' || c == u',' || (c.unicode() >= 1 && c.unicode() <= 32)) {
                quote = true;
                break;
            }
        }
        if (!quote) {
            written.append(line);
            continue;
        }
        QString inner = line;
        inner.replace(u"\""_s, u"\"\""_s);
        written.append(u'"' + inner + u'"');
    }
    return written.join(u',');
}

} // namespace Notices
