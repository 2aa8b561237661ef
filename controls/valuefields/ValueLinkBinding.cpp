/*
 * Shows tag values as text in the children of a keyboard screen and carries a touch back to the
 * keyboard's cursor. Both link bindings format the value, pass it through the keyboard's masking
 * and end in ShowInTarget; they also run once on construction so that the child starts with a
 * text. The keyboard counts its cursor in bytes and the text item in UTF-8 characters, so the two
 * Utf8 helpers convert at that border. Target, keyboard and value are plain pointers that the
 * bindings do not own.
 */
#include "controls/valuefields/ValueLinkBinding.h"

#include "platform/kit/CGUIObject.h"
#include "platform/lq/DataModelData.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"
#include "utility/UpdateObserver.h"

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, 0x80 to 0xBF; any other byte starts a
// character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool TargetShown(const ValueTextTarget* target)
{
    // A child that is hidden or has no kit object is skipped, and the Execute methods then return
    // false.
    return target != nullptr && target->GetKitObject() != nullptr && !target->GetKitObject()->Invisible;
}

// The common end of both value links: limits of a full-range time value stay empty, a number
// gets its leading 0, and the text goes to page 0 of the child.
void ShowInTarget(ValueTextTarget& target, const KeyboardTextSource* keyboard, const DisplayableValue& value,
                  std::string shown, bool limitDisplay)
{
    if (keyboard != nullptr) {
        if (limitDisplay && keyboard->HasFullRangeLimits() && IsTimeLikeKind(value.GetKind())) {
            shown.clear();
        }
        // Runs after the clearing above; an emptied text starts with neither prefix and so stays
        // empty.
        if (keyboard->IsNumericTarget()) {
            shown = CompleteNumberText(shown);
        }
    }
    target.SetPageText(0, shown);
}

} // namespace

bool IsTimeLikeKind(uint8_t kind) { return kind >= 8 && kind <= 12; }

std::string CompleteNumberText(const std::string& text)
{
    if (text.rfind("-.", 0) == 0) {
        // Dropping only the sign keeps the point: "-.5" becomes "-0" plus ".5".
        return "-0" + text.substr(1);
    }
    if (text.rfind('.', 0) == 0) {
        return "0" + text;
    }
    return text;
}

std::size_t Utf8ByteOffset(const std::string& text, std::size_t characterIndex)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i])) {
            // In "aäb" the characters start at bytes 0, 1 and 3, so index 2 gives 3, and index 3
            // gives the length 4.
            if (characters == characterIndex) {
                return i;
            }
            ++characters;
        }
    }
    return text.size();
}

std::size_t Utf8CharacterCount(const std::string& text, std::size_t bytes)
{
    std::size_t characters = 0;
    // Counts the lead bytes, so a limit inside a character still counts that character: the first
    // 2 bytes of "aäb" give 2, as do the first 3.
    for (std::size_t i = 0; i < text.size() && i < bytes; ++i) {
        characters += IsContinuationByte(text[i]) ? 0 : 1;
    }
    return characters;
}

ValueLinkBinding::ValueLinkBinding(ValueTextTarget* target, KeyboardTextSource* keyboard, DisplayableValue* value,
                                   bool masked, bool limitDisplay)
    : m_target(target), m_keyboard(keyboard), m_value(value), m_masked(masked), m_limitDisplay(limitDisplay)
{
    if (m_target != nullptr) {
        m_target->UseTagRef(m_value);
        if (m_value != nullptr && m_value->GetValue() != nullptr) {
            // The observer is lent to the value's data, so the destructor has to take it out
            // again.
            m_value->GetValue()->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(m_target->GetObserver()));
        }
    }
    Execute(0, 0);
}

// Undoes the constructor's registration, so target and value have to be still alive when the
// binding is destroyed.
ValueLinkBinding::~ValueLinkBinding()
{
    if (m_target != nullptr && m_value != nullptr && m_value->GetValue() != nullptr) {
        m_value->GetValue()->GetData()->RemoveObserver(m_target->GetObserver());
    }
}

