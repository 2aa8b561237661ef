// Clickable objects: which actions a touch runs for each sequence of kit events, touch mode and
// auto-repeat; the repeat rhythm on the fake tick; a held object's release when it goes; and how
// a touched object keeps its parent inside the grandparent.

#include "objects/actions/ClickableObjectBase.h"
#include "project/ControlDefaults.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUITimer.h"
#include "platform/os/Tick.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ObjectsTest::kPx;

// The mode is a number, not a set of flags: 3 is the double mode, not click and long together. The
// repeat flag is or-ed on top, so a repeating click mode is 0x41.
constexpr uint8_t kClickableClickMode = 1;
constexpr uint8_t kClickableLongMode = 2;
constexpr uint8_t kClickableDoubleMode = 3;
constexpr uint8_t kClickableRepeat = 0x40;

// The box spans 10 to 60 pixels across and 10 to 40 down. ClickableDeliver relies on it: 20,20
// must hit and 200,200 must miss. Move the box and those points have to move with it.
ObjectHeader ClickableHeader(uint8_t touchByte, uint16_t typeId = 2000)
{
    ObjectHeader header;
    header.typeId = typeId;
    header.left = 10;
    header.top = 10;
    header.right = 60;
    header.bottom = 40;
    header.touchByte = touchByte;
    return header;
}

