/*
 * Converts between data objects, typed Values and the bytes a driver sends or receives. ReadValue
 * and StoreValue reach the concrete type by passing a visitor to the object's Accept;
 * LockedStoreFor and WordStoreFor pick a typed store function beforehand, so that repeated stores
 * skip that dispatch. Stores do not convert between types: the Value must already hold the type of
 * the data object, and a mismatch stores nothing. Numbers pass through EncodeNumber and
 * DecodeNumber in either byte order, while texts pass through EncodeText and DecodeText, which
 * apply the layout and limits of the string format and use iconv for the character set.
 */
#include "platform/lq/ValueCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace lq::detail {

namespace {

class Reader final : public DataModel::VisitorAbs {
public:
    // Stays false when none of the overloads below is called.
    Value result = false;

    // Storing forwards to reading (the base's default), so a read serves both.
    using DataModel::VisitorAbs::Visit;

    void Visit(const DataModel::Data<bool>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::int8_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::uint8_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::int16_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::uint16_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::int32_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::uint32_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::int64_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<std::uint64_t>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<float>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<double>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<DataModel::String>& d) override { result = d.Get(); }
    void Visit(const DataModel::Data<DataModel::Duration>& d) override { result = d.Get(); }
};

// Stores a Value into the visited object only if the Value holds exactly that object's type. An
// int32 Value offered to an int16 object is not narrowed; it leaves the object as it was and
// changed false.
class Storer final : public DataModel::StoringVisitor {
public:
    explicit Storer(const Value& value) : m_value(value) {}
    bool changed = false;

    using DataModel::StoringVisitor::Visit;

    void Visit(DataModel::Data<bool>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::int8_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::uint8_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::int16_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::uint16_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::int32_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::uint32_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::int64_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<std::uint64_t>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<float>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<double>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<DataModel::Duration>& d) override { StoreAs(d); }
    void Visit(DataModel::Data<DataModel::String>& d) override
    {
        const auto* text = std::get_if<DataModel::String>(&m_value);
        if (!text) {
            return;
        }
        // Keep the data object's own encoding, limit and layout.
        const DataModel::DataLock lock = d.Lock();
        // The lock is held from this copy to the store, so the format taken over cannot belong to
        // an older state of the object than the one being replaced.
        DataModel::String stored = d.GetUnlocked();
        // Only the text is replaced. Storing the incoming String itself would bring its own format
        // along.
        stored = text->GetUtf8();
        changed = d.Store(stored);
    }

private:
    template <class T>
    void StoreAs(DataModel::Data<T>& d)
    {
        if (const T* v = std::get_if<T>(&m_value)) {
            changed = d.Store(*v);
        }
    }

    // A reference, so the Value has to outlive the visitor; StoreValue uses both within one call.
    const Value& m_value;
};

// Finds how many bytes an object takes on the wire. Numbers answer the size EncodeNumber writes
// for them; a text answers its whole buffer length, whatever its current content.
class WireSize final : public DataModel::VisitorAbs {
public:
    std::uint32_t bytes = 0;
    using DataModel::VisitorAbs::Visit;
    void Visit(const DataModel::Data<bool>&) override { bytes = 1; }
    void Visit(const DataModel::Data<std::int8_t>&) override { bytes = 1; }
    void Visit(const DataModel::Data<std::uint8_t>&) override { bytes = 1; }
    void Visit(const DataModel::Data<std::int16_t>&) override { bytes = 2; }
    void Visit(const DataModel::Data<std::uint16_t>&) override { bytes = 2; }
    void Visit(const DataModel::Data<std::int32_t>&) override { bytes = 4; }
    void Visit(const DataModel::Data<std::uint32_t>&) override { bytes = 4; }
    void Visit(const DataModel::Data<std::int64_t>&) override { bytes = 8; }
    void Visit(const DataModel::Data<std::uint64_t>&) override { bytes = 8; }
    void Visit(const DataModel::Data<float>&) override { bytes = 4; }
    void Visit(const DataModel::Data<double>&) override { bytes = 8; }
    void Visit(const DataModel::Data<DataModel::String>& d) override { bytes = d.Get().GetFormat().bufferLength; }
    void Visit(const DataModel::Data<DataModel::Duration>&) override { bytes = 8; }
};

// Appends the low size bytes of value. The detour through the unsigned type keeps the bit pattern
// of negative numbers: int16 -2 becomes 0xFFFE and goes out as FF FE big-endian or FE FF
// little-endian. The shift runs from high to low for big-endian, so 0x1234 takes shifts 8 and 0
// and gives 12 34.
template <class T>
void PutInteger(T value, std::size_t size, bool bigEndian, std::vector<std::uint8_t>& out)
{
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
        out.push_back(static_cast<std::uint8_t>((static_cast<std::uint64_t>(bits) >> shift) & 0xFF));
    }
}

