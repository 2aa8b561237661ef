/*
 * Lets templates written for a C++ type T call the matching member of TagValue, whose setters and
 * getters carry the type in their names. The choice is made at compile time, and the call itself
 * stays virtual, so the value's class still decides on conversion and refusal.
 */
#pragma once
// Reaching the typed setter or getter of a tag value from a C++ type.

#include "tags/TagValue.h"

#include <cstdint>
#include <type_traits>

// T is deduced from the argument, so its type, not the tag's, picks the setter: a float given to
// an integer tag arrives at SetFromFloat. The setter's answer is passed on.
template <class T>
bool SetFromTyped(TagValue& value, T x)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value.SetFromBool(x);
    } else if constexpr (std::is_same_v<T, std::int8_t>) {
        return value.SetFromInt8(x);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return value.SetFromUInt8(x);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return value.SetFromInt16(x);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return value.SetFromUInt16(x);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return value.SetFromInt32(x);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return value.SetFromUInt32(x);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return value.SetFromInt64(x);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return value.SetFromUInt64(x);
    } else if constexpr (std::is_same_v<T, float>) {
        return value.SetFromFloat(x);
    } else {
        // Reached only by types that matched no branch above, so an unsupported one such as plain
        // char stops the build instead of being converted silently.
        static_assert(std::is_same_v<T, double>);
        return value.SetFromDouble(x);
    }
}

// T appears only in the result, so the caller has to name it, as in GetAsTyped<float>(value).
// Where the value's class does not override the chosen getter, the base's zero or false comes
// back.
template <class T>
T GetAsTyped(const TagValue& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value.AsBool();
    } else if constexpr (std::is_same_v<T, std::int8_t>) {
        return value.AsInt8();
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return value.AsUInt8();
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return value.AsInt16();
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return value.AsUInt16();
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return value.AsInt32();
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return value.AsUInt32();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return value.AsInt64();
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return value.AsUInt64();
    } else if constexpr (std::is_same_v<T, float>) {
        return value.AsFloat();
    } else {
        static_assert(std::is_same_v<T, double>);
        return value.AsDouble();
    }
}
