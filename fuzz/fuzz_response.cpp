// Answers of every operation, as the client decodes them: anything is decoded or refused
// without a fault; what was decoded is encoded as the server would, decoded again and
// encoded again to the same bytes. The first byte chooses the operation.

#include "roundtrip.h"

#include "protocol/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view body;
    const Protocol::Operation &op = Fuzz::operationOf(data, size, body);
    auto values = Protocol::decodeResponse(op, body);
    if (!values)
        return 0;
    const std::string first = Protocol::encodeResponse(op, *values);
    auto again = Protocol::decodeResponse(op, first);
    if (!again)
        Fuzz::fail(qUtf8Printable(again.error().message), first);
    const std::string second = Protocol::encodeResponse(op, *again);
    if (first != second)
        Fuzz::fail("the answer is encoded differently", first, second);
    (void)Protocol::decodeErrorAnswer(500, body);
    return 0;
}
