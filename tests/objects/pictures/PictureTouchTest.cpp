// Pictures as clickable objects: while the finger moves on a held picture it looks pressed only
// inside it (right and bottom edges outside), a momentary picture runs its press and release with
// the finger and is released when hidden or disabled while pressed, and the repeat delay starts
// again each time the finger comes back.

#include "objects/containers/SubscribedControl.h"
#include "objects/pictures/PictureObject.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUITimer.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ObjectsTest::kPx;

// Pictures are made on the heap under root and driven by direct touch calls, with no event loop
// between. The counters are shared by the pictures of a test, so a test that makes several sets
// them back itself.
class PictureTouchTest : public testing::Test {
protected:
    // A picture at (10, 10)-(60, 40) with counted press and release actions.
    PictureObject& Make(uint8_t touchByte, bool momentary)
    {
        ObjectHeader header;
        header.typeId = 1001;
        // The header takes whole pixels, while the touch calls take pixels times kPx. The picture
        // is 50 pixels wide and 30 high.
        header.left = 10;
        header.top = 10;
        header.right = 60;
        header.bottom = 40;
        header.touchByte = touchByte;
        auto* picture = new PictureObject(&root, &binder, header);
        picture->SetMomentary(momentary);
        picture->SetPressAction(std::make_unique<ButtonsTest::CountingAction>(presses));
        picture->SetReleaseAction(std::make_unique<ButtonsTest::CountingAction>(releases));
        return *picture;
    }
    // The event handler is one object for the whole process, so a pressed picture left in it would
    // reach the next test. The destructor body runs before the members go, so the handler is reset
    // while root still exists.
    ~PictureTouchTest() override { CGUIEventHandler::GetInstance().Reset(); }

    // The first two arguments of DoDrag are the finger's movement and the last two its position.
    // The movement is a fixed pixel here, because these tests only look at where the finger ends
    // up.
    static bool MoveTo(PictureObject& picture, int32_t x, int32_t y)
    {
        return picture.DoDrag(kPx, kPx, x * kPx, y * kPx);
    }

    // The counters outlive the pictures, whose release may run as they go.
    int presses = 0;
    int releases = 0;
    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
    // Declared last so that it is destroyed first: the binder, the tags and the counters are still
    // there while root goes.
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 200 * kPx, 200 * kPx)};
};