// The reverse of PutInteger, for at most 8 bytes; the caller has checked that they are there. The
// result is not sign-extended: FF FE gives 0xFFFE, and it is the caller's cast to int16 that makes
// it -2.
std::uint64_t GetInteger(const std::uint8_t* bytes, std::size_t size, bool bigEndian)
{
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
        // Widened before the shift, because a byte promotes to int and could not be shifted by 32
        // or more.
        result |= static_cast<std::uint64_t>(bytes[i]) << shift;
    }
    return result;
}

// One iconv conversion; on an error the output converted so far is kept.
std::string Convert(const char* to, const char* from, const char* data, std::size_t size)
{
    std::string out;
    if (size == 0) {
        return out;
    }
    iconv_t cd = iconv_open(to, from);
    // An unknown pair of character sets gives an empty text, the same answer as for empty input.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return out;
    }
    // iconv wants a non-const pointer for its input. It moves this pointer and lowers inLeft,
    // which is how the next round continues where the last one stopped.
    char* in = const_cast<char*>(data);
    std::size_t inLeft = size;
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof(buffer);
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Appended before the result is checked, so characters converted ahead of a bad one are
        // not lost.
        out.append(buffer, sizeof(buffer) - outLeft);
        // E2BIG only says that the 1024-byte buffer is full, and the next round starts with an
        // empty one. Other errors mean an invalid or incomplete input sequence; iconv would not
        // get past it, so the loop has to end.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            break;
        }
    }
    iconv_close(cd);
    return out;
}

// The longest prefix of an encoded text that fits `limit` bytes without cutting a character.
std::size_t FitEncoded(const std::string& encoded, std::size_t limit, DataModel::StrEncoding::Type wire)
{
    std::size_t n = std::min(encoded.size(), limit);
    if (wire == DataModel::StrEncoding::Utf8) {
        // Back off to the start of the character the cut lands in.
        if (n < encoded.size()) {
            // A byte of the form 10xxxxxx continues a character. For 61 C3 A9 with limit 2, the
            // cut lands on A9, n drops to 1 where C3 starts a character, and only 61 is kept.
            while (n > 0 && (static_cast<unsigned char>(encoded[n]) & 0xC0) == 0x80) {
                --n;
            }
        }
    } else if (DataModel::StrEncoding::IsUtf16(wire)) {
        // Whole 16-bit units only: a limit of 5 becomes 4.
        n &= ~static_cast<std::size_t>(1);
        if (n >= 2 && n < encoded.size()) {
            const bool big = wire == DataModel::StrEncoding::Utf16BE;
            // The high byte of the last unit kept, at n - 2 in big-endian and n - 1 in
            // little-endian. Values D8 to DB mark the first half of a surrogate pair, whose second
            // half lies beyond the cut: 3D D8 00 DE in little-endian with limit 2 ends up with 0
            // bytes.
            const unsigned char hi = static_cast<unsigned char>(encoded[n - 2 + (big ? 0 : 1)]);
            if (hi >= 0xD8 && hi <= 0xDB) {
                n -= 2; // a high surrogate without its partner
            }
        }
    }
    return n;
}

} // namespace

Value ReadValue(const DataModel::DataAbs& data)
{
    Reader reader;
    data.Accept(reader);
    return reader.result;
}

// False covers a type mismatch as well as a store that reported no change, so callers cannot tell
// the two apart.
bool StoreValue(DataModel::DataAbs& data, const Value& value)
{
    Storer storer(value);
    data.Accept(storer);
    return storer.changed;
}

