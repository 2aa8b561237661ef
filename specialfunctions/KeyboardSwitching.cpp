/*
 * Opens a different keyboard for the value under edit, or swaps the layout screen of the keyboard
 * on top. The three opening handlers differ only in the kind of value they accept and in how the
 * keyboard number is read, and share one routine for the checks and the error messages. The layout
 * handler needs no edited value, as it only replaces one screen id with another.
 */
#include "specialfunctions/KeyboardSwitching.h"

#include "utility/SystemMessagePosters.h"
#include "tags/DisplayableValue.h"

namespace SF {

namespace {

constexpr const char* NothingSelected = "No value selected to perform action";
constexpr const char* NeedsNumber = "Selected value needs to be numeric to perform action";
constexpr const char* NeedsString = "Selected value needs to be a string to perform action";

constexpr std::uint16_t FirstLayoutScreen = 65200;
constexpr std::uint16_t LastLayoutScreen = 65203;
// Project keyboards have screen ids below this; the system's keyboards and dialogs lie above.
constexpr std::uint16_t FirstSystemScreen = 65000;

enum class Wanted { Number, String, Any };

// Opens keyboard `keyboard` for the object that the keyboard on top edits, when its value is of
// the wanted kind; otherwise tells the operator why not.
std::int32_t OpenForEditedValue(ScreenOperations& screens, Wanted wanted, bool fromTable, std::uint16_t keyboard)
{
    KeyboardTarget* target = screens.GetKeyboardTarget();
    // The attachment is asked first because the target answers for an edited object only while
    // attached; the object can still be null and is tested again below.
    ScreenObject* object = target != nullptr && target->IsAttached() ? target->GetEditedObject() : nullptr;
    if (object == nullptr) {
        SystemMessage::PostError(NothingSelected, SystemMessage::Action::None);
        return 0;
    }
    DisplayableValue* binding = object->GetValueBinding();
    const TagValue* value = binding != nullptr ? binding->GetValue() : nullptr;
    // A non-null value implies a non-null binding, which is what makes dereferencing the binding
    // below valid.
    const bool fits = value != nullptr && (wanted == Wanted::Any || (wanted == Wanted::Number && value->IsNumeric()) ||
                                           (wanted == Wanted::String && value->IsString()));
    if (!fits) {
        SystemMessage::PostError(wanted == Wanted::Number ? NeedsNumber : NeedsString, SystemMessage::Action::None);
        return 0;
    }
    // With fromTable set, the number is an entry of the keyboard table; otherwise it is a screen
    // id.
    screens.OpenKeyboardForObject(fromTable, keyboard, *object, *binding);
    return 1;
}

} // namespace

std::uint16_t NumericKeyboard::ScreenIdFor(std::uint16_t id)
{
    switch (id) {
    case 0x0102:
        return 65002;
    case 0x0105:
        return 65005;
    case 0x0106:
        return 65006;
    case 0x0109:
        return 65009;
    // Covers both 0x0101 and 0x0107.
    default:
        return 65001;
    }
}

std::int32_t NumericKeyboard::operator()(const Call& call) const
{
    return OpenForEditedValue(*m_screens, Wanted::Number, false, ScreenIdFor(call.id));
}

std::int32_t AlphaNumericKeyboard::operator()(const Call&) const
{
    return OpenForEditedValue(*m_screens, Wanted::String, false, ScreenId);
}

std::int32_t UserDefinedKeyboard::operator()(const Call& call) const
{
    return OpenForEditedValue(*m_screens, Wanted::Any, true, call.first.Word());
}

std::uint16_t ChangeLayout::MapLayout(Key key, std::uint16_t current)
{
    // A system screen outside the four layouts has no layout number to toggle, so either key leads
    // to 65201.
    if (current < FirstLayoutScreen || current > LastLayoutScreen) {
        return FirstLayoutScreen + 1;
    }
    const unsigned bit = key == Key::Caps ? 1u : 2u;
    // Toggling bit 0 or bit 1 of a number from 0 to 3 stays within 0 to 3, and pressing the same
    // key twice returns to the start. From 65201, Caps gives 65200 and Alt gives 65203.
    return static_cast<std::uint16_t>(FirstLayoutScreen + ((current - FirstLayoutScreen) ^ bit));
}

std::int32_t ChangeLayout::operator()(const Call& call) const
{
    const KeyboardTarget* target = m_screens->GetKeyboardTarget();
    if (target == nullptr) {
        return 1;
    }
    const std::uint16_t current = target->GetScreenId();
    const std::uint16_t next = current < FirstSystemScreen ? m_screens->GetKeyboardTableScreenId(call.first.Word())
                                                           : MapLayout(m_key, current);
    // The completion is taken from the call only here and travels with the posted screen change.
    m_screens->PostShowScreenId(next, call.TakeCompletion());
    return 1;
}

} // namespace SF
