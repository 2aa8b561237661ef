/*
 * Builds numeric value objects that stand apart from the tags, through one shared template that
 * constructs the object, marks it and hands over ownership. The typed functions only select the
 * template's type.
 */
#include "tags/StandAloneValues.h"

namespace {

template <class T>
std::unique_ptr<NumericValue<T>> MakeStandAlone(T value)
{
    auto made = std::make_unique<NumericValue<T>>(value);
    // The constructor gets nothing but the value, so both flags are set here, before a caller can
    // change the object.
    made->SetFlag(TagValue::FlagLocalCopy | TagValue::FlagStandAlone, true);
    return made;
}

} // namespace

// An argument is converted to the parameter type before the template sees it, so
// MakeNumericValueU8(300) holds 44. The template is local to this source, so a further type needs
// its own function here and a declaration in the header.
std::unique_ptr<NumericValue<bool>> MakeNumericValueBool(bool value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::int8_t>> MakeNumericValueS8(std::int8_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::int16_t>> MakeNumericValueS16(std::int16_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::int32_t>> MakeNumericValueS32(std::int32_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::int64_t>> MakeNumericValueS64(std::int64_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::uint8_t>> MakeNumericValueU8(std::uint8_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::uint16_t>> MakeNumericValueU16(std::uint16_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::uint32_t>> MakeNumericValueU32(std::uint32_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<std::uint64_t>> MakeNumericValueU64(std::uint64_t value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<float>> MakeNumericValueFloat(float value) { return MakeStandAlone(value); }
std::unique_ptr<NumericValue<double>> MakeNumericValueDouble(double value) { return MakeStandAlone(value); }
