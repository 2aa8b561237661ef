#pragma once
// Value objects that belong to no tag: constants of operands, steps and limits of controls,
// working copies. Each holds its initial value, has the type's default limits and is a local
// copy (flag bits 0 and 1), so its changes are never logged. The caller owns it.

#include "tags/NumericValue.h"

#include <cstdint>
#include <memory>

std::unique_ptr<NumericValue<bool>> MakeNumericValueBool(bool value);
std::unique_ptr<NumericValue<std::int8_t>> MakeNumericValueS8(std::int8_t value);
std::unique_ptr<NumericValue<std::int16_t>> MakeNumericValueS16(std::int16_t value);
std::unique_ptr<NumericValue<std::int32_t>> MakeNumericValueS32(std::int32_t value);
std::unique_ptr<NumericValue<std::int64_t>> MakeNumericValueS64(std::int64_t value);
std::unique_ptr<NumericValue<std::uint8_t>> MakeNumericValueU8(std::uint8_t value);
std::unique_ptr<NumericValue<std::uint16_t>> MakeNumericValueU16(std::uint16_t value);
std::unique_ptr<NumericValue<std::uint32_t>> MakeNumericValueU32(std::uint32_t value);
std::unique_ptr<NumericValue<std::uint64_t>> MakeNumericValueU64(std::uint64_t value);
std::unique_ptr<NumericValue<float>> MakeNumericValueFloat(float value);
std::unique_ptr<NumericValue<double>> MakeNumericValueDouble(double value);
