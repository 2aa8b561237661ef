/*
 * Supplies what depends on the target's value type T: the working kind, the type code, the limits
 * and the rounding to storage precision. T picks the wide kind at compile time, while the target's
 * value is matched against T at run time by a cast. OpenLimits sets up both limits and the
 * observers of their tags; ApplyTypeLimits renews only the numbers.
 */
#include "controls/keyboards/TargetLimits.h"
#include "controls/keyboards/TypedKeyboardScreen.h"

#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"

#include <type_traits>

namespace {

template <class T>
constexpr TypedKeyboardScreen::WideKind WideKindOf()
{
    // Floating is tested first because std::is_signed_v is also true for float and double, which
    // would otherwise come out as Signed.
    if constexpr (std::is_floating_point_v<T>) {
        return TypedKeyboardScreen::WideKind::Floating;
    } else if constexpr (std::is_signed_v<T>) {
        return TypedKeyboardScreen::WideKind::Signed;
    } else {
        return TypedKeyboardScreen::WideKind::Unsigned;
    }
}

// Gives null when there is no target or its value is not a NumericValueBase of exactly T; both
// limit methods then leave the limits untouched.
template <class T>
const NumericValueBase<T>* TypedTarget(const DisplayableValue* target)
{
    return target != nullptr ? dynamic_cast<const NumericValueBase<T>*>(target->GetValue()) : nullptr;
}

} // namespace

template <class T>
TypedKeyboardScreenImpl<T>::TypedKeyboardScreenImpl(CGUICompositeObject* parent, ProjectRoot* projectRoot,
                                                    const CGUIRect& rect, uint16_t screenId, uint16_t kind,
                                                    ScreenObjectCommon* targetObject, DisplayableValue* targetValue,
                                                    bool stringFlag, const KeyboardServices& services)
    : TypedKeyboardScreen(parent, projectRoot, rect, screenId, kind, targetObject, targetValue, stringFlag, services,
                          WideKindOf<T>())
{
}

template <class T>
TypedKeyboardScreenImpl<T>::~TypedKeyboardScreenImpl() = default;

template <class T>
int TypedKeyboardScreenImpl<T>::GetValueTypeCode() const
{
    return TagTypeCodeOf<T>();
}

template <class T>
void TypedKeyboardScreenImpl<T>::ApplyTypeLimits()
{
    // Formats and observers stay as they are, so repeated calls register nothing twice.
    if (const NumericValueBase<T>* target = TypedTarget<T>(this->GetTargetValue())) {
        SetWideNumber<T>(*this->GetMinimumValue()->GetValue(), target->GetMinimum());
        SetWideNumber<T>(*this->GetMaximumValue()->GetValue(), target->GetMaximum());
    }
}

template <class T>
void TypedKeyboardScreenImpl<T>::OpenLimits()
{
    const NumericValueBase<T>* target = TypedTarget<T>(this->GetTargetValue());
    if (target == nullptr) {
        return;
    }
    using Base = NumericValueBase<T>;
    const auto& limits = target->GetLimits();
    LimitTagObserver& observer = this->Observer();
    this->GetMinimumValue()->CopyFormat(this->GetTargetValue());
    SetWideNumber<T>(*this->GetMinimumValue()->GetValue(), target->GetMinimum());
    // A limit held in a tag can change during entry, so that tag is recorded and observed; a tag
    // slot with no linked tag keeps the number just read.
    if (limits[Base::SlotMinimum].isTag) {
        observer.minimumTag = limits[Base::SlotMinimum].linked;
        if (observer.minimumTag != nullptr) {
            this->AddTagObserver(observer.minimumTag, &observer);
        }
    }
    this->GetMaximumValue()->CopyFormat(this->GetTargetValue());
    SetWideNumber<T>(*this->GetMaximumValue()->GetValue(), target->GetMaximum());
    if (limits[Base::SlotMaximum].isTag) {
        observer.maximumTag = limits[Base::SlotMaximum].linked;
        if (observer.maximumTag != nullptr) {
            this->AddTagObserver(observer.maximumTag, &observer);
        }
    }
}

template <class T>
double TypedKeyboardScreenImpl<T>::AsStored(double number) const
{
    // The round trip through T drops what a float cannot hold: 0.1 comes back as about
    // 0.1000000015. A double or an integer type gets its number back unchanged.
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(static_cast<T>(number));
    } else {
        return number;
    }
}

// The member bodies are visible only here, so a type declared extern in the header needs its line
// here to link.
template class TypedKeyboardScreenImpl<std::int8_t>;
template class TypedKeyboardScreenImpl<std::int16_t>;
template class TypedKeyboardScreenImpl<std::int32_t>;
template class TypedKeyboardScreenImpl<std::int64_t>;
template class TypedKeyboardScreenImpl<std::uint8_t>;
template class TypedKeyboardScreenImpl<std::uint16_t>;
template class TypedKeyboardScreenImpl<std::uint32_t>;
template class TypedKeyboardScreenImpl<std::uint64_t>;
template class TypedKeyboardScreenImpl<float>;
template class TypedKeyboardScreenImpl<double>;
