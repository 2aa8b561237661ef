/*
 * Follows a change from a widget's setter to the pixels repainted for it. The first tests drive
 * KitDirtyAreas alone, the next check which rectangles the setters leave in the CGfxWrap list, and
 * the last run refreshes and read the back buffer. Tests on the fixture share one 160 x 100 window
 * and root, so they empty the list, by a clear or a first RunOnce, before the step they measure.
 * SolidRectObject counts its draws and can throw or invalidate itself while drawing, which makes
 * the refresh observable.
 */
#include "KitTestSupport.h"

#include "platform/kit/CGUIScrollBar.h"
#include "platform/kit/CGUISlider.h"
#include "platform/kit/CGUITouchScrollView.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/KitDirtyAreas.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using KitTest::MemoryWindow;
using KitTest::TestRoot;
using Rects = std::vector<CGUIRect>;
// Widget coordinates are 16.16 fixed point. Setters need values converted through this, while R
// below takes whole pixels.
constexpr int32_t Px(int32_t pixels) { return Fixed16::FromPixels(pixels); }
CGUIRect R(int l, int t, int r, int b) { return CGUIRect::FromPixels(l, t, r, b); }

// --- the list of dirty areas ---

struct DirtyCase {
    // The lists are compared as vectors, so expected fixes the order of the rectangles as well as
    // their values.
    std::string name;
    Rects added;
    Rects expected;
};

// The deciding sum is area. The overlapping neighbours cover 100 + 100 and the rectangle around
// them 150, so they join; the crossing bars cover 40 + 40 against 400, so they stay apart.
// Touching tiles give 200 against 200, which is not smaller. In the chained case the third
// rectangle first joins the left one, 220 against 240, and the result then joins the right one,
// 300 against 320.
TEST(KitDirtyAreasTest, JoinsOnlyWhereTheRectangleAroundBothIsSmaller) {
    const DirtyCase cases[] = {
        {"inside a listed one", {R(10, 10, 20, 20), R(12, 12, 18, 18)}, {R(10, 10, 20, 20)}},
        {"around listed ones", {R(10, 10, 20, 20), R(30, 10, 40, 20), R(0, 0, 50, 30)}, {R(0, 0, 50, 30)}},
        {"overlapping neighbours", {R(0, 0, 10, 10), R(5, 0, 15, 10)}, {R(0, 0, 15, 10)}},
        {"crossing bars", {R(0, 4, 20, 6), R(9, 0, 11, 20)}, {R(0, 4, 20, 6), R(9, 0, 11, 20)}},
        {"touching tiles", {R(0, 0, 10, 10), R(10, 0, 20, 10)}, {R(0, 0, 10, 10), R(10, 0, 20, 10)}},
        {"apart", {R(0, 0, 10, 10), R(50, 50, 60, 60)}, {R(0, 0, 10, 10), R(50, 50, 60, 60)}},
        {"a join that brings a further one", {R(0, 0, 10, 10), R(20, 0, 30, 10), R(8, 0, 22, 10)}, {R(0, 0, 30, 10)}},
        {"cut to the screen", {R(150, 90, 400, 400), R(300, 300, 310, 310)}, {R(150, 90, 160, 100)}},
        {"rounded outward",
         {CGUIRect(Fixed16::FromDouble(40.2), 0, Fixed16::FromDouble(40.3), Px(5))},
         {R(40, 0, 41, 5)}},
    };
    const CGUIRect screen = R(0, 0, 160, 100);
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, because joining depends on what is already listed.
        KitDirtyAreas areas;
        for (const CGUIRect& rect : c.added) {
            areas.Add(rect, screen);
        }
        EXPECT_EQ(areas.Rects(), c.expected);
    }
}

TEST(KitDirtyAreasTest, FiftyAreasAreKeptAndTheFiftyFirstMakesOneFullScreenArea) {
    const CGUIRect screen = R(0, 0, 160, 100);
    KitDirtyAreas areas;
    // Squares of 2 x 2 pixels, 20 to a row and 8 pixels apart, so that no two of them join. Number
    // 50 lands in column 10 of row 2, at (80, 16).
    const auto square = [](int i) { return R(i % 20 * 8, i / 20 * 8, i % 20 * 8 + 2, i / 20 * 8 + 2); };
    for (int i = 0; i < 50; ++i) {
        areas.Add(square(i), screen);
    }
    EXPECT_EQ(areas.Count(), 50u);
    areas.Add(square(0), screen);
    EXPECT_EQ(areas.Count(), 50u) << "a listed one adds nothing, also at the bound";
    // The fifty-first separate area gives up the list for one rectangle the size of the screen.
    areas.Add(square(50), screen);
    EXPECT_EQ(areas.Rects(), Rects{screen});
    // The full-screen area already contains whatever is added later, so the list stays at one
    // entry.
    areas.Add(square(60), screen);
    EXPECT_EQ(areas.Rects(), Rects{screen});
}

