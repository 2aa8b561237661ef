/*
 * Turns window messages into kit events at faked ticks, passes them through the gesture detector
 * and checks which event type comes out. Message filters an event made from a message, while Idle
 * filters a null event, which is how a held press can become a long press with no new input. Both
 * use the detector that Detector() makes, so a test has to call that first. The kit, the host and
 * the clock override live in the fixture and outlast the detector that refers to them.
 */
#include "PumpFakes.h"

#include "gui/GestureDetector.h"
#include "platform/kit/CGUIInputWindows.h"
#include "platform/os/Tick.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Times in the tests are offsets from this tick, so "at 1500" means tick 101500.
constexpr uint32_t kStart = 100000;

// Kit events made by the kit's own translation of window messages at given ticks, then filtered.
class GestureDetectorTest : public ::testing::Test {
protected:
    GestureDetectorTest() : host(log) { Os::SetFakeTick(kStart); }

    // Each call replaces the detector, so no half-finished gesture carries over from one case to
    // the next.
    JX::GestureDetector& Detector(uint32_t doubleClickMs = 500, uint32_t longPressMs = 500)
    {
        detector = std::make_unique<JX::GestureDetector>(kit, host, JX::GestureDetector::Times{doubleClickMs, longPressMs});
        return *detector;
    }

    // The type that reaches the kit, or none.
    std::optional<CGUIEventType> Message(uint32_t at, uint32_t message, int32_t x, int32_t y, bool button = true)
    {
        Os::SetFakeTick(kStart + at);
        KitMsg msg;
        msg.message = message;
        msg.lParam = KitMsgId::MakePointParam(x, y);
        msg.wParam = button ? KitMsgId::LeftButtonFlag : 0;
        msg.time = kStart + at;
        // Makes the kit forget the previous click, so that a double click seen by a test is the
        // detector's own work.
        if (message == KitMsgId::LButtonDown) {
            kit.ClearLastClick();
        }
        return TypeOf(detector->Filter(kit.MakeEvent(msg)));
    }
    // A fetch without a message at that tick.
    std::optional<CGUIEventType> Idle(uint32_t at)
    {
        Os::SetFakeTick(kStart + at);
        return TypeOf(detector->Filter(nullptr));
    }
    static std::optional<CGUIEventType> TypeOf(const std::unique_ptr<CGUIEvent>& event)
    {
        return event ? std::optional<CGUIEventType>(event->GetType()) : std::nullopt;
    }

    Os::TickOverrideScope tickScope;
    GuiTest::Log log;
    GuiTest::FakeHost host;
    CGUIInputWindows kit{nullptr};
    std::unique_ptr<JX::GestureDetector> detector;
};

TEST_F(GestureDetectorTest, ASecondPressWithinTheTimeAndUnder20PxIsOneDoubleClick)
{
    struct Case {
        int32_t dx;
        uint32_t secondPressAt;
        std::optional<CGUIEventType> second;
    };
    // Both limits show here: 19 px still counts and 20 px does not, and a second press after 700
    // ms is too late for the 600 ms given below.
    const Case cases[] = {
        {5, 300, CGUIEventType::DoubleClick},
        {19, 300, CGUIEventType::DoubleClick},
        {20, 300, CGUIEventType::LeftButtonDown},
        {5, 700, CGUIEventType::LeftButtonDown}, // beyond the project's 600 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " px at " << c.secondPressAt << " ms");
        Detector(600, 900);
        EXPECT_EQ(Message(0, KitMsgId::LButtonDown, 100, 100), CGUIEventType::LeftButtonDown);
        EXPECT_EQ(Message(100, KitMsgId::LButtonUp, 100, 100), CGUIEventType::LeftButtonUp);
        EXPECT_EQ(Message(c.secondPressAt, KitMsgId::LButtonDown, 100 + c.dx, 100), c.second);
        // The release passes as a normal one, whether the second press became a double click or
        // not.
        EXPECT_EQ(Message(c.secondPressAt + 50, KitMsgId::LButtonUp, 100 + c.dx, 100), CGUIEventType::LeftButtonUp);
        Os::SetFakeTick(kStart + 10000);
    }
}

TEST_F(GestureDetectorTest, AHeldPressGivesExactlyOneLongPressAtTheProjectsTime)
{
    Detector(500, 1500);
    EXPECT_EQ(Message(0, KitMsgId::LButtonDown, 50, 50), CGUIEventType::LeftButtonDown);
    EXPECT_EQ(Idle(900), std::nullopt);
    // The kit's own long press after 1000 ms never passes; the button stays held for the project's.
    kit.LeftButtonDown = false;
    // Imitates the kit, which clears its button state when it raises its own long press. The
    // detector must swallow that event and set the state back, or the hold would be lost before
    // 1500 ms.
    EXPECT_EQ(TypeOf(detector->Filter(std::make_unique<CGUIMouseEvent>(CGUIEventType::LongPress, 50, 50, true))),
              std::nullopt);
    EXPECT_TRUE(kit.LeftButtonDown);
    EXPECT_EQ(Idle(1499), std::nullopt);
    // The limit is inclusive: nothing at 1499, the event at 1500, and no repeat while the button
    // stays down.
    EXPECT_EQ(Idle(1500), CGUIEventType::LongPress);
    EXPECT_EQ(Idle(1600), std::nullopt);
    EXPECT_EQ(Idle(3000), std::nullopt);
    EXPECT_EQ(Message(3100, KitMsgId::LButtonUp, 50, 50), CGUIEventType::LeftButtonUp);
    // A new hold gives a new one.
    EXPECT_EQ(Message(5000, KitMsgId::LButtonDown, 50, 50), CGUIEventType::LeftButtonDown);
    // Held for 6600 - 5000 = 1600 ms, so the release before had armed the detector again.
    EXPECT_EQ(Idle(6600), CGUIEventType::LongPress);
}

TEST_F(GestureDetectorTest, AHoldThatMoved20PxGivesNoLongPress)
{
    Detector(500, 500);
    Message(0, KitMsgId::LButtonDown, 50, 50);
    // The move from x = 50 to 70 is exactly 20 px. It still reaches the kit as a move, but ends
    // the chance of a long press for this hold.
    EXPECT_EQ(Message(100, KitMsgId::MouseMove, 70, 50), CGUIEventType::MouseMoveWithButton);
    EXPECT_EQ(Idle(600), std::nullopt);
    EXPECT_EQ(Idle(1200), std::nullopt);
}

TEST_F(GestureDetectorTest, APressRepeatedWithoutReleaseWithinTheDoubleClickTimeIsDropped)
{
    // The long-press time is set far beyond the test, so it can't influence the result.
    Detector(500, 5000);
    EXPECT_EQ(Message(0, KitMsgId::LButtonDown, 50, 50), CGUIEventType::LeftButtonDown);
    EXPECT_EQ(Message(200, KitMsgId::LButtonDown, 50, 50), std::nullopt);
}

TEST_F(GestureDetectorTest, PointerPositionValuesAndUserActivity)
{
    Detector();
    Message(0, KitMsgId::MouseMove, 10, 20, false); // a move without a button: neither
    EXPECT_TRUE(host.positions.empty());
    EXPECT_EQ(host.activity, 0);
    Message(100, KitMsgId::LButtonDown, 30, 40);
    Message(200, KitMsgId::LButtonUp, 30, 40);
    // The press reports its point and the release reports -1, -1 in place of a position.
    EXPECT_EQ(host.positions, (std::vector<std::pair<int32_t, int32_t>>{{30, 40}, {-1, -1}}));
    EXPECT_EQ(host.activity, 2);
}

} // namespace
