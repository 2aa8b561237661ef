#pragma once
// The keyboard special functions driving an open keyboard screen: each key operation maps onto
// the keyboard's own entry operation; the "Sync" keys onto its echo operations, which also show
// the entry in the edited object at once.

#include "specialfunctions/KeyboardTarget.h"

#include <memory>

class KeyboardScreenBase;
class ListControl;

namespace SF {

class KeyboardTargetOfScreen final : public KeyboardTarget {
public:
    explicit KeyboardTargetOfScreen(KeyboardScreenBase& keyboard);
    ~KeyboardTargetOfScreen() override;
    const KeyboardScreenBase& Keyboard() const { return m_keyboard; }
    const void* Identity() const override { return &m_keyboard; }

    void SetLimitCheck(bool on) override;
    void Backspace() override;
    void Sign() override;
    void Clear() override;
    void EnterChar(std::uint32_t code) override;
    void Space() override;
    void SetString(const std::string& text) override;
    void SetValue(std::uint32_t value) override;
    void IncDec(bool up, bool stepOfOne, bool atOnce) override;
    void SyncBackspace() override;
    void SyncSign() override;
    void SyncClear() override;
    void SyncChar(std::uint32_t code) override;
    void Redraw() override;
    void ToggleKeyboardPosition() override;
    bool IsAttached() const override;
    // The object the keyboard edits as the special functions see it; null when it takes no part
    // in their object interface (or the keyboard edits none).
    ScreenObject* GetEditedObject() override;
    // The list control the keyboard's screen placed as its selection list; null when it has none.
    KeyboardList* GetList() override;
    bool HasCursor() const override;
    std::uint16_t GetCursor() const override;
    void SetCursor(std::uint16_t position) override;
    // Word boundaries of the entry: where the class of the characters (blank, letter or digit,
    // other) changes.
    std::uint16_t PreviousWordPosition() const override;
    std::uint16_t NextWordPosition() const override;
    // The entry has no selected range of its own: the cursor is all there is.
    void ClearSelection() override {}
    bool HasSelection() const override { return false; }
    void ToggleReveal() override;
    std::uint16_t GetScreenId() const override;
    bool IsPasswordTarget() const override;

private:
    class ListOfControl;

    KeyboardScreenBase& m_keyboard;
    // Made anew when the keyboard shows another list (a layout read into it).
    std::unique_ptr<ListOfControl> m_list;
};

} // namespace SF
