/*
 * Maps tags to Modbus addresses, groups those addresses into block reads and converts between
 * registers and values. Place walks a tag tree with a cursor and gives each leaf with data its own
 * Address, whose count comes from UnitsFor; PlanReads, Decode and Encode then work from those
 * addresses. What is counted is registers, or single bits in the coil and input tables. Encode
 * applies the byte and word order that Decode undoes, so the two have to change together.
 */
#include "platform/lq/ModbusLayout.h"

#include <algorithm>
#include <map>

namespace lq::Modbus {

namespace {

class Kind final : public Core::Tag::VisitorAbs {
public:
    int kind = 0; // 0 leaf, 1 array, 2 struct
    bool VisitLeaf(const Core::Tag::Base&) override { kind = 0; return true; }
    bool VisitArray(const Core::Tag::CompositeBase&) override { kind = 1; return true; }
    bool VisitStruct(const Core::Tag::CompositeBase&) override { kind = 2; return true; }
};

int KindOf(const Core::Tag::Base& tag)
{
    Kind kind;
    tag.Accept(kind);
    return kind.kind;
}

bool IsBool(const Core::Tag::Base& tag)
{
    return tag.GetData() && tag.GetData()->GetValueType() == DataModel::TypeBool;
}

// `at` is copied for each leaf because count and bit differ from leaf to leaf: a value that is not
// a bool drops the bit number.
bool AddLeaf(const Core::Tag::Base& leaf, const Address& at, std::vector<detail::ResolvedLeaf>& out,
             std::string& reason)
{
    auto address = std::make_shared<Address>(at);
    if (!leaf.GetData()) {
        return true; // a placeholder member takes no room
    }
    address->count = UnitsFor(*leaf.GetData(), at.table, IsBool(leaf) ? at.bit : -1);
    if (!IsBool(leaf)) {
        address->bit = -1;
    }
    if (address->count == 0) {
        reason = address->Describe() + ": this value type cannot live in table " + TableName(at.table);
        return false;
    }
    // The last usable offset is 65535: one register there passes (65536), a two-register value
    // there is refused (65537).
    if (address->offset + address->count > 65536u) {
        reason = address->Describe() + ": beyond the last address";
        return false;
    }
    out.push_back({leaf.GetData(), leaf.GetAccessMode(), leaf.GetLifeTimeCycle(), std::move(address)});
    return true;
}

// Places a tag at the cursor and moves the cursor past it, so that members follow one another
// through nested structs and arrays. A struct of bool, float and int16 at HR 100 puts them at 100,
// 101 and 103. On false, `out` may already hold the leaves placed before the bad one.
bool PlaceAt(const Core::Tag::Base& tag, Address& cursor, bool top, std::vector<detail::ResolvedLeaf>& out,
             std::string& reason)
{
    const int kind = KindOf(tag);
    if (kind == 0) {
        if (!AddLeaf(tag, cursor, out, reason)) {
            return false;
        }
        // A bit of a register takes the whole register: the next value starts at the next one.
        cursor.offset += tag.GetData() ? UnitsFor(*tag.GetData(), cursor.table, IsBool(tag) ? cursor.bit : -1) : 0;
        return true;
    }
    const auto& composite = static_cast<const Core::Tag::CompositeBase&>(tag);
    if (kind == 1 && top && cursor.bit >= 0 && !IsBitTable(cursor.table)) {
        // Bool elements at a bit address: consecutive bits across registers.
        std::uint32_t bitIndex = static_cast<std::uint32_t>(cursor.bit);
        for (std::size_t i = 0; i < composite.GetElementCount(); ++i) {
            const Core::Tag::Base& element = composite.GetElement(i);
            if (KindOf(element) != 0 || !IsBool(element)) {
                reason = "an array at a bit address holds only bools";
                return false;
            }
            Address at = cursor;
            at.offset = cursor.offset + bitIndex / 16;
            at.bit = static_cast<int>(bitIndex % 16);
            if (!AddLeaf(element, at, out, reason)) {
                return false;
            }
            ++bitIndex;
        }
        // Rounds up to whole registers: index 18 after those four bools gives (18 + 15) / 16 = 2,
        // so the cursor moves from 10 to 12.
        cursor.offset += (bitIndex + 15) / 16;
        cursor.bit = -1;
        return true;
    }
    // Members of other composites start on a whole register, and each bool in a register table
    // then fills a register of its own.
    cursor.bit = -1;
    for (std::size_t i = 0; i < composite.GetElementCount(); ++i) {
        const Core::Tag::Base& element = composite.GetElement(i);
        if (IsBitTable(cursor.table) && KindOf(element) == 0 && element.GetData() && !IsBool(element)) {
            reason = Address(cursor).Describe() + ": the coil and input tables hold only bools";
            return false;
        }
        if (!PlaceAt(element, cursor, false, out, reason)) {
            return false;
        }
    }
    return true;
}

// Register 0x4142 becomes the bytes 41 42, or 42 41 with `byteSwap`.
std::vector<std::uint8_t> ToBytes(const std::uint16_t* units, std::uint32_t count, bool byteSwap)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto hi = static_cast<std::uint8_t>(units[i] >> 8);
        const auto lo = static_cast<std::uint8_t>(units[i] & 0xFF);
        bytes.push_back(byteSwap ? lo : hi);
        bytes.push_back(byteSwap ? hi : lo);
    }
    return bytes;
}

