#pragma once
// The zeroed memory of an own bitmap's pixels. A buffer of a megabyte or more (a screen, an
// off-screen copy of one) is an anonymous mapping of whole huge pages, asked for huge pages: its
// pages arrive zeroed from the kernel (no clearing pass that faults each of them in), and the
// first frame then faults in one or two huge pages instead of hundreds of small ones, which on a
// virtual machine cost more than drawing the pixels. The rounding up costs at most half of such a
// buffer again. Smaller buffers come from calloc.

#include <cstddef>
#include <cstdint>

class PixelMemory {
public:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // Buffers from this size on are mapped; below it they are allocated.
    static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

    // How the buffer will be written: all of it (a screen), or only parts (a frame of which one
    // window is drawn), whose other pages then never need to be faulted in and zeroed.
    enum class Use { Whole, Parts };

    PixelMemory() = default;
    // size bytes, all zero; throws std::bad_alloc when the memory is not there.
    explicit PixelMemory(std::size_t size, Use use = Use::Whole);
    ~PixelMemory();
    PixelMemory(PixelMemory&& other) noexcept;
    PixelMemory& operator=(PixelMemory&& other) noexcept;
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    bool IsMapped() const { return m_mappedSize != 0; }

private:
    void Release() noexcept;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mappedSize = 0;
};
