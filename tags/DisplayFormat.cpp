/*
 * Converts values between stored and display units and finds the format behind a format index. The
 * integer paths widen to 128 bits, scale in tenths, round once and clamp to 64 bits; the floating
 * paths take the same steps in double without rounding. A lookup goes from index to selector to
 * current id to format, and a gap at any step gives null.
 */
#include "tags/DisplayFormat.h"

#include <limits>

namespace {

using Int128 = __int128;

std::int64_t ClampToInt64(Int128 value)
{
    if (value > std::numeric_limits<std::int64_t>::max()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < std::numeric_limits<std::int64_t>::min()) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

std::uint64_t ClampToUInt64(Int128 value)
{
    if (value < 0) {
        return 0;
    }
    if (value > static_cast<Int128>(std::numeric_limits<std::uint64_t>::max())) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(value);
}

// value * factor * 10 / divisor in 128 bits (0 for a divisor of 0), then the offset term, then
// the tenth rounded half away from zero.
Int128 ScaleInTenths(Int128 value, std::uint32_t factor, std::uint32_t divisor)
{
    if (divisor == 0) {
        return 0;
    }
    // Multiplying before dividing keeps the fraction, and the extra 10 leaves one digit to round
    // by: 7 * 1 / 2 becomes 35 tenths, later 4. A 64-bit value times a 32-bit factor times 10
    // stays well within 128 bits.
    return value * static_cast<Int128>(factor) * 10 / static_cast<Int128>(divisor);
}

// Integer division truncates towards zero, so the 5 is added away from zero first: 25 tenths give
// 3, -25 give -3.
Int128 RoundTenths(Int128 tenths) { return tenths >= 0 ? (tenths + 5) / 10 : (tenths - 5) / 10; }

// With numerator 9, denominator 5 and offset 32 applied after, 100 becomes 1800 tenths, then 2120,
// then 212.
Int128 Scale(const DisplayFormat& f, Int128 x)
{
    if (f.scalingKind == DisplayFormat::ScalingOffsetBefore) {
        x += f.offset;
    }
    Int128 v = ScaleInTenths(x, f.numerator, f.denominator);
    if (f.scalingKind == DisplayFormat::ScalingOffsetAfter) {
        v += static_cast<Int128>(f.offset) * 10;
    }
    return RoundTenths(v);
}

// Undoes Scale in reverse order with numerator and denominator exchanged: for the same format, 212
// - 32 = 180, then 1000 tenths, then 100.
Int128 Unscale(const DisplayFormat& f, Int128 x)
{
    if (f.scalingKind == DisplayFormat::ScalingOffsetAfter) {
        x -= f.offset;
    }
    Int128 v = ScaleInTenths(x, f.denominator, f.numerator);
    if (f.scalingKind == DisplayFormat::ScalingOffsetBefore) {
        v -= static_cast<Int128>(f.offset) * 10;
    }
    return RoundTenths(v);
}

bool Unscaled(const DisplayFormat& f, bool raw) { return raw || f.scalingKind == DisplayFormat::ScalingNone; }

} // namespace

double DisplayFormat::ScaleFloating(const DisplayFormat& f, double x, bool raw)
{
    if (Unscaled(f, raw)) {
        return x;
    }
    if (f.scalingKind == ScalingOffsetBefore) {
        x += static_cast<double>(f.offset);
    }
    // The factor 10 here and the 0.1 at the end mirror the integer steps in tenths, so the offset
    // below is also multiplied by 10.
    double v = f.denominator == 0 ? 0.0 : static_cast<double>(f.numerator) * x * 10.0 / static_cast<double>(f.denominator);
    if (f.scalingKind == ScalingOffsetAfter) {
        v += static_cast<double>(f.offset) * 10.0;
    }
    return v * 0.1;
}

std::int64_t DisplayFormat::ScaleSigned(const DisplayFormat& f, std::int64_t x, bool raw)
{
    return Unscaled(f, raw) ? x : ClampToInt64(Scale(f, x));
}

std::uint64_t DisplayFormat::ScaleUnsigned(const DisplayFormat& f, std::uint64_t x, bool raw)
{
    // A negative offset can take the result below zero, which the clamp turns into 0.
    return Unscaled(f, raw) ? x : ClampToUInt64(Scale(f, x));
}

double DisplayFormat::UnscaleFloating(const DisplayFormat& f, double x, bool raw)
{
    if (Unscaled(f, raw)) {
        return x;
    }
    if (f.scalingKind == ScalingOffsetAfter) {
        x -= static_cast<double>(f.offset);
    }
    double v = f.numerator == 0 ? 0.0 : x * static_cast<double>(f.denominator) * 10.0 / static_cast<double>(f.numerator);
    if (f.scalingKind == ScalingOffsetBefore) {
        v -= static_cast<double>(f.offset) * 10.0;
    }
    return v * 0.1;
}

std::int64_t DisplayFormat::UnscaleSigned(const DisplayFormat& f, std::int64_t x, bool raw)
{
    return Unscaled(f, raw) ? x : ClampToInt64(Unscale(f, x));
}

std::uint64_t DisplayFormat::UnscaleUnsigned(const DisplayFormat& f, std::uint64_t x, bool raw)
{
    return Unscaled(f, raw) ? x : ClampToUInt64(Unscale(f, x));
}

const IndexCycler* DisplayFormatTable::GetSelector(std::uint16_t index) const
{
    if (index == NoIndex || index >= selectors.size()) {
        return nullptr;
    }
    return selectors[index].get();
}

IndexCycler* DisplayFormatTable::GetSelector(std::uint16_t index)
{
    return const_cast<IndexCycler*>(static_cast<const DisplayFormatTable*>(this)->GetSelector(index));
}

const DisplayFormat* DisplayFormatTable::Find(std::uint16_t index) const
{
    const IndexCycler* selector = GetSelector(index);
    if (selector == nullptr) {
        return nullptr;
    }
    const std::uint16_t id = selector->GetCurrentId();
    // This bound also catches the NoId of an empty selector, as long as the table holds no more
    // than 65535 formats.
    if (id >= formats.size()) {
        return nullptr;
    }
    return formats[id].get();
}

// Counts the switchable groups before this one: with groups of 2, 1 and 3 formats, group 0 gets 0,
// group 1 NotKept and group 2 gets 1. Making an earlier group switchable therefore shifts the
// later numbers.
std::uint16_t DisplayFormatTable::KeptNumber(std::uint16_t group) const
{
    const auto kept = [this](std::size_t i) {
        return selectors[i] != nullptr && IsKeptGroup(selectors[i]->GetIds().size());
    };
    if (group >= selectors.size() || !kept(group)) {
        return NotKept;
    }
    std::uint16_t number = 0;
    for (std::size_t i = 0; i < group; ++i) {
        if (kept(i)) {
            ++number;
        }
    }
    return number;
}
