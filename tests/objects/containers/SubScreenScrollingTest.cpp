// Sub-screen containers read through the real factory and moved by the operator: the navigation
// buttons hidden at the ends, flick paging and dragging by scroll mode, the kinetic movement a
// release keeps or stops, the filler that lets the last page snap, the page a PLC position snaps
// to, and the page that shows after a scroll.

#include "objects/containers/BackgroundComposite.h"
#include "objects/containers/ContainerReaders.h"
#include "objects/containers/SubScreenContainer.h"
#include "objects/containers/SubScreenScrollBar.h"
#include "tests/objects/support/DrawnScreenFixture.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace SubScreenRecords = ProjectWriter::ScreenRecords;

namespace {

using ObjectsTest::kPx;

// The tests combine these bits with a scroll mode of 0 to 3 in the two lowest bits, as in
// `kScrollSnap | 1`, so no flag here may use those two.
constexpr uint16_t kScrollSnap = 0x0010;
constexpr uint16_t kScrollButtonsHidden = 0x0040;
constexpr uint16_t kScrollBarShown = 0x0008;
constexpr uint16_t kScrollVertical = 0x0004;

class SubScreenScrollingTest : public ObjectsTest::DrawnScreenTest {
protected:
    SubScreenScrollingTest() { RegisterContainerReaders(readers); }
    ~SubScreenScrollingTest() override
    {
        // The objects are deleted before the gesture registry is destroyed, so none of them
        // outlives it.
        world.root.DeleteAllObjects();
        TouchGestureRegistry::Destroy();
    }
    // Drops the container read last, so that the next one can be read under the same id.
    void Reset()
    {
        delete shown;
        shown = nullptr;
        screen = ProjectWriter::ScreenFile();
        screen.Settings().kind = 2;
        screen.Settings().rect = {0, 0, 200, 120};
        subScreens.ClearContainers();
        // Buttons can be registered under an id before its container is read. Any still waiting
        // are dropped here, so that they do not end up with the next container 77.
        subScreens.ClearPendingButtons();
    }

    // A container of 100 x 50 at (50, 20), id 77, scroll tags 11 and 12, with pages of the given
    // sizes (along the scroll direction; 100 or 50 across).
    SubScreenContainer& Make(uint16_t flags, std::vector<int16_t> sizes = {100, 100, 100})
    {
        SubScreenRecords::SubScreenRecord record;
        record.flags = flags;
        record.scrollTag1 = 11;
        record.scrollTag2 = 12;
        const bool vertical = (flags & kScrollVertical) != 0;
        ProjectWriter::ObjectRecord container = SubScreenRecords::SubScreen({50, 20, 150, 70}, record);
        container.Header().objectNumber = 77;
        uint32_t colour = 0xFF400000u;
        for (int16_t size : sizes) {
            // Each page's own rectangle starts at 0, 0; the container lines the pages up along the
            // scroll direction, so with sizes of 100 they start at 0, 100 and 200.
            container.AddChild(SubScreenRecords::BackgroundComposite(
                vertical ? ProjectWriter::PixelRect{0, 0, 100, size} : ProjectWriter::PixelRect{0, 0, size, 50}, colour));
            // Red rises by 0x20 per page from 0x40, which tells the pages apart. The sixth page
            // has 0xE0; a seventh would carry out of the red byte into alpha.
            colour += 0x00200000u;
        }
        screen.Add(std::move(container));
        Show();
        return Object<SubScreenContainer>(0);
    }
    // Turns kit units into whole pixels; the integer division drops a fraction of a pixel.
    int32_t ScrollX(SubScreenContainer& c) const { return c.GetScrollPosX() / kPx; }

