// The kit in a real window, through each back-end that opens one (SDL2 and X11): under a private
// Xvfb (or, for the photograph, the X server of DISPLAY) a kit screen is shown and photographed
// through the X server, device input (XTEST) comes back as the kit's messages, and the window's
// end from outside becomes a close request. Skipped when no X server can be had or libX11
// cannot be loaded.

#include "DemoScreen.h"

#include "platform/display/SdlDisplay.h"
#include "platform/display/X11Display.h"
#include "platform/kit/CGUIException.h"

#include "tests/fixtures/LeakCheckPause.h"
#include "tests/fixtures/TempDir.h"

#include "XScreen.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace DisplayTest;
using KitDisplay::Backend;

std::unique_ptr<KitDisplay::DisplayWindow> OpenWindow(Backend backend, const KitDisplay::DisplaySettings& settings) {
    if (backend == Backend::Sdl) {
        return std::make_unique<KitDisplay::SdlDisplay>(settings);
    }
    return std::make_unique<KitDisplay::X11Display>(settings);
}

void ScreenPosition(KitDisplay::DisplayWindow& window, int32_t& x, int32_t& y) {
    if (auto* sdl = dynamic_cast<KitDisplay::SdlDisplay*>(&window)) {
        sdl->GetScreenPosition(x, y);
    } else {
        dynamic_cast<KitDisplay::X11Display&>(window).GetScreenPosition(x, y);
    }
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sdl ? "Sdl" : "X11";
}

class WindowTest : public ::testing::TestWithParam<Backend> {};