// The reverse of ToBytes, with an odd last byte filled up by zero: 41 42 43 gives 0x4142 0x4300,
// or 0x4241 0x0043 with `byteSwap`.
std::vector<std::uint16_t> ToUnits(const std::vector<std::uint8_t>& bytes, bool byteSwap)
{
    std::vector<std::uint16_t> units((bytes.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool high = (i % 2 == 0) != byteSwap;
        units[i / 2] = static_cast<std::uint16_t>(units[i / 2] | (high ? bytes[i] << 8 : bytes[i]));
    }
    return units;
}

} // namespace

const char* TableName(int table)
{
    switch (table) {
    case Coils: return "CO";
    case DiscreteInputs: return "DI";
    case InputRegisters: return "IR";
    case HoldingRegisters: return "HR";
    default: return "??";
    }
}

// Reads forms such as HR:100 and HR:100.3; without a dot the bit is -1. Table names are
// case-sensitive, and a bit number is refused for the coil and input tables. The results count
// only on true: `offset` can be written before a later part fails.
bool ParseAddressText(const std::string& text, int& table, int& offset, int& bit)
{
    static const std::map<std::string, int> tables = {
        {"CO", Coils}, {"DI", DiscreteInputs}, {"IR", InputRegisters}, {"HR", HoldingRegisters}};
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const auto it = tables.find(text.substr(0, colon));
    if (it == tables.end()) {
        return false;
    }
    const std::string rest = text.substr(colon + 1);
    const auto dot = rest.find('.');
    auto number = [](const std::string& s, int limit, int& out) {
        if (s.empty() || s.size() > 5) {
            return false;
        }
        int value = 0;
        for (const char c : s) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        out = value;
        return value <= limit;
    };
    int parsedBit = -1;
    if (!number(rest.substr(0, dot), 65535, offset)) {
        return false;
    }
    if (dot != std::string::npos && (!number(rest.substr(dot + 1), 15, parsedBit) || IsBitTable(it->second))) {
        return false;
    }
    table = it->second;
    bit = parsedBit;
    return true;
}

std::string Address::Describe() const
{
    std::string text = std::string(TableName(table)) + " " + std::to_string(offset);
    if (bit >= 0) {
        text += "." + std::to_string(bit);
    }
    return text;
}

