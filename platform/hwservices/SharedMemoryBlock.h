#pragma once
// A named block of memory shared with another process of the device (POSIX shared memory,
// "/<name>"). The runtime only joins blocks that their owner made: it opens without creating
// and refuses a block that is smaller than it needs, that belongs to another user, or that
// other users may write. Test peers create blocks (owner only).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace HwApi {

class SharedMemoryBlock {
public:
    enum class OpenError { None, Missing, TooSmall, ForeignOwner, WritableByOthers, SystemError };

    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;

    // Maps the whole existing block for reading and writing; null (and why) when it is refused.
    static std::unique_ptr<SharedMemoryBlock> OpenExisting(const std::string& name, size_t minimumSize,
                                                           OpenError* error = nullptr);
    // Creates (or truncates) a block readable and writable by its owner only, filled with 0.
    static std::unique_ptr<SharedMemoryBlock> Create(const std::string& name, size_t size);
    // Removes the name; mappings stay valid until they are closed.
    static void Unlink(const std::string& name);

    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // The 32-bit word at a byte offset (4-aligned, inside the block), for atomic access.
    uint32_t& Word(size_t offset) const { return *reinterpret_cast<uint32_t*>(m_data + offset); }

    // "/<name>" with characters a shared-memory name cannot hold replaced.
    static std::string SystemName(const std::string& name);

private:
    SharedMemoryBlock(uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t* m_data;
    size_t m_size;
};

} // namespace HwApi
