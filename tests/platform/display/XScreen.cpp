#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// libX11 at run time: the test binary does not link it.
struct X11 {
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
    ~X11() {
        if (handle) {
            dlclose(handle);
        }
    }
    bool Ok() const { return open && close && getImage && root; }
};

} // namespace

XvfbServer::~XvfbServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool XvfbServer::Start(std::string& displayName) {
    int number = 80 + static_cast<int>(getpid() % 100);
    while (Exists("/tmp/.X11-unix/X" + std::to_string(number)) || Exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    displayName = ":" + std::to_string(number);
    m_pid = fork();
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // the server ends with the test, even when the test crashes
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", displayName.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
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
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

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
    XImage* image = x11.getImage(display, x11.root(display), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                pixels[static_cast<size_t>(row) * width + col] =
                    0xFF000000u | static_cast<uint32_t>(image->f.get_pixel(image, col, row) & 0xFFFFFF);
            }
        }
        image->f.destroy_image(image);
    }
    x11.close(display);
    return pixels;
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
    Window rootWindow = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int destroyed = 0;
    if (x11.queryTree(display, x11.root(display), &rootWindow, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            x11.destroy(display, children[i]);
            ++destroyed;
        }
        if (children != nullptr) {
            x11.free(children);
        }
    }
    x11.sync(display, False);
    x11.close(display);
    return destroyed;
}

} // namespace XScreen
