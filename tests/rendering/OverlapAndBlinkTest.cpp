/*
 * Checks when a screen object counts as covered, and how blinking objects are redrawn on a shared
 * phase. A fake screen manager supplies the pop-ups and the screen items, and the checker and the
 * scheduler both ask it rather than a real screen. For blinking the path closes in a loop: the
 * scheduler asks the fake whether an object is covered, and the fake passes the question to a
 * checker if a test has set one. Time moves only through the world's clock, so each phase change
 * falls on an exact millisecond.
 */
#include "tests/rendering/RenderTestSupport.h"

#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUITimer.h"
#include "rendering/BlinkScheduler.h"
#include "rendering/OverlapChecker.h"
#include "rendering/OverlapScreensAbs.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace Rnd;

using RenderTest::World;

// The screen manager's answers: its kit part, a pop-up stack, and screen items by object.
class FakeScreens : public OverlapScreensAbs {
public:
    explicit FakeScreens(CGUICompositeObject& manager) : m_manager(manager) {}
    CGUICompositeObject* GetKitComposite() override { return &m_manager; }
    bool IsAnyPopupOpen() override { return !popups.empty(); }
    bool IsHelpActive() override { return help; }
    CGUIObject* GetTopPopup() override { return popups.empty() ? nullptr : popups.back(); }
    size_t GetPopupCount() override { return popups.size(); }
    CGUIObject* GetPopupAt(size_t index) override { return popups.at(index); }
    bool IsSeeThrough(const CGUIObject&) override { return false; }
    bool GetScreenItem(const CGUIObject& object, ScreenItem& item) override {
        const auto found = items.find(&object);
        // An object the tests did not register has no item; the output then stays untouched and
        // the caller must go by the return value.
        if (found == items.end()) {
            return false;
        }
        item = found->second;
        return true;
    }
    // Without a checker nothing is covered, so tests that are not about covering can leave it
    // unset.
    bool IsCoveredByPopup(const CGUIObject& object) override { return checker && checker->IsCovered(&object); }

    std::vector<CGUIObject*> popups;
    bool help = false;
    std::map<const CGUIObject*, ScreenItem> items;
    const OverlapChecker* checker = nullptr;

private:
    CGUICompositeObject& m_manager;
};

class OverlapTest : public ::testing::Test {
protected:
    // Creates a child object and registers its screen item as not see-through. The order of the
    // calls matters, since a later sibling can cover an earlier one but not the reverse.
    CGUIObject* Add(CGUICompositeObject& parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t type = 1) {
        // The kit takes 16.16 fixed point here, so pixels are shifted by 16: 110 becomes 110 *
        // 65536 = 7208960.
        auto* object = new CGUIObject(&parent, x << 16, y << 16, w << 16, h << 16);
        screens.items[object] = OverlapScreensAbs::ScreenItem{0, type};
        return object;
    }
    CGUICompositeObject* AddComposite(CGUICompositeObject& parent, int32_t x, int32_t y, int32_t w, int32_t h) {
        // The rectangle is given by its edges and not by its size, hence x + w and y + h.
        auto* composite = new CGUICompositeObject(&parent, CGUIRect::FromPixels(x, y, x + w, y + h));
        screens.items[composite] = OverlapScreensAbs::ScreenItem{0, 100};
        return composite;
    }

    World world{800, 480};
    CGUICompositeObject manager{&world.root, CGUIRect::FromPixels(0, 0, 800, 480)};
    FakeScreens screens{manager};
};

TEST_F(OverlapTest, PopupCoversWhatItContainsStrictly) {
    CGUICompositeObject* screen = AddComposite(manager, 0, 0, 800, 480);
    CGUIObject* inside = Add(*screen, 110, 110, 50, 50);
    CGUIObject* same = Add(*screen, 100, 100, 200, 100);
    CGUIObject* across = Add(*screen, 250, 150, 100, 20);
    // The pop-up spans x 100 to 300 and y 100 to 200. The first object ends at 160 and lies well
    // inside, the second has the very same edges, and the third reaches x 350 and sticks out. The
    // one created next belongs to the pop-up itself.
    CGUICompositeObject* popup = AddComposite(manager, 100, 100, 200, 100);
    CGUIObject* onPopup = Add(*popup, 120, 120, 20, 20);

    // The second argument selects the check: 0 turns it off, 1 looks at pop-ups, and 2, used in
    // the next test, looks at later objects.
    OverlapChecker off(screens, 0);
    OverlapChecker check(screens, 1);
    EXPECT_FALSE(check.IsCovered(inside)) << "no pop-up open";
    screens.popups = {popup};
    EXPECT_TRUE(check.IsCovered(inside));
    EXPECT_TRUE(IsCoveredByPopup(check, inside));
    EXPECT_FALSE(check.IsCovered(same)) << "right and bottom edges must lie strictly inside";
    EXPECT_FALSE(check.IsCovered(across));
    EXPECT_FALSE(check.IsCovered(onPopup));
    EXPECT_FALSE(check.IsCovered(popup));
    EXPECT_FALSE(check.IsCovered(nullptr));
    EXPECT_FALSE(off.IsCovered(inside));
    // While help is active the same pop-up no longer counts as covering.
    screens.help = true;
    EXPECT_FALSE(check.IsCovered(inside));
}

