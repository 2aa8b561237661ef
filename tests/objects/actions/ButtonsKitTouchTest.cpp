// Touches through the kit's input routing onto a clickable object: the events the kit delivers
// for one touch (platform/kit/README.md) run each action exactly as often as the touch mode says.

#include "objects/actions/ClickableObjectBase.h"
#include "project/ControlDefaults.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using KitTest::MemoryWindow;

// One touch as a script. It gets the window to touch, the clock to move and a function that lets
// the kit handle what is waiting.
struct KitTouchCase {
    const char* what;
    uint8_t touchByte;
    bool pressAction;
    std::function<void(MemoryWindow&, FakeKitClock&, const std::function<void()>&)> touch;
    int presses;
    int releases;
};

// Down and up are put in together, without letting the kit run in between; the caller decides when
// they are handled.
void KitTap(MemoryWindow& window, int x, int y)
{
    window.Down(x, y);
    window.Up(x, y);
}

TEST(ButtonsKitTouchTest, KitEventsOfOneTouchRunTheActionsOfTheTouchMode)
{
    const KitTouchCase cases[] = {
        {"tap", 1, true, [](MemoryWindow& w, FakeKitClock&, const auto&) { KitTap(w, 20, 20); }, 1, 1},
        {"dragged off, release only", 1, false,
         [](MemoryWindow& w, FakeKitClock&, const auto&) {
             // 150,150 is outside the object but still inside the 200 by 200 window, so the kit
             // has a position to deliver.
             w.Down(20, 20);
             w.Move(150, 150);
             w.Up(150, 150);
         },
         0, 0},
        {"dragged off, press and release pair", 1, true,
         [](MemoryWindow& w, FakeKitClock&, const auto&) {
             w.Down(20, 20);
             w.Move(150, 150);
             w.Up(150, 150);
         },
         1, 1},
        {"long mode, long press", 2, true,
         [](MemoryWindow& w, FakeKitClock& c, const auto& drain) {
             w.Down(20, 20);
             // The press has to be handled before the clock moves, or there would be no held
             // object for the long press. The second pass delivers the long press before the
             // finger goes up.
             drain();
             c.Advance(1000);
             drain();
             w.Up(20, 20);
         },
         1, 1},
        {"long mode, short tap", 2, true, [](MemoryWindow& w, FakeKitClock&, const auto&) { KitTap(w, 20, 20); }, 0, 0},
        {"double mode, double tap", 3, true,
         [](MemoryWindow& w, FakeKitClock& c, const auto& drain) {
             KitTap(w, 20, 20);
             drain();
             // The first tap is handled, then the second follows 200 ms later and one pixel away,
             // which must still count as a double tap.
             c.Advance(200);
             KitTap(w, 21, 21);
         },
         1, 1},
        {"double mode, single tap", 3, true, [](MemoryWindow& w, FakeKitClock&, const auto&) { KitTap(w, 20, 20); }, 0,
         0},
    };
    for (const KitTouchCase& c : cases) {
        // Each case gets its own world, clock and window, so a tap of one case cannot join with
        // the next into a double tap.
        ObjectsTest::TagTable tags;
        ObjectsTest::DirectBinder binder;
        KitTest::World world(nullptr, 200, 200);
        MemoryWindow window(200, 200);
        CGUIInputWindows input(&window);
        CGUIInputWindows::SetCurrent(&input);
        KitTest::TestRoot root(200, 200);
        ObjectHeader header;
        header.typeId = 2000;
        header.left = 10;
        header.top = 10;
        header.right = 60;
        header.bottom = 40;
        header.touchByte = c.touchByte;
        auto* object = new ClickableObjectBase(&root, &binder, header, nullptr, ControlDefaults{}, false);
        int presses = 0;
        int releases = 0;
        if (c.pressAction) {
            object->SetPressAction(std::make_unique<ButtonsTest::CountingAction>(presses));
        }
        object->SetReleaseAction(std::make_unique<ButtonsTest::CountingAction>(releases));
        // The root runs at least once, so that a long press is found even with no input waiting.
        // The limit of 50 turns a queue that does not empty into a failed check instead of an
        // endless loop.
        const auto drain = [&] {
            root.RunOnce();
            for (int i = 0; i < 50 && window.GetQueue().HasPending(); ++i) {
                root.RunOnce();
            }
        };
        c.touch(window, world.clock, drain);
        // Scripts such as the plain tap only put events in, so they are handled here before the
        // counts are compared.
        drain();
        EXPECT_EQ(presses, c.presses) << c.what;
        EXPECT_EQ(releases, c.releases) << c.what;
        EXPECT_FALSE(object->IsHeld()) << c.what;
    }
}

} // namespace
