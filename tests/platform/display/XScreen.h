#pragma once
// The X side of the real-window test, kept apart from GoogleTest (Xlib's macros clash with it):
// a private Xvfb server and photographs of the X screen through libX11, loaded at run time.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace XScreen {

// A private X server; stopped (by its pid) when the object goes.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // Starts Xvfb on a free display number and waits (bounded) until it accepts connections;
    // `options` go to the server as well ("-extension", "MIT-SHM" leaves shared memory out).
    bool Start(std::string& displayName, const std::vector<std::string>& options = {});

private:
    pid_t m_pid = -1;
};

bool CanPhotograph();
// Opaque ARGB pixels of the screen part; empty when the server cannot be reached.
std::vector<uint32_t> Photograph(const std::string& displayName, int x, int y, int width, int height);
// Has the server destroy every top-level window, as another client may; how many there were.
int DestroyTopWindows(const std::string& displayName);
// Covers a part of the screen with another client's window for a moment: the windows below
// must draw that part again.
bool CoverForAMoment(const std::string& displayName, int x, int y, int width, int height);
// Asks every top-level window to close, as a window manager's close button does; how many.
int AskTopWindowsToClose(const std::string& displayName);
// Input as from the devices (XTEST): the pointer moved to a screen point, a left click there, and a key by its symbol's
// name ("a", "Return", "Adiaeresis"), with Shift held when asked. False when XTEST is missing or
// the keyboard has no key for the symbol.
bool MovePointer(const std::string& displayName, int x, int y);
bool Click(const std::string& displayName, int x, int y);
bool PressKey(const std::string& displayName, const char* symbol, bool shift);

} // namespace XScreen
