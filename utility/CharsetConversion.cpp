#include "utility/CharsetConversion.h"

#include "utility/Utf8Text.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <iconv.h>

namespace KTN::Utility {

namespace {

constexpr std::size_t ChunkBytes = 1000;

// Closes the descriptor on every way out, an exception from a growing output included.
class IconvDescriptor {
public:
    IconvDescriptor(const char* toCharset, const char* fromCharset)
        : m_descriptor(iconv_open(toCharset, fromCharset)) {}
    ~IconvDescriptor() {
        if (IsOpen()) {
            iconv_close(m_descriptor);
        }
    }
    IconvDescriptor(const IconvDescriptor&) = delete;
    IconvDescriptor& operator=(const IconvDescriptor&) = delete;

    bool IsOpen() const { return m_descriptor != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_descriptor; }

private:
    iconv_t m_descriptor;
};

void AppendChunk(std::string& output, const char* bytes, std::size_t count) {
    output.append(bytes, count);
}

void AppendChunk(std::u16string& output, const char* bytes, std::size_t count) {
    // The targets of wide output are UTF-16, so a chunk always holds whole 16-bit units; the
    // units are taken in the byte order the converter wrote them.
    const std::size_t units = count / 2;
    const std::size_t oldSize = output.size();
    output.resize(oldSize + units);
    std::memcpy(output.data() + oldSize, bytes, units * 2);
}

// The stateless character sets used here need no final flushing call, and no transliteration
// is asked for: the first character that does not convert ends the conversion.
template <typename Output>
bool Convert(const char* fromCharset, const char* inputBytes, std::size_t inputSize, const char* toCharset,
             Output& output) {
    if (inputSize == 0) {
        return true;
    }
    output.clear();
    if (fromCharset == nullptr || toCharset == nullptr) {
        return false;
    }
    IconvDescriptor descriptor(toCharset, fromCharset);
    if (!descriptor.IsOpen()) {
        return false;
    }
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(inputBytes);
    std::size_t inLeft = inputSize;
    char chunk[ChunkBytes];
    for (;;) {
        char* out = chunk;
        std::size_t outLeft = ChunkBytes;
        const std::size_t result = iconv(descriptor.Get(), &in, &inLeft, &out, &outLeft);
        if (result != static_cast<std::size_t>(-1)) {
            AppendChunk(output, chunk, ChunkBytes - outLeft);
            return true;
        }
        if (errno != E2BIG) {
            output.clear();
            return false;
        }
        AppendChunk(output, chunk, ChunkBytes - outLeft);
    }
}

template <typename Text>
bool IsAscii(Text text) {
    for (const auto unit : text) {
        if (static_cast<std::uint32_t>(unit) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ConvertCharsetToWide(const char* fromCharset, std::string_view input, const char* toCharset,
                          std::u16string& output) {
    return Convert(fromCharset, input.data(), input.size(), toCharset, output);
}

bool ConvertWideToCharset(const char* fromCharset, std::u16string_view input, const char* toCharset,
                          std::string& output) {
    return Convert(fromCharset, reinterpret_cast<const char*>(input.data()), input.size() * 2, toCharset, output);
}

bool ConvertCharsetToCharset(const char* fromCharset, std::string_view input, const char* toCharset,
                             std::string& output) {
    return Convert(fromCharset, input.data(), input.size(), toCharset, output);
}

bool ConvertUtf8ToUtf16LE(std::string_view input, std::u16string& output) {
    // Paths and names are nearly always ASCII, whose units are its bytes: opening a converter
    // for them cost more than the file access they were converted for.
    if constexpr (std::endian::native == std::endian::little) {
        if (!input.empty() && IsAscii(input)) {
            output.assign(input.begin(), input.end());
            return true;
        }
    }
    return ConvertCharsetToWide("UTF-8", input, "UTF-16LE", output);
}

bool ConvertUtf16LEToUtf8(std::u16string_view input, std::string& output) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!input.empty() && IsAscii(input)) {
            output.assign(input.begin(), input.end());
            return true;
        }
    }
    return ConvertWideToCharset("UTF-16LE", input, "UTF-8", output);
}

bool ConvertUtf8ToUtf16BE(std::string_view input, std::u16string& output) {
    return ConvertCharsetToWide("UTF-8", input, "UTF-16BE", output);
}

bool ConvertUtf16BEToUtf8(std::u16string_view input, std::string& output) {
    return ConvertWideToCharset("UTF-16BE", input, "UTF-8", output);
}

#define KTN_ISO8859_CONVERTERS(part)                                                        \
    bool ConvertUtf8ToIso8859_##part(std::string_view input, std::string& output) {         \
        return ConvertCharsetToCharset("UTF-8", input, "ISO-8859-" #part, output);          \
    }                                                                                       \
    bool ConvertIso8859_##part##ToUtf8(std::string_view input, std::string& output) {       \
        return ConvertCharsetToCharset("ISO-8859-" #part, input, "UTF-8", output);          \
    }

KTN_ISO8859_CONVERTERS(1)
KTN_ISO8859_CONVERTERS(2)
KTN_ISO8859_CONVERTERS(3)
KTN_ISO8859_CONVERTERS(4)
KTN_ISO8859_CONVERTERS(5)
KTN_ISO8859_CONVERTERS(7)
KTN_ISO8859_CONVERTERS(9)
KTN_ISO8859_CONVERTERS(10)
KTN_ISO8859_CONVERTERS(13)
KTN_ISO8859_CONVERTERS(14)
KTN_ISO8859_CONVERTERS(15)
KTN_ISO8859_CONVERTERS(16)

#undef KTN_ISO8859_CONVERTERS

std::u16string Utf8ToWide(std::string_view utf8) {
    std::u16string wide;
    if (!ConvertUtf8ToUtf16LE(utf8, wide)) {
        // A shown text keeps what can be read of it; the converter gives nothing at all for a
        // text with one bad byte.
        ConvertUtf8ToUtf16LE(RepairUtf8(utf8), wide);
    }
    return wide;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string utf8;
    ConvertUtf16LEToUtf8(wide, utf8);
    return utf8;
}

std::optional<std::u16string> TryUtf8ToWide(std::string_view utf8) {
    std::u16string wide;
    if (!ConvertUtf8ToUtf16LE(utf8, wide)) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> TryWideToUtf8(std::u16string_view wide) {
    std::string utf8;
    if (!ConvertUtf16LEToUtf8(wide, utf8)) {
        return std::nullopt;
    }
    return utf8;
}

const char* CharsetOfStringEncoding(uint8_t encoding) {
    static constexpr const char* Charsets[] = {
        nullptr,       "UTF-16LE",    "UTF-16BE",    "ISO-8859-1",  "ISO-8859-2",
        "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-7",  "ISO-8859-9",
        "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16",
    };
    return encoding < std::size(Charsets) ? Charsets[encoding] : nullptr;
}

} // namespace KTN::Utility
