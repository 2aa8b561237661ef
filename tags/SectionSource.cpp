/*
 * Reads byte ranges from memory or from a file stream, and moves a cursor over them that turns
 * fixed-size groups of bytes into numbers. Both sources check a range against their size before
 * copying. The cursor's named reads call Require first, then the source, and advance last, so a
 * failed read leaves the position where it was. TryRead is the quiet path of the header's
 * templates, which fall back to the throwing Read or Skip only to produce the message.
 */
#include "tags/SectionSource.h"

#include <cstring>

namespace {

std::string Bytes(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

} // namespace

bool MemorySectionSource::ReadAt(std::uint64_t position, void* destination, std::size_t count)
{
    // Subtracting instead of adding position and count avoids a wrap for huge values; the first
    // test keeps the subtraction from going below zero. With 10 bytes, position 8 and count 3 fail
    // because 3 > 2, while position 10 with count 0 succeeds.
    if (position > m_bytes.size() || count > m_bytes.size() - position) {
        return false;
    }
    // memcpy needs valid pointers even for zero bytes, and an empty vector's data() may be null.
    if (count != 0) {
        std::memcpy(destination, m_bytes.data() + position, count);
    }
    return true;
}

FileSectionSource::FileSectionSource(const std::string& path) : m_file(path, std::ios::binary)
{
    if (!m_file) {
        throw std::runtime_error("Cannot open project file '" + path + "'");
    }
    // The size is measured once; ReadAt checks against this number, so bytes appended to the file
    // later stay out of reach.
    m_file.seekg(0, std::ios::end);
    m_size = static_cast<std::uint64_t>(m_file.tellg());
}

bool FileSectionSource::ReadAt(std::uint64_t position, void* destination, std::size_t count)
{
    if (position > m_size || count > m_size - position) {
        return false;
    }
    // An earlier short read leaves the stream's fail bit set, and seekg would then do nothing.
    m_file.clear();
    m_file.seekg(static_cast<std::streamoff>(position));
    m_file.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
    // When fewer bytes arrive than asked for, the answer is false, but destination may already be
    // partly overwritten.
    return static_cast<std::size_t>(m_file.gcount()) == count;
}

std::uint64_t SectionCursor::Remaining() const
{
    const std::uint64_t size = m_source.GetSize();
    return m_position < size ? size - m_position : 0;
}

bool SectionCursor::Fits(std::uint64_t count) const
{
    // Remaining is 0 past the end, so without the first test a count of 0 would fit there: size
    // 10, position 12 must fail.
    return m_position <= m_source.GetSize() && count <= Remaining();
}

bool SectionCursor::TryRead(void* destination, std::size_t count)
{
    if (!Fits(count) || !m_source.ReadAt(m_position, destination, count)) {
        return false;
    }
    m_position += count;
    return true;
}

void SectionCursor::Require(std::uint64_t count, const std::string& what) const
{
    const std::uint64_t size = m_source.GetSize();
    if (m_position > size) {
        throw SectionFormatError(m_name, "its position " + std::to_string(m_position) +
                                             " lies past the end of the file (" + Bytes(size) + ")");
    }
    if (count > Remaining()) {
        throw SectionFormatError(m_name, "the file ends before " + what + " (" + Bytes(count) +
                                             " needed at position " + std::to_string(m_position) + "; the file has " +
                                             Bytes(size) + ")");
    }
}

void SectionCursor::Read(void* destination, std::size_t count, const std::string& what)
{
    Require(count, what);
    // Require has only compared numbers; the source itself can still fail, for example on a stream
    // error.
    if (!m_source.ReadAt(m_position, destination, count)) {
        throw SectionFormatError(m_name, what + " cannot be read at position " + std::to_string(m_position));
    }
    m_position += count;
}

std::uint8_t SectionCursor::ReadU8(const std::string& what)
{
    std::uint8_t byte = 0;
    Read(&byte, 1, what);
    return byte;
}

std::uint16_t SectionCursor::ReadU16(const std::string& what)
{
    std::uint8_t bytes[2];
    Read(bytes, 2, what);
    // Building the number from single bytes makes it independent of the host's byte order: 34 12
    // in the file gives 0x1234.
    return LoadU16(bytes);
}

std::uint32_t SectionCursor::ReadU32(const std::string& what)
{
    std::uint8_t bytes[4];
    Read(bytes, 4, what);
    return LoadU32(bytes);
}

std::uint64_t SectionCursor::ReadU64(const std::string& what)
{
    std::uint8_t bytes[8];
    Read(bytes, 8, what);
    return LoadU64(bytes);
}

void SectionCursor::Skip(std::size_t count, const std::string& what)
{
    // Skipped bytes are checked against the size but not fetched from the source.
    Require(count, what);
    m_position += count;
}
