// The kit in a real SDL2 window: under a private Xvfb (or, without one, the X server of DISPLAY) a kit
// screen is shown, the screen is photographed through the X server and the photograph is checked.
// Skipped when no X server can be had (no Xvfb and no DISPLAY) or libX11 cannot be loaded.

#include "DemoScreen.h"

#include "platform/display/SdlDisplay.h"
#include "platform/kit/CGUIException.h"

#include "tests/fixtures/TempDir.h"

#include "XScreen.h"

// GCC names an address-sanitized build with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define HMI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HMI_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(HMI_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include <cairo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace DisplayTest;

void SavePng(const std::vector<uint32_t>& pixels, int w, int h, const std::string& path) {
    std::vector<uint32_t> copy = pixels;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

TEST(SdlWindowTest, AKitScreenInARealWindowLooksAsDrawn) {
    if (!XScreen::CanPhotograph()) {
        GTEST_SKIP() << "libX11 cannot be loaded";
    }
    XScreen::XvfbServer server;
    std::string displayName;
    // A private Xvfb first (nothing else on its screen); an existing X server only without one.
    if (!server.Start(displayName)) {
        const char* existing = std::getenv("DISPLAY");
        if (existing == nullptr || *existing == '\0') {
            GTEST_SKIP() << "no Xvfb and no X server";
        }
        displayName = existing;
    }
    setenv("DISPLAY", displayName.c_str(), 1);
#if defined(HMI_ADDRESS_SANITIZER)
    // SDL's X11 video talks to D-Bus through a library it loads itself, which keeps blocks for the
    // whole process; leak checking is off while SDL runs (the headless tests check the kit's own).
    __lsan::ScopedDisabler outsideOurCode;
#endif

    std::unique_ptr<KitDisplay::SdlDisplay> window;
    try {
        KitDisplay::DisplaySettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.title = "kit screen";
        window = std::make_unique<KitDisplay::SdlDisplay>(settings);
    } catch (const CGUIException& error) {
        GTEST_SKIP() << error.what();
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
        // The X server shows the frame a little after the copy: look again a bounded number of times.
        for (int attempt = 0; attempt < 200; ++attempt) {
            root.RunOnce();
            window->GetScreenPosition(wx, wy);
            shot = XScreen::Photograph(displayName, wx, wy, 320, 240);
            if (!shot.empty() && shot[230 * 320 + 5] == 0xFF204060u && shot[92 * 320 + 52] == 0xFFFFD000u) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(shot.size(), 320u * 240u);
        TestSupport::TempDir dir;
        SavePng(shot, 320, 240, (dir / "sdl-screenshot.png").string());
        if (const char* keep = std::getenv("HMI_SCREENSHOT_DIR")) {
            std::filesystem::copy_file(dir / "sdl-screenshot.png", std::filesystem::path(keep) / "sdl-screenshot.png",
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
        CGUIInputWindows::SetCurrent(nullptr);
    }
    window.reset();
}

TEST(SdlWindowTest, AWindowDestroyedByAnotherClientIsACloseRequest) {
    // The X errors about the gone window must not end the process (Xlib's default handler would,
    // with exit code 1): reaching the end of this test is the check.
    if (!XScreen::CanPhotograph()) {
        GTEST_SKIP() << "libX11 cannot be loaded";
    }
    XScreen::XvfbServer server;
    std::string displayName;
    if (!server.Start(displayName)) {
        GTEST_SKIP() << "no Xvfb: a shared X server's windows are not ours to destroy";
    }
    setenv("DISPLAY", displayName.c_str(), 1);
#if defined(HMI_ADDRESS_SANITIZER)
    __lsan::ScopedDisabler outsideOurCode;
#endif
    std::unique_ptr<KitDisplay::SdlDisplay> window;
    try {
        KitDisplay::DisplaySettings settings;
        settings.width = 160;
        settings.height = 120;
        window = std::make_unique<KitDisplay::SdlDisplay>(settings);
    } catch (const CGUIException& error) {
        GTEST_SKIP() << error.what();
    }
    {
        KitTest::World world(window.get(), 160, 120);
        CGUIInputWindows input(window.get());
        CGUIInputWindows::SetCurrent(&input);
        KitTest::TestRoot root(160, 120);
        root.RunOnce();
        ASSERT_FALSE(window->IsCloseRequested());
        ASSERT_GE(XScreen::DestroyTopWindows(displayName), 1);
        for (int attempt = 0; attempt < 200 && !window->IsCloseRequested(); ++attempt) {
            root.Invalidate();
            root.RunOnce(); // draws into the gone window and fetches its events
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(window->IsCloseRequested());
        CGUIInputWindows::SetCurrent(nullptr);
    }
    window.reset(); // destroys the window again: the server's refusal is swallowed
    SUCCEED();
}

// A named display server that never answers: the runtime must say it has no screen, not run into
// one of SDL's memory-only drivers and show nothing without a word.
TEST(SdlWindowTest, AnUnreachableDisplayServerIsAFailureNotAnInvisibleWindow) {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::filesystem::exists("/dev/dri")) {
        GTEST_SKIP() << "a video driver is chosen here, or a console display could answer";
    }
    const std::string oldDisplay = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    const std::string oldWayland = std::getenv("WAYLAND_DISPLAY") != nullptr ? std::getenv("WAYLAND_DISPLAY") : "";
    setenv("DISPLAY", ":4095", 1); // no server listens there
    unsetenv("WAYLAND_DISPLAY");
#if defined(HMI_ADDRESS_SANITIZER)
    __lsan::ScopedDisabler outsideOurCode;
#endif
    KitDisplay::DisplaySettings settings;
    settings.width = 160;
    settings.height = 120;
    std::string message;
    try {
        KitDisplay::SdlDisplay window(settings);
        message = std::string("opened with the driver ") + window.GetVideoDriver();
    } catch (const CGUIException& error) {
        message = error.what();
    }
    setenv("DISPLAY", oldDisplay.c_str(), 1);
    if (!oldWayland.empty()) {
        setenv("WAYLAND_DISPLAY", oldWayland.c_str(), 1);
    }
    EXPECT_NE(message.find("video output cannot be opened"), std::string::npos) << message;
}

} // namespace
