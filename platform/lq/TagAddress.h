#pragma once
// The address of a tag on its communication, as a property bag made by the communication's
// creator (the configuration library). The runtime copies these bags but never reads a key;
// only the creator that wrote a bag and the driver that reads it know the keys below.

#include "platform/lq/PropertyBag.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace lq::Core::TagAddress {

namespace detail {
// Keys are static C strings compared by content.
struct Less {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
} // namespace detail

using Bag = lq::Utility::PropertyBag<char const*, detail::Less>;

// The keys our creators write. Values are PropertyValue<std::int32_t> or PropertyValue<std::string>.
namespace Key {
inline constexpr char Element[] = "element"; // int 1: an element address, placed by its composite
inline constexpr char Area[] = "area";       // int: simulator area number
inline constexpr char Table[] = "table";     // int: Modbus table (0 coils, 1 inputs, 3 input registers, 4 holding registers)
inline constexpr char Unit[] = "unit";       // int: Modbus unit id
inline constexpr char Offset[] = "offset";   // int: byte offset (simulator) or 0-based item number (Modbus)
inline constexpr char Bit[] = "bit";         // int: bit number, -1 = the whole item
inline constexpr char Format[] = "fmt";      // int: byte-order flags (see the drivers)
inline constexpr char Symbol[] = "sym";      // text: symbolic name (names joined with ".")
inline constexpr char Index[] = "index";     // int: array index of a symbolic name
inline constexpr char Name[] = "name";       // text: the address name, for error texts
} // namespace Key

// No index on a symbolic address.
inline constexpr std::int32_t NoIndex = static_cast<std::int32_t>(0x80000000u);

inline const std::int32_t* GetInt(const Bag& bag, const char* key) { return bag.Get<std::int32_t>(key); }
inline const std::string* GetText(const Bag& bag, const char* key) { return bag.Get<std::string>(key); }

} // namespace lq::Core::TagAddress
