/*
 * Adapts an open keyboard screen to the interface the keyboard functions use. Key operations are
 * passed straight to the keyboard, which holds the entry and the cursor, so the adapter's only own
 * state is a wrapper around the current list control. The word functions read the entry text and
 * return byte positions without moving anything; the caller then passes the result to SetCursor.
 * Positions are narrowed to 16 bits, with the highest value reserved as the marker for the end of
 * the entry.
 */
#include "specialfunctions/KeyboardTargetOfScreen.h"

#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/KeyboardScreenBase.h"
#include "controls/lists/ListControl.h"
#include "controls/lists/TextListControl.h"
#include "objects/core/ScreenObjectInterface.h"
#include "objects/popups/KeyboardChildPartsAbs.h"

#include <algorithm>
#include <cctype>

namespace SF {

namespace {

enum class CharacterClass { Blank, Word, Other };

// Bytes of a multi-byte character count as word characters, so that a boundary never falls
// inside a character.
CharacterClass ClassOf(char byte)
{
    // std::isalnum accepts only unsigned char values and EOF, so a negative char must be converted
    // before the call.
    const auto c = static_cast<unsigned char>(byte);
    if (c == ' ' || c == '\t') {
        return CharacterClass::Blank;
    }
    if (c >= 0x80 || std::isalnum(c) != 0 || c == '_') {
        return CharacterClass::Word;
    }
    return CharacterClass::Other;
}

} // namespace

// The list control of the keyboard's screen, driven as the list keys ask.
class KeyboardTargetOfScreen::ListOfControl final : public KeyboardList {
public:
    explicit ListOfControl(ListControl& control) : m_control(control) {}
    const ListControl& Control() const { return m_control; }

