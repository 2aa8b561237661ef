#pragma once
// A text value of the communication library. The text is always held as UTF-8; the encoding
// only says how the text travels to the PLC and so how many characters fit into the maximum
// number of encoded bytes. Fitting a text to that limit is the tag model's job
// (DataModelString::AssignUtf8); this class stores what it is given.

#include "platform/lq/DataModelSize.h"

#include <cstdint>
#include <string>
#include <utility>

namespace DataModel {

namespace StrEncoding {
enum Type : std::uint8_t {
    Utf8 = 0,
    Utf16LE = 1,
    Utf16BE = 2,
    Iso8859_1 = 3,
    Iso8859_2 = 4,
    Iso8859_3 = 5,
    Iso8859_4 = 6,
    Iso8859_5 = 7,
    Iso8859_7 = 8,
    Iso8859_9 = 9,
    Iso8859_10 = 10,
    Iso8859_13 = 11,
    Iso8859_14 = 12,
    Iso8859_15 = 13,
    Iso8859_16 = 14,
};

constexpr int Count = 15;

constexpr bool IsValid(unsigned code) { return code < static_cast<unsigned>(Count); }
constexpr bool IsUtf16(Type type) { return type == Utf16LE || type == Utf16BE; }

// The character-set name of an encoding as the converters take it; null for a code out of range.
inline const char* CharsetName(unsigned code)
{
    static const char* const names[Count] = {
        "UTF-8", "UTF-16LE", "UTF-16BE", "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
        "ISO-8859-7", "ISO-8859-9", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16",
    };
    return IsValid(code) ? names[code] : nullptr;
}
} // namespace StrEncoding

// How a text is laid out in a PLC buffer. The project's string record chooses one of these
// four; the drivers read and write the buffer accordingly.
namespace StringLayout {
enum Type : std::uint8_t {
    FixedPadded = 0,    // exactly the maximum number of bytes, filled up with zero bytes
    ZeroTerminated = 1, // the encoded text followed by a terminating zero unit
    LengthByte = 4,     // one byte with the encoded length, then the text
    LengthWord = 5,     // a 16-bit big-endian encoded length, then the text
};
constexpr bool IsValid(unsigned code) { return code == 0 || code == 1 || code == 4 || code == 5; }
} // namespace StringLayout

// What a driver needs to place a text in its buffer.
struct StringFormat {
    StrEncoding::Type encoding = StrEncoding::Utf8;
    std::uint32_t maxBytes = 255;     // the limit of the encoded text, in bytes
    std::uint32_t bufferLength = 256; // bytes the layout needs for a text of maxBytes
    std::uint8_t layout = StringLayout::ZeroTerminated;
};

class String {
public:
    static constexpr std::uint32_t DefaultMaxBytes = 255;

    String() { UpdateBufferLength(); }
    String(StrEncoding::Type encoding, std::uint32_t maxBytes, std::string utf8)
        : m_text(std::move(utf8))
    {
        m_format.encoding = encoding;
        m_format.maxBytes = maxBytes;
        UpdateBufferLength();
    }
    String(const String&) = default;
    String(String&&) noexcept = default;
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    ~String() = default;

    // Replaces the text and keeps the encoding, the limit and the layout.
    String& operator=(const std::string& utf8)
    {
        m_text = utf8;
        return *this;
    }

    const std::string& GetUtf8() const { return m_text; }
    const char* data() const { return m_text.data(); }
    std::size_t size() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }

    const StringFormat& GetFormat() const { return m_format; }
    StrEncoding::Type GetEncoding() const { return m_format.encoding; }
    std::uint32_t GetMaxBytes() const { return m_format.maxBytes; }
    std::uint8_t GetLayout() const { return m_format.layout; }

    void SetLayout(std::uint8_t layout)
    {
        m_format.layout = layout;
        UpdateBufferLength();
    }

    // Texts are equal when their bytes are; encoding and limit do not take part.
    friend bool operator==(const String& a, const String& b) { return a.m_text == b.m_text; }

private:
    void UpdateBufferLength()
    {
        const std::uint32_t unit = StrEncoding::IsUtf16(m_format.encoding) ? 2 : 1;
        switch (m_format.layout) {
        case StringLayout::FixedPadded: m_format.bufferLength = m_format.maxBytes; break;
        case StringLayout::LengthByte: m_format.bufferLength = m_format.maxBytes + 1; break;
        case StringLayout::LengthWord: m_format.bufferLength = m_format.maxBytes + 2; break;
        default: m_format.bufferLength = m_format.maxBytes + unit; break;
        }
    }

    std::string m_text;
    StringFormat m_format;
};

namespace detail {
inline BufferSize GetBufferSize(const String& text) { return BufferSize(text.GetMaxBytes() * 8); }
} // namespace detail

} // namespace DataModel
