/*
 * Touches and keys are put into a memory window as messages, handled by frame steps of a root
 * object, and compared with the handler calls they caused. The fixture builds a panel that
 * declines what it gets, holding a handling leaf A and a disabled leaf B. All of them write to one
 * shared log, so the log also shows the order in which an event climbs from an object to its
 * parent. Time comes from a fake clock that the tests move by hand. A test must drain the queue
 * before it reads the log or changes state that earlier messages depend on.
 */
#include "KitTestSupport.h"

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/FixedPoint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using KitTest::MemoryWindow;
using KitTest::TestRoot;
using Log = std::vector<std::string>;

// Records every handler call as "name:Handler"; answers handled when told to.
template <typename Base>
class Recorder : public Base {
public:
    // The log is kept by reference and shared, so calls on different objects stay in one sequence.
    // The handles flag is the fixed answer of the logged handlers.
    Recorder(CGUICompositeObject* parent, std::string name, int x, int y, int w, int h, Log& log, bool handles)
        : Base(parent, Fixed16::FromPixels(x), Fixed16::FromPixels(y), Fixed16::FromPixels(w), Fixed16::FromPixels(h)),
          m_name(std::move(name)), m_log(log), m_handles(handles) {}

    bool DoClick(int32_t, int32_t) override { return Note("Click"); }
    bool OnLongClick(int32_t, int32_t) override { return Note("LongClick"); }
    bool OnDoubleClick(int32_t, int32_t) override { return Note("DoubleClick"); }
    bool OnButtonDown(int32_t, int32_t) override { return Note("Down"); }
    bool OnButtonUp(int32_t, int32_t) override { return Note("Up"); }
    bool DoDrag(int32_t, int32_t, int32_t, int32_t) override { return Note("Drag"); }
    bool DoDragEnd(int32_t, int32_t) override { return Note("DragEnd"); }
    // The number is the kit's own key code: VkLeft is expected in the log as Key4.
    bool DoKeyDown(uint32_t key, uint32_t) override { return Note("Key" + std::to_string(key)); }
    bool DoChar(char32_t ch, uint32_t, uint32_t) override { return Note(std::string("Char") + static_cast<char>(ch)); }
    // Only user events are cast and logged. Another event type is answered false without an entry,
    // whatever m_handles says.
    bool DoUserEvent(const CGUIEvent& event) override {
        if (event.GetType() == CGUIEventType::UserEvent) {
            const auto& user = static_cast<const CGUIUserEvent&>(event);
            return Note("Gesture" + std::to_string(user.GetGestureRecord()->phase));
        }
        return false;
    }
    // Read through a public field so that a test can make the focus holder refuse, and later
    // allow, a change of focus.
    bool KeepsFocus() const override { return keepFocus; }
    bool keepFocus = false;

private:
    // The entry is written before the answer is given, so declined calls are visible too. A false
    // answer sends the event on to the parent, which is how one key can log inner:Key4 and then
    // panel:Key4.
    bool Note(const std::string& what) {
        m_log.push_back(m_name + ":" + what);
        return m_handles;
    }
    std::string m_name;
    Log& m_log;
    bool m_handles;
};

using Leaf = Recorder<CGUIObject>;
using Panel = Recorder<CGUICompositeObject>;

class EventRoutingTest : public ::testing::Test {
protected:
    // The panel starts at 0,0, so leaf positions equal window positions: A covers x 10 to 60 and B
    // x 100 to 150, both y 10 to 60. B would handle events but is disabled.
    EventRoutingTest() : world(nullptr, 200, 200), window(200, 200), input(&window), root(200, 200) {
        CGUIInputWindows::SetCurrent(&input);
        panel = new Panel(&root, "panel", 0, 0, 200, 200, log, false);
        a = new Leaf(panel, "A", 10, 10, 50, 50, log, true);
        b = new Leaf(panel, "B", 100, 10, 50, 50, log, true);
        b->Disabled = true;
    }
    // Runs frame steps until every queued message was handled (at least one step).
    void Drain() {
        // The first step runs even with an empty queue, because a long press comes from time
        // passing and not from a message. The limit of 50 further steps ends the loop if a message
        // stays pending.
        root.RunOnce();
        for (int i = 0; i < 50 && window.GetQueue().HasPending(); ++i) {
            root.RunOnce();
        }
    }

    // Members are built in this order and destroyed in reverse: input needs the window's address,
    // and root goes before the input, window and world.
    KitTest::World world;
    MemoryWindow window;
    CGUIInputWindows input;
    TestRoot root;
    Log log;
    Panel* panel = nullptr;
    Leaf* a = nullptr;
    Leaf* b = nullptr;
};

// One gesture and the log it must give. The drain callback lets a gesture handle its messages
// halfway, before it moves the clock.
struct TouchCase {
    const char* name;
    std::function<void(MemoryWindow&, FakeKitClock&, std::function<void()> drain)> touch;
    Log expected;
};