    // Make hands these two tags to the container by number. `range` receives the furthest scroll
    // position, content minus view, and `position` both moves the view and follows it.
    TagValue* range = tags.Make(11);
    TagValue* position = tags.Make(12);
};

// The four kinds of navigation button, each a plain kit object.
struct NavigationButtons {
    // The buttons belong to this struct; the registry is given references to them. The order is
    // that of Hidden: next, previous, first, last.
    std::array<std::unique_ptr<CGUIObject>, 4> objects;
    NavigationButtons()
    {
        for (auto& object : objects) {
            object = std::make_unique<CGUIObject>(nullptr, 0, 0, 10 * kPx, 10 * kPx);
        }
    }
    void Register(SubScreenRegistry& registry, uint32_t id)
    {
        // Parallel to `objects`: entry i is the function of button i. Changing the order here
        // changes what each place in Hidden means.
        const uint16_t functions[] = {4608, 4609, 4611, 4612};
        for (std::size_t i = 0; i < 4; ++i) {
            registry.RegisterNavigationButton(id, *objects[i], functions[i]);
        }
    }
    // Next, previous, first, last: whether each is hidden.
    std::array<bool, 4> Hidden() const
    {
        return {objects[0]->Invisible, objects[1]->Invisible, objects[2]->Invisible, objects[3]->Invisible};
    }
};

using HiddenButtons = std::array<bool, 4>;

} // namespace

