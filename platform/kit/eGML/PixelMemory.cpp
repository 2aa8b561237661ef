#include "platform/kit/eGML/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

// An anonymous mapping of whole huge pages, aligned to one, so that every part of it can be a
// huge page; the slack taken for the alignment is given back at once.
std::uint8_t* MapAligned(std::size_t size)
{
    const std::size_t slack = PixelMemory::kHugePage;
    void* raw = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + slack - 1) & ~(std::uintptr_t{slack} - 1);
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const std::size_t tail = (start + size + slack) - (aligned + size);
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    }
    // Only advice: without huge pages the mapping works as well, just with more faults.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<std::uint8_t*>(aligned);
}

} // namespace

PixelMemory::PixelMemory(std::size_t size, Use use)
{
    if (size == 0) {
        return;
    }
    m_size = size;
    if (use == Use::Parts) {
        // Small pages: a huge page would be faulted in and zeroed whole for the first pixel
        // written in it.
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        madvise(mapped, size, MADV_NOHUGEPAGE);
        m_data = static_cast<std::uint8_t*>(mapped);
        m_mappedSize = size;
        return;
    }
    if (size >= kMappedFrom) {
        const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
        m_data = MapAligned(rounded);
        m_mappedSize = rounded;
        return;
    }
    m_data = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (m_data == nullptr) {
        throw std::bad_alloc();
    }
}

PixelMemory::~PixelMemory() { Release(); }

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mappedSize(std::exchange(other.m_mappedSize, 0))
{
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mappedSize = std::exchange(other.m_mappedSize, 0);
    }
    return *this;
}

void PixelMemory::Release() noexcept
{
    if (m_data == nullptr) {
        return;
    }
    if (m_mappedSize != 0) {
        munmap(m_data, m_mappedSize);
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
    m_mappedSize = 0;
}
