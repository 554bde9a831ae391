#pragma once

#include <QString>
#include <QStringList>

namespace Notices {

// The lines of a typed message: its own line breaks separate them, whatever the box shows
// wrapped on screen.
QStringList messageLines(const QString &text);

// The message body as the mail operation takes it: the lines joined with ","; a line holding a
// double quote, a comma or a character from 1 to 32 is written in double quotes with its
// quotes doubled; other lines, empty ones included, as they are.
QString encodeMessageBody(const QStringList &lines);

} // namespace Notices