TEST_F(OverlapTest, LaterOpaqueObjectCoversButNotALineOrPolygon) {
    CGUICompositeObject* screen = AddComposite(manager, 0, 0, 800, 480);
    CGUIObject* object = Add(*screen, 100, 100, 20, 20);
    CGUIObject* line = Add(*screen, 90, 90, 40, 40, OverlapChecker::kLineType);
    CGUIObject* polygon = Add(*screen, 90, 90, 40, 40, OverlapChecker::kPolygonType);
    OverlapChecker check(screens, 2);
    // Line and polygon both span 90 to 130 and would contain the object at 100 to 120, so only
    // their type keeps them from covering it.
    EXPECT_FALSE(check.IsCovered(object));
    // This one spans 95 to 125, contains the object and has an ordinary type, so it covers.
    CGUIObject* rectangle = Add(*screen, 95, 95, 30, 30);
    EXPECT_TRUE(check.IsCovered(object));
    screens.items[rectangle].seeThrough = 1;
    EXPECT_FALSE(check.IsCovered(object));
    rectangle->Invisible = true;
    // Opaque again, so that now only the invisibility can be what stops it from covering.
    screens.items[rectangle].seeThrough = 0;
    EXPECT_FALSE(check.IsCovered(object));
    EXPECT_FALSE(check.IsCovered(line)) << "what comes before does not cover";
    (void)polygon;
}

class BlinkTest : public OverlapTest {
protected:
    // Runs the timers but no refresh, so the invalidated rectangles stay in place to be counted.
    void Tick(uint32_t ms) {
        world.Advance(ms);
        CGUITimer::GetInstance().Process();
    }
    BlinkScheduler blink{screens};
};

TEST_F(BlinkTest, PhaseFlipsEvery500MsOnTheFakeTick) {
    CGUICompositeObject* screen = AddComposite(manager, 0, 0, 800, 480);
    CGUIObject* object = Add(*screen, 10, 10, 20, 20);
    EXPECT_TRUE(blink.Add(object));
    // Adding an object twice is refused and does not raise the count, so a single Remove is
    // enough.
    EXPECT_FALSE(blink.Add(object));
    EXPECT_EQ(blink.GetCount(), 1u);
    EXPECT_TRUE(blink.IsRegistered());
    // The reads fall at 0, 250, 500, 750, 1000 and 1250 ms, with flips at 500 and 1000. The last
    // tick of the loop reaches 1500 and flips once more, so the next flip is due exactly 500 ms
    // after the rectangles are cleared.
    const uint8_t expected[] = {0, 0, 1, 1, 0, 0}; // every 250 ms from the registration
    for (const uint8_t phase : expected) {
        EXPECT_EQ(blink.GetPhase(), phase);
        Tick(250);
    }
    world.gfx->ClearInvalidatedRects();
    Tick(499);
    EXPECT_EQ(world.gfx->GetInvalidatedRectCount(), 0u);
    Tick(1);
    EXPECT_EQ(world.gfx->GetInvalidatedRectCount(), 1u) << "the object is redrawn at the flip";
    EXPECT_TRUE(blink.Remove(object));
    EXPECT_FALSE(blink.Remove(object));
    // Removing the last object also stops the timer, so the phase below stays as it was however
    // much time passes.
    EXPECT_FALSE(blink.IsRegistered());
    const uint8_t kept = blink.GetPhase();
    Tick(2000);
    EXPECT_EQ(blink.GetPhase(), kept);
    blink.Add(object);
    blink.Clear();
    EXPECT_EQ(blink.GetPhase(), 0);
    EXPECT_FALSE(blink.IsRegistered());
}

TEST_F(BlinkTest, HiddenAndCoveredObjectsKeepThePhaseWithoutRedraw) {
    CGUICompositeObject* screen = AddComposite(manager, 0, 0, 800, 480);
    CGUIObject* covered = Add(*screen, 110, 110, 20, 20);
    CGUIObject* hidden = Add(*screen, 500, 300, 20, 20);
    CGUICompositeObject* popup = AddComposite(manager, 100, 100, 200, 100);
    OverlapChecker check(screens, 1);
    // Links the scheduler's question about covered objects to a real check through the fake.
    screens.checker = &check;
    screens.popups = {popup};
    hidden->Invisible = true;
    blink.Add(covered);
    blink.Add(hidden);
    world.gfx->ClearInvalidatedRects();
    Tick(500);
    // The phase is shared and runs on even when nothing is redrawn, so an object that comes back
    // into view joins in step with the others.
    EXPECT_EQ(blink.GetPhase(), 1);
    EXPECT_EQ(world.gfx->GetInvalidatedRectCount(), 0u);
    // With the pop-up gone the first object is redrawn at the next flip. The other is still
    // invisible, hence one rectangle and not two.
    screens.popups.clear();
    Tick(500);
    EXPECT_EQ(world.gfx->GetInvalidatedRectCount(), 1u);
}

} // namespace
