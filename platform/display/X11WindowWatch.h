#pragma once
// Notices when another client has the X server destroy the runtime's window. SDL does not report
// that, and Xlib's default error handler ends the process (exit 1) at the next request that names
// the window. Instead the destruction becomes a close request, the errors about the window that
// follow are swallowed, and the runtime shuts down in order. Other X errors keep their handling.

struct SDL_Window;
union SDL_Event;

namespace KitDisplay::X11WindowWatch {

// Installs the error handler, once per process, before SDL's video starts.
void InstallErrorHandler();
// Watches the window when SDL draws through X11; does nothing on any other video driver.
void Watch(SDL_Window* window);
// Stops watching, right after the owner destroyed the window (the connection still open).
void Forget();
// True once after the window was destroyed from outside: its DestroyNotify arrived (as an SDL
// window-manager event) or a request on it failed.
bool TakeDestroyed(const SDL_Event* event);

} // namespace KitDisplay::X11WindowWatch
