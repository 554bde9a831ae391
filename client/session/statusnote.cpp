#include "statusnote.h"

namespace Session {

namespace {
StatusSink &sink()
{
    static StatusSink installed;
    return installed;
}
} // namespace

void installStatusSink(StatusSink newSink)
{
    sink() = std::move(newSink);
}

void showStatus(const QString &text)
{
    if (sink())
        sink()(text);
}

} // namespace Session
