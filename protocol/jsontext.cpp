#include "jsontext.h"

#include <simdjson.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Protocol {

static_assert(JsonText::kPadding >= simdjson::SIMDJSON_PADDING);

namespace {

// A text of many megabytes (a long list's answer) is written or read once from start to end,
// on pages the system gives it fresh each time: asked for in large pages, the system gives it
// 2 MB at a time instead of 4 KB, one fault where there were five hundred.
void adviseLargePages(char *block, std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    if (bytes < 2 * kLarge)
        return;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // advice: a refusal changes nothing
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

const char JsonText::kEmpty[JsonText::kPadding] = {};

JsonText::JsonText(std::string_view text)
{
    reserve(text.size());
    if (!text.empty())
        std::memcpy(m_data, text.data(), text.size());
    setSize(text.size());
}

JsonText::~JsonText()
{
    std::free(m_data);
}

JsonText::JsonText(JsonText &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{}

JsonText &JsonText::operator=(JsonText &&other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void JsonText::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity && m_data)
        return;
    // realloc keeps what is written and, for a large block, moves pages instead of bytes.
    void *block = std::realloc(m_data, bytes + kPadding);
    if (!block)
        throw std::bad_alloc();
    const bool fresh = !m_data;
    m_data = static_cast<char *>(block);
    m_capacity = bytes;
    adviseLargePages(m_data, bytes + kPadding);
    if (fresh)
        std::memset(m_data, 0, kPadding);
}

char *JsonText::grow(std::size_t used, std::size_t more)
{
    if (m_data && m_capacity - used >= more)
        return m_data;
    // Half as much again: a writer whose guess was short grows a few times, not once per block.
    std::size_t want = used + more;
    if (want < m_capacity + m_capacity / 2)
        want = m_capacity + m_capacity / 2;
    reserve(want);
    return m_data;
}

void JsonText::setSize(std::size_t bytes)
{
    if (!m_data)
        reserve(bytes);
    m_size = bytes;
    std::memset(m_data + bytes, 0, kPadding);
}

void JsonText::shrinkToFit()
{
    if (!m_data || m_capacity == m_size)
        return;
    if (void *block = std::realloc(m_data, m_size + kPadding)) {
        m_data = static_cast<char *>(block);
        m_capacity = m_size;
    }
}

void JsonText::append(std::string_view text)
{
    char *block = grow(m_size, text.size());
    if (!text.empty())
        std::memcpy(block + m_size, text.data(), text.size());
    setSize(m_size + text.size());
}

} // namespace Protocol
