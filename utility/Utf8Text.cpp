/*
 * Walks UTF-8 text from first byte to first byte to count and cut it, and separately checks or
 * repairs the bytes inside the sequences. The measuring functions share Utf8SequenceLength as
 * their step, so a cut made by one falls on the boundaries another counts. RepairUtf8 goes by the
 * strict ranges in ShapeOf, while ValidateUtf8 applies looser ones of its own. The debug writer
 * shares a sink and its mutex between all callers through TheDebugOutput.
 */
#include "utility/Utf8Text.h"

#include <cstdio>
#include <mutex>
#include <optional>

namespace KTN::Utility {

namespace {

constexpr std::size_t DebugOutputPieceUnits = 4092;

// Start of the last character and the number of characters before it; npos for "".
struct LastCharacter {
    std::size_t start = std::string_view::npos;
    unsigned charactersBefore = 0;
};

// Goes from the front because only first bytes give lengths. For the bytes 61 C3 A4 it visits 0
// and 1 and steps to 3, so start is 1 and charactersBefore is 1.
LastCharacter FindLastCharacter(std::string_view text) {
    LastCharacter last;
    std::size_t pos = 0;
    unsigned count = 0;
    while (pos < text.size()) {
        last.start = pos;
        last.charactersBefore = count;
        pos += Utf8SequenceLength(static_cast<unsigned char>(text[pos]));
        ++count;
    }
    return last;
}

bool IsContinuationByte(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The bytes a well-formed sequence may have after its lead byte: the lowest and highest second
// byte (which rule out over-long forms, surrogates and values above U+10FFFF) and the count of
// continuation bytes; no count for a byte that cannot lead.
struct SequenceShape {
    std::size_t continuations = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

// C0 and C1 could only begin over-long forms, F5 and up only values above U+10FFFF, and 80 to BF
// are continuation bytes, so these get no shape.
std::optional<SequenceShape> ShapeOf(unsigned char lead) {
    if (lead < 0x80) {
        return SequenceShape{};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return SequenceShape{1};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a second byte below A0 would be over-long: E0 9F BF spells U+07FF, which fits
        // two bytes. After ED, A0 and up would spell surrogates from U+D800.
        return SequenceShape{2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                             static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return SequenceShape{3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                             static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    }
    return std::nullopt;
}

// How many bytes from `pos` form a well-formed sequence (0: none), and in `taken` how many
// bytes the ill-formed part covers when it is not.
std::size_t WellFormedLength(std::string_view text, std::size_t pos, std::size_t& taken) {
    const std::optional<SequenceShape> shape = ShapeOf(static_cast<unsigned char>(text[pos]));
    // At least the lead byte counts as taken, so RepairUtf8 moves forward even on a byte that
    // cannot lead.
    taken = 1;
    if (!shape) {
        return 0;
    }
    for (std::size_t i = 1; i <= shape->continuations; ++i) {
        if (pos + i >= text.size()) {
            return 0;
        }
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        const unsigned char low = i == 1 ? shape->secondLow : 0x80;
        const unsigned char high = i == 1 ? shape->secondHigh : 0xBF;
        if (byte < low || byte > high) {
            return 0;
        }
        // Counts accepted bytes only. In E2 82 41 the 41 is refused with taken at 2, so RepairUtf8
        // writes one replacement and then reads 41 as a character of its own.
        taken = i + 1;
    }
    return shape->continuations + 1;
}

void WriteToStderr(std::u16string_view piece) {
    // The units are bytes widened as signed chars; their low bytes are the original text.
    std::string bytes(piece.size(), '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) {
        bytes[i] = static_cast<char>(piece[i] & 0xFF);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

struct DebugOutput {
    std::mutex lock;
    DebugOutputSink sink;
};

DebugOutput& TheDebugOutput() {
    static DebugOutput output;
    return output;
}

} // namespace

// The result is at least 1, which the loops that step by it need in order to end.
std::size_t Utf8SequenceLength(unsigned char leadByte) {
    if (leadByte < 0x80) {
        return 1;
    }
    if (leadByte >= 0xF0) {
        return 4;
    }
    if (leadByte >= 0xE0) {
        return 3;
    }
    return 2;
}

unsigned CountUtf8Characters(const char* bytes, std::size_t length) {
    unsigned count = 0;
    for (std::size_t pos = 0; pos < length; pos += Utf8SequenceLength(static_cast<unsigned char>(bytes[pos]))) {
        ++count;
    }
    return count;
}

unsigned CountUtf8Characters(std::string_view text) {
    return CountUtf8Characters(text.data(), text.size());
}

bool Utf8HasMoreCharsThan(const char* bytes, std::size_t length, unsigned n) {
    unsigned count = 0;
    for (std::size_t pos = 0; pos < length; pos += Utf8SequenceLength(static_cast<unsigned char>(bytes[pos]))) {
        if (++count > n) {
            return true;
        }
    }
    return false;
}

const char* Utf8CharPointer(const char* bytes, std::size_t length, unsigned n) {
    if (n == 0) {
        return bytes;
    }
    std::size_t pos = 0;
    for (unsigned i = 0; i < n && pos < length; ++i) {
        pos += Utf8SequenceLength(static_cast<unsigned char>(bytes[pos]));
    }
    // For "ab", n = 1 gives the address of b; n = 2 brings pos to 2, the length, and gives
    // nullptr.
    return pos < length ? bytes + pos : nullptr;
}

std::string Utf8Left(std::string_view text, unsigned n) {
    const char* end = Utf8CharPointer(text.data(), text.size(), n);
    if (end == nullptr) {
        return std::string(text);
    }
    return std::string(text.substr(0, static_cast<std::size_t>(end - text.data())));
}

std::string Utf8DropLastChar(std::string_view text) {
    const LastCharacter last = FindLastCharacter(text);
    if (last.start == std::string_view::npos) {
        return std::string();
    }
    return std::string(text.substr(0, last.start));
}

std::string Utf8DeleteCharBefore(std::string_view text, std::size_t bytePosition) {
    if (bytePosition == 0 || bytePosition >= text.size() || !Utf8HasMoreCharsThan(text.data(), text.size(), 1)) {
        return std::string(text);
    }
    // The character holding the byte just before the position goes, whole.
    std::size_t start = 0;
    std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[0]));
    // Keeps start below bytePosition, so text[start] is in range. With 61 C3 A4 62 and position 3,
    // start moves to 1 with length 2 and C3 A4 goes; position 2, inside that character, removes
    // the same two bytes.
    while (start + length < bytePosition) {
        start += length;
        length = Utf8SequenceLength(static_cast<unsigned char>(text[start]));
    }
    std::string result(text.substr(0, start));
    // The removed character may claim more bytes than remain, and substr throws for a start beyond
    // the end.
    if (start + length < text.size()) {
        result.append(text.substr(start + length));
    }
    return result;
}

std::string CheckUtf8Sequences(std::string_view text) {
    const LastCharacter last = FindLastCharacter(text);
    // Only the last sequence can overrun, because the walk went on from the others inside the
    // text. For 61 E2 82 it starts at 1 and needs 3 bytes, 4 in total against a size of 3, so
    // Utf8Left keeps the one character before it.
    if (last.start == std::string_view::npos ||
        last.start + Utf8SequenceLength(static_cast<unsigned char>(text[last.start])) <= text.size()) {
        return std::string(text);
    }
    return Utf8Left(text, last.charactersBefore);
}

std::string RepairUtf8(std::string_view text) {
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
    std::string repaired;
    repaired.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t taken = 1;
        const std::size_t length = WellFormedLength(text, pos, taken);
        if (length != 0) {
            repaired.append(text.substr(pos, length));
            pos += length;
        } else {
            repaired.append(Replacement);
            pos += taken;
        }
    }
    return repaired;
}

// True here does not mean that RepairUtf8 would leave the text alone: C0 80 passes, yet RepairUtf8
// turns it into two replacements.
bool ValidateUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        std::size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            length = 4;
        } else {
            return false;
        }
        // Must come before the loop and the surrogate test, which index into the sequence without
        // a check of their own.
        if (pos + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if (!IsContinuationByte(static_cast<unsigned char>(text[pos + i]))) {
                return false;
            }
        }
        if (lead == 0xED && static_cast<unsigned char>(text[pos + 1]) >= 0xA0) {
            return false;
        }
        pos += length;
    }
    return true;
}

void TrimSpacesInPlace(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(' '));
}

