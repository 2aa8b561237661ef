#pragma once
// The open keyboard or system dialog as the keyboard special functions drive it: the value and
// text fields of a keyboard implement it. The plain key operations change only the entry, which
// the keyboard's accepting close writes; the "Sync" ones also write the entry into the edited
// object's value at once.

#include "gui/SpecialFunctionsAbs.h"

#include <cstdint>
#include <string>

namespace SF {

// The selection list of a list keyboard.
class KeyboardList {
public:
    virtual ~KeyboardList() = default;
    virtual void SelectPrevious() = 0;
    virtual void SelectNext() = 0;
    virtual void PageUp() = 0;
    virtual void PageDown() = 0;
    // Marks the list for redrawing.
    virtual void Invalidate() = 0;
    // Reads the marks of its items again and redraws.
    virtual void Refresh() { Invalidate(); }
    // Writes the selected row's text into the list's text target.
    virtual void UpdateSelectedText() = 0;
    // The selected row's text; empty without a selected row.
    virtual std::string SelectedText() const { return {}; }
};

class KeyboardTarget {
public:
    // Cursor position that stands for the end of the entry.
    static constexpr std::uint16_t CursorEnd = 0xFFFF;

    virtual ~KeyboardTarget() = default;

    virtual void SetLimitCheck(bool on) = 0;
    virtual void Backspace() = 0;
    virtual void Sign() = 0;
    virtual void Clear() = 0;
    virtual void EnterChar(std::uint32_t code) = 0;
    virtual void Space() = 0;
    virtual void SetString(const std::string& text) = 0;
    virtual void SetValue(std::uint32_t value) = 0;
    virtual void IncDec(bool up, bool stepOfOne, bool atOnce) = 0;
    virtual void SyncBackspace() = 0;
    virtual void SyncSign() = 0;
    virtual void SyncClear() = 0;
    virtual void SyncChar(std::uint32_t code) = 0;
    virtual void Redraw() = 0;
    virtual void ToggleKeyboardPosition() = 0;
    // Whether the keyboard edits an object (GetEditedObject then answers it).
    virtual bool IsAttached() const = 0;
    virtual ScreenObject* GetEditedObject() = 0;
    // The list of a list keyboard; null otherwise.
    virtual KeyboardList* GetList() = 0;
    virtual bool HasCursor() const = 0;
    virtual std::uint16_t GetCursor() const = 0;
    virtual void SetCursor(std::uint16_t position) = 0;
    virtual std::uint16_t PreviousWordPosition() const = 0;
    virtual std::uint16_t NextWordPosition() const = 0;
    virtual void ClearSelection() = 0;
    virtual bool HasSelection() const = 0;
    virtual void ToggleReveal() = 0;
    // The screen id of the keyboard or dialog the entry belongs to.
    virtual std::uint16_t GetScreenId() const = 0;
    // The pop-up behind the target: the same for as long as that pop-up stays open, however
    // often the target itself is made anew.
    virtual const void* Identity() const { return this; }
    // Whether the entry is a password (shown masked): what is typed there is never logged.
    virtual bool IsPasswordTarget() const = 0;

    // The dialogs of the user management (login, password change, new user, ...).
    bool IsUserManagementDialog() const
    {
        switch (GetScreenId()) {
        case 65104: case 65107: case 65108: case 65110: case 65111: case 65112:
        case 65113: case 65114: case 65124: case 65125: case 65127: case 65128:
            return true;
        default:
            return false;
        }
    }
};

} // namespace SF
