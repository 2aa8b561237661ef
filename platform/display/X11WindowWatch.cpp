#include "platform/display/X11WindowWatch.h"

#include "platform/display/SdlLibrary.h"

#include <atomic>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace KitDisplay::X11WindowWatch {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib's error handler is one per process, so what it needs is too: the one window watched.
std::atomic<unsigned long> g_window{0};
Display* g_display = nullptr;
std::atomic<bool> g_destroyed{false};
std::atomic<bool> g_told{false};
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    const unsigned long window = g_window.load();
    const bool aboutOurs = window != 0 && error->resourceid == window;
    // Once the window is gone the server refuses what SDL still does with it and its drawables.
    const bool afterDestruction =
        g_destroyed.load() && (error->error_code == BadWindow || error->error_code == BadDrawable ||
                               error->error_code == BadMatch || error->error_code == BadGC);
    if (aboutOurs || afterDestruction) {
        g_destroyed = true;
        return 0;
    }
    return g_previous != nullptr ? g_previous(display, error) : 0;
}

} // namespace

void InstallErrorHandler()
{
    // Before SDL opens its connections: SDL keeps the handler it finds and puts it back when it
    // closes them, and the errors of its last requests on a destroyed window arrive only then.
    static const bool installed = [] {
        g_previous = XSetErrorHandler(OnXError);
        return true;
    }();
    (void)installed;
}

void Watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !Sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    g_window = static_cast<unsigned long>(info.info.x11.window);
    g_display = info.info.x11.display;
    g_destroyed = false;
    g_told = false;
    Sdl().EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void Forget()
{
    // The errors of the last requests on a destroyed window arrive later: fetched now, while the
    // window is still known.
    if (g_display != nullptr) {
        XSync(g_display, False);
    }
    g_display = nullptr;
    g_window = 0;
}

bool TakeDestroyed(const SDL_Event* event)
{
    if (event != nullptr && event->type == SDL_SYSWMEVENT && event->syswm.msg != nullptr &&
        event->syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event->syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && g_window.load() != 0 && x.xdestroywindow.window == g_window.load()) {
            g_destroyed = true;
        }
    }
    return g_destroyed.load() && !g_told.exchange(true);
}

#else

void InstallErrorHandler() {}
void Watch(SDL_Window*) {}
void Forget() {}
bool TakeDestroyed(const SDL_Event*) { return false; }

#endif

} // namespace KitDisplay::X11WindowWatch