TEST_F(EventRoutingTest, OneTouchGivesTheAgreedHandlerSequence) {
    // The first cases differ in how far the pointer moves. A shift of 4,2 pixels logs a Drag yet
    // still ends in Click, while 25 pixels ends in Up and DragEnd although the release is still on
    // A. A release at 20,150 with no move between gives Up alone.
    const TouchCase cases[] = {
        {"tap", [](MemoryWindow& w, FakeKitClock&, auto) { w.Down(20, 20); w.Up(20, 20); }, {"A:Down", "A:Click"}},
        {"jitter within the tolerance is still a click",
         [](MemoryWindow& w, FakeKitClock&, auto) { w.Down(20, 20); w.Move(24, 22); w.Up(24, 22); },
         {"A:Down", "A:Drag", "A:Click"}},
        {"drag",
         [](MemoryWindow& w, FakeKitClock&, auto) { w.Down(20, 20); w.Move(45, 20); w.Up(45, 20); },
         {"A:Down", "A:Drag", "A:Up", "A:DragEnd"}},
        {"release away from the object",
         [](MemoryWindow& w, FakeKitClock&, auto) { w.Down(20, 20); w.Up(20, 150); },
         {"A:Down", "A:Up"}},
        {"long press, then release",
         [](MemoryWindow& w, FakeKitClock& c, auto drain) {
             // The press must be handled before the clock moves, or it would start at the later
             // time. The second drain then finds it held for 1000 and fires LongClick; the release
             // still gives a Click.
             w.Down(20, 20);
             drain();
             c.Advance(1000);
             drain();
             w.Up(20, 20);
         },
         {"A:Down", "A:LongClick", "A:Click"}},
        {"double click",
         [](MemoryWindow& w, FakeKitClock& c, auto drain) {
             // The second press comes 200 later and 2,1 pixels away. DoubleClick takes the place
             // of its Down, and the release adds a normal Click.
             w.Down(20, 20);
             w.Up(20, 20);
             drain();
             c.Advance(200);
             w.Down(22, 21);
             w.Up(22, 21);
         },
         {"A:Down", "A:Click", "A:DoubleClick", "A:Click"}},
        {"second press too late is no double click",
         [](MemoryWindow& w, FakeKitClock& c, auto drain) {
             // The same two taps with a gap of 600 log Down both times, so the time limit lies
             // between 200 and 600.
             w.Down(20, 20);
             w.Up(20, 20);
             drain();
             c.Advance(600);
             w.Down(20, 20);
             w.Up(20, 20);
         },
         {"A:Down", "A:Click", "A:Down", "A:Click"}},
        {"a disabled object's handlers are skipped, its parent gets the event",
         [](MemoryWindow& w, FakeKitClock&, auto) { w.Down(110, 20); w.Up(110, 20); },
         {"panel:Down", "panel:Click"}},
    };
    for (const TouchCase& c : cases) {
        log.clear();
        // A case may leave its last messages queued; the Drain after it handles them before the
        // log is compared.
        c.touch(window, world.clock, [this] { Drain(); });
        Drain();
        world.clock.Advance(2000); // no double click across cases
        EXPECT_EQ(log, c.expected) << c.name;
        // The event handler is a singleton, so a pressed object left behind would affect the next
        // case.
        EXPECT_EQ(CGUIEventHandler::GetInstance().GetPressedObject(), nullptr) << c.name;
    }
}

// The button covers x 10 to 60 and y 110 to 160 in the window, so the touch at 20,120 lies inside
// it.
TEST_F(EventRoutingTest, NothingInsideADisabledCompositeTakesTouchesOrKeys) {
    auto* group = new Panel(panel, "group", 0, 100, 100, 100, log, false);
    auto* button = new Leaf(group, "button", 10, 10, 50, 50, log, true);
    button->Focussable = true;
    // Focus is taken while the group is still enabled. The key therefore starts at a focus object
    // inside a disabled composite and must end up at the panel.
    ASSERT_TRUE(button->RequestFocus());
    group->Disabled = true;
    window.Down(20, 120);
    window.Up(20, 120);
    window.Input(KitMsgId::KeyDown, KitMsgId::VkLeft, 0);
    Drain();
    EXPECT_EQ(log, (Log{"panel:Down", "panel:Click", "panel:Key4"})) << "the enabled button fires nothing";

    log.clear();
    // Without the pause the next press could count as a double click and log DoubleClick instead
    // of Down.
    world.clock.Advance(2000);
    group->Disabled = false;
    window.Down(20, 120);
    window.Up(20, 120);
    Drain();
    EXPECT_EQ(log, (Log{"button:Down", "button:Click"}));
}

