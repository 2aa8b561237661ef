#pragma once
// Values as the drivers move them: read from a data object under its lock, stored into one
// through its typed store, and turned into wire bytes and back.

#include "platform/lq/DataModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lq::detail {

using Value = std::variant<bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t,
                           std::int64_t, std::uint64_t, float, double, DataModel::String, DataModel::Duration>;

// A copy of the data object's value, read under its lock.
Value ReadValue(const DataModel::DataAbs& data);
// The typed store of the data object (observers are called when it changes). A value of
// another type is not stored. Texts keep the data object's encoding and limit.
bool StoreValue(DataModel::DataAbs& data, const Value& value);

// The store of StoreValue picked once for a data object's type, for a caller that holds the
// data object's lock: the drivers' reads store through it without a type dispatch per value.
using LockedStore = bool (*)(DataModel::DataAbs& data, const Value& value);
LockedStore LockedStoreFor(DataModel::DataAbs& data);

// The store of one 16-bit word into a data object of 16 bits (signed: the word's bits), for a
// caller that holds its lock: a register read into such a tag, the commonest value, is stored
// without going through a Value. Null for data objects of any other type.
using WordStore = bool (*)(DataModel::DataAbs& data, std::uint16_t word);
WordStore WordStoreFor(const DataModel::DataAbs& data);
// The word as the value WordStoreFor's store stores (for whoever needs it as a Value).
Value WordValue(const DataModel::DataAbs& data, std::uint16_t word);

// Bytes a value of this data object takes on the wire: numbers their width (bool one byte),
// a duration its 64-bit count, a text its buffer length (DataModel::StringFormat).
std::uint32_t WireBytes(const DataModel::DataAbs& data);

// Numbers, bool and durations in `bytes` wire bytes (WireBytes), in the given byte order.
void EncodeNumber(const Value& value, bool bigEndian, std::vector<std::uint8_t>& out);
std::optional<Value> DecodeNumber(int typeCode, const std::uint8_t* bytes, std::size_t size, bool bigEndian);

// A text laid out in its buffer (DataModel::StringLayout), encoded in `wire` (normally the
// text's own encoding). Characters the encoding lacks end the text there.
std::vector<std::uint8_t> EncodeText(const DataModel::String& text, DataModel::StrEncoding::Type wire);
// The UTF-8 text found in a buffer of that format; `wire` as for EncodeText.
std::string DecodeText(const std::uint8_t* bytes, std::size_t size, const DataModel::StringFormat& format,
                       DataModel::StrEncoding::Type wire);

// A short text of a value for call records and logs.
std::string Describe(const Value& value);

} // namespace lq::detail