// --- setters ---

class SolidRectObject : public CGUIObject {
public:
    SolidRectObject(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t colour)
        : CGUIObject(parent, rect), color(colour) {}
    // The draw is counted before a throw, so failed draws count too. The invalidation counter goes
    // down before Invalidate, so a value of 1 marks the object dirty during one draw only.
    bool DoDraw() override {
        ++draws;
        if (throwOnDraw) {
            throw std::runtime_error("draw failed");
        }
        if (invalidateOnDraw > 0) {
            --invalidateOnDraw;
            Invalidate();
        }
        const CGUIRect r = GetAbsRect();
        CGfxWrap::GetInstance()->SetForegroundColor(color);
        CGfxWrap::GetInstance()->FilledRect(r.x1, r.y1, r.x2, r.y2);
        return true;
    }
    // A plain field: writing it marks nothing dirty. Tests use that to give an object a new colour
    // that shows only where a refresh really repaints.
    uint32_t color;
    int draws = 0;
    int invalidateOnDraw = 0;
    bool throwOnDraw = false;
};

class InvalidationTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order written here. The world
    // takes the window's address, so window has to stay above it.
    InvalidationTest() : window(160, 100), world(&window, 160, 100), root(160, 100) {}
    CGfxWrap& Gfx() { return *world.gfx; }

    MemoryWindow window;
    KitTest::World world;
    TestRoot root;
};

// A composite at (20, 20)-(100, 80) with an object at (30, 30)-(60, 50), a slider and a scroll bar.
struct SetterScene {
    // The object is created inside box, so box must stay the earlier member. The pointers do not
    // own anything: the widgets belong to root's tree and go with DeleteAllObjects.
    explicit SetterScene(CGUICompositeObject& root)
        : box(new CGUICompositeObject(&root, R(20, 20, 100, 80))),
          object(new CGUIObject(box, R(10, 10, 40, 30))),
          slider(new CGUISlider(&root, R(0, 90, 100, 100), 5, 0, 10, 1, 0, CGUISlider::HORIZONTAL)),
          bar(new CGUIScrollBar(&root, R(150, 0, 160, 80), CGUIScrollBar::VERTICAL)) {
        // This may mark the bar dirty, which does not matter because the test clears the list
        // after building the scene.
        bar->SetRange(0, 100);
    }
    CGUICompositeObject* box;
    CGUIObject* object;
    CGUISlider* slider;
    CGUIScrollBar* bar;
};

struct SetterCase {
    std::string name;
    // Runs on a scene of its own, so a case may move, hide or even delete widgets without touching
    // the next one.
    std::function<void(SetterScene&)> change;
    Rects expected;
};