TEST_F(SubScreenScrollingTest, NavigationButtonsThatCannotActAreHiddenInButtonModeTwo)
{
    // One set is registered before the container exists and one after. The early set is brought up
    // to date as the container is read, the late one at the next page change.
    NavigationButtons early;
    early.Register(subScreens, 77);
    SubScreenContainer& c = Make(kScrollButtonsHidden);
    EXPECT_EQ(early.Hidden(), (HiddenButtons{false, true, true, false})) << "at the first page";

    NavigationButtons late;
    late.Register(subScreens, 77);
    EXPECT_EQ(late.Hidden(), (HiddenButtons{false, false, false, false})) << "untouched until the next change";

    struct Step {
        const char* name;
        bool (*operation)(SubScreenContainer&);
        HiddenButtons hidden;
    };
    // The steps build on one another: each starts on the page the one before left, so their order
    // matters. From page 0 they go to 1, 2, 1, 0 and 2.
    const Step steps[] = {
        {"middle page", [](SubScreenContainer& s) { return s.NextPage(); }, {false, false, false, false}},
        {"last page", [](SubScreenContainer& s) { return s.LastPage(); }, {true, false, false, true}},
        {"back to the middle", [](SubScreenContainer& s) { return s.PreviousPage(); }, {false, false, false, false}},
        {"first page", [](SubScreenContainer& s) { return s.FirstPage(); }, {false, true, true, false}},
        {"goto the last", [](SubScreenContainer& s) { return s.GotoPage(2); }, {true, false, false, true}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(step.operation(c));
        EXPECT_EQ(early.Hidden(), step.hidden);
        EXPECT_EQ(late.Hidden(), step.hidden);
    }

    // At this point the container is on the last page and both next buttons are hidden. Going to
    // the first page shows the early one again, while the forgotten one keeps its hidden state.
    subScreens.ForgetButton(*late.objects[0]);
    c.FirstPage();
    EXPECT_TRUE(late.Hidden()[0]) << "a forgotten button is left as it was";
    EXPECT_FALSE(early.Hidden()[0]);
}

TEST_F(SubScreenScrollingTest, OneVisiblePageHidesEveryButtonAndOtherButtonModesHideNone)
{
    NavigationButtons buttons;
    buttons.Register(subScreens, 77);
    SubScreenContainer& single = Make(kScrollButtonsHidden, {100});
    // A single page is first and last at once, so both the backward and the forward pair have
    // nowhere to go.
    single.UpdateNavigationButtons(0);
    EXPECT_EQ(buttons.Hidden(), (HiddenButtons{true, true, true, true}));

    Reset();
    NavigationButtons left;
    left.Register(subScreens, 77);
    SubScreenContainer& modeZero = Make(0);
    // In button mode two this would hide the next and last buttons, so the four false values show
    // that the mode is respected.
    modeZero.LastPage();
    EXPECT_EQ(left.Hidden(), (HiddenButtons{false, false, false, false}));
}

TEST_F(SubScreenScrollingTest, OnlyScrollModeTwoPagesByFlickAndOnlyModeOneScrollsByDrag)
{
    struct Case {
        uint16_t flags;
        int32_t flickDirection;
        uint32_t pageAfterFlick;
        int32_t scrollAfterDrag;
    };
    // Each row starts on page 0 of three. Forward is direction 4 when horizontal and 1 when
    // vertical; a flick in another direction leaves the page at 0. Mode 3 neither pages by flick
    // nor scrolls by drag.
    const Case cases[] = {
        {0, 4, 0, 0},
        {1, 4, 0, 30},
        {2, 4, 1, 0},
        {2, 2, 0, 0},
        {2 | kScrollVertical, 1, 1, 0},
        {2 | kScrollVertical, 4, 0, 0},
        {3, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " direction " << c.flickDirection);
        Reset();
        SubScreenContainer& s = Make(c.flags, {100, 100, 100});
        EXPECT_TRUE(s.OnFlick(0, 0, c.flickDirection, 30 * kPx)) << "a flick is always taken";
        EXPECT_EQ(s.CurrentPage(), c.pageAfterFlick);
        // Undoes the paging of the flick, so that the drag is measured from scroll position 0 in
        // each row.
        s.FirstPage(true);
        s.OnButtonDown(100 * kPx, 40 * kPx);
        // The finger moves 30 pixels left and 20 up. In mode 1 the view goes 30 to the right,
        // against the finger, and the 20 across the scroll direction are dropped.
        s.DoDrag(-30 * kPx, -20 * kPx, 70 * kPx, 20 * kPx);
        EXPECT_EQ(ScrollX(s), c.scrollAfterDrag);
        EXPECT_EQ(s.GetScrollPosY(), 0) << "never across the scroll direction";
    }
}

TEST_F(SubScreenScrollingTest, AQuickReleaseKeepsTheKineticMovementALateOneStopsIt)
{
    struct Case {
        uint32_t waitMs;
        bool kinetic;
    };
    // The two waits sit on either side of the limit: a release 100 ms after the last drag step
    // still keeps the movement, one after 101 ms stops it and sets the speed to 0.
    for (const Case& c : {Case{100, true}, Case{101, false}}) {
        SCOPED_TRACE(c.waitMs);
        Reset();
        SubScreenContainer& s = Make(1);
        s.OnButtonDown(100 * kPx, 40 * kPx);
        s.DoDrag(-10 * kPx, 0, 90 * kPx, 40 * kPx);
        EXPECT_TRUE(s.IsScrollEndPending());
        world.Advance(c.waitMs);
        s.OnButtonUp(90 * kPx, 40 * kPx);
        EXPECT_EQ(s.IsKineticScrollingRunning(), c.kinetic);
        EXPECT_EQ(s.KineticSpeed, c.kinetic ? 20 * kPx : 0);
        // Ends the movement that the quick release left running, before the next round deletes the
        // container.
        s.StopKineticScrolling();
    }
}

TEST_F(SubScreenScrollingTest, PagesNarrowerThanTheViewGetAFillerOnlyWhenAllAreAlike)
{
    SubScreenContainer& alike = Make(kScrollSnap | 1, {80, 80, 80});
    EXPECT_TRUE(alike.UniformPages());
    ASSERT_TRUE(alike.HasFiller());
    EXPECT_EQ(range->AsInt32(), 160) << "three pages of 80 and the filler of 20 in a view of 100";
    EXPECT_TRUE(alike.LastPage());
    // The third page starts at 2 x 80 = 160, and 3 x 80 + 20 - 100 = 160 is also the furthest
    // position, so the filler is just wide enough to bring that page to the view's start.
    EXPECT_EQ(ScrollX(alike), 160) << "the last page at the view's start";

    Reset();
    SubScreenContainer& mixed = Make(kScrollSnap | 1, {80, 60, 80});
    EXPECT_FALSE(mixed.UniformPages());
    EXPECT_FALSE(mixed.HasFiller());
    // Without a filler the range is 80 + 60 + 80 - 100 = 120, while the last page starts at 140,
    // so it cannot reach the view's start.
    EXPECT_EQ(range->AsInt32(), 120);
}

TEST_F(SubScreenScrollingTest, APlcPositionMovesTheViewAndSnapsToTheClosestPageLater)
{
    SubScreenContainer& s = Make(kScrollSnap);
    // Pages start at 0, 100 and 200. Position 130 is 30 from the second and 70 from the third, so
    // the snap goes back to 100.
    Set(position, 130);
    EXPECT_EQ(ScrollX(s), 130) << "moved, not yet aligned";
    EXPECT_TRUE(s.IsSnapPending());
    Tick(499);
    EXPECT_EQ(ScrollX(s), 130);
    // The 40 ticks of 25 ms give the delayed snap a further second to start and to finish its
    // movement.
    for (int i = 0; i < 40; ++i) {
        Tick(25);
    }
    EXPECT_EQ(ScrollX(s), 100);
    EXPECT_EQ(s.CurrentPage(), 1u);
    EXPECT_EQ(position->AsInt32(), 100) << "the tags follow the snap";
}

TEST_F(SubScreenScrollingTest, WithTheScrollBarShownAPlcPositionIsNotSnapped)
{
    SubScreenContainer& s = Make(kScrollSnap | kScrollBarShown);
    auto* bar = dynamic_cast<SubScreenScrollBar*>(s.GetHorizontalScrollBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTypeId(), 9006);
    EXPECT_FALSE(bar->Invisible);
    EXPECT_TRUE(s.GetVerticalScrollBar()->Invisible);
    // The same position as in the test before, on a container that snaps as well; the shown bar is
    // the difference, and the view stays between two pages.
    Set(position, 130);
    EXPECT_FALSE(s.IsSnapPending());
    EXPECT_EQ(ScrollX(s), 130);
}

TEST_F(SubScreenScrollingTest, FlickPagingDisablesTheScrollBars)
{
    // The 2 is the scroll mode, in which a drag does not scroll. The bar is asked for as well, but
    // is disabled and drawn with a reduced alpha.
    SubScreenContainer& s = Make(2 | kScrollBarShown);
    EXPECT_TRUE(s.GetHorizontalScrollBar()->Disabled);
    EXPECT_EQ(s.GetHorizontalScrollBar()->Alpha, 166);
}

TEST_F(SubScreenScrollingTest, PreviousFirstRealignsAPageScrolledHalfOutThenGoesBack)
{
    SubScreenContainer& s = Make(1);
    s.OnButtonDown(100 * kPx, 40 * kPx);
    s.DoDrag(-80 * kPx, 0, 20 * kPx, 40 * kPx);
    // The first two arguments are the step since the last call, so the two drags add up: 80 + 70 =
    // 150, which leaves the second page half out of the view.
    s.DoDrag(-70 * kPx, 0, 0, 40 * kPx);
    EXPECT_EQ(ScrollX(s), 150);
    EXPECT_EQ(s.CurrentPage(), 0u);
    // The current page is not updated during the drag. After the delay it is the first page with a
    // part in view: at 150 that is page 1, which covers 100 to 200.
    Tick(500);
    EXPECT_EQ(s.CurrentPage(), 1u) << "500 ms after the last step: the first page that shows";
    s.StopKineticScrolling();
    // The view stands past the start of page 1, so the first call goes to 100 and keeps the page
    // number. Once aligned, the second call goes to page 0.
    EXPECT_TRUE(s.PreviousPage());
    EXPECT_EQ(ScrollX(s), 100) << "realigned";
    EXPECT_EQ(s.CurrentPage(), 1u);
    EXPECT_TRUE(s.PreviousPage());
    EXPECT_EQ(ScrollX(s), 0);
    EXPECT_EQ(s.CurrentPage(), 0u);
}

TEST(SubScreenRecordTest, FlagsDecodeIntoTheirSettings)
{
    // Values are little-endian. The flags at offset 4 are 0x01DE: the two lowest bits give scroll
    // mode 2, then 0x04, 0x08 and 0x10 give vertical, bar and snap, and 0x40 gives button mode 2.
    // The four 0xFF bytes read as signed -1.
    const uint8_t bytes[SubScreenRecordValues::kSize] = {1, 2, 3, 4, 0xDE, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    const SubScreenRecordValues record = SubScreenRecordValues::Decode(bytes);
    EXPECT_EQ(record.ScrollMode(), 2);
    EXPECT_TRUE(record.Vertical());
    EXPECT_TRUE(record.ShowScrollBar());
    EXPECT_TRUE(record.Snap());
    EXPECT_EQ(record.ButtonMode(), 2);
    EXPECT_TRUE(record.Animated());
    EXPECT_TRUE(record.KeepPage());
    EXPECT_EQ(record.rangeTag, -1);
    EXPECT_EQ(record.positionTag, 7);
}

TEST_F(SubScreenScrollingTest, AButtonThatGoesLeavesItsContainerAlsoOutsideTheRegistry)
{
    SubScreenContainer& c = Make(kScrollButtonsHidden);
    NavigationButtons buttons;
    buttons.Register(subScreens, 77);
    // A screen change empties the registry; the container's screen stays loaded.
    subScreens.ClearContainers();
    // The registry no longer knows the container, yet forgetting the button must still reach it,
    // since it holds the button and would go on changing it.
    subScreens.ForgetButton(*buttons.objects[3]);
    ASSERT_TRUE(c.LastPage());
    // On the last page the next and the last button would both be hidden; the forgotten last
    // button stays as it was.
    EXPECT_EQ(buttons.Hidden(), (HiddenButtons{true, false, false, false})) << "the last button was forgotten";
}

TEST_F(SubScreenScrollingTest, TheScreenSetsItsContainersBarsAgainAndSavesTheirPagesWhenAsked)
{
    SubScreenContainer& s = Make(kScrollSnap | kScrollBarShown);
    // The policy is overridden by hand and laid out, so that the bar is really gone before the
    // screen is asked to set it again from the record.
    s.SetHorizontalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    s.UpdateLayout();
    ASSERT_TRUE(s.GetHorizontalScrollBar()->Invisible);
    shown->UpdateSubScreenScrollBars();
    EXPECT_FALSE(s.GetHorizontalScrollBar()->Invisible) << "the record asks for the bar";
    EXPECT_TRUE(s.GetVerticalScrollBar()->Invisible);

    ASSERT_TRUE(s.GotoPage(1));
    const SubScreenRegistry::FlagScope reloading(subScreens.reloading);
    shown->SaveSubScreenStates();
    // Moving on after saving shows that the saved page is a snapshot: it stays 1 while the
    // container is on page 2.
    ASSERT_TRUE(s.GotoPage(2));
    const auto saved = subScreens.FindSavedPage(77);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->page, 1u) << "the page shown when the screen saved its containers";

    std::vector<ScreenObjectInterface*> found;
    shown->CollectSubScreens(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetKitObject(), &s);
}

TEST_F(SubScreenScrollingTest, PagesAtTheLimitOfTheGeometryFindTheirShownPageWithoutOverflow)
{
    // Three pages of the largest size a record holds: the page starts, the content's extent and
    // the drawing walk's sums all leave 32 bits. The sanitizer build stops at an overflow.
    SubScreenContainer& s = Make(kScrollSnap | kScrollVertical, {32767, 32767, 32767});
    // The results are not checked, because the calls are here for the arithmetic they set off. In
    // a build without the sanitizer, the bound on the saved page below is what the test still
    // checks.
    s.GotoPage(1);
    s.GotoPage(2);
    Draw();
    const SubScreenRegistry::FlagScope reloading(subScreens.reloading);
    shown->SaveSubScreenStates();
    const auto saved = subScreens.FindSavedPage(77);
    ASSERT_TRUE(saved.has_value());
    EXPECT_LT(saved->page, 3u);
}
