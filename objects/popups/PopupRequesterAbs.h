#pragma once
// What an object that asks for a dialog, a keyboard or a message screen learns from the screen
// manager: a keyboard is opening for it (or could not be opened), its dialog is open or closed,
// its message screen is shown (with the transition type it came in with) or closed. The screen
// manager finds it on the requesting kit object by a checked cast; objects that do not care do
// not implement it. GUI thread only.

#include <cstdint>

class DisplayableValue;

class PopupRequesterAbs {
public:
    virtual ~PopupRequesterAbs() = default;
    // The value a dialog opened for this object keeps (may be null).
    virtual DisplayableValue* GetPopupValue() { return nullptr; }
    virtual void OnKeyboardOpening(std::uint16_t /*keyboard*/, std::uint8_t /*placement*/, std::int32_t /*extra*/) {}
    virtual void OnPopupOpenFailed() {}
    virtual void OnDialogOpened() {}
    virtual void OnDialogClosed() {}
    virtual void OnMessageScreenShown(int /*transition*/) {}
    virtual void OnMessageScreenClosed() {}
};