TEST_F(InvalidationTest, SettersInvalidateTheOldAndNewShownAreaOnlyOnChange) {
    // Where the object starts: its own (10, 10) plus the composite's (20, 20). Moved to x = 50 it
    // covers 70 to 100; both places stay listed, since the rectangle around them has 1400 pixels
    // against 600 + 600. Moved to x = 60 it would reach 110 but is cut at the composite's edge,
    // 100. When it grows, the new area contains the old, so one rectangle remains.
    const CGUIRect place = R(30, 30, 60, 50);
    const SetterCase cases[] = {
        {"same values",
         [](SetterScene& s) {
             // Each call repeats a value the scene already has, such as the slider's 5 and its
             // range from 0 to 10 given to the constructor, so the list must stay empty.
             s.object->SetXPos(s.object->XPos);
             s.object->SetWidth(s.object->Width);
             s.object->SetInvisible(false);
             s.object->SetDisabled(false);
             s.object->SetGrayedOut(false);
             s.object->SetAlpha(255);
             s.object->SetRelRect(s.object->GetRelRect());
             s.slider->SetValue(5);
             s.slider->SetRange(0, 10);
             s.bar->SetValue(0);
             s.bar->SetPageSize(0);
         },
         {}},
        {"moved", [](SetterScene& s) { s.object->SetXPos(Px(50)); }, {place, R(70, 30, 100, 50)}},
        {"moved partly out of its composite", [](SetterScene& s) { s.object->SetXPos(Px(60)); },
         {place, R(80, 30, 100, 50)}},
        {"grown", [](SetterScene& s) { s.object->SetWidth(Px(40)); }, {R(30, 30, 70, 50)}},
        {"moved diagonally at once",
         [](SetterScene& s) { s.object->SetRelRect(R(40, 30, 70, 50)); }, {place, R(60, 50, 90, 70)}},
        {"hidden", [](SetterScene& s) { s.object->SetInvisible(true); }, {place}},
        {"shown",
         [](SetterScene& s) {
             // Writing the field hides the object without marking anything, so the area found
             // afterwards comes from the setter alone.
             s.object->Invisible = true;
             s.object->SetInvisible(false);
         },
         {place}},
        {"disabled", [](SetterScene& s) { s.object->SetDisabled(true); }, {place}},
        {"moved inside a hidden composite",
         [](SetterScene& s) {
             // The object itself is still visible here; it is the hidden parent that must keep its
             // move out of the list.
             s.box->Invisible = true;
             s.object->SetXPos(Px(50));
         },
         {}},
        {"moved outside the root's tree",
         [](SetterScene& s) {
             // Once removed, the object is no longer reached by DeleteAllObjects, so the case
             // deletes it. The list is cleared in between, so that only the later SetXPos can add
             // to it.
             s.box->RemoveObject(s.object);
             CGfxWrap::GetInstance()->ClearInvalidatedRects();
             s.object->SetXPos(Px(50));
             delete s.object;
         },
         {}},
        {"slider value", [](SetterScene& s) { s.slider->SetValue(7); }, {R(0, 90, 100, 100)}},
        {"scroll bar value", [](SetterScene& s) { s.bar->SetValue(40); }, {R(150, 0, 160, 80)}},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetterScene scene(root);
        // Building the scene may have listed areas of its own; clearing leaves those of the change
        // under test.
        Gfx().ClearInvalidatedRects();
        c.change(scene);
        EXPECT_EQ(Gfx().GetInvalidatedRects(), c.expected);
        // Empties the root, so that the next scene does not overlap leftovers of this one.
        root.DeleteAllObjects();
    }
}

TEST_F(InvalidationTest, ScrollingInvalidatesOnlyInsideTheView) {
    auto* view = new CGUITouchScrollView(&root, R(10, 10, 60, 60));
    for (int i = 0; i < 4; ++i) {
        // The four children stack up to 200 pixels in a view 50 high, so most of their area lies
        // outside it and would show up in the list if it were not cut.
        new CGUIObject(view, R(0, i * 50, 50, i * 50 + 50));
    }
    Gfx().ClearInvalidatedRects();
    view->ScrollTo(0, Px(70));
    // Without this the loop below would pass on an empty list.
    ASSERT_GT(Gfx().GetInvalidatedRectCount(), 0u);
    for (const CGUIRect& rect : Gfx().GetInvalidatedRects()) {
        EXPECT_TRUE(view->GetAbsRect().Encloses(rect));
    }
}

// --- refresh ---