namespace {

// The fast store for an object whose type is already known. The cast is unchecked, so the function
// may be used only with the object LockedStoreFor picked it for, and the caller must hold that
// object's lock. The Value's type is still checked, and a mismatch answers false.
template <class T>
bool StoreLockedAs(DataModel::DataAbs& data, const Value& value)
{
    const T* typed = std::get_if<T>(&value);
    return typed && static_cast<DataModel::Data<T>&>(data).StoreLocked(*typed);
}

// Learns the data object's own type from its Accept; anything else keeps the generic store.
class StorePicker final : public DataModel::StoringVisitor {
public:
    explicit StorePicker(const DataModel::DataAbs& data) : m_data(data) {}
    LockedStore store = &StoreValue;

    using DataModel::StoringVisitor::Visit;
    void Visit(DataModel::Data<bool>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::int8_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::uint8_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::int16_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::uint16_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::int32_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::uint32_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::int64_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<std::uint64_t>& d) override { Pick(d); }
    void Visit(DataModel::Data<float>& d) override { Pick(d); }
    void Visit(DataModel::Data<double>& d) override { Pick(d); }
    void Visit(DataModel::Data<DataModel::Duration>& d) override { Pick(d); }
    void Visit(DataModel::Data<DataModel::String>&) override {} // texts keep their own encoding: generic

private:
    template <class T>
    void Pick(DataModel::Data<T>& d)
    {
        // Accept may present an object other than the one asked about. StoreLockedAs would then
        // cast m_data to a type it does not have, so the typed store is chosen only when both are
        // the same object. Otherwise StoreValue remains, which goes through Accept on each store.
        if (static_cast<const DataModel::DataAbs*>(&d) == &m_data) {
            store = &StoreLockedAs<T>;
        }
    }

    const DataModel::DataAbs& m_data;
};

} // namespace

// Nothing is stored here: the visit only reveals the type. The reference is non-const because a
// storing visitor needs a writable object.
LockedStore LockedStoreFor(DataModel::DataAbs& data)
{
    StorePicker picker(data);
    data.Accept(picker);
    return picker.store;
}

namespace {

// Skips building a Value altogether. The same bits are read as T, so word 0xFFFE stores 65534 in a
// uint16 object and -2 in an int16 one. The caller must hold the object's lock, as for
// StoreLockedAs.
template <class T>
bool StoreWordAs(DataModel::DataAbs& data, std::uint16_t word)
{
    return static_cast<DataModel::Data<T>&>(data).StoreLocked(static_cast<T>(word));
}

} // namespace

// Null tells the caller that the object is not a 16-bit integer and has to be stored through a
// Value. The choice rests on the type code alone, so that code must agree with the object's real
// Data type, or the cast in StoreWordAs is invalid.
WordStore WordStoreFor(const DataModel::DataAbs& data)
{
    switch (data.GetValueType()) {
    case DataModel::TypeUInt16: return &StoreWordAs<std::uint16_t>;
    case DataModel::TypeInt16: return &StoreWordAs<std::int16_t>;
    default: return nullptr;
    }
}

Value WordValue(const DataModel::DataAbs& data, std::uint16_t word)
{
    // The Value must hold the object's own type, since a store ignores any other: word 0x8000
    // becomes -32768 for an int16 object and 32768 otherwise.
    if (data.GetValueType() == DataModel::TypeInt16) {
        return Value(static_cast<std::int16_t>(word));
    }
    return Value(word);
}

std::uint32_t WireBytes(const DataModel::DataAbs& data)
{
    WireSize size;
    data.Accept(size);
    return size.bytes;
}

// Appends to out without clearing it, so several values can be written one after another. A text
// appends nothing here; EncodeText handles those.
void EncodeNumber(const Value& value, bool bigEndian, std::vector<std::uint8_t>& out)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Has to come before the integral branch: bool counts as integral too, but has no
            // unsigned counterpart for PutInteger.
            if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? 1 : 0);
            } else if constexpr (std::is_integral_v<T>) {
                PutInteger(v, sizeof(T), bigEndian, out);
            } else if constexpr (std::is_same_v<T, float>) {
                std::uint32_t bits;
                // Copies the bit pattern instead of converting the number, so 1.0f becomes
                // 0x3F800000 and goes out as 3F 80 00 00 big-endian.
                std::memcpy(&bits, &v, 4);
                PutInteger(bits, 4, bigEndian, out);
            } else if constexpr (std::is_same_v<T, double>) {
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                PutInteger(bits, 8, bigEndian, out);
            } else if constexpr (std::is_same_v<T, DataModel::Duration>) {
                PutInteger(v.milliseconds, 8, bigEndian, out);
            }
        },
        value);
}

