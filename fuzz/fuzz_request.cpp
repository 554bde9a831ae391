// Requests of every operation, as the server decodes them: anything is decoded or refused
// without a fault; what was decoded is encoded as the client would, decoded again and
// encoded again to the same bytes. The first byte chooses the operation.

#include "roundtrip.h"

#include "protocol/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view body;
    const Protocol::Operation &op = Fuzz::operationOf(data, size, body);
    auto values = Protocol::decodeRequest(op, body);
    if (!values)
        return 0;
    auto first = Protocol::encodeRequest(op, *values);
    if (!first)
        Fuzz::fail(qUtf8Printable(first.error().message), body);
    auto again = Protocol::decodeRequest(op, *first);
    if (!again)
        Fuzz::fail(qUtf8Printable(again.error().message), *first);
    auto second = Protocol::encodeRequest(op, *again);
    if (!second || *first != *second)
        Fuzz::fail("the request is encoded differently", *first, second ? *second : std::string());
    return 0;
}