TEST_F(PictureTouchTest, SlidingOutAndBackInFollowsTheFingerAsTheModeSays)
{
    // The counts add up over one touch and are read after sliding out, after coming back and after
    // lifting. A momentary picture gives press 1, release 1 outside, press 2 back inside and
    // release 2 at the end; the other runs one press and one release in all.
    const struct {
        bool momentary;
        int pressesOut, releasesOut;
        int pressesBack, releasesBack;
        int pressesEnd, releasesEnd;
    } cases[] = {
        // A momentary picture lets go at once outside and presses again inside.
        {true, 1, 1, 2, 1, 2, 2},
        // Otherwise only the look follows; the actions wait for the final release.
        {false, 1, 0, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        presses = releases = 0;
        PictureObject& picture = Make(1, c.momentary);
        ASSERT_TRUE(picture.OnButtonDown(20 * kPx, 20 * kPx));
        // (100, 100) is well past the right edge 60 and the bottom edge 40. The move is still
        // consumed although the finger is outside, so the picture keeps following it and can
        // notice the return.
        EXPECT_TRUE(MoveTo(picture, 100, 100));
        EXPECT_FALSE(picture.IsHeld()) << c.momentary;
        EXPECT_EQ(presses, c.pressesOut) << c.momentary;
        EXPECT_EQ(releases, c.releasesOut) << c.momentary;
        MoveTo(picture, 30, 30);
        EXPECT_TRUE(picture.IsHeld()) << c.momentary;
        EXPECT_EQ(presses, c.pressesBack) << c.momentary;
        EXPECT_EQ(releases, c.releasesBack) << c.momentary;
        // The finger is lifted inside, which is what lets the picture that is not momentary run
        // its one release.
        picture.OnButtonUp(30 * kPx, 30 * kPx);
        EXPECT_EQ(presses, c.pressesEnd) << c.momentary;
        EXPECT_EQ(releases, c.releasesEnd) << c.momentary;
        delete &picture;
    }
}

TEST_F(PictureTouchTest, RightAndBottomEdgesAreOutside)
{
    // The left and top edges belong to the picture: x from 10 to 59 and y from 10 to 39 are
    // inside. Each false row breaks only one of the two limits, so a wrong comparison shows which
    // side it is on.
    const struct {
        int32_t x, y;
        bool held;
    } cases[] = {{59, 39, true}, {60, 20, false}, {20, 40, false}, {10, 10, true}, {9, 20, false}};
    PictureObject& picture = Make(1, false);
    for (const auto& c : cases) {
        // Each row starts with a new press well inside and ends with a lift, so one picture serves
        // all rows and a false result can only come from the move.
        picture.OnButtonDown(20 * kPx, 20 * kPx);
        MoveTo(picture, c.x, c.y);
        EXPECT_EQ(picture.IsHeld(), c.held) << c.x << "," << c.y;
        picture.OnButtonUp(20 * kPx, 20 * kPx);
    }
}

TEST_F(PictureTouchTest, HidingOrDisablingAHeldMomentaryPictureReleasesIt)
{
    // The release count also stands for the whole outcome. With 1 the picture is no longer held
    // and the event handler has forgotten it; with 0 it stays held and stays the pressed object.
    const struct {
        const char* what;
        bool momentary;
        void (*change)(PictureObject&);
        int releases;
    } cases[] = {
        {"hidden, momentary", true, [](PictureObject& p) { p.SetInvisible(true); }, 1},
        {"disabled, momentary", true, [](PictureObject& p) { p.SetDisabled(true); }, 1},
        {"notified, momentary", true, [](PictureObject& p) { p.DoNotification(true); }, 1},
        {"hidden, not momentary", false, [](PictureObject& p) { p.SetInvisible(true); }, 0},
    };
    for (const auto& c : cases) {
        presses = releases = 0;
        PictureObject& picture = Make(1, c.momentary);
        picture.OnButtonDown(20 * kPx, 20 * kPx);
        // The press went straight to the picture, so the test registers it as the pressed object
        // by hand. Without this the check for a cleared handler would hold from the start.
        CGUIEventHandler::GetInstance().SetPressedObject(&picture);
        c.change(picture);
        EXPECT_EQ(releases, c.releases) << c.what;
        EXPECT_EQ(picture.IsHeld(), c.releases == 0) << c.what;
        EXPECT_EQ(CGUIEventHandler::GetInstance().GetPressedObject() == nullptr, c.releases == 1) << c.what;
        // After the last row the handler still points to the picture, so it has to be cleared
        // before the picture is deleted.
        CGUIEventHandler::GetInstance().ClearPressedObject();
        delete &picture;
    }
}

TEST_F(PictureTouchTest, RepeatDelayStartsAgainWhenTheFingerComesBack)
{
    // The touch byte 0x41 makes a picture that repeats while held, where the other tests use 1.
    PictureObject& picture = Make(0x41, false);
    picture.OnButtonDown(20 * kPx, 20 * kPx);
    EXPECT_TRUE(picture.IsRepeating());
    MoveTo(picture, 100, 100);
    EXPECT_FALSE(picture.IsRepeating()) << "no repeats while the finger is outside";
    MoveTo(picture, 20, 20);
    EXPECT_TRUE(picture.IsRepeating());
    // Coming back starts a new wait and does not itself count as a repeat.
    EXPECT_EQ(picture.GetRepeatCount(), 0u);
    picture.OnButtonUp(20 * kPx, 20 * kPx);
    EXPECT_FALSE(picture.IsRepeating());
}

TEST_F(PictureTouchTest, IgnoredTouchesAreNotConsumedAndADraggedKeepInViewPictureStillReleases)
{
    // This picture was never pressed: the move lies inside it, and only the ignored touches make
    // DoDrag return false.
    PictureObject& ignored = Make(1, false);
    ignored.SetTouchIgnored(true);
    EXPECT_FALSE(MoveTo(ignored, 20, 20));

    PictureObject& kept = Make(1, false);
    kept.SetKeepParentInView(true);
    kept.OnButtonDown(20 * kPx, 20 * kPx);
    // The click is disarmed by hand after the press, so the check below can only hold if the drag
    // arms it again.
    kept.Common().SetClickArmed(false);
    MoveTo(kept, 25, 25);
    EXPECT_TRUE(kept.Common().IsClickArmed()) << "lifting the finger after the drag releases the picture";
}

// A screen that may be dragged about, as a pop-up that is not fixed.
class PictureTouchDraggable final : public SubscribedControl {
public:
    explicit PictureTouchDraggable(CGUICompositeObject* parent)
        : SubscribedControl(parent, nullptr, CGUIRect(100 * kPx, 50 * kPx, 300 * kPx, 150 * kPx), 9, 1)
    {
    }
    bool IsDraggable() const override { return true; }
};

// DoDrag moves the parent screen by its first two arguments, the finger's movement, and not to the
// finger's position.
TEST_F(PictureTouchTest, DraggingAKeepInViewPictureMovesItsDraggableScreenByTheFingersMovement)
{
    auto* screen = new PictureTouchDraggable(&root);
    ObjectHeader header;
    header.typeId = 1001;
    header.right = 50;
    header.bottom = 30;
    header.touchByte = 1;
    // The screen is both the parent of the picture and its binder, so no binder of the fixture
    // takes part.
    auto* picture = new PictureObject(screen, screen, header);
    picture->SetKeepParentInView(true);
    // The screen's corner is at (100, 50), so this press is ten pixels in from it on both axes.
    picture->OnButtonDown(110 * kPx, 60 * kPx);
    EXPECT_TRUE(picture->DoDrag(5 * kPx, -3 * kPx, 115 * kPx, 57 * kPx));
    // 100 + 5 gives 105 across and 50 - 3 gives 47 down.
    EXPECT_EQ(screen->GetRelXPos(), 105 * kPx);
    EXPECT_EQ(screen->GetRelYPos(), 47 * kPx);
    // The second movement is added to where the screen is now, not to where it was pressed: 105 -
    // 2 gives 103, and the height stays at 47.
    picture->DoDrag(-2 * kPx, 0, 113 * kPx, 57 * kPx);
    EXPECT_EQ(screen->GetRelXPos(), 103 * kPx);
    EXPECT_EQ(screen->GetRelYPos(), 47 * kPx);
}

} // namespace
