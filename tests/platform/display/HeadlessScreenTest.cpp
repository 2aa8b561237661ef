/*
 * Runs the demo screen on an in-memory display, feeds it touches and keys, and checks the pixels,
 * the logged events and the areas copied. Input goes into the display's queue, the root's frame
 * steps take it out and hand it to the objects, and changed areas are drawn back to the display.
 * Time comes from an injected clock that the tests move by hand, so long presses, double clicks
 * and timers need no waiting. The later tests do without the screen: they cover waking a blocked
 * loop from another thread, waiting while the tick stands still, and choosing the display backend.
 */
#include "DemoScreen.h"

#include "platform/display/DisplayWindow.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/Tick.h"

#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using namespace DisplayTest;
using Log = std::vector<std::string>;

// The member order is a dependency order: world, input and root are built after the display, and
// the screen comes last because it uses the root, the log and a font from the world. Destruction
// runs the other way round.
class HeadlessScreenTest : public ::testing::Test {
protected:
    HeadlessScreenTest()
        : display(320, 240), world(&display, 320, 240), input(&display), root(320, 240), screen(root, log) {
        // Made current before the first frame step, since the loop takes its input from the
        // current input windows.
        CGUIInputWindows::SetCurrent(&input);
        root.Invalidate();
        Steps();
    }
    // Frame steps until the input is handled and the screen is current.
    void Steps() {
        // The first step runs unconditionally, so that a redraw takes place even when no input is
        // waiting. The limit of 100 keeps a queue that never empties from hanging the test.
        root.RunOnce();
        for (int i = 0; i < 100 && display.GetQueue().HasPending(); ++i) {
            root.RunOnce();
        }
    }
    void Tap(int x, int y) {
        display.TouchDown(x, y);
        display.TouchUp(x, y);
        Steps();
        // Puts a second between taps, so that the next one is not taken as the second half of a
        // double click.
        world.clock.Advance(1000);
    }

    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    Log log;
    DemoScreen screen;
};

TEST_F(HeadlessScreenTest, TheScreenIsShownWithItsColoursPictureAndText) {
    EXPECT_EQ(display.GetPixel(5, 230), 0xFF204060u) << "panel";
    // The picture covers 20..84 by 60..124, so its centre is (20 + 32, 60 + 32).
    EXPECT_EQ(display.GetPixel(52, 92), 0xFFFFD000u) << "opaque centre of the picture";
    // The picture's translucent blue corner over the panel colour.
    EXPECT_TRUE(KitTest::Near(display.GetPixel(21, 61), 0xFF1020B0u, 3)) << std::hex << display.GetPixel(21, 61);
    int ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 100; x < 220; ++x) {
            // Counts pure white pixels; softened glyph edges have other colours and are left out,
            // hence a lower bound instead of an exact number.
            ink += display.GetPixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 50) << "the title is drawn in the middle of its bar";
    EXPECT_EQ(display.GetPixel(5, 5), 0xFF102030u);
    // The knob is 20 pixels wide and starts at the slider's left edge 20, so at the minimum its
    // centre is x = 30.
    EXPECT_EQ(display.GetPixel(30, 195), 0xFF404040u) << "slider knob at the minimum";
}

TEST_F(HeadlessScreenTest, TouchSequencesReachTheButton) {
    Tap(250, 80);
    EXPECT_EQ(log, (Log{"Down", "Click"}));
    log.clear();
    // A move of 30 pixels turns the touch into a drag although it ends inside the button: Up and
    // DragEnd come instead of Click.
    display.TouchDown(250, 80);
    display.TouchMove(280, 80);
    display.TouchUp(280, 80);
    Steps();
    EXPECT_EQ(log, (Log{"Down", "Drag", "Up", "DragEnd"}));
    log.clear();
    world.clock.Advance(1000);
    display.TouchDown(250, 80);
    // The press has to be handled before the clock moves, so that the second that follows counts
    // as holding time. The release still gives a Click after the LongClick.
    Steps();
    world.clock.Advance(1000);
    Steps();
    display.TouchUp(250, 80);
    Steps();
    EXPECT_EQ(log, (Log{"Down", "LongClick", "Click"}));
    log.clear();
    world.clock.Advance(1000);
    display.TouchDown(250, 80);
    display.TouchUp(250, 80);
    // No time passes between the taps and they lie one pixel apart, so the second press arrives as
    // DoubleClick in place of a second Down.
    display.TouchDown(251, 81);
    display.TouchUp(251, 81);
    Steps();
    EXPECT_EQ(log, (Log{"Down", "Click", "DoubleClick", "Click"}));
}