    void SelectPrevious() override { m_control.Core().SelectPrevious(); }
    void SelectNext() override { m_control.Core().SelectNext(); }
    void PageUp() override { m_control.Core().PageUp(); }
    void PageDown() override { m_control.Core().PageDown(); }
    void Invalidate() override { m_control.Invalidate(); }
    void Refresh() override
    {
        m_control.Source().Refresh();
        m_control.Invalidate();
    }
    void UpdateSelectedText() override
    {
        // The text target belongs to the selection list interface, so for a list control without
        // it this does nothing.
        if (auto* selection = dynamic_cast<KeyboardSelectionListAbs*>(&m_control)) {
            selection->UpdateSelectedText();
        }
    }
    std::string SelectedText() const override
    {
        // Only text lists can name their row; other list controls answer with an empty string.
        const auto* texts = dynamic_cast<const TextListControl*>(&m_control);
        return texts != nullptr ? texts->SelectedText() : std::string();
    }

private:
    ListControl& m_control;
};

KeyboardTargetOfScreen::KeyboardTargetOfScreen(KeyboardScreenBase& keyboard) : m_keyboard(keyboard) {}
// Defined here because the unique_ptr member needs the complete ListOfControl type to delete it,
// and the header only declares that type.
KeyboardTargetOfScreen::~KeyboardTargetOfScreen() = default;

KeyboardList* KeyboardTargetOfScreen::GetList()
{
    // The control is looked up on each call, as the keyboard may have changed its list since the
    // last one.
    ListControl* control = KeyboardChildPart<ListControl>(m_keyboard.GetListTarget());
    if (control == nullptr) {
        m_list.reset();
        return nullptr;
    }
    // The wrapper is reused while the control stays the same. A pointer returned earlier therefore
    // dies as soon as a call finds another control or none, and callers should not keep it.
    if (m_list == nullptr || &m_list->Control() != control) {
        m_list = std::make_unique<ListOfControl>(*control);
    }
    return m_list.get();
}

std::uint16_t KeyboardTargetOfScreen::PreviousWordPosition() const
{
    const std::string text = m_keyboard.GetEditText();
    // The cursor is limited to the text length, so that the indexing below stays inside the
    // string.
    std::size_t position = std::min<std::size_t>(m_keyboard.GetCursor(), text.size());
    if (position == 0) {
        return 0;
    }
    // The run is chosen by the byte left of the cursor, and blanks form a run of their own. In "ab
    // cd" with the cursor at 6, repeated calls give 4, 2 and 0.
    const CharacterClass run = ClassOf(text[position - 1]);
    --position;
    while (position > 0 && ClassOf(text[position - 1]) == run) {
        --position;
    }
    // The cap of 65534 keeps a real position from being read as CursorEnd.
    return static_cast<std::uint16_t>(std::min<std::size_t>(position, CursorEnd - 1));
}

std::uint16_t KeyboardTargetOfScreen::NextWordPosition() const
{
    const std::string text = m_keyboard.GetEditText();
    std::size_t position = std::min<std::size_t>(m_keyboard.GetCursor(), text.size());
    // At the end of the text there is no byte to classify, and the position stays where it is.
    // Otherwise the run starts with the byte right of the cursor: "ab  cd" from 0 gives 2, then 4,
    // then 6.
    if (position < text.size()) {
        const CharacterClass run = ClassOf(text[position]);
        ++position;
        while (position < text.size() && ClassOf(text[position]) == run) {
            ++position;
        }
    }
    return static_cast<std::uint16_t>(std::min<std::size_t>(position, CursorEnd - 1));
}

void KeyboardTargetOfScreen::SetLimitCheck(bool on) { m_keyboard.SetLimitCheck(on); }
void KeyboardTargetOfScreen::Backspace() { m_keyboard.Backspace(); }
void KeyboardTargetOfScreen::Sign() { m_keyboard.ToggleSign(); }
void KeyboardTargetOfScreen::Clear() { m_keyboard.Clear(); }
// A typed character arrives as its packed UTF-8 bytes: decoded here once, so that the keyboard
// inserts the character itself and not the code its bytes would make.
void KeyboardTargetOfScreen::EnterChar(std::uint32_t code) { m_keyboard.EnterCharacter(Keyboards::UnpackUtf8(code)); }
void KeyboardTargetOfScreen::Space() { m_keyboard.EnterSpace(); }
void KeyboardTargetOfScreen::SetString(const std::string& text) { m_keyboard.SetString(text); }
// A double holds every 32-bit unsigned number exactly, so the conversion loses nothing.
void KeyboardTargetOfScreen::SetValue(std::uint32_t value) { m_keyboard.SetValue(static_cast<double>(value)); }
void KeyboardTargetOfScreen::IncDec(bool up, bool stepOfOne, bool atOnce) { m_keyboard.IncDec(up, stepOfOne, atOnce); }
void KeyboardTargetOfScreen::SyncBackspace() { m_keyboard.BackspaceEcho(); }
void KeyboardTargetOfScreen::SyncSign() { m_keyboard.ToggleSignEcho(); }
void KeyboardTargetOfScreen::SyncClear() { m_keyboard.ClearEcho(); }
void KeyboardTargetOfScreen::SyncChar(std::uint32_t code) { m_keyboard.EnterCharacterEcho(static_cast<char32_t>(code)); }
void KeyboardTargetOfScreen::Redraw() { m_keyboard.RefreshDisplay(); }
void KeyboardTargetOfScreen::ToggleKeyboardPosition() { m_keyboard.ToggleKeyboardPosition(); }
bool KeyboardTargetOfScreen::IsAttached() const { return m_keyboard.GetTargetObject() != nullptr; }
ScreenObject* KeyboardTargetOfScreen::GetEditedObject()
{
    // The edited object is the keyboard's only while its entry runs.
    ScreenObjectInterface* edited = m_keyboard.GetEditedObject();
    // Null also when the edited object's kit object is not a ScreenObject, so an attached keyboard
    // can still answer null here.
    return edited != nullptr ? dynamic_cast<ScreenObject*>(edited->GetKitObject()) : nullptr;
}

bool KeyboardTargetOfScreen::HasCursor() const { return m_keyboard.IsCursorShown(); }

std::uint16_t KeyboardTargetOfScreen::GetCursor() const
{
    // Never returns CursorEnd, so a comparison with that marker is always unequal and the end key
    // sets the cursor even when it is already there.
    return static_cast<std::uint16_t>(std::min<std::size_t>(m_keyboard.GetCursor(), CursorEnd - 1));
}

void KeyboardTargetOfScreen::SetCursor(std::uint16_t position)
{
    // The end marker is replaced by the current byte length of the entry; other positions are
    // passed on unchanged.
    m_keyboard.SetCursor(position == CursorEnd ? m_keyboard.GetEditText().size() : position);
}

void KeyboardTargetOfScreen::ToggleReveal() { m_keyboard.ToggleReveal(); }
std::uint16_t KeyboardTargetOfScreen::GetScreenId() const { return m_keyboard.GetId(); }
bool KeyboardTargetOfScreen::IsPasswordTarget() const { return m_keyboard.IsPasswordTarget(); }

} // namespace SF