TEST_F(EventRoutingTest, InvisibleAndExcludedObjectsLetTouchesThrough) {
    // The cover contains 20,20, is added after A and would handle the touch, so a cover entry in
    // the log would betray a hit on it.
    auto* cover = new Leaf(panel, "cover", 0, 0, 100, 100, log, true);
    cover->Invisible = true;
    window.Down(20, 20);
    window.Up(20, 20);
    Drain();
    world.clock.Advance(1000);
    // Made visible again, so the second touch depends on NotHitTestable alone.
    cover->Invisible = false;
    cover->NotHitTestable = 1;
    window.Down(20, 20);
    window.Up(20, 20);
    Drain();
    EXPECT_EQ(log, (Log{"A:Down", "A:Click", "A:Down", "A:Click"}));
}

// The ok leaf covers 130 to 150 both ways, so 135,135 hits it, while 20,20 lies on A outside the
// dialog.
TEST_F(EventRoutingTest, PressesOutsideTheTopModalObjectAreDropped) {
    auto* dialog = new Panel(&root, "dialog", 120, 120, 60, 60, log, false);
    auto* ok = new Leaf(dialog, "ok", 10, 10, 20, 20, log, true);
    (void)ok;
    CGUIEventHandler::GetInstance().AddModalObject(dialog);
    window.Down(20, 20);
    window.Up(20, 20);
    window.Down(135, 135);
    window.Up(135, 135);
    Drain();
    // Removed only after the drain; otherwise the queued presses would be handled with no modal
    // object in place. The same press on A then works again.
    CGUIEventHandler::GetInstance().RemoveModalObject(dialog);
    window.Down(20, 20);
    window.Up(20, 20);
    Drain();
    EXPECT_EQ(log, (Log{"ok:Down", "ok:Click", "A:Down", "A:Click"}));
}

TEST_F(EventRoutingTest, KeysGoToTheFocusAndBubbleAndAHolderMayKeepTheFocus) {
    // This leaf declines its input, so each message passes to the panel before the next one
    // starts.
    auto* inner = new Leaf(panel, "inner", 60, 100, 20, 20, log, false);
    inner->Focussable = true;
    a->Focussable = true;
    ASSERT_TRUE(inner->RequestFocus());
    window.Input(KitMsgId::KeyDown, KitMsgId::VkLeft, 0);
    window.Input(KitMsgId::Char, '7', 0);
    Drain();
    EXPECT_EQ(log, (Log{"inner:Key4", "panel:Key4", "inner:Char7", "panel:Char7"}));

    inner->keepFocus = true;
    // A refused request returns false and leaves the focus where it was.
    EXPECT_FALSE(a->RequestFocus());
    EXPECT_TRUE(inner->IsFocussed());
    inner->keepFocus = false;
    EXPECT_TRUE(a->RequestFocus());
    b->Focussable = false;
    EXPECT_FALSE(b->RequestFocus()) << "not focussable";
}

// The message carries a pointer to the record, which must stay alive until Drain has handled it.
// Phase 2 comes back as Gesture2, and no pointer position picks the receiver.
TEST_F(EventRoutingTest, TouchGesturesGoToTheFocusObject) {
    a->Focussable = true;
    ASSERT_TRUE(a->RequestFocus());
    CGUIGestureRecord record;
    record.x = 5;
    record.phase = 2;
    window.Input(KitWindow::RegisterWindowMessage("TouchGestureMessage"), 0, reinterpret_cast<intptr_t>(&record));
    Drain();
    EXPECT_EQ(log, (Log{"A:Gesture2"}));
}

TEST_F(EventRoutingTest, DeletingThePressedObjectInItsHandlerIsSafe) {
    struct SelfDeleting : public CGUIObject {
        using CGUIObject::CGUIObject;
        // The object is gone when this returns, so the caller must not touch it afterwards even
        // though the press was answered as handled.
        bool OnButtonDown(int32_t, int32_t) override {
            delete this;
            return true;
        }
    };
    new SelfDeleting(panel, Fixed16::FromPixels(10), Fixed16::FromPixels(100), Fixed16::FromPixels(30),
                     Fixed16::FromPixels(30));
    // The move and release belong to a press whose object no longer exists. The empty log shows
    // that they do not fall through to the panel.
    window.Down(20, 110);
    window.Move(40, 110);
    window.Up(40, 110);
    Drain();
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetPressedObject(), nullptr);
    EXPECT_EQ(log, (Log{}));
}

TEST_F(EventRoutingTest, PressReleaseFlagHoldsPointerInputOff) {
    // The flag has to stay set until the drain is over, since the messages are handled there and
    // not when they are queued.
    root.SetPressReleaseFlag(true);
    window.Down(20, 20);
    window.Up(20, 20);
    Drain();
    root.SetPressReleaseFlag(false);
    EXPECT_TRUE(log.empty());
}

} // namespace