TEST_F(HeadlessScreenTest, FocusTakesKeysAndAModalObjectBlocksTheRest) {
    ASSERT_TRUE(screen.button->RequestFocus());
    display.KeyDown(KitMsgId::VkDown);
    Steps();
    EXPECT_EQ(log, (Log{"Key13"}));
    log.clear();
    // The title covers y = 0 to 40, so the tap at y = 80 misses it. The event handler is shared,
    // so the modal object is taken off again before the test goes on.
    CGUIEventHandler::GetInstance().AddModalObject(screen.title);
    Tap(250, 80);
    EXPECT_TRUE(log.empty()) << "the button lies outside the modal object";
    display.KeyDown(KitMsgId::VkUp);
    Steps();
    EXPECT_TRUE(log.empty()) << "keys go to the modal object while the focus is outside it";
    CGUIEventHandler::GetInstance().RemoveModalObject(screen.title);
    Tap(250, 80);
    EXPECT_EQ(log, (Log{"Down", "Click"}));
}

// The slider spans x = 20 to 300 with a knob 20 wide, so the knob's centre travels from 30 to 290.
// At 160 it has covered 130 of 260 pixels, which is the value 50 on the scale up to 100.
TEST_F(HeadlessScreenTest, DraggingTheSliderRedrawsOnlyWhatChanged) {
    display.TouchDown(30, 195);
    display.TouchMove(160, 195);
    Steps();
    display.TouchUp(160, 195);
    Steps();
    EXPECT_EQ(screen.slider->GetValue(), 50);
    EXPECT_EQ(display.GetPixel(160, 195), 0xFF404040u) << "knob moved under the finger";
    EXPECT_EQ(display.GetPixel(30, 195), 0xFF204060u) << "old knob place shows the panel again";

    // A new value for the text only: just its rectangle is copied.
    const uint64_t before = display.GetPresentedPixels();
    screen.value->SetText("77");
    Steps();
    EXPECT_EQ(display.GetPresentedPixels() - before, 100u * 30u);
    ASSERT_EQ(display.GetLastPresentedRects().size(), 1u);
    EXPECT_EQ(display.GetLastPresentedRects()[0].x, 200);
    EXPECT_EQ(display.GetLastPresentedRects()[0].y, 120);
}

TEST_F(HeadlessScreenTest, TimersFireAtTheirPeriodsUnderTheInjectedClock) {
    struct Blink : CGUIAnimatable {
        void DoAnimate() override { ++count; }
        int count = 0;
    } blink;
    blink.StartAnimationTimer(500);
    // 20 steps of 100 ms make 2000 ms, so a period of 500 fires 4 times. The last firing falls on
    // the final step, which leaves the whole 500 ms as idle time.
    for (int i = 0; i < 20; ++i) {
        world.clock.Advance(100);
        root.RunOnce();
    }
    EXPECT_EQ(blink.count, 4);
    EXPECT_EQ(root.GetIdleTime(), 500u) << "the wait ends in time for the next blink";
}

TEST_F(HeadlessScreenTest, PicturesCanBeSavedAsPng) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(display.SavePng((dir / "screen.png").string()));
    std::string reason;
    auto bytes = CGUIResourceFileHandler::GetInstance().Read((dir / "screen.png").string(), reason);
    ASSERT_TRUE(bytes);
    const KitDecodedImage image = KitImageDecoder::Decode(bytes->data(), bytes->size());
    EXPECT_EQ(image.width, 320);
    // Pixels are stored row by row, so 230 * 320 + 5 is the panel point (5, 230). The decoder's
    // colours are premultiplied with alpha and have to be converted back before comparing.
    EXPECT_EQ(eGML_Pixel::Unpremultiply(image.pixels[230 * 320 + 5]), 0xFF204060u);
}

