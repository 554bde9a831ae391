/*
 * Tunes glibc so that large blocks stay in the heap. It also keeps one process-wide count of the
 * scratch bytes that threads hold between calls, checked against a limit that can be changed. The
 * count is the sum of every live ScratchAccount's m_held.
 */
#include "largebuffers.h"

#include <malloc.h>

#include <atomic>

namespace Protocol {

namespace {

std::atomic<std::size_t> g_limit{kDefaultKeptScratchLimit};
std::atomic<std::size_t> g_kept{0};

} // namespace

void keepLargeBuffersInHeap()
{
#if defined(__GLIBC__)
    // 32 MB is the most glibc takes for the threshold; what is freed stays up to 256 MB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

ScratchAccount::~ScratchAccount()
{
    g_kept.fetch_sub(m_held);
}

bool ScratchAccount::keep(std::size_t bytes)
{
    if (bytes <= m_held) {
        g_kept.fetch_sub(m_held - bytes);
        m_held = bytes;
        return true;
    }
    const std::size_t more = bytes - m_held;
    std::size_t kept = g_kept.load();
    while (kept + more <= g_limit.load()) {
        // When compare_exchange_weak fails it reloads kept, so the limit is tested again against
        // the current count.
        if (g_kept.compare_exchange_weak(kept, kept + more)) {
            m_held = bytes;
            return true;
        }
    }
    // Refused: the account's whole share is given back, not just the extra bytes.
    g_kept.fetch_sub(m_held);
    m_held = 0;
    return false;
}

std::size_t keptScratchLimit()
{
    return g_limit.load();
}

void setKeptScratchLimit(std::size_t bytes)
{
    g_limit.store(bytes);
}

std::size_t keptScratchBytes()
{
    return g_kept.load();
}

} // namespace Protocol
