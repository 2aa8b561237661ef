/*
 * Builds numeric tags that start at zero or false from a type code, puts limits on a value whose
 * number type the caller doesn't know, and gives tests a fixture that destroys the registry
 * singleton around each run. MakeNumeric hands out a plain TagValue; SetLimits takes such a value
 * and finds its number type by trying TrySetLimits for one type after another. RegistryTest stands
 * apart from both.
 */
#pragma once
// Shared helpers of the tag-model tests: values by type code, typed limits, a clean registry.

#include "tags/NumericConversion.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace TagTest {

// A code outside the listed ones gives null, so check the result before dereferencing it. The
// caller owns the value.
inline std::unique_ptr<TagValue> MakeNumeric(int typeCode)
{
    switch (typeCode) {
    case TagTypeBool: return std::make_unique<NumericValue<bool>>(false);
    case TagTypeInt8: return std::make_unique<NumericValue<std::int8_t>>(0);
    case TagTypeInt16: return std::make_unique<NumericValue<std::int16_t>>(0);
    case TagTypeInt32: return std::make_unique<NumericValue<std::int32_t>>(0);
    case TagTypeInt64: return std::make_unique<NumericValue<std::int64_t>>(0);
    case TagTypeUInt8: return std::make_unique<NumericValue<std::uint8_t>>(0);
    case TagTypeUInt16: return std::make_unique<NumericValue<std::uint16_t>>(0);
    case TagTypeUInt32: return std::make_unique<NumericValue<std::uint32_t>>(0);
    case TagTypeUInt64: return std::make_unique<NumericValue<std::uint64_t>>(0);
    case TagTypeFloat: return std::make_unique<NumericValue<float>>(0.0f);
    case TagTypeDouble: return std::make_unique<NumericValue<double>>(0.0);
    default: return nullptr;
    }
}

// The cast gives null unless the value is a NumericValueBase of exactly T; then nothing changes
// and the result is false. The limits arrive as double whatever T is, so each passes through
// Saturate first.
template <class T>
bool TrySetLimits(TagValue& value, double minimum, double maximum)
{
    auto* typed = dynamic_cast<NumericValueBase<T>*>(&value);
    if (typed == nullptr) {
        return false;
    }
    typed->SetMinimum(TagConversion::Saturate<T>(minimum));
    typed->SetMaximum(TagConversion::Saturate<T>(maximum));
    return true;
}

// The chain stops at the first match: for a uint8_t value four casts fail, the fifth sets both
// limits and the rest are skipped. bool is not in the chain, and a value matching no entry stays
// as it was, without a report.
inline void SetLimits(TagValue& value, double minimum, double maximum)
{
    TrySetLimits<std::int8_t>(value, minimum, maximum) || TrySetLimits<std::int16_t>(value, minimum, maximum) ||
        TrySetLimits<std::int32_t>(value, minimum, maximum) || TrySetLimits<std::int64_t>(value, minimum, maximum) ||
        TrySetLimits<std::uint8_t>(value, minimum, maximum) || TrySetLimits<std::uint16_t>(value, minimum, maximum) ||
        TrySetLimits<std::uint32_t>(value, minimum, maximum) || TrySetLimits<std::uint64_t>(value, minimum, maximum) ||
        TrySetLimits<float>(value, minimum, maximum) || TrySetLimits<double>(value, minimum, maximum);
}

// Every test that touches the process-wide registry starts and ends with an empty one.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { TagRegistry::DestroyInstance(); }
    void TearDown() override { TagRegistry::DestroyInstance(); }
};

} // namespace TagTest
