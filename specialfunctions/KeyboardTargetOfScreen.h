#pragma once
// The keyboard special functions driving an open keyboard screen: each key operation maps onto
// the keyboard's own entry operation; the "Sync" keys onto its echo operations, which also show
// the entry in the edited object at once.

#include "specialfunctions/KeyboardTarget.h"

class KeyboardScreenBase;

namespace SF {

class KeyboardTargetOfScreen final : public KeyboardTarget {
public:
    explicit KeyboardTargetOfScreen(KeyboardScreenBase& keyboard) : m_keyboard(keyboard) {}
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
    KeyboardList* GetList() override { return nullptr; }
    bool HasCursor() const override;
    std::uint16_t GetCursor() const override;
    void SetCursor(std::uint16_t position) override;
    std::uint16_t PreviousWordPosition() const override { return GetCursor(); }
    std::uint16_t NextWordPosition() const override { return GetCursor(); }
    void ClearSelection() override {}
    bool HasSelection() const override { return false; }
    void ToggleReveal() override;
    std::uint16_t GetScreenId() const override;
    bool IsPasswordTarget() const override;

private:
    KeyboardScreenBase& m_keyboard;
};

} // namespace SF
