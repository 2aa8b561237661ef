/*
 * Reduces the typed setters and getters of a two-state value to two operations, StoreState and
 * GetState. A setter compares its argument with zero and passes the result on; a getter turns the
 * state into its own type. A derived class therefore adds storage without repeating conversions.
 */
#pragma once
// The conversions every two-state tag value shares: a setter stores true for any non-zero
// argument, a getter answers 1 or 0, the text is "1" or "0". How the state is stored (and
// whether a change is logged) is the derived class's: StoreState answers what the setter answers.

#include "tags/TagValue.h"

#include <cstdint>
#include <string>

// SetFromString is not overridden here, so the base's refusal stands unless a derived class
// supplies its own.
class TwoStateTagValue : public TagValue {
public:
    std::uint32_t GetSize() const override { return 1; }
    bool IsBool() const override { return true; }
    // The answer is the target's, so false means that the target did not accept the bool.
    bool AssignTo(TagValue& target) const override { return target.SetFromBool(GetState()); }

    // Compared without rounding, so 0.25 stores true, and so does NaN, which is unequal to
    // everything; -0.0 stores false.
    bool SetFromDouble(double value) override { return StoreState(value != 0.0); }
    bool SetFromFloat(float value) override { return StoreState(value != 0.0f); }
    bool SetFromUInt64(std::uint64_t value) override { return StoreState(value != 0); }
    bool SetFromUInt32(std::uint32_t value) override { return StoreState(value != 0); }
    // Tested at the full width of the argument: 256 stores true, although its low byte is 0.
    bool SetFromUInt16(std::uint16_t value) override { return StoreState(value != 0); }
    bool SetFromUInt8(std::uint8_t value) override { return StoreState(value != 0); }
    bool SetFromInt64(std::int64_t value) override { return StoreState(value != 0); }
    bool SetFromInt32(std::int32_t value) override { return StoreState(value != 0); }
    bool SetFromInt16(std::int16_t value) override { return StoreState(value != 0); }
    bool SetFromInt8(std::int8_t value) override { return StoreState(value != 0); }
    bool SetFromBool(bool value) override { return StoreState(value); }

    bool AsBool() const override { return GetState(); }
    std::int8_t AsInt8() const override { return GetState() ? 1 : 0; }
    std::int16_t AsInt16() const override { return GetState() ? 1 : 0; }
    std::int32_t AsInt32() const override { return GetState() ? 1 : 0; }
    std::int64_t AsInt64() const override { return GetState() ? 1 : 0; }
    std::uint8_t AsUInt8() const override { return GetState() ? 1 : 0; }
    std::uint16_t AsUInt16() const override { return GetState() ? 1 : 0; }
    std::uint32_t AsUInt32() const override { return GetState() ? 1 : 0; }
    std::uint64_t AsUInt64() const override { return GetState() ? 1 : 0; }
    float AsFloat() const override { return GetState() ? 1.0f : 0.0f; }
    double AsDouble() const override { return GetState() ? 1.0 : 0.0; }

    std::string ToString() const override { return GetState() ? "1" : "0"; }

protected:
    TwoStateTagValue() = default;

    virtual bool GetState() const = 0;
    // The result goes unchanged to the setter's caller, so it has to follow the setter contract:
    // false only for a refused value, true also when the state was already the same.
    virtual bool StoreState(bool value) = 0;
};