std::string FormatInt(int32_t value) {
    return std::to_string(value);
}

std::string FormatUnsigned(uint32_t value) {
    return std::to_string(value);
}

std::string FormatNumberStream(uint32_t low, uint32_t high) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. high = 1 and low
    // = 5 give 4294967301.
    return std::to_string((static_cast<uint64_t>(high) << 32) | low);
}

void WriteDebugOutput(std::string_view text) {
    std::u16string units(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Sign extension maps byte E4 to FFE4 and 41 to 0041; WriteToStderr masks the low byte to
        // get E4 back.
        units[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
    }
    DebugOutput& output = TheDebugOutput();
    // One writer at a time keeps the pieces of one text together.
    std::lock_guard<std::mutex> guard(output.lock);
    const std::u16string_view all(units);
    // 10000 units go out as 4092, 4092 and 1816; an empty text gives no piece.
    for (std::size_t pos = 0; pos < all.size(); pos += DebugOutputPieceUnits) {
        const std::u16string_view piece = all.substr(pos, DebugOutputPieceUnits);
        // The sink runs with the lock held, so it must not call WriteDebugOutput or
        // SetDebugOutputSink itself: the mutex is not recursive.
        if (output.sink) {
            output.sink(piece);
        } else {
            WriteToStderr(piece);
        }
    }
}

void SetDebugOutputSink(DebugOutputSink sink) {
    DebugOutput& output = TheDebugOutput();
    // Waits for a running write, so one text is not split between two sinks.
    std::lock_guard<std::mutex> guard(output.lock);
    output.sink = std::move(sink);
}

} // namespace KTN::Utility
