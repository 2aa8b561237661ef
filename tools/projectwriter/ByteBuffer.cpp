/*
 * Stores and reads integers low byte first, whatever the host's byte order. Writers grow the
 * buffer through Reserve and then overwrite in place; readers never grow it and throw
 * std::out_of_range past the end.
 */
#include "tools/projectwriter/ByteBuffer.h"

#include <cstring>
#include <stdexcept>

namespace ProjectWriter {

void ByteBuffer::Reserve(std::size_t end)
{
    // Only grows, so rewriting an earlier field keeps the size and the bytes behind it.
    if (m_bytes.size() < end) {
        m_bytes.resize(end, 0);
    }
}

void ByteBuffer::PutU8(std::size_t offset, uint8_t value)
{
    Reserve(offset + 1);
    m_bytes[offset] = value;
}

void ByteBuffer::PutU16(std::size_t offset, uint16_t value)
{
    Reserve(offset + 2);
    m_bytes[offset] = static_cast<uint8_t>(value);
    m_bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void ByteBuffer::PutU32(std::size_t offset, uint32_t value)
{
    Reserve(offset + 4);
    for (int i = 0; i < 4; ++i) {
        m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void ByteBuffer::PutBytes(std::size_t offset, const void* data, std::size_t size)
{
    Reserve(offset + size);
    // An empty source may have a null pointer, which memcpy must not get even for size 0.
    if (size != 0) {
        std::memcpy(m_bytes.data() + offset, data, size);
    }
}

void ByteBuffer::PutText(std::size_t offset, std::string_view text, std::size_t fieldSize)
{
    if (text.size() > fieldSize) {
        throw std::length_error("text does not fit its field: " + std::string(text));
    }
    Reserve(offset + fieldSize);
    // Clears old bytes behind a shorter text; one that fills the field gets no terminating zero.
    std::memset(m_bytes.data() + offset, 0, fieldSize);
    PutBytes(offset, text.data(), text.size());
}

void ByteBuffer::SetBit(std::size_t offset, unsigned bit, bool on)
{
    Reserve(offset + 1);
    // Bit 3 gives mask 0x08; bit must be 0 to 7.
    const auto mask = static_cast<uint8_t>(1u << bit);
    m_bytes[offset] = on ? static_cast<uint8_t>(m_bytes[offset] | mask) : static_cast<uint8_t>(m_bytes[offset] & ~mask);
}

uint8_t ByteBuffer::U8(std::size_t offset) const
{
    return m_bytes.at(offset);
}

uint16_t ByteBuffer::U16(std::size_t offset) const
{
    return static_cast<uint16_t>(m_bytes.at(offset) | (m_bytes.at(offset + 1) << 8));
}

uint32_t ByteBuffer::U32(std::size_t offset) const
{
    uint32_t value = 0;
    // Highest byte first: 78 56 34 12 reads as 0x12345678.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | m_bytes.at(offset + i);
    }
    return value;
}

} // namespace ProjectWriter