TEST_F(InvalidationTest, OneWalkDrawsEachDirtyObjectOnceAndPaintsOnlyTheDirtyAreas) {
    auto* background = new SolidRectObject(&root, R(0, 0, 160, 100), 0xFF202020u);
    auto* left = new SolidRectObject(&root, R(0, 0, 20, 20), 0xFFFF0000u);
    auto* middle = new SolidRectObject(&root, R(60, 0, 80, 20), 0xFF00FF00u);
    auto* right = new SolidRectObject(&root, R(140, 0, 160, 20), 0xFF0000FFu);
    // The first refresh paints everything and empties the list, so the second one has only the two
    // areas invalidated below.
    root.RunOnce();
    for (SolidRectObject* object : {background, left, middle, right}) {
        // All four turn white without being invalidated, so a white pixel later proves a repaint
        // and an old colour proves there was none.
        object->color = 0xFFFFFFFFu;
        object->draws = 0;
    }
    left->Invalidate();
    right->Invalidate();
    // The two corners stay separate: the rectangle around both has 3200 pixels against 400 + 400.
    // Joined, they would draw the middle object too.
    ASSERT_EQ(Gfx().GetInvalidatedRectCount(), 2u);
    root.RunOnce();
    EXPECT_EQ(background->draws, 1) << "once for both areas";
    EXPECT_EQ(left->draws, 1);
    EXPECT_EQ(right->draws, 1);
    EXPECT_EQ(middle->draws, 0);
    EXPECT_EQ(world.BackBufferPixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(world.BackBufferPixel(150, 10), 0xFFFFFFFFu);
    EXPECT_EQ(world.BackBufferPixel(40, 10), 0xFF202020u) << "between the areas nothing is painted";
    EXPECT_EQ(world.BackBufferPixel(70, 10), 0xFF00FF00u);
    EXPECT_EQ(Gfx().GetInvalidatedRectCount(), 0u);
}

TEST_F(InvalidationTest, OverlappingAreasArePaintedOnce) {
    // Half transparent on purpose: a second coat would change the colour, which an opaque one
    // would hide.
    new SolidRectObject(&root, R(0, 0, 160, 100), 0x80FF0000u);
    root.RunOnce();
    // A bar across and a bar down, crossing around (75, 45). They have 1600 and 1000 pixels
    // against 16000 for the whole screen, so they are not joined.
    Gfx().InvalidateRect(R(0, 40, 160, 50));
    Gfx().InvalidateRect(R(70, 0, 80, 100));
    ASSERT_EQ(Gfx().GetInvalidatedRectCount(), 2u);
    root.RunOnce();
    EXPECT_EQ(world.BackBufferPixel(75, 45), world.BackBufferPixel(10, 45)) << "no second coat where they cross";
    // The pixel at (10, 10) lies in neither bar and keeps its first painting, so equality also
    // shows that the repaint does not blend over the old picture.
    EXPECT_EQ(world.BackBufferPixel(75, 45), world.BackBufferPixel(10, 10));
}

// A crowded composite (a hundred children) rules children out by the places it keeps: every way
// a child's place changes visibly must reach the next refresh.
struct CrowdCase {
    std::string name;
    std::function<void(CGUICompositeObject&, SolidRectObject&)> move;
    int x, y; // where the mover shows afterwards
};

TEST_F(InvalidationTest, ACrowdedCompositeDrawsAChildWhereverItsPlaceChanged) {
    const CrowdCase cases[] = {
        {"through a setter", [](CGUICompositeObject&, SolidRectObject& m) { m.SetXPos(Px(50)); }, 55, 15},
        {"through SetRelRect", [](CGUICompositeObject&, SolidRectObject& m) { m.SetRelRect(R(100, 60, 110, 70)); },
         105, 65},
        {"fields written, the composite invalidated",
         [](CGUICompositeObject& box, SolidRectObject& m) {
             // Direct writes bypass the setters, so nothing records the move; invalidating the
             // composite has to bring both the old and the new place up to date.
             m.XPos = Px(120);
             m.YPos = Px(40);
             box.Invalidate();
         },
         125, 45},
        {"fields written, the child invalidated after",
         [](CGUICompositeObject&, SolidRectObject& m) {
             // Only the new place is invalidated here, as the field write leaves no trace of the
             // old one. The check of the old place further down skips this case by its name, so a
             // new name has to be changed there as well.
             m.XPos = Px(70);
             m.Invalidate();
         },
         75, 15},
        {"hidden and shown again elsewhere",
         [](CGUICompositeObject&, SolidRectObject& m) {
             // Hiding marks the old place. The move happens while the object is invisible, so
             // showing it again has to mark the new one.
             m.SetInvisible(true);
             m.SetYPos(Px(70));
             m.SetInvisible(false);
         },
         15, 75},
    };
    for (const CrowdCase& c : cases) {
        SCOPED_TRACE(c.name);
        root.DeleteAllObjects();
        auto* box = new CGUICompositeObject(&root, R(0, 0, 160, 100));
        new SolidRectObject(box, R(0, 0, 160, 100), 0xFF202020u);
        // One-pixel strips along the bottom, clear of the sampled points. They follow the
        // background, so GetChild(1) and GetChild(2) are strips.
        for (int i = 0; i < 100; ++i) {
            new SolidRectObject(box, R(i, 98, i + 1, 99), 0xFF808080u);
        }
        auto* mover = new SolidRectObject(box, R(10, 10, 20, 20), 0xFFFF0000u);
        root.RunOnce();
        // A value elsewhere changes first, so that the composite's places are in use.
        static_cast<SolidRectObject*>(box->GetChild(1))->Invalidate();
        root.RunOnce();
        // Makes sure the unrelated change left the mover on screen, so that a failure below can be
        // put down to the move.
        ASSERT_EQ(world.BackBufferPixel(15, 15), 0xFFFF0000u);
        c.move(*box, *mover);
        root.RunOnce();
        EXPECT_EQ(world.BackBufferPixel(c.x, c.y), 0xFFFF0000u);
        if (c.x != 15 || c.y != 15) {
            // Where the child was: the old place is repainted wherever an invalidation took it.
            if (c.name != "fields written, the child invalidated after") {
                EXPECT_EQ(world.BackBufferPixel(15, 15), 0xFF202020u);
            }
        }
        // A later change elsewhere draws the child at its new place only.
        box->GetChild(2)->Invalidate();
        // The new colour is set before the refresh, so green at the sampled point proves a fresh
        // draw rather than a leftover from the previous one.
        mover->color = 0xFF00FF00u;
        mover->Invalidate();
        root.RunOnce();
        EXPECT_EQ(world.BackBufferPixel(c.x, c.y), 0xFF00FF00u);
    }
}

TEST_F(InvalidationTest, WhatDrawingInvalidatesIsDrawnByTheNextRefresh) {
    auto* object = new SolidRectObject(&root, R(10, 10, 30, 30), 0xFFFF0000u);
    // The object marks itself dirty again in the middle of its first draw. That area must survive
    // the refresh in progress, neither drawn within it nor wiped at its end.
    object->invalidateOnDraw = 1;
    root.RunOnce();
    EXPECT_EQ(object->draws, 1);
    EXPECT_EQ(Gfx().GetInvalidatedRects(), Rects{R(10, 10, 30, 30)});
    root.RunOnce();
    // The counter is used up, so this draw adds nothing and the list finally runs empty.
    EXPECT_EQ(object->draws, 2);
    EXPECT_EQ(Gfx().GetInvalidatedRectCount(), 0u);
}

TEST_F(InvalidationTest, AThrowingDrawLeavesTheDrawingStateAsItWasAndTheAreasListed) {
    auto* object = new SolidRectObject(&root, R(10, 10, 30, 30), 0xFFFF0000u);
    // Gets the initial painting out of the way, so that the object's own rectangle is the one left
    // in the list after the failure.
    root.RunOnce();
    const uint32_t bitmap = Gfx().CreateGUIBitmap(20, 20);
    // A selected bitmap, a line width and a colour of our own, so that the checks below can tell
    // restored state from defaults.
    Gfx().SelectGUIBitmap(bitmap);
    Gfx().SetLineWidth(Px(3));
    Gfx().SetForegroundColor(0xFF123456u);
    object->throwOnDraw = true;
    object->Invalidate();
    EXPECT_THROW(Gfx().Refresh(), std::runtime_error);
    // A second way into the same throwing draw, this time into the bitmap with an offset of (5,
    // 5). The bitmap's origin has to be back at 0 afterwards.
    EXPECT_THROW(Gfx().DrawObjectToGUIBitmap(bitmap, root, Px(5), Px(5)), std::runtime_error);

    EXPECT_FALSE(Gfx().IsRedrawing());
    EXPECT_FALSE(Gfx().IsCliprectSet());
    EXPECT_EQ(Gfx().GetCurrentGUIBitmap(), bitmap);
    EXPECT_EQ(Gfx().GetGUIBitmap(bitmap)->GetOriginX(), 0);
    EXPECT_EQ(Gfx().GetLineWidth(), Px(3));
    EXPECT_EQ(Gfx().GetForegroundColor(), 0xFF123456u);
    // The area was not painted, so it must stay listed for a later refresh to catch up on.
    EXPECT_EQ(Gfx().GetInvalidatedRects(), Rects{R(10, 10, 30, 30)});
    Gfx().SelectGUIBitmap(0);
    // This lies outside the failed area, (10, 10)-(30, 30), so a leftover clip would swallow it.
    // It is drawn in the colour set before the throw.
    Gfx().FilledRect(Px(100), Px(50), Px(110), Px(60));
    EXPECT_EQ(world.BackBufferPixel(105, 55), 0xFF123456u) << "no clip left on the screen";

    // With the throw switched off, the area still listed is enough to repaint the object; nobody
    // calls Invalidate again.
    object->throwOnDraw = false;
    object->color = 0xFF00FF00u;
    root.RunOnce();
    EXPECT_EQ(world.BackBufferPixel(20, 20), 0xFF00FF00u);
    EXPECT_EQ(Gfx().GetInvalidatedRectCount(), 0u);
}

} // namespace
