// The one pop-up a screen object shows directly: it comes over the screens (a framed one with a
// half-transparent layer behind it), the object that showed it shows page 1 until it closes,
// showing another closes the first at once, and with the project's pop-up animations it slides
// in and out on the kit's clock by its kind.

#include "screens/AnimatedPopup.h"
#include "tests/screens/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using namespace ScreensTest;

namespace {

// The tests show and close the manager's single pop-up and read back its position, parent, layer
// and the page of the object that asked for it. The fixture prepares a start screen, two hidden
// pop-ups and two objects with two pages each. While shown, a pop-up hangs under the manager, and
// after closing it is back under the screen it was made with. Whether it slides depends on the
// project's switch, which a test sets before it shows the pop-up. Time moves only in Step, so half
// a slide length lands on the way and a whole one at the end.
constexpr std::uint32_t kPopupSlide = AnimatedPopup::kSlideMs;
// Where the pop-ups lie on their screen (pixels).
constexpr std::int32_t kPopupX = 100;
constexpr std::int32_t kPopupY = 60;
constexpr std::int32_t kPopupWidth = 120;
constexpr std::int32_t kPopupHeight = 80;

class AnimatedPopupTest : public testing::Test, public PopupJournal, public ScreensFixture {
protected:
    // The start screen has to be shown first, because the pop-ups and sources are created as
    // children of Current().
    AnimatedPopupTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        Manager().ShowStartScreen();
        first = MakePopup(501);
        second = MakePopup(502);
        source = MakeSource();
        otherSource = MakeSource();
    }

    // A pop-up read with the current screen, as a screen object holds it.
    SubscribedControl* MakePopup(std::uint16_t id)
    {
        // The rectangle takes left, top, right and bottom in kit units: 100, 60, 220 and 140
        // pixels, each times kPx.
        auto* popup = new SubscribedControl(Current(), nullptr,
                                            CGUIRect(kPopupX * kPx, kPopupY * kPx, (kPopupX + kPopupWidth) * kPx,
                                                     (kPopupY + kPopupHeight) * kPx),
                                            id, SubscribedControl::kModalPopup);
        // Made invisible so that IsVisibleInTree turns true only through ShowPopup.
        popup->SetInvisible(true);
        return popup;
    }
    // An object of the screen with two pages.
    JournalRequester* MakeSource()
    {
        auto* object = new JournalRequester(Current(), journal, "source");
        // Page 1 has to exist, or a source showing page 1 could not be told from one left on page
        // 0.
        object->Common().SetPageSize(2);
        return object;
    }
    SubscribedControl* Current() { return Manager().GetCurrentScreen(); }
    // The position is relative to the parent. The parent changes between manager and screen, yet
    // the tests expect the same 100 and 60 under both.
    static std::int32_t X(const CGUIObject& object) { return object.GetRelXPos() / kPx; }
    static std::int32_t Y(const CGUIObject& object) { return object.GetRelYPos() / kPx; }
    static std::uint32_t PageOf(JournalRequester* object) { return object->Common().CurrentPage(); }

    SubscribedControl* first = nullptr;
    SubscribedControl* second = nullptr;
    JournalRequester* source = nullptr;
    JournalRequester* otherSource = nullptr;
};

} // namespace

TEST_F(AnimatedPopupTest, ShownOverTheScreensUntilClosedWhileItsSourceShowsPageOne)
{
    // Kept because only a rise in the count is checked, not how many updates one pop-up causes.
    const int updates = project.subscriptionUpdates;
    Manager().ShowPopup(first, 0, true, true, source);
    EXPECT_EQ(Manager().GetCurrentPopup(), first);
    EXPECT_EQ(first->GetParent(), &Manager());
    EXPECT_TRUE(first->IsVisibleInTree());
    EXPECT_EQ(first->GetPopupFlag(), 1);
    EXPECT_EQ(Manager().GetChildren().back(), first) << "above the screens";
    const CGUIObject* layer = Manager().GetSinglePopup().GetLayer();
    ASSERT_NE(layer, nullptr) << "framed";
    EXPECT_EQ(layer->GetParent(), &Manager());
    EXPECT_EQ(layer->GetWidth(), kWidth * kPx);
    EXPECT_EQ(PageOf(source), 1u);
    EXPECT_GT(project.subscriptionUpdates, updates);
    // No Step has run since ShowPopup, so the place is the one the call itself set.
    EXPECT_EQ(X(*first), kPopupX) << "without the project's pop-up animations it is in place at once";

    Manager().ClosePopup(true);
    EXPECT_EQ(Manager().GetCurrentPopup(), nullptr);
    EXPECT_FALSE(first->IsVisibleInTree());
    EXPECT_EQ(first->GetParent(), Current()) << "back with the screen it was read with";
    EXPECT_EQ(Manager().GetSinglePopup().GetLayer(), nullptr);
    EXPECT_EQ(PageOf(source), 0u);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1});

    Manager().ShowPopup(first, 0, true, false, nullptr);
    EXPECT_EQ(Manager().GetSinglePopup().GetLayer(), nullptr) << "not framed";
    // The refused call also leaves the running pop-up alone: first is still current afterwards.
    Manager().ShowPopup(Current()->GetChild(0), 0, true, false, nullptr);
    EXPECT_EQ(Manager().GetCurrentPopup(), first) << "an object that is no pop-up screen is not shown";
}

