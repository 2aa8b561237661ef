#pragma once
// What the GUI runtime (its message pump, requests, commands and idle timers) asks of the screen
// manager. The screen manager implements it beside ScreenManagerAbs; until it exists the runner
// uses the do-nothing variant, which has no main screen, no loading animation and no screen
// saver.

#include <cstdint>

struct GuiLoadingRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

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

    // The language change reloads the current screen keeping its scroll positions and history.
    virtual void ReloadCurrentScreen() = 0;
    // The shut-down body runs the current main screen's close script, when it has one.
    virtual void RunCloseScriptOfCurrentScreen() = 0;
    // One step of the background screen loading; true when it did work.
    virtual bool ProcessLoadQueue() = 0;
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
