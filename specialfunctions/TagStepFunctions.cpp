#include "specialfunctions/TagStepFunctions.h"

#include "objects/core/OperatorWrite.h"
#include "tags/DisplayFormat.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValueVisitor.h"

#include <functional>
#include <type_traits>

namespace SF {

namespace {

// The tag's minimum and maximum (limits bound to another tag read that tag now), in the
// working type of the tag's kind.
class LimitReader final : public TagValueVisitor {
public:
    double minDouble = 0.0;
    double maxDouble = 0.0;
    std::int64_t minSigned = 0;
    std::int64_t maxSigned = 0;
    std::uint64_t minUnsigned = 0;
    std::uint64_t maxUnsigned = 0;

    void Visit(StringTagValue&) override {}
    void Visit(BitTagValue&) override { maxUnsigned = 1; }
    void Visit(NumericValue<bool>&) override { maxUnsigned = 1; }
    void Visit(NumericValueBase<double>& v) override { Take(v); }
    void Visit(NumericValueBase<float>& v) override { Take(v); }
    void Visit(NumericValueBase<std::int64_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::uint64_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::int32_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::uint32_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::int16_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::uint16_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::int8_t>& v) override { Take(v); }
    void Visit(NumericValueBase<std::uint8_t>& v) override { Take(v); }

private:
    template <class T>
    void Take(const NumericValueBase<T>& value)
    {
        const T minimum = value.GetMinimum();
        const T maximum = value.GetMaximum();
        minDouble = static_cast<double>(minimum);
        maxDouble = static_cast<double>(maximum);
        if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_signed_v<T>) {
                minSigned = minimum;
                maxSigned = maximum;
            } else {
                minUnsigned = minimum;
                maxUnsigned = maximum;
            }
        }
    }
};

// A step is the tag's value, and a change in the user action log, only once its PLC took it, as
// a value typed on a keyboard is. The stepped number is set with the tag's limit check on (its
// old state given back): one the check refuses is not written, as the write would push the tag's
// old value over what the PLC holds now.
void WriteStep(TagValue& tag, const std::function<bool(TagValue&)>& set)
{
    const auto checked = [&set](TagValue& target) {
        const bool wasOn = target.SetLimitCheck(true);
        const bool done = set(target);
        target.SetLimitCheck(wasOn);
        return done;
    };
    OperatorWrite::Once({{&tag, checked}});
}

} // namespace

std::int32_t IncDecTag::operator()(const Call& call) const
{
    TagValue* tag = TagRegistry::Instance().Find(call.first.Value());
    if (tag == nullptr || !(tag->IsFloatingPoint() || tag->IsNumeric())) {
        return 0;
    }
    const bool up = call.id == 0x0693 || call.id == 0x0694;
    const unsigned step = call.id == 0x0691 || call.id == 0x0693 ? 1u : 10u;
    const std::uint16_t conversion = call.second.Word();
    const DisplayFormat* format = nullptr;
    if (conversion != NoConversion && m_formats != nullptr) {
        format = m_formats->Find(conversion);
    }
    LimitReader limits;
    tag->Accept(limits);

    // The limits and the value in the displayed unit; an unsigned value never steps below 0
    // (no wrap-around). A refused step writes nothing: the tag keeps its own value, which the
    // round trip through the displayed unit could have moved, and the PLC keeps whatever it holds.
    if (tag->IsFloatingPoint()) {
        const auto show = [format](double v) { return format ? DisplayFormat::ScaleFloating(*format, v, false) : v; };
        const double value = show(tag->AsDouble());
        const double s = step;
        if (up ? value + s <= show(limits.maxDouble) : value - s >= show(limits.minDouble)) {
            const double stepped = up ? value + s : value - s;
            const double result = format ? DisplayFormat::UnscaleFloating(*format, stepped, false) : stepped;
            WriteStep(*tag, [result](TagValue& t) { return t.SetFromDouble(result); });
        }
    } else if (tag->IsSigned()) {
        const auto show = [format](std::int64_t v) { return format ? DisplayFormat::ScaleSigned(*format, v, false) : v; };
        const __int128 value = show(tag->AsInt64());
        if (up ? value + step <= show(limits.maxSigned) : value - step >= show(limits.minSigned)) {
            const auto stepped = static_cast<std::int64_t>(up ? value + step : value - step);
            const std::int64_t result = format ? DisplayFormat::UnscaleSigned(*format, stepped, false) : stepped;
            WriteStep(*tag, [result](TagValue& t) { return t.SetFromInt64(result); });
        }
    } else {
        const auto show = [format](std::uint64_t v) {
            return format ? DisplayFormat::ScaleUnsigned(*format, v, false) : v;
        };
        const unsigned __int128 value = show(tag->AsUInt64());
        if (up ? value + step <= show(limits.maxUnsigned) : value >= step && value - step >= show(limits.minUnsigned)) {
            const auto stepped = static_cast<std::uint64_t>(up ? value + step : value - step);
            const std::uint64_t result = format ? DisplayFormat::UnscaleUnsigned(*format, stepped, false) : stepped;
            WriteStep(*tag, [result](TagValue& t) { return t.SetFromUInt64(result); });
        }
    }
    return 1;
}

} // namespace SF
