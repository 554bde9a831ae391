// The JSON table form: any input is read or refused without a fault; a table that was read
// is written, read again and written again to the same bytes.

#include "roundtrip.h"

#include "protocol/tablejson.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    auto table = Protocol::tableFromJson(input);
    if (!table)
        return 0;
    const std::string first = Protocol::tableToJson(*table);
    auto again = Protocol::tableFromJson(first);
    if (!again)
        Fuzz::fail(qUtf8Printable(again.error().message), first);
    const std::string second = Protocol::tableToJson(*again);
    if (first != second)
        Fuzz::fail("the table is written differently", first, second);
    return 0;
}