void SavePng(const std::vector<uint32_t>& pixels, int w, int h, const std::string& path) {
    std::vector<uint32_t> copy = pixels;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// How the test's X server is reached: locally with shared memory, locally without the extension,
// or over TCP (where no memory can be shared).
enum class Link { Shared, NoSharedMemory, Tcp };

// Shows the demo screen in a window of the back-end and checks a photograph of it. Without
// shared memory the server takes the X11 window's pixels in its requests.
void PhotographKitScreen(Backend backend, Link link) {
    const bool sharedMemory = link == Link::Shared;
    if (!XScreen::CanPhotograph()) {
        GTEST_SKIP() << "libX11 cannot be loaded";
    }
    XScreen::XvfbServer server;
    std::string displayName;
    // A private Xvfb first (nothing else on its screen); an existing X server only without one.
    const std::vector<std::string> options = link == Link::Shared ? std::vector<std::string>{}
                                             : link == Link::Tcp  ? std::vector<std::string>{"-listen", "tcp"}
                                                                  : std::vector<std::string>{"-extension", "MIT-SHM"};
    if (!server.Start(displayName, options)) {
        const char* existing = std::getenv("DISPLAY");
        if (existing == nullptr || *existing == '\0' || !sharedMemory) {
            GTEST_SKIP() << "no Xvfb and no X server";
        }
        displayName = existing;
    }
    // Photographs are taken locally; the window is reached the way the case asks.
    setenv("DISPLAY", (link == Link::Tcp ? "127.0.0.1" + displayName : displayName).c_str(), 1);
    // SDL's X11 video talks to D-Bus through a library it loads itself, which keeps blocks for the
    // whole process; leak checking is off while SDL runs (the headless tests check the kit's own).
    TestSupport::LeakCheckPause outsideOurCode;

    std::unique_ptr<KitDisplay::DisplayWindow> window;
    try {
        KitDisplay::DisplaySettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.title = "kit screen";
        window = OpenWindow(backend, settings);
    } catch (const CGUIException& error) {
        GTEST_SKIP() << error.what();
    }
    if (auto* x11 = dynamic_cast<KitDisplay::X11Display*>(window.get())) {
        EXPECT_EQ(x11->IsImageShared(), sharedMemory);
    }
    std::vector<std::string> log;
    {
        KitTest::World world(window.get(), 320, 240);
        CGUIInputWindows input(window.get());
        CGUIInputWindows::SetCurrent(&input);
        KitTest::TestRoot root(320, 240);
        DemoScreen screen(root, log);
        screen.slider->SetValue(50);
        root.Invalidate();

        int32_t wx = 0;
        int32_t wy = 0;
        std::vector<uint32_t> shot;
        KitMsg msg;
        // The X server shows the frame a little after the copy: look again a bounded number of times.
        for (int attempt = 0; attempt < 200; ++attempt) {
            root.RunOnce();
            ScreenPosition(*window, wx, wy);
            shot = XScreen::Photograph(displayName, wx, wy, 320, 240);
            if (!shot.empty() && shot[230 * 320 + 5] == 0xFF204060u && shot[92 * 320 + 52] == 0xFFFFD000u) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(shot.size(), 320u * 240u);
        TestSupport::TempDir dir;
        const std::string png = BackendName({backend, 0}) + (sharedMemory ? "" : "-unshared") +
                                (link == Link::Tcp ? "-tcp" : "") + "-screenshot.png";
        SavePng(shot, 320, 240, (dir / png).string());
        if (const char* keep = std::getenv("HMI_SCREENSHOT_DIR")) {
            std::filesystem::copy_file(dir / png, std::filesystem::path(keep) / png,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_EQ(shot[230 * 320 + 5], 0xFF204060u) << "panel";
        EXPECT_EQ(shot[92 * 320 + 52], 0xFFFFD000u) << "picture";
        EXPECT_EQ(shot[195 * 320 + 160], 0xFF404040u) << "slider knob at 50";
        EXPECT_EQ(shot[5 * 320 + 5], 0xFF102030u) << "title bar";
        int ink = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 100; x < 220; ++x) {
                ink += shot[static_cast<size_t>(y) * 320 + x] == 0xFFFFFFFFu ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 50) << "title text";

        // Uncovered, the window shows its picture again without the kit drawing it.
        ASSERT_TRUE(XScreen::CoverForAMoment(displayName, wx, wy + 200, 100, 40));
        for (int attempt = 0; attempt < 200; ++attempt) {
            window->PeekMessage(msg, 0, 0, false); // takes the window's events, draws nothing
            shot = XScreen::Photograph(displayName, wx, wy, 320, 240);
            if (!shot.empty() && shot[230 * 320 + 5] == 0xFF204060u) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(shot.size(), 320u * 240u);
        EXPECT_EQ(shot[230 * 320 + 5], 0xFF204060u) << "panel after an exposure";
        CGUIInputWindows::SetCurrent(nullptr);
    }
    window.reset();
}

TEST_P(WindowTest, AKitScreenInARealWindowLooksAsDrawn) { PhotographKitScreen(GetParam(), Link::Shared); }

TEST(X11WindowTest, WithoutSharedMemoryTheWindowLooksTheSame) {
    PhotographKitScreen(Backend::X11, Link::NoSharedMemory);
    PhotographKitScreen(Backend::X11, Link::Tcp);
}

// Opens a small window of the back-end on a private Xvfb for a test that acts on it from outside.
class PrivateWindow {
public:
    explicit PrivateWindow(Backend backend) {
        if (!XScreen::CanPhotograph()) {
            m_skip = "libX11 cannot be loaded";
            return;
        }
        if (!m_server.Start(m_name)) {
            m_skip = "no Xvfb: a shared X server's windows are not ours to touch";
            return;
        }
        setenv("DISPLAY", m_name.c_str(), 1);
        try {
            KitDisplay::DisplaySettings settings;
            settings.width = 160;
            settings.height = 120;
            m_window = OpenWindow(backend, settings);
        } catch (const CGUIException& error) {
            m_skip = error.what();
        }
    }
    const std::string& Skip() const { return m_skip; }
    const std::string& Name() const { return m_name; }
    KitDisplay::DisplayWindow& Window() { return *m_window; }
    void Close() { m_window.reset(); }

private:
    // SDL's X11 video talks to D-Bus through a library it loads itself, which keeps blocks for the
    // whole process; leak checking is off while SDL runs (the headless tests check the kit's own).
    TestSupport::LeakCheckPause m_outsideOurCode;
    XScreen::XvfbServer m_server;
    std::string m_name;
    std::string m_skip;
    std::unique_ptr<KitDisplay::DisplayWindow> m_window;
};

// Runs the kit on the window until it asks to close (bounded); true when it did.
bool RunUntilCloseRequested(KitDisplay::DisplayWindow& window) {
    KitTest::World world(&window, 160, 120);
    CGUIInputWindows input(&window);
    CGUIInputWindows::SetCurrent(&input);
    KitTest::TestRoot root(160, 120);
    for (int attempt = 0; attempt < 200 && !window.IsCloseRequested(); ++attempt) {
        root.Invalidate();
        root.RunOnce(); // draws (also into a gone window) and fetches the window's events
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CGUIInputWindows::SetCurrent(nullptr);
    return window.IsCloseRequested();
}

TEST_P(WindowTest, AWindowDestroyedByAnotherClientIsACloseRequest) {
    // The X errors about the gone window must not end the process (Xlib's default handler would,
    // with exit code 1): reaching the end of this test is the check.
    PrivateWindow window(GetParam());
    if (!window.Skip().empty()) {
        GTEST_SKIP() << window.Skip();
    }
    ASSERT_FALSE(window.Window().IsCloseRequested());
    ASSERT_GE(XScreen::DestroyTopWindows(window.Name()), 1);
    EXPECT_TRUE(RunUntilCloseRequested(window.Window()));
    window.Close(); // destroys the window again: the server's refusal is swallowed
}

TEST_P(WindowTest, TheWindowManagersCloseIsACloseRequest) {
    PrivateWindow window(GetParam());
    if (!window.Skip().empty()) {
        GTEST_SKIP() << window.Skip();
    }
    ASSERT_GE(XScreen::AskTopWindowsToClose(window.Name()), 1);
    EXPECT_TRUE(RunUntilCloseRequested(window.Window()));
}

TEST_P(WindowTest, DeviceInputBecomesTheKitsMessages) {
    PrivateWindow window(GetParam());
    if (!window.Skip().empty()) {
        GTEST_SKIP() << window.Skip();
    }
    if (auto* x11 = dynamic_cast<KitDisplay::X11Display*>(&window.Window())) {
        // Xvfb offers touch events: the window takes them, and the mouse below still clicks.
        EXPECT_TRUE(x11->TakesTouches());
    }
    int32_t wx = 0;
    int32_t wy = 0;
    ScreenPosition(window.Window(), wx, wy);
    // Typed keys go to the window under the pointer (no window manager gives the focus). The
    // window sees the pointer come in before the click, as with a hand: SDL drops a click that
    // comes with the focus.
    KitMsg msg;
    if (!XScreen::MovePointer(window.Name(), wx + 30, wy + 40)) {
        GTEST_SKIP() << "no XTEST";
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
         std::chrono::steady_clock::now() < until;) {
        window.Window().GetMessage(msg, 10);
    }
    if (!XScreen::Click(window.Name(), wx + 30, wy + 40) || !XScreen::PressKey(window.Name(), "a", true) ||
        !XScreen::PressKey(window.Name(), "Return", false)) {
        GTEST_SKIP() << "no XTEST or no such keys";
    }
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen.size() < 7 && std::chrono::steady_clock::now() < deadline) {
        if (!window.Window().GetMessage(msg, 50)) {
            continue;
        }
        const auto point = std::to_string(KitMsgId::PointX(msg.lParam)) + "," + std::to_string(KitMsgId::PointY(msg.lParam));
        if (msg.message == KitMsgId::LButtonDown) {
            seen.push_back("down " + point);
        } else if (msg.message == KitMsgId::LButtonUp) {
            seen.push_back("up " + point);
        } else if (msg.message == KitMsgId::KeyDown && msg.wParam != KitMsgId::VkShift) {
            seen.push_back("key " + std::to_string(msg.wParam));
        } else if (msg.message == KitMsgId::KeyUp && msg.wParam != KitMsgId::VkShift) {
            seen.push_back("key up " + std::to_string(msg.wParam));
        } else if (msg.message == KitMsgId::Char) {
            seen.push_back("char " + std::to_string(msg.wParam));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"down 30,40", "up 30,40", "key 65", "char 65", "key up 65", "key 13",
                                              "char 13"}));
}

// A named display server that never answers: the runtime must say it has no screen, not run into
// one of SDL's memory-only drivers and show nothing without a word.
TEST_P(WindowTest, AnUnreachableDisplayServerIsAFailureNotAnInvisibleWindow) {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::filesystem::exists("/dev/dri")) {
        GTEST_SKIP() << "a video driver is chosen here, or a console display could answer";
    }
    const std::string oldDisplay = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    const std::string oldWayland = std::getenv("WAYLAND_DISPLAY") != nullptr ? std::getenv("WAYLAND_DISPLAY") : "";
    setenv("DISPLAY", ":4095", 1); // no server listens there
    unsetenv("WAYLAND_DISPLAY");
    TestSupport::LeakCheckPause outsideOurCode;
    KitDisplay::DisplaySettings settings;
    settings.width = 160;
    settings.height = 120;
    std::string message;
    try {
        auto window = OpenWindow(GetParam(), settings);
        message = "opened";
    } catch (const CGUIException& error) {
        message = error.what();
    }
    setenv("DISPLAY", oldDisplay.c_str(), 1);
    if (!oldWayland.empty()) {
        setenv("WAYLAND_DISPLAY", oldWayland.c_str(), 1);
    }
    const char* expected = GetParam() == Backend::Sdl ? "video output cannot be opened" : "X server :4095 cannot be reached";
    EXPECT_NE(message.find(expected), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowTest, ::testing::Values(Backend::Sdl, Backend::X11), BackendName);

} // namespace
