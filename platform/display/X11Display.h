#pragma once
// The X11 back-end: one window on an X server, spoken to directly over the X protocol (XCB).
// A window start is a connection and a handful of requests, where SDL's video start loads dozens
// of libraries and reads the input method's compose tables; on a desktop that is most of the
// time to the first frame. Frames go into an image of the window's size (X11Image, shared with a
// local server), which also answers exposures, and from it into the window. The left button (and touch, which the X server turns
// into it) is the kit's touch, keys become key and character messages, the window manager's
// close and the window's destruction by another client a Close message. Fullscreen asks the
// window manager for it and does not scale; the SDL back-end scales. Where the server's input
// extension reports touches (version 2.2 on), the window takes them itself: the first finger is
// the kit's touch and two-finger gestures and flicks go through the same tracker as on SDL.
// Must be created and used on the GUI thread; PostMessage and SetTimer from other threads wake
// its wait through an eventfd.

#include "platform/display/DisplayWindow.h"
#include "platform/display/KeptGestures.h"
#include "platform/display/X11Image.h"
#include "platform/display/X11Keymap.h"
#include "platform/display/X11TouchInput.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace KitDisplay {

// Replies and events are blocks XCB allocates with malloc.
struct XcbFree {
    void operator()(void* block) const { std::free(block); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;

class X11Display : public DisplayWindow {
public:
    // Throws CGUIException when no X server answers or its screen's pixels are not 32-bit
    // true colour.
    explicit X11Display(const DisplaySettings& settings);
    ~X11Display() override;

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) override;
    Backend GetBackend() const override { return Backend::X11; }
    bool IsCloseRequested() const override { return m_closeRequested; }

    // Where the window's drawing area lies on the screen (pixels).
    void GetScreenPosition(int32_t& x, int32_t& y) const;
    // True when the server reads the frames from memory shared with it.
    bool IsImageShared() const { return m_image->IsShared(); }
    // True when the window takes touches from the server's input extension.
    bool TakesTouches() const { return m_inputOpcode != 0; }

protected:
    void PumpNativeInput() override;
    bool WaitNativeInput(uint32_t ms) override;
    void WakeNativeWait() override;

private:
    // The connection, closed with the display: closing it frees the window and its graphics
    // context on the server.
    struct Connection {
        xcb_connection_t* link = nullptr;
        ~Connection() { Close(); }
        void Close();
        operator xcb_connection_t*() const { return link; }
    };
    // The eventfd other threads wake the wait with.
    struct WakeDescriptor {
        int fd = -1;
        ~WakeDescriptor();
    };
    using Event = XcbPtr<xcb_generic_event_t>;

    void Connect();
    void CheckScreenFormat() const;
    void CreateWindow(const DisplaySettings& settings);
    // The questions of the window's start, asked together: one round trip for all.
    void AskServer(const DisplaySettings& settings);
    void SetProperties(const DisplaySettings& settings, const std::array<uint32_t, 6>& atoms);
    void SetProperty(uint32_t property, uint32_t type, uint8_t format, uint32_t count, const void* data);
    // The keyboard's mapping is asked for and taken in two steps, so that other questions share
    // the round trip.
    struct KeymapCookies {
        xcb_get_keyboard_mapping_cookie_t keys;
        xcb_get_modifier_mapping_cookie_t modifiers;
    };
    KeymapCookies RequestKeymap() const;
    void ApplyKeymap(const KeymapCookies& cookies);
    // Asked with the window's other questions; a server without touch events keeps the pointer.
    xcb_input_xi_query_version_cookie_t RequestTouchVersion() const;
    void SelectTouches(xcb_input_xi_query_version_cookie_t cookie);
    void TranslateTouch(const xcb_generic_event_t& event);
    void PostGesture(const CGUIGestureRecord& gesture);
    void Translate(const xcb_generic_event_t& event, const xcb_generic_event_t* next);
    void TranslateButton(const xcb_generic_event_t& event);
    void TranslateKey(const xcb_generic_event_t& event, const xcb_generic_event_t* next);
    void RequestClose();
    // The window is gone (destroyed from outside, or the connection broke): nothing is drawn any
    // more and the runtime is asked to close.
    void LoseWindow();

    int32_t m_width;
    int32_t m_height;
    // Declared first: what follows uses the connection until it goes.
    Connection m_connection;
    const xcb_screen_t* m_screen = nullptr;
    uint32_t m_window = 0;
    uint32_t m_gc = 0;
    uint32_t m_protocolsAtom = 0;
    uint32_t m_deleteAtom = 0;
    std::unique_ptr<X11Image> m_image;
    std::vector<KitPixelRect> m_shown;
    WakeDescriptor m_wake;
    X11Keymap m_keymap;
    // An event read while looking for another (a reply's wait, the look-ahead of key repeat).
    Event m_held;
    bool m_closeRequested = false;
    bool m_destroyed = false;
    bool m_leftDown = false;
    // The input extension's major opcode once the window takes touches; 0 before.
    uint8_t m_inputOpcode = 0;
    X11TouchInput m_touch;
    // The gesture messages carry the records' addresses: the newest stay alive until read.
    KeptGestures m_gestures;
};

} // namespace KitDisplay