// A real wait: the GUI thread blocks in the input medium until another thread's command wakes it.
TEST(HeadlessDisplayTest, ACommandFromAnotherThreadWakesABlockedGuiLoop) {
    // No World is built here, so the shared singletons are reset by hand, both before the test and
    // at its end.
    KitTest::World::ResetSingletons();
    KitDisplay::HeadlessDisplay display(64, 64);
    CGUIInputWindows input(&display);
    CGUIInputWindows::SetCurrent(&input);
    KitTest::TestRoot root(64, 64);
    struct Stop : CGUICommand {
        void Do() override {
            ranOn = std::this_thread::get_id();
            CGUI::GetInstance()->Quit();
        }
        std::thread::id ranOn;
    };
    auto* stop = new Stop();
    // Holds a reference of its own, so that stop can still be read after the handler has run and
    // released the command.
    CGUICommandPtr keep(stop);
    std::atomic<bool> looping{false};
    std::thread poster([&] {
        // The poster holds back until the GUI thread is about to enter its loop, so the command is
        // not queued during the set-up.
        while (!looping.load()) {
            std::this_thread::yield();
        }
        CGUICommandHandler::GetInstance().AddCommand(keep);
    });
    int steps = 0;
    looping = true;
    // Quit makes RunOnce return false and ends the loop. The limit of 1000 steps turns a missed
    // command into a failed check if the loop keeps turning.
    while (root.RunOnce() && steps < 1000) {
        ++steps;
    }
    poster.join();
    EXPECT_LT(steps, 1000);
    // The command was posted by the other thread but has to run on the one that drives the loop.
    EXPECT_EQ(stop->ranOn, std::this_thread::get_id());
    // Cleared while input still exists, so the static pointer does not outlive the local object.
    CGUIInputWindows::SetCurrent(nullptr);
    KitTest::World::ResetSingletons();
}

// With the tick frozen at 500, a deadline measured by it would not be reached; the 20 ms have to
// run out in real time. In the second half a timer with period 0 is due at once, and its id 7
// comes back in wParam.
TEST(HeadlessDisplayTest, AWaitEndsInRealTimeWhenTheSystemTickStandsStill) {
    Os::TickOverrideScope scope;
    Os::SetFakeTick(500);
    KitDisplay::HeadlessDisplay display(8, 8);
    KitMsg msg;
    EXPECT_FALSE(display.GetMessage(msg, 20)) << "returns although the tick never moves";
    display.SetBlockingWaits(false);
    display.SetTimer(7, 0);
    ASSERT_TRUE(display.GetMessage(msg, 1000));
    EXPECT_EQ(msg.message, KitMsgId::Timer);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST(DisplayChoiceTest, SettingThenEnvironmentThenWhatTheMachineOffers) {
    // These keep the two variables' values and put them back at the end, because the loop
    // overwrites the process environment.
    const TestSupport::ScopedEnv savedBackend("HMI_DISPLAY");
    const TestSupport::ScopedEnv savedX("DISPLAY");
    using KitDisplay::Backend;
    struct Case {
        Backend setting;
        const char* environment; // null: unset
        const char* xDisplay;    // null: unset
        bool fullscreen;
        Backend chosen;
    };
    // An explicit setting wins over HMI_DISPLAY, and that wins over the automatic choice. An
    // unknown name such as "bogus" is passed over, "X11" is accepted in capitals, and an empty
    // DISPLAY counts like a missing one.
    const Case cases[] = {
        {Backend::Auto, nullptr, ":5", false, Backend::X11},
        {Backend::Auto, nullptr, ":5", true, Backend::Sdl},   // SDL scales a fullscreen GUI
        {Backend::Auto, nullptr, nullptr, false, Backend::Sdl}, // a console: KMS/DRM through SDL
        {Backend::Auto, nullptr, "", false, Backend::Sdl},
        {Backend::Auto, "headless", ":5", false, Backend::Headless},
        {Backend::Auto, "sdl", ":5", false, Backend::Sdl},
        {Backend::Auto, "X11", nullptr, false, Backend::X11},
        {Backend::Auto, "bogus", ":5", false, Backend::X11},
        {Backend::Sdl, "headless", ":5", false, Backend::Sdl},
        {Backend::X11, "sdl", ":5", true, Backend::X11},
    };
    for (const Case& c : cases) {
        // Null removes the variable, so a value from the previous row cannot leak into this one;
        // an empty string stays a case of its own.
        c.environment != nullptr ? setenv("HMI_DISPLAY", c.environment, 1) : unsetenv("HMI_DISPLAY");
        c.xDisplay != nullptr ? setenv("DISPLAY", c.xDisplay, 1) : unsetenv("DISPLAY");
        KitDisplay::DisplaySettings settings;
        settings.backend = c.setting;
        settings.fullscreen = c.fullscreen;
        EXPECT_EQ(KitDisplay::ChooseBackend(settings), c.chosen)
            << (c.environment ? c.environment : "-") << " " << (c.xDisplay ? c.xDisplay : "-") << " " << c.fullscreen;
    }
    // Default settings leave the choice to the environment, so CreateDisplay has to follow it as
    // ChooseBackend does, and no real screen is needed.
    setenv("HMI_DISPLAY", "headless", 1);
    auto display = KitDisplay::CreateDisplay(KitDisplay::DisplaySettings{});
    EXPECT_EQ(display->GetBackend(), Backend::Headless);
}

} // namespace