bool ValueLinkBinding::Execute(intptr_t, intptr_t)
{
    if (m_value == nullptr || !TargetShown(m_target)) {
        return false;
    }
    const std::string text = m_value->GetText();
    const std::string shown = m_keyboard != nullptr ? m_keyboard->GetShownText(m_masked, text) : text;
    ShowInTarget(*m_target, m_keyboard, *m_value, shown, m_limitDisplay);
    return true;
}

ValueLinkBindingSimple::ValueLinkBindingSimple(KeyboardTextSource* keyboard, ValueTextTarget* target,
                                               DisplayableValue* value, bool masked, bool limitDisplay)
    : m_keyboard(keyboard), m_target(target), m_value(value), m_masked(masked), m_limitDisplay(limitDisplay)
{
    // Unlike ValueLinkBinding, this class adds no observer itself and therefore has nothing to
    // undo on destruction.
    if (m_target != nullptr) {
        m_target->UseTagRef(m_value);
    }
    Execute(0, 0);
}

bool ValueLinkBindingSimple::Execute(intptr_t, intptr_t)
{
    if (m_keyboard == nullptr || m_value == nullptr || !TargetShown(m_target)) {
        return false;
    }
    std::string shown = m_keyboard->GetShownText(m_masked, m_value->GetLabeledText());
    // The sign is checked against the plain text, not the labelled one that is shown, and is left
    // off limit displays. It is put in before ShowInTarget so that on a numeric target a pending
    // minus and ".5" end as "-0.5".
    if (!m_limitDisplay && m_keyboard->NeedsSignPrefix(m_value->GetText())) {
        shown.insert(0, "-");
    }
    ShowInTarget(*m_target, m_keyboard, *m_value, shown, m_limitDisplay);
    // Comes after the text is set, because the cursor is clamped to and counted in the item's new
    // text.
    ShowCursor();
    return true;
}

void ValueLinkBindingSimple::ShowCursor()
{
    CursorTextItem* item = m_target->LastTextItemOfFirstPage();
    if (item == nullptr) {
        return;
    }
    const bool shown = m_keyboard->IsCursorShown() && !m_keyboard->IsMasked();
    item->ShowCursor(shown);
    if (!shown) {
        return;
    }
    const std::string text = item->GetText();
    std::size_t cursor = m_keyboard->GetCursor();
    // A cursor past the end is pulled back and also stored in the keyboard, so both agree: 5 on
    // "ab" becomes 2.
    if (cursor > text.size()) {
        cursor = text.size();
        m_keyboard->SetCursor(cursor);
    }
    item->SetCursor(Utf8CharacterCount(text, cursor), 0);
}

BoundPairCallback::BoundPairCallback(ValueTextTarget* target, DisplayableValue* value, KeyboardLookup keyboard)
    : m_target(target), m_value(value), m_keyboard(std::move(keyboard))
{
}

bool BoundPairCallback::Execute(intptr_t, intptr_t)
{
    if (m_value == nullptr || !TargetShown(m_target)) {
        return false;
    }
    CursorTextItem* item = m_target->LastTextItemOfFirstPage();
    // Looked up at each touch instead of being kept, since the current keyboard screen can change.
    // An empty lookup is tested first because calling an empty std::function throws.
    KeyboardTextSource* keyboard = m_keyboard ? m_keyboard() : nullptr;
    if (item == nullptr || keyboard == nullptr || keyboard->IsMasked()) {
        return false;
    }
    int32_t x = 0;
    int32_t y = 0;
    m_target->GetLastTouchPoint(x, y);
    const std::optional<std::size_t> index = item->PlaceCursorAt(x, y);
    // A touch on no character leaves the keyboard's cursor alone.
    if (!index || !keyboard->IsCursorShown()) {
        return false;
    }
    // The reverse of the conversion in ShowCursor: a touch on the "b" of "aäb" gives index 2 and
    // byte offset 3.
    keyboard->SetCursor(Utf8ByteOffset(item->GetText(), *index));
    keyboard->SetReplacePending(false);
    return true;
}
