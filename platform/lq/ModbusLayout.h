#pragma once
// How tags map onto the four Modbus tables, and how reads are batched into requests.
//
// Numeric address: first value = table (0 coils, 1 discrete inputs, 3 input registers,
// 4 holding registers), second = unit id (-1: the section's UnitId), third = bit 0..15 inside
// a register for bool tags (-1: the whole register), fourth = 0-based offset. Address byte:
// bit 0 word swap, bit 1 byte swap, bit 2 strings low byte first (0: the section's defaults).
// An address text "HR:100", "HR:100.3", "IR:5", "CO:7" or "DI:3" overrides table, offset, bit.
//
// Sizes: bool one coil/input, one bit of a register, or a whole register (non-zero = true);
// 8- and 16-bit values one register (8-bit in the low byte), 32-bit and float two, 64-bit,
// double and duration four, texts their buffer length in bytes over two bytes per register.
// Arrays: elements follow at their size; bool arrays at a bit address use consecutive bits.
// Structs: members follow in order, each on a register boundary (a bool member one register);
// in the coil and input tables a composite may hold only bools.

#include "platform/lq/Transport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lq::Modbus {

enum Table : int { Coils = 0, DiscreteInputs = 1, InputRegisters = 3, HoldingRegisters = 4 };

inline bool IsBitTable(int table) { return table == Coils || table == DiscreteInputs; }
inline bool IsWritableTable(int table) { return table == Coils || table == HoldingRegisters; }
// "CO", "DI", "IR", "HR".
const char* TableName(int table);

// Parses "HR:100", "HR:100.3", "CO:7" into table, offset and bit (-1 when none).
bool ParseAddressText(const std::string& text, int& table, int& offset, int& bit);

class Address final : public detail::ItemAddress {
public:
    int table = HoldingRegisters;
    int unit = 1;
    std::uint32_t offset = 0; // first coil or register
    std::uint32_t count = 1;  // coils or registers
    int bit = -1;             // a bit inside a register
    bool wordSwap = false;
    bool byteSwap = false;
    bool stringLowFirst = false;
    std::string name;

    std::string Describe() const override;
};

// Registers (or coils) a value of this data object takes at an address of that table; 0 when
// it cannot live there.
std::uint32_t UnitsFor(const DataModel::DataAbs& data, int table, int bit);

// Places a registered tag (leaf or composite) whose own bag is `base`.
bool Place(const Core::Tag::Base& tag, const Address& base, std::vector<detail::ResolvedLeaf>& out,
           std::string& reason);

// A read request: `count` items of one table and unit from `first`.
struct Range {
    int unit = 1;
    int table = HoldingRegisters;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::vector<const detail::Item*> items;
};

// Groups items by unit and table and merges neighbours while the gap is at most `maxGap` and
// the span at most `maxRegisters` (`maxBits` in the coil tables).
std::vector<Range> PlanReads(const std::vector<const detail::Item*>& items, std::uint32_t maxRegisters,
                             std::uint32_t maxBits, std::uint32_t maxGap);

// Value <-> table words. `units` are the item's registers (or coils as 0/1) in order.
std::optional<detail::Value> Decode(const detail::Item& item, const std::uint16_t* units);
std::vector<std::uint16_t> Encode(const detail::Item& item, const detail::Value& value);

} // namespace lq::Modbus
