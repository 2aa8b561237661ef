// The video control overlay on the headless display and the fake kit clock: its size and place
// over the player's area, the commands its buttons report, touches that leave a button, and the
// auto-hide that every touch re-arms and a pinned window never does.

#include "objects/periphery/VideoControlWindow.h"

#include "platform/display/HeadlessDisplay.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ObjectsTest::kPx;

class RecordingVideoSink final : public VideoCommandSinkAbs {
public:
    void OnVideoCommand(uint32_t commandId) override { commands.push_back(commandId); }
    std::vector<uint32_t> commands;
};

class VideoControlWindowTest : public testing::Test {
protected:
    // The members are built in the order they are declared, so the display exists before the clock
    // world, the input windows and the root that take it. The input is made current before the
    // window is created. The three kinds become the commands 1040, 1042 and 1043 in that order.
    VideoControlWindowTest() : display(640, 480), world(&display, 640, 480), input(&display), root(640, 480)
    {
        CGUIInputWindows::SetCurrent(&input);
        area = new CGUICompositeObject(&root, 0, 0, 640 * kPx, 480 * kPx);
        window = new VideoControlWindow(area, &sink, 3);
        for (int kind : {0, 1, 2}) {
            window->AddButton(kind);
        }
        Steps();
    }
    // The root is emptied here, in the destructor body, while the sink still exists. The sink is
    // declared after the root and so goes first, and the window was given its address.
    ~VideoControlWindowTest() override { root.DeleteAllObjects(); }

    void Steps()
    {
        // One round can queue further work, so rounds go on until the display has nothing pending.
        // The limit of 100 ends the loop if the queue never runs dry.
        for (int i = 0; i < 100; ++i) {
            root.RunOnce();
            if (!display.GetQueue().HasPending()) {
                break;
            }
        }
    }
    void RunFor(uint32_t ms)
    {
        // Time passes in slices of 100 ms with the queue drained after each, so timers meet the
        // clock on the way and not in one jump. A span that is no multiple of 100 is rounded up:
        // 250 runs 300 ms.
        for (uint32_t t = 0; t < ms; t += 100) {
            world.clock.Advance(100);
            Steps();
        }
    }
    // The centre of button i on the screen when the window is shown over the 640 x 480 area.
    static int ButtonX(int i) { return 210 + 10 + i * 70 + 30; }
    static constexpr int kButtonY = 366 + 40 + 30;

    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    RecordingVideoSink sink;
    CGUICompositeObject* area = nullptr;
    VideoControlWindow* window = nullptr;
};

} // namespace

TEST_F(VideoControlWindowTest, ThreeButtonsMakeAWindowCentredAboveTheBottomOfTheArea)
{
    // Three buttons of 60 with gaps and borders of 10 give 10 + 3 * 60 + 2 * 10 + 10 = 220 pixels.
    // Centred in 640 the left edge is (640 - 220) / 2 = 210, and 366 + 110 leaves 4 pixels below
    // the window.
    EXPECT_TRUE(window->Invisible);
    EXPECT_EQ(window->GetWidth(), 220 * kPx);
    EXPECT_EQ(window->GetHeight(), 110 * kPx);
    window->Show(true, false);
    EXPECT_EQ(window->GetRelXPos(), 210 * kPx);
    EXPECT_EQ(window->GetRelYPos(), 366 * kPx);
    EXPECT_FALSE(window->Invisible);
    struct Case {
        std::size_t index;
        uint32_t command;
        int32_t x;
    };
    const Case cases[] = {{0, 1040, 10}, {1, 1042, 80}, {2, 1043, 150}};
    for (const Case& c : cases) {
        EXPECT_EQ(window->GetButton(c.index).GetCommandId(), c.command);
        EXPECT_EQ(window->GetButton(c.index).GetRect(), CGUIRect::FromSize(c.x * kPx, 40 * kPx, 60 * kPx, 60 * kPx));
    }
}

TEST_F(VideoControlWindowTest, OnlyAReleaseOnTheButtonItsTouchPressedReportsTheCommand)
{
    window->Show(true, false);
    Steps();
    display.TouchDown(ButtonX(1), kButtonY);
    Steps();
    EXPECT_TRUE(window->GetButton(1).IsPressed());
    display.TouchUp(ButtonX(1), kButtonY);
    Steps();
    EXPECT_EQ(sink.commands, (std::vector<uint32_t>{1042}));
    EXPECT_FALSE(window->GetButton(1).IsPressed());

    // Down on a button, off it, up on another: no command.
    display.TouchDown(ButtonX(0), kButtonY);
    Steps();
    // Button 0 is centred at 250 and ends at 280. 45 pixels on, the finger is at 295, past the gap
    // and already over button 1, which starts at 290.
    display.TouchMove(ButtonX(0) + 45, kButtonY);
    Steps();
    EXPECT_FALSE(window->GetButton(0).IsPressed()) << "leaving the button releases it";
    display.TouchMove(ButtonX(2), kButtonY);
    Steps();
    display.TouchUp(ButtonX(2), kButtonY);
    Steps();
    EXPECT_EQ(sink.commands.size(), 1u);
}

TEST_F(VideoControlWindowTest, TheWindowHidesFourSecondsAfterItsLastTouchUnlessPinned)
{
    window->Show(true, false);
    // Touches come at 3, 6 and 9 seconds, each within four seconds of the one before. After the
    // last, 3500 ms are too short to hide the window, and 600 more make 4100.
    RunFor(3000);
    display.TouchDown(ButtonX(0), 366 + 10); // the top bar
    Steps();
    RunFor(3000);
    display.TouchMove(ButtonX(0) + 100, 366 + 10);
    Steps();
    RunFor(3000);
    display.TouchUp(ButtonX(0) + 100, 366 + 10);
    Steps();
    RunFor(3500);
    EXPECT_TRUE(window->IsShown()) << "every touch re-arms the four seconds";
    RunFor(600);
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(window->Invisible);
    EXPECT_FALSE(window->IsAutoHideArmed());

    window->Show(true, true);
    RunFor(10000);
    EXPECT_TRUE(window->IsShown()) << "pinned";
    window->Show(false, false);
    EXPECT_TRUE(window->Invisible);
}

TEST_F(VideoControlWindowTest, PressedButtonsDrawTheirPressedImage)
{
    window->Show(true, true);
    Steps();
    // The point lies 5 pixels inside the button's top left corner, since a button reaches 30 from
    // its centre. Its released colour is sampled and compared, so no particular colour is assumed.
    const uint32_t released = display.GetPixel(ButtonX(0) - 25, kButtonY - 25);
    display.TouchDown(ButtonX(0), kButtonY);
    Steps();
    EXPECT_EQ(window->GetButton(0).GetBitmap(), 144);
    EXPECT_NE(display.GetPixel(ButtonX(0) - 25, kButtonY - 25), released);
    display.TouchUp(ButtonX(0), kButtonY);
    Steps();
    EXPECT_EQ(window->GetButton(0).GetBitmap(), 137);
    EXPECT_EQ(display.GetPixel(ButtonX(0) - 25, kButtonY - 25), released);
}
