#pragma once
// What the GUI runtime (its message pump, requests, commands and idle timers) asks of the screen
// manager. The screen manager implements it beside ScreenManagerAbs; until it exists the runner
// uses the do-nothing variant, which has no main screen, no loading animation and no screen
// saver. The keyboard and help operations of the commands have do-nothing bodies until the
// screen manager forwards them to its own keyboard opening, layout switch and help screens;
// their names differ from those so that neither hides the other.

#include <array>
#include <cstdint>

class CGUIObject;
class DisplayableValue;
class KeyboardCompletion;

struct GuiLoadingRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// How a keyboard opens: the keyboard table's placement and option bits 2, 0, 1, 4 and 5.
struct GuiKeyboardOptions {
    uint8_t placement = 0;
    bool option2 = false;
    bool option0 = false;
    bool option1 = false;
    bool option4 = false;
    bool option5 = false;
    bool operator==(const GuiKeyboardOptions&) const = default;
};

// The alarm list's selected entry, copied, for which a help screen is shown.
using GuiHelpEntryRecord = std::array<uint8_t, 32>;

class GuiScreenManagerAbs {
public:
    virtual ~GuiScreenManagerAbs() = default;

    // GUI requests wait until a main screen is shown.
    virtual bool HasCurrentMainScreen() const = 0;
    virtual void NotifyConversionChanged() = 0;
    // Acts only while a help screen is shown.
    virtual void UpdateHelpScreen(int32_t value) = 0;

    // Shown animations of one kind are counted: nested shows stay visible until the last hide.
    virtual void ShowLoadingAnimation(uint16_t kind, const GuiLoadingRect& rect, bool modal) = 0;
    virtual void MoveLoadingAnimation(uint16_t kind, int32_t x, int32_t y) = 0;
    virtual void HideLoadingAnimation(uint16_t kind) = 0;

    // The screen-saver request (the screen manager's ScreenChangeRequest): whether one exists, its start and its
    // end (nothing unless it had started).
    virtual bool HasScreenSaverRequest() const = 0;
    virtual bool StartScreenSaver() = 0;
    virtual bool EndScreenSaver() = 0;

    // The script's screen flag: every pop-up (set) or the topmost dialog (clear) closes.
    virtual void CloseDialogsForFlag(bool all) { static_cast<void>(all); }

    // The language change reloads the current screen keeping its scroll positions and history.
    virtual void ReloadCurrentScreen() = 0;
    // The shut-down body runs the current main screen's close script, when it has one.
    virtual void RunCloseScriptOfCurrentScreen() = 0;
    // One step of the background screen loading; true when it did work.
    virtual bool ProcessLoadQueue() = 0;

    // Keyboards asked for by commands. A keyboard command runs frames after it was posted: the
    // object that asked is handed on only when it is a clickable object still inside the shown
    // screens, which the manager answers without touching an object it no longer holds.
    virtual bool IsClickableInside(const CGUIObject* /*object*/) const { return false; }
    // Opens keyboard screen `screenId` with these options for the requester (may be null), the
    // edit target that takes the entry, the value it edits and who hears how the entry ended
    // (may be null).
    virtual void OpenKeyboardFromTable(uint16_t /*screenId*/, const GuiKeyboardOptions& /*options*/,
                                       CGUIObject* /*requester*/, CGUIObject* /*target*/, DisplayableValue* /*value*/,
                                       KeyboardCompletion* /*completion*/)
    {
    }
    // The same with the project's default placement and options.
    virtual void OpenKeyboardWithDefaults(uint16_t /*screenId*/, CGUIObject* /*requester*/,
                                          CGUIObject* /*target*/, DisplayableValue* /*value*/,
                                          KeyboardCompletion* /*completion*/)
    {
    }
    // Reads another keyboard screen into the keyboard on top.
    virtual void SwitchTopKeyboardLayout(uint16_t /*screenId*/) {}
    // Shows help screen `screenId` for an alarm entry; `entry` lives as long as the command
    // that asks (the alarm list's help action keeps it for its re-posts).
    virtual void ShowHelpScreenForEntry(uint16_t /*screenId*/, const GuiHelpEntryRecord& /*entry*/) {}
};

class GuiScreenManagerNull : public GuiScreenManagerAbs {
public:
    bool HasCurrentMainScreen() const override { return false; }
    void NotifyConversionChanged() override {}
    void UpdateHelpScreen(int32_t) override {}
    void ShowLoadingAnimation(uint16_t, const GuiLoadingRect&, bool) override {}
    void MoveLoadingAnimation(uint16_t, int32_t, int32_t) override {}
    void HideLoadingAnimation(uint16_t) override {}
    bool HasScreenSaverRequest() const override { return false; }
    bool StartScreenSaver() override { return false; }
    bool EndScreenSaver() override { return false; }
    void ReloadCurrentScreen() override {}
    void RunCloseScriptOfCurrentScreen() override {}
    bool ProcessLoadQueue() override { return false; }
};