// A result of zero makes AddLeaf refuse the value. A string of 5 wire bytes takes (5 + 1) / 2 = 3
// registers.
std::uint32_t UnitsFor(const DataModel::DataAbs& data, int table, int /*bit*/)
{
    const int type = data.GetValueType();
    if (IsBitTable(table)) {
        return type == DataModel::TypeBool ? 1 : 0;
    }
    switch (type) {
    case DataModel::TypeBool: // a bit of a register or the whole register
    case DataModel::TypeInt8:
    case DataModel::TypeUInt8:
    case DataModel::TypeInt16:
    case DataModel::TypeUInt16: return 1;
    case DataModel::TypeInt32:
    case DataModel::TypeUInt32:
    case DataModel::TypeFloat: return 2;
    case DataModel::TypeInt64:
    case DataModel::TypeUInt64:
    case DataModel::TypeDouble:
    case DataModel::TypeDuration: return 4;
    case DataModel::TypeString: return (detail::WireBytes(data) + 1) / 2;
    default: return 0;
    }
}

bool Place(const Core::Tag::Base& tag, const Address& base, std::vector<detail::ResolvedLeaf>& out,
           std::string& reason)
{
    Address cursor = base;
    return PlaceAt(tag, cursor, true, out, reason);
}

// Items are grouped by address.unit and table, then sorted by offset, so that one pass can compare
// each with the range being built. A hole of up to maxGap is read along with its neighbours: with
// maxGap 4, registers 100 to 101 and 105 form one range of 6 from 100.
std::vector<Range> PlanReads(const std::vector<const detail::Item*>& items, std::uint32_t maxRegisters,
                             std::uint32_t maxBits, std::uint32_t maxGap)
{
    std::map<std::pair<int, int>, std::vector<const detail::Item*>> groups;
    for (const detail::Item* item : items) {
        const auto& address = static_cast<const Address&>(*item->address);
        groups[{address.unit, address.table}].push_back(item);
    }
    std::vector<Range> ranges;
    for (auto& [key, group] : groups) {
        std::sort(group.begin(), group.end(), [](const detail::Item* a, const detail::Item* b) {
            return static_cast<const Address&>(*a->address).offset < static_cast<const Address&>(*b->address).offset;
        });
        const std::uint32_t maxSpan = std::max<std::uint32_t>(1, IsBitTable(key.second) ? maxBits : maxRegisters);
        Range current;
        for (const detail::Item* item : group) {
            const auto& address = static_cast<const Address&>(*item->address);
            const std::uint32_t end = address.offset + address.count;
            if (!current.items.empty()) {
                const std::uint32_t currentEnd = current.first + current.count;
                const bool close = address.offset <= currentEnd + maxGap;
                // An item can end inside the range already built when it overlaps a longer one
                // before it; the range must not shrink then.
                const std::uint32_t newEnd = std::max(currentEnd, end);
                if (close && newEnd - current.first <= maxSpan) {
                    current.count = newEnd - current.first;
                    current.items.push_back(item);
                    continue;
                }
                ranges.push_back(std::move(current));
                current = Range();
            }
            current.unit = key.first;
            current.table = key.second;
            current.first = address.offset;
            current.count = address.count;
            current.items.push_back(item);
        }
        if (!current.items.empty()) {
            ranges.push_back(std::move(current));
        }
    }
    return ranges;
}

