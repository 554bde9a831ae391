#pragma once

#include <cstddef>

namespace Protocol {

// Large answers (a 100,000-row list is some 30 MB of JSON and as much again as a table)
// would otherwise get fresh pages from the system for every call and give them back after
// it; touching fresh pages costs about as much as parsing or writing the answer. This keeps
// blocks of up to 32 MB in the heap, where the next answer uses them again. Both programs
// call it first thing in main.
void keepLargeBuffersInHeap();

// The room threads keep between calls for reading and writing answers, counted against one
// limit shared by every thread: many threads that each once wrote a long list must not each
// keep its worst case for ever. A thread tells its account what it would keep after a use;
// when that would pass the limit, the account says no and the thread frees the room.
class ScratchAccount final
{
public:
    ScratchAccount() = default;
    ~ScratchAccount(); // a thread that ends gives back what it kept
    ScratchAccount(const ScratchAccount &) = delete;
    ScratchAccount &operator=(const ScratchAccount &) = delete;

    // True: `bytes` may be kept (and are counted); false: free the room (nothing is counted).
    bool keep(std::size_t bytes);

private:
    std::size_t m_held = 0;
};

inline constexpr std::size_t kDefaultKeptScratchLimit = std::size_t(256) << 20;
std::size_t keptScratchLimit();
void setKeptScratchLimit(std::size_t bytes);
std::size_t keptScratchBytes(); // kept now by all threads together

} // namespace Protocol
