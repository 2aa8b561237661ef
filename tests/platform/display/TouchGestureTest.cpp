// Touch fingers as the kit's gesture records: two fingers pinch (the first step is the starting
// sample), lifting one ends the gesture, a fast lifted finger flicks; and the SDL back-end turns
// SDL's finger events into the gesture messages.

#include "platform/display/SdlDisplay.h"
#include "platform/display/SdlLibrary.h"
#include "platform/display/TouchGestureTracker.h"
#include "platform/kit/CGUIException.h"
#include "platform/kit/KitWindow.h"

#include "tests/fixtures/LeakCheckPause.h"

#include "XScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using KitDisplay::TouchGestureTracker;

// phase:x,y:distance, or phase:count:value for a flick.
std::string Describe(const std::vector<CGUIGestureRecord>& records)
{
    std::string text;
    for (const CGUIGestureRecord& r : records) {
        if (!text.empty()) {
            text += " ";
        }
        text += std::to_string(r.phase) + ":";
        text += r.phase == 2 ? std::to_string(r.count) + ":" + std::to_string(r.value)
                             : std::to_string(r.x) + "," + std::to_string(r.y) + ":" + std::to_string(r.distance);
    }
    return text;
}

TEST(TouchGestureTrackerTest, TwoFingersPinchAroundTheirCentreAndLiftingOneEndsTheGesture)
{
    TouchGestureTracker touch;
    EXPECT_EQ(Describe(touch.Down(1, 100, 100, 0)), "") << "one finger is the pointer's";
    EXPECT_EQ(Describe(touch.Down(2, 200, 100, 10)), "1:150,100:100") << "the starting sample";
    EXPECT_EQ(Describe(touch.Move(2, 300, 100, 20)), "1:200,100:200");
    EXPECT_EQ(Describe(touch.Move(2, 300, 100, 30)), "") << "no change, no step";
    EXPECT_EQ(Describe(touch.Move(1, 100, 50, 40)), "1:200,75:206");
    EXPECT_EQ(Describe(touch.Up(2, 300, 100, 50)), "0:300,100:0") << "the end";
    // The finger left behind neither pinches nor flicks, however fast it went.
    EXPECT_EQ(Describe(touch.Move(1, 20, 50, 51)), "");
    EXPECT_EQ(Describe(touch.Up(1, 20, 50, 52)), "");
}

TEST(TouchGestureTrackerTest, AFingerLiftedWhileMovingFastFlicksInItsDirection)
{
    const struct {
        int32_t x, y;
        uint32_t liftMs;
        std::string records;
    } cases[] = {
        {150, 100, 110, "2:2:5000"},  // 50 px in 10 ms to the right
        {50, 100, 110, "2:4:5000"},   // left
        {100, 50, 110, "2:1:5000"},   // up
        {100, 150, 110, "2:3:5000"},  // down
        {103, 100, 110, ""},          // 300 px/s: too slow
        {150, 100, 300, ""},          // rested 200 ms before the lift
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        TouchGestureTracker touch;
        touch.Down(7, 100, 100, 0);
        touch.Move(7, 100, 100, 90);
        touch.Move(7, c.x, c.y, 100);
        EXPECT_EQ(Describe(touch.Up(7, c.x, c.y, c.liftMs)), c.records);
    }
}

// SDL's finger events, pushed into SDL's queue as a touch screen's driver would, reach the kit as
// gesture messages of the SDL window.
TEST(SdlTouchTest, FingerEventsBecomeGestureMessages)
{
    TestSupport::LeakCheckPause outsideOurCode;
    XScreen::XvfbServer server;
    std::string name;
    if (!XScreen::CanPhotograph() || !server.Start(name)) {
        GTEST_SKIP() << "no Xvfb";
    }
    setenv("DISPLAY", name.c_str(), 1);
    std::unique_ptr<KitDisplay::SdlDisplay> window;
    try {
        KitDisplay::DisplaySettings settings;
        settings.width = 200;
        settings.height = 100;
        window = std::make_unique<KitDisplay::SdlDisplay>(settings);
    } catch (const CGUIException& error) {
        GTEST_SKIP() << error.what();
    }
    const auto finger = [](uint32_t type, SDL_FingerID id, float x, float y, uint32_t ms) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.timestamp = ms;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        KitDisplay::Sdl().PushEvent(&event);
    };
    finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f, 0);
    finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f, 0);
    finger(SDL_FINGERMOTION, 2, 1.0f, 0.5f, 0);
    finger(SDL_FINGERUP, 2, 1.0f, 0.5f, 0);
    finger(SDL_FINGERUP, 1, 0.25f, 0.5f, 0);

    const uint32_t gestureMessage = KitWindow::RegisterWindowMessage("TouchGestureMessage");
    std::vector<CGUIGestureRecord> seen;
    KitMsg msg;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        if (window->GetMessage(msg, 50) && msg.message == gestureMessage) {
            seen.push_back(*reinterpret_cast<const CGUIGestureRecord*>(msg.lParam));
        }
    }
    EXPECT_EQ(Describe(seen), "1:100,50:100 1:125,50:150 0:200,50:0");
}

} // namespace