TEST_F(AnimatedPopupTest, ShowingAnotherPopupClosesTheFirstAtOnce)
{
    project.popupAnimations = true;
    Manager().ShowPopup(first, 1, true, true, source);
    // Stops half way in, so the pop-up being replaced is neither at its start nor in its place.
    Step(kPopupSlide / 2);
    ASSERT_TRUE(Manager().GetSinglePopup().IsAnimating());

    Manager().ShowPopup(second, 1, true, true, otherSource);
    // Nothing has stepped since the second ShowPopup. The first pop-up therefore goes without
    // sliding out, although the project animates.
    EXPECT_EQ(Manager().GetCurrentPopup(), second);
    EXPECT_FALSE(first->IsVisibleInTree());
    EXPECT_EQ(first->GetParent(), Current());
    EXPECT_EQ(X(*first), kPopupX) << "put back in its place";
    EXPECT_EQ(PageOf(source), 0u);
    EXPECT_EQ(PageOf(otherSource), 1u);
    int layers = 0;
    for (CGUIObject* child : Manager().GetChildren()) {
        layers += child == Manager().GetSinglePopup().GetLayer() ? 1 : 0;
        EXPECT_NE(child, first);
    }
    EXPECT_EQ(layers, 1) << "the first pop-up's layer went with it";

    // The clock has stood still since second was shown, so one whole slide length brings it
    // exactly to its end.
    Step(kPopupSlide);
    EXPECT_EQ(X(*second), kPopupX);
    EXPECT_TRUE(second->IsVisibleInTree());
}

TEST_F(AnimatedPopupTest, EachKindSlidesInFromItsSideAndOutTheSameWay)
{
    project.popupAnimations = true;
    // The animated set comes from beyond the display's edge, the other from its own size away.
    const struct {
        // Kind 0 comes from the left, 1 from the right, 2 from the top and 3 from the bottom. For
        // kind 0 the animated start is x = -120, the other one 100 - 120 = -20; for kind 3 they
        // are y = kHeight and 60 + 80 = 140.
        std::uint8_t kind;
        bool animated;
        std::int32_t startX;
        std::int32_t startY;
    } cases[] = {
        {0, true, -kPopupWidth, kPopupY},         {1, true, kWidth, kPopupY},
        {2, true, kPopupX, -kPopupHeight},        {3, true, kPopupX, kHeight},
        {0, false, kPopupX - kPopupWidth, kPopupY}, {1, false, kPopupX + kPopupWidth, kPopupY},
        {2, false, kPopupX, kPopupY - kPopupHeight}, {3, false, kPopupX, kPopupY + kPopupHeight},
    };
    // Every round uses the same pop-up, so each must end with it back on its screen and in its
    // place, or the next start position would be off.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << " animated " << c.animated);
        Manager().ShowPopup(first, c.kind, c.animated, false, source);
        EXPECT_EQ(X(*first), c.startX);
        EXPECT_EQ(Y(*first), c.startY);
        // The two half steps add up to a full slide only while kSlideMs is even, since the
        // division drops a remainder.
        Step(kPopupSlide / 2);
        EXPECT_TRUE(Manager().GetSinglePopup().IsAnimating());
        // Each kind moves along one axis, so the pair is compared: a change in either coordinate
        // is enough.
        EXPECT_NE(std::pair(X(*first), Y(*first)), std::pair(c.startX, c.startY)) << "on its way";
        Step(kPopupSlide / 2);
        EXPECT_EQ(X(*first), kPopupX);
        EXPECT_EQ(Y(*first), kPopupY);

        Manager().ClosePopup(true);
        // With an animated close the manager gives up the current pop-up at once, while
        // visibility, parent and the source's page change only when the slide has ended.
        EXPECT_EQ(Manager().GetCurrentPopup(), nullptr) << "leaving";
        EXPECT_TRUE(first->IsVisibleInTree()) << "still on its way out";
        EXPECT_EQ(PageOf(source), 1u);
        Step(kPopupSlide);
        EXPECT_FALSE(first->IsVisibleInTree());
        EXPECT_EQ(first->GetParent(), Current());
        EXPECT_EQ(X(*first), kPopupX) << "back in its place on its screen";
        EXPECT_EQ(Y(*first), kPopupY);
        EXPECT_EQ(PageOf(source), 0u);
    }
}

TEST_F(AnimatedPopupTest, ClosesAtOnceUnlessAskedToAnimateAndTheProjectWantsIt)
{
    const struct {
        // The pop-up slides out only if the project animates and the caller asks for it; either
        // one alone closes it at once.
        bool projectAnimates;
        bool animate;
        bool slidesOut;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "project " << c.projectAnimates << " animate " << c.animate);
        project.popupAnimations = c.projectAnimates;
        Manager().ShowPopup(first, 2, true, true, source);
        // Lets a slide-in finish first, so that closing starts from the resting place in every
        // case.
        Step(kPopupSlide);
        Manager().ClosePopup(c.animate);
        EXPECT_EQ(first->IsVisibleInTree(), c.slidesOut);
        EXPECT_EQ(Manager().GetSinglePopup().GetLayer() != nullptr, c.slidesOut);
        // Ends the slide-out in the first case; in the others it shows that a pop-up closed at
        // once stays closed.
        Step(kPopupSlide);
        EXPECT_FALSE(first->IsVisibleInTree());
        EXPECT_EQ(Manager().GetSinglePopup().GetLayer(), nullptr);
        EXPECT_EQ(PageOf(source), 0u);
    }
}

TEST_F(AnimatedPopupTest, AScreenChangeClosesItAndASourceThatWentIsLeftAlone)
{
    Manager().ShowPopup(first, 0, true, true, source);
    // The pop-up is still open and was shown for this object, so closing it below must not touch
    // the deleted source to reset its page.
    delete source;
    project.AddScreen(2);
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_EQ(Manager().GetCurrentPopup(), nullptr);
    EXPECT_FALSE(first->IsVisibleInTree());
    EXPECT_EQ(Manager().GetSinglePopup().GetLayer(), nullptr);
}
