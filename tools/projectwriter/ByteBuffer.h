#pragma once
// A growable little-endian byte buffer: the one way the project writer lays out binary records,
// so that every field lands at an explicit offset with an explicit width.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ProjectWriter {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size) : m_bytes(size, 0) {}

    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

    // Writes at a fixed offset; the buffer grows with zeros when the field lies beyond its end.
    void PutU8(std::size_t offset, uint8_t value);
    void PutU16(std::size_t offset, uint16_t value);
    void PutU32(std::size_t offset, uint32_t value);
    void PutBytes(std::size_t offset, const void* data, std::size_t size);
    void PutText(std::size_t offset, std::string_view text, std::size_t fieldSize);
    void SetBit(std::size_t offset, unsigned bit, bool on);

    // Appends at the end.
    void AppendU8(uint8_t value) { PutU8(m_bytes.size(), value); }
    void AppendU16(uint16_t value) { PutU16(m_bytes.size(), value); }
    void AppendU32(uint32_t value) { PutU32(m_bytes.size(), value); }
    void Append(const std::vector<uint8_t>& bytes) { PutBytes(m_bytes.size(), bytes.data(), bytes.size()); }
    void Append(std::string_view text) { PutBytes(m_bytes.size(), text.data(), text.size()); }

    uint8_t U8(std::size_t offset) const;
    uint16_t U16(std::size_t offset) const;
    uint32_t U32(std::size_t offset) const;

private:
    void Reserve(std::size_t end);

    std::vector<uint8_t> m_bytes;
};

} // namespace ProjectWriter