// `units` points at the item's own first register or bit, not at the start of the range read, and
// must hold address.count entries.
std::optional<detail::Value> Decode(const detail::Item& item, const std::uint16_t* units)
{
    const auto& address = static_cast<const Address&>(*item.address);
    const int type = item.valueType;
    if (IsBitTable(address.table)) {
        return detail::Value(units[0] != 0);
    }
    if (type == DataModel::TypeBool) {
        return detail::Value(address.bit >= 0 ? ((units[0] >> address.bit) & 1) != 0 : units[0] != 0);
    }
    // The 8-bit types sit in the low byte, and the swap settings do not apply to them; Encode does
    // the same.
    if (type == DataModel::TypeInt8) {
        return detail::Value(static_cast<std::int8_t>(units[0] & 0xFF));
    }
    if (type == DataModel::TypeUInt8) {
        return detail::Value(static_cast<std::uint8_t>(units[0] & 0xFF));
    }
    if (type == DataModel::TypeInt16 || type == DataModel::TypeUInt16) {
        // One register: the commonest value, decoded without the byte shuffle below.
        const auto word = static_cast<std::uint16_t>(address.byteSwap ? (units[0] >> 8) | (units[0] << 8) : units[0]);
        if (type == DataModel::TypeInt16) {
            return std::optional<detail::Value>(std::in_place, static_cast<std::int16_t>(word));
        }
        return std::optional<detail::Value>(std::in_place, word);
    }
    if (type == DataModel::TypeString) {
        // The current text is read only for its encoding and format; its characters are replaced
        // below.
        DataModel::String text = std::get<DataModel::String>(detail::ReadValue(*item.data));
        const bool utf16 = DataModel::StrEncoding::IsUtf16(text.GetEncoding());
        const auto wire = utf16 ? DataModel::StrEncoding::Utf16BE : text.GetEncoding();
        // UTF-16 is taken high byte first whatever stringLowFirst says.
        const auto bytes = ToBytes(units, address.count, !utf16 && address.stringLowFirst);
        text = detail::DecodeText(bytes.data(), bytes.size(), text.GetFormat(), wire);
        return detail::Value(std::move(text));
    }
    // Numbers: the registers in order (word swap reverses them), high byte first (byte swap turns
    // each register around), then big-endian.
    std::uint8_t bytes[8] = {};
    const std::uint32_t count = std::min<std::uint32_t>(address.count, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Float 1.0 is 3F80 0000 in register order. With word swap it arrives as 0000 3F80, and
        // taking the second register first restores 3F 80 00 00.
        const std::uint16_t unit = units[address.wordSwap ? count - 1 - i : i];
        const auto hi = static_cast<std::uint8_t>(unit >> 8);
        const auto lo = static_cast<std::uint8_t>(unit & 0xFF);
        bytes[2 * i] = address.byteSwap ? lo : hi;
        bytes[2 * i + 1] = address.byteSwap ? hi : lo;
    }
    return detail::DecodeNumber(type, bytes, 2 * count, true);
}

// Goes by the type held in `value`, not by item.valueType. A bool at a bit address yields just 1
// or 0, not a register with that bit set.
std::vector<std::uint16_t> Encode(const detail::Item& item, const detail::Value& value)
{
    const auto& address = static_cast<const Address&>(*item.address);
    if (const bool* flag = std::get_if<bool>(&value)) {
        return {static_cast<std::uint16_t>(*flag ? 1 : 0)};
    }
    if (const auto* v = std::get_if<std::int8_t>(&value)) {
        // Cast through uint8_t so that -1 becomes 0x00FF; a direct cast would extend the sign into
        // the high byte and give 0xFFFF.
        return {static_cast<std::uint16_t>(static_cast<std::uint8_t>(*v))};
    }
    if (const auto* v = std::get_if<std::uint8_t>(&value)) {
        return {static_cast<std::uint16_t>(*v)};
    }
    if (const auto* text = std::get_if<DataModel::String>(&value)) {
        const bool utf16 = DataModel::StrEncoding::IsUtf16(text->GetEncoding());
        const auto wire = utf16 ? DataModel::StrEncoding::Utf16BE : text->GetEncoding();
        std::vector<std::uint8_t> bytes = detail::EncodeText(*text, wire);
        // Pads with zeros or cuts, so that the item's registers are filled exactly and a shorter
        // text carries no rest of a longer one.
        bytes.resize(std::size_t(address.count) * 2, 0);
        return ToUnits(bytes, !utf16 && address.stringLowFirst);
    }
    std::vector<std::uint8_t> bytes;
    detail::EncodeNumber(value, true, bytes);
    // Bytes are swapped within each register first, then the register order is turned: 0x00010002
    // gives 0001 0002, or 0002 0001 with word swap alone.
    std::vector<std::uint16_t> units = ToUnits(bytes, address.byteSwap);
    if (address.wordSwap) {
        std::reverse(units.begin(), units.end());
    }
    units.resize(address.count, 0);
    return units;
}

} // namespace lq::Modbus