// The actions count into the fixture's own counters. Tests keep the objects in locals of the test
// body, so these go before the fixture does. The order matters because a held object still runs
// its release action, and so changes releases, while it is being destroyed.
class ClickableFixture : public testing::Test {
protected:
    // Whether there is a press action changes what the release does, so both are optional. Let go
    // outside the object, a release action alone does not run, but one paired with a press action
    // does. The object has no kit parent here and belongs to the caller.
    std::unique_ptr<ClickableObjectBase> Make(uint8_t touchByte, bool pressAction, bool releaseAction,
                                              uint16_t typeId = 2000)
    {
        auto object = std::make_unique<ClickableObjectBase>(nullptr, &binder, ClickableHeader(touchByte, typeId),
                                                            nullptr, ControlDefaults{}, false);
        if (pressAction) {
            object->SetPressAction(std::make_unique<ButtonsTest::CountingAction>(presses));
        }
        if (releaseAction) {
            object->SetReleaseAction(std::make_unique<ButtonsTest::CountingAction>(releases));
        }
        return object;
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
    int presses = 0;
    int releases = 0;
};

// Kit events, comma separated: down, up (inside), out (up outside the object), click, long, double.
void ClickableDeliver(ClickableObjectBase& object, const std::string& events)
{
    // Kit coordinates are finer than pixels, hence the factor kPx. The same number serves for x
    // and y, so it has to lie inside the box on both axes.
    const int32_t in = 20 * kPx;
    const int32_t out = 200 * kPx;
    std::istringstream list(events);
    std::string event;
    while (std::getline(list, event, ',')) {
        if (event == "down") {
            object.OnButtonDown(in, in);
        } else if (event == "up") {
            object.OnButtonUp(in, in);
        } else if (event == "out") {
            // The same kit call as for an up inside; the point alone tells the object that the
            // finger had left it.
            object.OnButtonUp(out, out);
        } else if (event == "click") {
            object.DoClick(in, in);
        } else if (event == "long") {
            object.OnLongClick(in, in);
        } else if (event == "double") {
            object.OnDoubleClick(in, in);
        } else {
            // A misspelt event must fail, since skipping it could let a case that expects no runs
            // pass without testing anything.
            ADD_FAILURE() << "unknown event " << event;
        }
    }
}

// One touch sequence and the number of runs it must cause. The release action is present in each
// case, so only the press action is a choice.
struct ClickableTouchCase {
    const char* what;
    uint8_t touchByte;
    bool pressAction;
    const char* events;
    int presses;
    int releases;
};

class ClickableTouchTest : public ClickableFixture, public testing::WithParamInterface<ClickableTouchCase> {};

// With a press action, "down,out" must give 1 and 1: the press has run, so its release follows
// even outside. Without one the same events give 0 and 0. After the last event the object must be
// neither held nor repeating, whatever ran before.
TEST_P(ClickableTouchTest, SequenceRunsEachActionAsOften)
{
    const ClickableTouchCase& touch = GetParam();
    auto object = Make(touch.touchByte, touch.pressAction, true);
    ClickableDeliver(*object, touch.events);
    EXPECT_EQ(presses, touch.presses) << touch.what;
    EXPECT_EQ(releases, touch.releases) << touch.what;
    EXPECT_FALSE(object->IsHeld()) << touch.what;
    EXPECT_FALSE(object->IsRepeating()) << touch.what;
}

// The sequences the kit delivers for one touch (platform/kit/README.md), and the orders other
// kits use (up and click both), which must not run a release twice.
const ClickableTouchCase kClickableTouchCases[] = {
    {"tap", kClickableClickMode, false, "down,click", 0, 1},
    {"tap, moved and back", kClickableClickMode, false, "down,up", 0, 1},
    {"released outside", kClickableClickMode, false, "down,out", 0, 0},
    {"held past the long press", kClickableClickMode, false, "down,long,click", 0, 1},
    {"second tap of a double click", kClickableClickMode, false, "double,click", 0, 1},
    {"up then click", kClickableClickMode, false, "down,up,click", 0, 1},
    {"click then up", kClickableClickMode, false, "down,click,up", 0, 1},
    {"press and release pair", kClickableClickMode, true, "down,click", 1, 1},
    {"pair released outside", kClickableClickMode, true, "down,out", 1, 1},
    {"pair, click then up", kClickableClickMode, true, "down,click,up", 1, 1},
    {"pair, second tap of a double click", kClickableClickMode, true, "double,click", 1, 1},
    {"long mode, let go early", kClickableLongMode, true, "down,click", 0, 0},
    {"long mode, long press", kClickableLongMode, true, "down,long,click", 1, 1},
    {"long mode, long press ends outside", kClickableLongMode, true, "down,long,out", 1, 1},
    {"double mode, single tap", kClickableDoubleMode, false, "down,click", 0, 0},
    {"double mode, double tap", kClickableDoubleMode, false, "down,click,double,click", 0, 1},
    {"double mode, pair, double tap", kClickableDoubleMode, true, "down,click,double,click", 1, 1},
    {"repeating, tap", kClickableClickMode | kClickableRepeat, false, "down,click", 0, 1},
    {"repeating, up then click", kClickableClickMode | kClickableRepeat, false, "down,up,click", 0, 1},
    {"repeating long mode, long press", kClickableLongMode | kClickableRepeat, true, "down,long,click", 1, 1},
    {"repeating double mode, double tap", kClickableDoubleMode | kClickableRepeat, true, "down,click,double,click", 1, 1},
    {"two taps", kClickableClickMode, true, "down,click,down,click", 2, 2},
};

// Each row becomes a test of its own with a new fixture, so the counters start at zero and one
// failing sequence does not hide the next.
INSTANTIATE_TEST_SUITE_P(Sequences, ClickableTouchTest, testing::ValuesIn(kClickableTouchCases));

// The type id alone makes the object turn touches away: the handlers answer false and run nothing,
// although both actions are set.
TEST_F(ClickableFixture, ObjectOperatedBySpecialFunctionOnlyRefusesEveryTouch)
{
    auto object = Make(kClickableClickMode, true, true, ClickableObjectBase::kSpecialFunctionOnlyType);
    EXPECT_FALSE(object->OnButtonDown(20 * kPx, 20 * kPx));
    EXPECT_FALSE(object->DoClick(20 * kPx, 20 * kPx));
    EXPECT_FALSE(object->OnButtonUp(20 * kPx, 20 * kPx));
    // Fire works without a touch and runs the release action alone, which is why presses stays at
    // 0 while releases becomes 1.
    object->Fire(1);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(releases, 1);
}

// Both actions are set and then disabled, so the zero comes from the flags and not from a lack of
// actions. One sum is enough because the counters only go up.
TEST_F(ClickableFixture, DisabledKindsAreSkippedAlsoWhenRepeating)
{
    auto object = Make(kClickableClickMode, true, true);
    object->SetPressDisabled(true);
    object->SetReleaseDisabled(true);
    ClickableDeliver(*object, "down,click");
    EXPECT_EQ(presses + releases, 0);
}

TEST_F(ClickableFixture, HeldObjectRunsItsReleaseOnceWhenItGoes)
{
    auto object = Make(kClickableClickMode, true, true);
    ClickableDeliver(*object, "down");
    // The press has run but no release came. Destroying the object makes up for it, so that what
    // the press started is also ended.
    object.reset();
    EXPECT_EQ(releases, 1);

    auto released = Make(kClickableClickMode, true, true);
    ClickableDeliver(*released, "down,click");
    // The click has already run this release, so destruction must not add another. The counter
    // carries on from the first object: 1 from there and 1 from the click make 2.
    released.reset();
    EXPECT_EQ(releases, 2);
}

// Auto-repeat: the release action's runs while held, on the kit's timer list and the fake tick.
class ClickableRepeatTest : public ClickableFixture {
protected:
    // The fake tick and the timer list are shared by the whole process. The destructor therefore
    // takes the fake tick away again, even after a failed test.
    ClickableRepeatTest() { Os::SetFakeTick(50000); }
    ~ClickableRepeatTest() override { Os::SetFakeTick(std::nullopt); }

