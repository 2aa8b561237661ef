#include "specialfunctions/KeyboardTargetOfScreen.h"

#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/KeyboardScreenBase.h"
#include "objects/core/ScreenObjectInterface.h"

#include <algorithm>

namespace SF {

void KeyboardTargetOfScreen::SetLimitCheck(bool on) { m_keyboard.SetLimitCheck(on); }
void KeyboardTargetOfScreen::Backspace() { m_keyboard.Backspace(); }
void KeyboardTargetOfScreen::Sign() { m_keyboard.ToggleSign(); }
void KeyboardTargetOfScreen::Clear() { m_keyboard.Clear(); }
// A typed character arrives as its packed UTF-8 bytes: decoded here once, so that the keyboard
// inserts the character itself and not the code its bytes would make.
void KeyboardTargetOfScreen::EnterChar(std::uint32_t code) { m_keyboard.EnterCharacter(Keyboards::UnpackUtf8(code)); }
void KeyboardTargetOfScreen::Space() { m_keyboard.EnterSpace(); }
void KeyboardTargetOfScreen::SetString(const std::string& text) { m_keyboard.SetString(text); }
void KeyboardTargetOfScreen::SetValue(std::uint32_t value) { m_keyboard.SetValue(static_cast<float>(value)); }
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
    return edited != nullptr ? dynamic_cast<ScreenObject*>(edited->GetKitObject()) : nullptr;
}

bool KeyboardTargetOfScreen::HasCursor() const { return m_keyboard.IsCursorShown(); }

std::uint16_t KeyboardTargetOfScreen::GetCursor() const
{
    return static_cast<std::uint16_t>(std::min<std::size_t>(m_keyboard.GetCursor(), CursorEnd - 1));
}

void KeyboardTargetOfScreen::SetCursor(std::uint16_t position)
{
    m_keyboard.SetCursor(position == CursorEnd ? m_keyboard.GetEditText().size() : position);
}

void KeyboardTargetOfScreen::ToggleReveal() { m_keyboard.ToggleReveal(); }
std::uint16_t KeyboardTargetOfScreen::GetScreenId() const { return m_keyboard.GetId(); }
bool KeyboardTargetOfScreen::IsPasswordTarget() const { return m_keyboard.IsPasswordTarget(); }

} // namespace SF
