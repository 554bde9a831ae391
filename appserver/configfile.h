#pragma once

#include "protocol/expected.h"

#include <QStringList>

// The settings file of an installed server (--config FILE): one "option = value" line per
// long option of the command line, '#' starts a comment. Its options are put in front of
// the command line's own, so what the command line says wins.
namespace ConfigFile {

// `arguments` is the whole command line, the program's name first. Without --config it is
// returned as it stands; an unreadable file or a line that is not "option = value" is an
// error naming the file and the line.
Protocol::Expected<QStringList> withConfigFile(const QStringList &arguments);

} // namespace ConfigFile
