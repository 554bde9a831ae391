#pragma once

// What every harness checks beyond the sanitizers: what a codec accepted, written again,
// reads back, and writing that gives the very same bytes.

#include "protocol/catalogue.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace Fuzz {

// Shows both texts from a little before where they part.
[[noreturn]] inline void fail(const char *what, std::string_view first, std::string_view second = {})
{
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    first = first.substr(std::min(from, first.size()), 200);
    second = second.substr(std::min(from, second.size()), 200);
    std::fprintf(stderr, "round trip broken: %s (at byte %zu)\n  first:  %.*s\n  second: %.*s\n", what, at,
                 int(first.size()), first.data(), int(second.size()), second.data());
    std::abort();
}

// The operation the first byte names, and the rest as the body.
inline const Protocol::Operation &operationOf(const unsigned char *data, std::size_t size, std::string_view &body)
{
    const auto ops = Protocol::operations();
    body = std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1);
    return ops[data[0] % ops.size()];
}

} // namespace Fuzz