// Reads one number from the front of the buffer and ignores bytes beyond it. Too few bytes, or a
// type code without a case here, such as a text, gives nullopt.
std::optional<Value> DecodeNumber(int typeCode, const std::uint8_t* bytes, std::size_t size, bool bigEndian)
{
    // Each case asks this before touching the bytes, as GetInteger has no size to check against.
    auto need = [&](std::size_t n) { return size >= n; };
    switch (typeCode) {
    case DataModel::TypeBool:
        if (!need(1)) return std::nullopt;
        // Any non-zero byte counts as true, although EncodeNumber writes only 0 or 1.
        return Value(bytes[0] != 0);
    case DataModel::TypeInt8:
        if (!need(1)) return std::nullopt;
        return Value(static_cast<std::int8_t>(bytes[0]));
    case DataModel::TypeUInt8:
        if (!need(1)) return std::nullopt;
        return Value(static_cast<std::uint8_t>(bytes[0]));
    case DataModel::TypeInt16:
        if (!need(2)) return std::nullopt;
        return Value(static_cast<std::int16_t>(GetInteger(bytes, 2, bigEndian)));
    case DataModel::TypeUInt16:
        if (!need(2)) return std::nullopt;
        return Value(static_cast<std::uint16_t>(GetInteger(bytes, 2, bigEndian)));
    case DataModel::TypeInt32:
        if (!need(4)) return std::nullopt;
        return Value(static_cast<std::int32_t>(GetInteger(bytes, 4, bigEndian)));
    case DataModel::TypeUInt32:
        if (!need(4)) return std::nullopt;
        return Value(static_cast<std::uint32_t>(GetInteger(bytes, 4, bigEndian)));
    case DataModel::TypeInt64:
        if (!need(8)) return std::nullopt;
        return Value(static_cast<std::int64_t>(GetInteger(bytes, 8, bigEndian)));
    case DataModel::TypeUInt64:
        if (!need(8)) return std::nullopt;
        return Value(static_cast<std::uint64_t>(GetInteger(bytes, 8, bigEndian)));
    case DataModel::TypeFloat: {
        if (!need(4)) return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(GetInteger(bytes, 4, bigEndian));
        float f;
        std::memcpy(&f, &bits, 4);
        return Value(f);
    }
    case DataModel::TypeDouble: {
        if (!need(8)) return std::nullopt;
        const std::uint64_t bits = GetInteger(bytes, 8, bigEndian);
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(d);
    }
    case DataModel::TypeDuration: {
        if (!need(8)) return std::nullopt;
        DataModel::Duration duration;
        duration.milliseconds = static_cast<std::int64_t>(GetInteger(bytes, 8, bigEndian));
        return Value(duration);
    }
    default: return std::nullopt;
    }
}