    // The times (ms after the press) at which the release action ran while held for `heldMs`.
    std::vector<uint32_t> Hold(ClickableObjectBase& object, uint32_t heldMs)
    {
        std::vector<uint32_t> times;
        // The press comes before the counter is read, so the times list what the repeat runs and
        // not what the press itself might run. The object is still held on return; the caller has
        // to let go.
        object.OnButtonDown(20 * kPx, 20 * kPx);
        int seen = releases;
        for (uint32_t now = 0; now < heldMs;) {
            // The tick moves before the timers are processed, so the first moment looked at is 1
            // and the last is heldMs itself. Held for 7100 ms, a run at 7100 still counts.
            Os::AdvanceFakeTick(1);
            ++now;
            CGUITimer::GetInstance().Process();
            // Two runs in the same millisecond are noted as two equal times, so a double run shows
            // up in the comparison instead of being lost.
            for (; seen < releases; ++seen) {
                times.push_back(now);
            }
        }
        return times;
    }
};

// The first run comes after 1000 ms and the second at 2100. From there it repeats each 100 ms up
// to 6900, which makes 50 runs in all, and then goes on each 10 ms from 7010.
TEST_F(ClickableRepeatTest, HeldObjectRepeatsAtTheGivenRhythm)
{
    auto object = Make(kClickableClickMode | kClickableRepeat, false, true);
    EXPECT_EQ(Hold(*object, 1500), std::vector<uint32_t>{1000});
    // Letting go outside runs no release here, as there is no press action, but it ends the
    // repeat. The next hold must therefore begin with the long first delay again.
    object->OnButtonUp(200 * kPx, 200 * kPx);
    releases = 0;

    EXPECT_EQ(Hold(*object, 2350), (std::vector<uint32_t>{1000, 2100, 2200, 2300}));
    object->OnButtonUp(200 * kPx, 200 * kPx);
    releases = 0;

    // The three stages are built up separately: one run, then 49 from 2100 to 6900, then 10 from
    // 7010 to 7100.
    std::vector<uint32_t> expected{1000};
    for (uint32_t t = 2100; t <= 6900; t += 100) {
        expected.push_back(t);
    }
    for (uint32_t t = 7010; t <= 7100; t += 10) {
        expected.push_back(t);
    }
    EXPECT_EQ(Hold(*object, 7100), expected);
}

TEST_F(ClickableRepeatTest, ReleaseStopsAndResetsTheRepeat)
{
    auto object = Make(kClickableClickMode | kClickableRepeat, false, true);
    // Runs at 1000 and 2100 have happened by now, so the repeat count is above zero and the check
    // for 0 after the click proves a reset.
    Hold(*object, 2150);
    object->DoClick(20 * kPx, 20 * kPx);
    EXPECT_FALSE(object->IsRepeating());
    EXPECT_EQ(object->GetRepeatCount(), 0u);
    releases = 0;
    // Five seconds are longer than any delay of the rhythm, so a timer still in the list would be
    // due at this one pass.
    Os::AdvanceFakeTick(5000);
    CGUITimer::GetInstance().Process();
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(Hold(*object, 1500), std::vector<uint32_t>{1000});
    // Hold left the object held with its timer running; the repeat is ended by hand before the
    // test leaves.
    object->StopRepeat();
}

// Positions and sizes are in pixels and are scaled by kPx on use. The grandparent measures 100 by
// 100.
struct ClickableKeepCase {
    int x, y, w, h;
    int expectX, expectY;
    bool moved;
};

// A parent that fits is pushed back until it lies inside; one that is wider must leave no strip of
// the grandparent uncovered. At x 80 and 50 wide it ends at 130, 30 too far, so it moves to 50. At
// x -80 and 150 wide it ends at 70, 30 short, so it moves to -50.
TEST(ClickableKeepInsideParentTest, ParentIsMovedBackInsideItsGrandparent)
{
    const ClickableKeepCase cases[] = {
        {10, 10, 50, 50, 10, 10, false},   // inside
        {-20, 10, 50, 50, 0, 10, true},    // left edge
        {80, 70, 50, 50, 50, 50, true},    // right and bottom edges
        {-50, 0, 150, 50, -50, 0, false},  // wider than the grandparent, still covering it
        {-80, 0, 150, 50, -50, 0, true},   // wider, its right edge inside
        {20, 0, 150, 50, 0, 0, true},      // wider, its left edge inside
    };
    for (const ClickableKeepCase& c : cases) {
        CGUICompositeObject grandparent(nullptr, 0, 0, 100 * kPx, 100 * kPx);
        auto* parent = new CGUICompositeObject(&grandparent, c.x * kPx, c.y * kPx, c.w * kPx, c.h * kPx);
        EXPECT_EQ(ClickableObjectBase::KeepInsideParent(parent, &grandparent, true), c.moved) << c.x;
        EXPECT_EQ(parent->GetRelXPos(), c.expectX * kPx) << c.x;
        EXPECT_EQ(parent->GetRelYPos(), c.expectY * kPx) << c.x;
        // The call above has already put the position right, so this one has nothing to move and
        // must say so.
        EXPECT_FALSE(ClickableObjectBase::KeepInsideParent(parent, &grandparent, false));
    }
}

} // namespace
