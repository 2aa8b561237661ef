/*
 * Picks the concrete keyboard class for a type code in a single switch, so that callers hold only
 * a KeyboardScreenBase. CreateForValue derives the code from a value and hands it to Create, whose
 * cases all build through MakeTyped.
 */
#include "controls/keyboards/KeyboardScreenFactory.h"

#include "controls/keyboards/TypedKeyboardScreen.h"
#include "tags/DisplayableValue.h"

namespace {

// Every class named in Create must offer this one constructor signature; a class with other
// parameters does not compile here.
template <class K>
std::unique_ptr<KeyboardScreenBase> MakeTyped(const KeyboardScreenFactory::Screen& s, bool stringFlag = false)
{
    return std::make_unique<K>(s.parent, s.projectRoot, s.rect, s.screenId, s.kind, nullptr, nullptr, stringFlag,
                               s.services);
}

} // namespace

std::unique_ptr<KeyboardScreenBase> KeyboardScreenFactory::Create(const Screen& screen, int valueTypeCode)
{
    switch (valueTypeCode) {
    case TagTypeBool: return MakeTyped<BoolKeyboardScreen>(screen);
    case TagTypeInt16: return MakeTyped<TypedKeyboardScreenImpl<std::int16_t>>(screen);
    case TagTypeInt32: return MakeTyped<TypedKeyboardScreenImpl<std::int32_t>>(screen);
    case TagTypeInt64: return MakeTyped<TypedKeyboardScreenImpl<std::int64_t>>(screen);
    case TagTypeUInt8: return MakeTyped<TypedKeyboardScreenImpl<std::uint8_t>>(screen);
    case TagTypeUInt16: return MakeTyped<TypedKeyboardScreenImpl<std::uint16_t>>(screen);
    case TagTypeUInt32: return MakeTyped<TypedKeyboardScreenImpl<std::uint32_t>>(screen);
    case TagTypeUInt64: return MakeTyped<TypedKeyboardScreenImpl<std::uint64_t>>(screen);
    case TagTypeFloat: return MakeTyped<TypedKeyboardScreenImpl<float>>(screen);
    case TagTypeDouble: return MakeTyped<TypedKeyboardScreenImpl<double>>(screen);
    case TagTypeString: return MakeTyped<TypedKeyboardScreenImpl<std::uint8_t>>(screen, true);
    // TagTypeInt8 has no case of its own and lands here, as does the code CreateForValue uses for
    // a value without a tag. A new type code left out of the switch also gets this keyboard,
    // without an error.
    default: return MakeTyped<TypedKeyboardScreenImpl<std::int8_t>>(screen);
    }
}

std::unique_ptr<KeyboardScreenBase> KeyboardScreenFactory::CreateForValue(const Screen& screen,
                                                                          const DisplayableValue* value)
{
    const int code = value != nullptr && value->GetValue() != nullptr ? value->GetValue()->GetTypeCode() : TagTypeInt8;
    return Create(screen, code);
}
