/*
 * Runs a private Xvfb server for a test and acts on its screen as a second X client that reads
 * pixels, sends input, and covers, closes or destroys windows. XvfbServer::Start comes first and
 * yields the display name that the other functions take. Each function given that name loads
 * libX11 afresh, checks the entry points it needs, opens its own connection and closes it before
 * returning, so calls share no connection or library handle. A library that cannot be loaded or a
 * server that cannot be reached gives an empty vector, false or 0.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace XScreen {

namespace {

// Any stat error counts as absent, not just a missing file.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// libX11 at run time: the test binary does not link it.
struct X11 {
    // Declared first because the initialisers below read it and members are initialised in
    // declaration order. A failed dlopen leaves the pointers null. decltype only borrows the types
    // from Xlib's header, so the binary gets no link-time reference.
    void* handle = dlopen("libX11.so.6", RTLD_NOW);
    decltype(&XOpenDisplay) open = handle ? reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(handle, "XOpenDisplay")) : nullptr;
    decltype(&XCloseDisplay) close = handle ? reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(handle, "XCloseDisplay")) : nullptr;
    decltype(&XGetImage) getImage = handle ? reinterpret_cast<decltype(&XGetImage)>(dlsym(handle, "XGetImage")) : nullptr;
    decltype(&XDefaultRootWindow) root =
        handle ? reinterpret_cast<decltype(&XDefaultRootWindow)>(dlsym(handle, "XDefaultRootWindow")) : nullptr;
    decltype(&XQueryTree) queryTree =
        handle ? reinterpret_cast<decltype(&XQueryTree)>(dlsym(handle, "XQueryTree")) : nullptr;
    decltype(&XDestroyWindow) destroy =
        handle ? reinterpret_cast<decltype(&XDestroyWindow)>(dlsym(handle, "XDestroyWindow")) : nullptr;
    decltype(&XFree) free = handle ? reinterpret_cast<decltype(&XFree)>(dlsym(handle, "XFree")) : nullptr;
    decltype(&XSync) sync = handle ? reinterpret_cast<decltype(&XSync)>(dlsym(handle, "XSync")) : nullptr;
    decltype(&XCreateSimpleWindow) createWindow =
        handle ? reinterpret_cast<decltype(&XCreateSimpleWindow)>(dlsym(handle, "XCreateSimpleWindow")) : nullptr;
    decltype(&XMapRaised) mapRaised = handle ? reinterpret_cast<decltype(&XMapRaised)>(dlsym(handle, "XMapRaised")) : nullptr;
    decltype(&XInternAtom) internAtom =
        handle ? reinterpret_cast<decltype(&XInternAtom)>(dlsym(handle, "XInternAtom")) : nullptr;
    decltype(&XSendEvent) sendEvent =
        handle ? reinterpret_cast<decltype(&XSendEvent)>(dlsym(handle, "XSendEvent")) : nullptr;
    decltype(&XStringToKeysym) stringToKeysym =
        handle ? reinterpret_cast<decltype(&XStringToKeysym)>(dlsym(handle, "XStringToKeysym")) : nullptr;
    decltype(&XKeysymToKeycode) keysymToKeycode =
        handle ? reinterpret_cast<decltype(&XKeysymToKeycode)>(dlsym(handle, "XKeysymToKeycode")) : nullptr;
    // Unloading makes the pointers above stale, so a Display has to be closed before its X11
    // object goes out of scope.
    ~X11() {
        if (handle) {
            dlclose(handle);
        }
    }
    // Covers the four entry points Photograph uses; the other callers test their additional ones
    // themselves.
    bool Ok() const { return open && close && getImage && root; }
};

} // namespace

XvfbServer::~XvfbServer() {
    // The guard matters: -1 stands for no server, and kill with -1 would signal every process the
    // caller may reach. waitpid then reaps the child, so the server has really ended when the
    // destructor returns.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool XvfbServer::Start(std::string& displayName, const std::vector<std::string>& options) {
    // Starting from the pid spreads out test processes that run side by side: pid 12345 begins at
    // 80 + 45 = 125. A number is skipped when either its socket or its lock file exists.
    int number = 80 + static_cast<int>(getpid() % 100);
    while (Exists("/tmp/.X11-unix/X" + std::to_string(number)) || Exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    // Written before the fork, so the caller's string is set even when the result is false.
    displayName = ":" + std::to_string(number);
    std::vector<std::string> arguments{"Xvfb", displayName, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, so that vector must not change until the exec.
    // The list is built before the fork because the child of a threaded process should not
    // allocate memory.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        // The kernel ties this signal to the thread that forked, so Start belongs on a thread that
        // outlives the server. The setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM); // the server ends with the test, even when the test crashes
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp("Xvfb", argv.data());
        // Reached only when the exec fails. _exit skips the exit handlers and stdio buffers
        // inherited from the test process, which are the parent's to run and flush.
        _exit(127);
    }
    if (m_pid < 0) {
        return false;
    }
    // Ready once its socket exists; bounded generously.
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Exists(socket)) {
            return true;
        }
        // Notices a server that has already ended, for instance because Xvfb is not installed,
        // without waiting out the deadline. The child is reaped by this call and its pid may be
        // reused, so it is forgotten and the destructor signals nobody.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After a timeout m_pid is kept, so the destructor still stops the server.
    return false;
}

// Tells whether libX11 loads with its basic functions; no server is contacted.
bool CanPhotograph() { return X11().Ok(); }

std::vector<uint32_t> Photograph(const std::string& displayName, int x, int y, int width, int height) {
    std::vector<uint32_t> pixels;
    X11 x11;
    if (!x11.Ok()) {
        return pixels;
    }
    Display* display = x11.open(displayName.c_str());
    if (display == nullptr) {
        return pixels;
    }
    // A picture of the root window includes the visible windows above it, so this is the screen as
    // a viewer would see it.
    XImage* image = x11.getImage(display, x11.root(display), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                // Rows follow one another: in a picture 4 wide, row 2, column 1 is element 9. The
                // top byte is set by hand to make the pixel opaque. get_pixel is reached through
                // the image's own function table, as Xlib's macro does, and needs no symbol of its
                // own.
                pixels[static_cast<size_t>(row) * width + col] =
                    0xFF000000u | static_cast<uint32_t>(image->f.get_pixel(image, col, row) & 0xFFFFFF);
            }
        }
        image->f.destroy_image(image);
    }
    x11.close(display);
    return pixels;
}

namespace {

// XTEST's fake input, from libXtst at run time.
struct XTest {
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned, int, unsigned long);
    using Key = int (*)(Display*, unsigned, int, unsigned long);
    void* handle = dlopen("libXtst.so.6", RTLD_NOW);
    Motion motion = handle ? reinterpret_cast<Motion>(dlsym(handle, "XTestFakeMotionEvent")) : nullptr;
    Button button = handle ? reinterpret_cast<Button>(dlsym(handle, "XTestFakeButtonEvent")) : nullptr;
    Key key = handle ? reinterpret_cast<Key>(dlsym(handle, "XTestFakeKeyEvent")) : nullptr;
    ~XTest() {
        if (handle) {
            dlclose(handle);
        }
    }
    bool Ok() const { return motion && button && key; }
};

// Calls `use` on each top-level window of the server; how many there were.
template <typename Use> int ForEachTopWindow(X11& x11, Display* display, Use use) {
    Window rootWindow = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int seen = 0;
    // The list is a copy taken at the query, so `use` may destroy windows while the loop runs. A
    // failed query gives 0, just as a screen without windows does.
    if (x11.queryTree(display, x11.root(display), &rootWindow, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            use(children[i]);
            ++seen;
        }
        if (children != nullptr) {
            x11.free(children);
        }
    }
    x11.sync(display, False);
    return seen;
}

} // namespace

bool CoverForAMoment(const std::string& displayName, int x, int y, int width, int height) {
    X11 x11;
    if (!x11.Ok() || !x11.createWindow || !x11.mapRaised || !x11.destroy || !x11.sync) {
        return false;
    }
    Display* display = x11.open(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    const Window cover = x11.createWindow(display, x11.root(display), x, y, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
    x11.mapRaised(display, cover);
    // Makes the server show the cover before the pause begins; otherwise the requests could sit in
    // Xlib's buffer and arrive together with the removal.
    x11.sync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x11.destroy(display, cover);
    x11.sync(display, False);
    x11.close(display);
    return true;
}

int AskTopWindowsToClose(const std::string& displayName) {
    X11 x11;
    if (!x11.Ok() || !x11.queryTree || !x11.free || !x11.sync || !x11.internAtom || !x11.sendEvent) {
        return 0;
    }
    Display* display = x11.open(displayName.c_str());
    if (display == nullptr) {
        return 0;
    }
    const Atom protocols = x11.internAtom(display, "WM_PROTOCOLS", False);
    const Atom closeAtom = x11.internAtom(display, "WM_DELETE_WINDOW", False);
    // The count is of windows asked, whether or not they close. With an empty event mask the
    // server delivers the message to the client that created the window.
    const int asked = ForEachTopWindow(x11, display, [&](Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(closeAtom);
        event.xclient.data.l[1] = CurrentTime;
        x11.sendEvent(display, window, False, NoEventMask, &event);
    });
    x11.close(display);
    return asked;
}

namespace {

// Runs `act` with XTEST on a connection of its own, synchronised afterwards; false without XTEST.
template <typename Act> bool WithXTest(const std::string& displayName, Act act) {
    X11 x11;
    XTest test;
    if (!x11.Ok() || !x11.sync || !test.Ok()) {
        return false;
    }
    Display* display = x11.open(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    // `act` may still refuse, and its answer becomes the result. The connection is closed before
    // `test` and `x11` unload their libraries at return.
    const bool done = act(x11, test, display);
    x11.sync(display, False);
    x11.close(display);
    return done;
}

} // namespace

bool MovePointer(const std::string& displayName, int x, int y) {
    return WithXTest(displayName, [&](X11&, XTest& test, Display* display) {
        // -1 means the screen the pointer is already on. The last argument is a delay in
        // milliseconds, and CurrentTime is 0, so the event is not held back.
        test.motion(display, -1, x, y, CurrentTime);
        return true;
    });
}

bool Click(const std::string& displayName, int x, int y) {
    return WithXTest(displayName, [&](X11&, XTest& test, Display* display) {
        // The move comes first because a button event carries no position and happens wherever the
        // pointer is.
        test.motion(display, -1, x, y, CurrentTime);
        test.button(display, 1, True, CurrentTime);
        test.button(display, 1, False, CurrentTime);
        return true;
    });
}

bool PressKey(const std::string& displayName, const char* symbol, bool shift) {
    return WithXTest(displayName, [&](X11& x11, XTest& test, Display* display) {
        if (!x11.stringToKeysym || !x11.keysymToKeycode) {
            return false;
        }
        // A keycode names a key, not a character: "a" and "A" normally give the same one, so a
        // capital needs `shift` as well.
        const KeyCode key = x11.keysymToKeycode(display, x11.stringToKeysym(symbol));
        const KeyCode shiftKey = x11.keysymToKeycode(display, XK_Shift_L);
        // Checked before the first event, so a refusal leaves no key held down.
        if (key == 0 || (shift && shiftKey == 0)) {
            return false;
        }
        if (shift) {
            test.key(display, shiftKey, True, CurrentTime);
        }
        test.key(display, key, True, CurrentTime);
        test.key(display, key, False, CurrentTime);
        if (shift) {
            test.key(display, shiftKey, False, CurrentTime);
        }
        return true;
    });
}

int DestroyTopWindows(const std::string& displayName) {
    X11 x11;
    if (!x11.Ok() || !x11.queryTree || !x11.destroy || !x11.free || !x11.sync) {
        return 0;
    }
    Display* display = x11.open(displayName.c_str());
    if (display == nullptr) {
        return 0;
    }
    const int destroyed = ForEachTopWindow(x11, display, [&](Window window) { x11.destroy(display, window); });
    x11.close(display);
    return destroyed;
}

} // namespace XScreen