// Builds the complete wire image of a text: an optional length prefix, the encoded characters,
// then zeros up to the buffer length. The text is cut at a character boundary if it exceeds the
// format's limit.
std::vector<std::uint8_t> EncodeText(const DataModel::String& text, DataModel::StrEncoding::Type wire)
{
    const DataModel::StringFormat& format = text.GetFormat();
    const std::size_t unit = DataModel::StrEncoding::IsUtf16(wire) ? 2 : 1;
    std::string encoded = wire == DataModel::StrEncoding::Utf8
        ? text.GetUtf8()
        : Convert(DataModel::StrEncoding::CharsetName(wire), "UTF-8", text.data(), text.size());

    std::size_t limit = format.maxBytes;
    if (format.layout == DataModel::StringLayout::LengthByte) {
        // The prefix must be able to state the length. With a limit of 300, a text of 300 bytes
        // would otherwise be announced as 44, the low byte of 300.
        limit = std::min<std::size_t>(limit, 255);
    } else if (format.layout == DataModel::StringLayout::LengthWord) {
        limit = std::min<std::size_t>(limit, 0xFFFF);
    }
    // The cut comes before the prefix is written, because the prefix counts the bytes that really
    // follow. It counts bytes for UTF-16 as well, not characters.
    encoded.resize(FitEncoded(encoded, limit, wire));

    std::vector<std::uint8_t> out;
    out.reserve(format.bufferLength);
    if (format.layout == DataModel::StringLayout::LengthByte) {
        out.push_back(static_cast<std::uint8_t>(encoded.size()));
    } else if (format.layout == DataModel::StringLayout::LengthWord) {
        // The length word goes high byte first whatever the text encoding; DecodeText reads it in
        // the same order.
        out.push_back(static_cast<std::uint8_t>(encoded.size() >> 8));
        out.push_back(static_cast<std::uint8_t>(encoded.size() & 0xFF));
    }
    out.insert(out.end(), encoded.begin(), encoded.end());
    // Zero fill is the terminator of layout 1 and the padding of all others.
    const std::size_t length = std::max<std::size_t>(format.bufferLength, out.size() + (format.layout == 1 ? unit : 0));
    // Never shortens out, as length is at least its size. A buffer of 10 with a length byte and 4
    // text bytes gets 5 zeros. In layout 1, 4 ASCII bytes in a buffer of 4 give 5 bytes, so the
    // result can be longer than bufferLength.
    out.resize(length, 0);
    return out;
}

// Takes a text out of a wire buffer and returns it as UTF-8. The length comes from the prefix if
// the layout has one, otherwise from the buffer size, and a zero unit may end the text sooner.
std::string DecodeText(const std::uint8_t* bytes, std::size_t size, const DataModel::StringFormat& format,
                       DataModel::StrEncoding::Type wire)
{
    const std::size_t unit = DataModel::StrEncoding::IsUtf16(wire) ? 2 : 1;
    std::size_t start = 0;
    std::size_t length = size;
    if (format.layout == DataModel::StringLayout::LengthByte) {
        start = 1;
        length = size >= 1 ? bytes[0] : 0;
    } else if (format.layout == DataModel::StringLayout::LengthWord) {
        start = 2;
        length = size >= 2 ? (static_cast<std::size_t>(bytes[0]) << 8 | bytes[1]) : 0;
    }
    // The buffer is too short even for the prefix. Leaving here also keeps size - start below from
    // wrapping round to a huge number.
    if (start > size) {
        return {};
    }
    // The announced length comes from the device and may exceed what arrived. With 10 bytes
    // received, a length byte of 200 and maxBytes 8, the result is min(200, 9, 8) = 8.
    length = std::min({length, size - start, static_cast<std::size_t>(format.maxBytes)});
    // A zero unit ends the text in every layout.
    std::size_t n = 0;
    // Advances by whole units, so the zero byte inside a UTF-16 character such as 41 00 does not
    // end the text. An odd byte left at the end is not taken.
    while (n + unit <= length) {
        bool zero = true;
        for (std::size_t i = 0; i < unit; ++i) {
            zero = zero && bytes[start + n + i] == 0;
        }
        if (zero) {
            break;
        }
        n += unit;
    }
    const char* data = reinterpret_cast<const char*>(bytes + start);
    if (wire == DataModel::StrEncoding::Utf8) {
        // Drop what is not valid UTF-8 by a round trip through the converter.
        return Convert("UTF-8", "UTF-8", data, n);
    }
    return Convert("UTF-8", DataModel::StrEncoding::CharsetName(wire), data, n);
}

// Text for people to read, not for turning back into a Value: floating-point numbers get the
// stream's default six significant digits, so 1234567.0 shows as 1.23457e+06.
std::string Describe(const Value& value)
{
    std::ostringstream out;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DataModel::String>) {
                out << '"' << v.GetUtf8() << '"';
            } else if constexpr (std::is_same_v<T, DataModel::Duration>) {
                out << v.milliseconds << "ms";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (v ? "true" : "false");
            } else if constexpr (sizeof(T) == 1) {
                // The 8-bit integers are character types to a stream, which would print 65 as the
                // letter A. Bool is also one byte wide and is therefore handled before this
                // branch.
                out << static_cast<int>(v);
            } else {
                out << v;
            }
        },
        value);
    return out.str();
}

} // namespace lq::detail
