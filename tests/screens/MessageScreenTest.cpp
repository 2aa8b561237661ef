// The message screen slides in from an edge on the kit's clock, over the current screen or
// pushing it aside, and leaves the way it came; touching the shade closes it; the object that
// commanded it is told both times; pop-ups close when it comes and those asked for while it
// moves are shown when it stops.

#include "objects/pictures/PictureObject.h"
#include "objects/style/FrameStyleHolder.h"
#include "screens/MessageScreen.h"
#include "screens/ScreenHistoryChangeCommand.h"
#include "tests/screens/PopupTestSupport.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

constexpr std::uint16_t kMessage = 300;
constexpr std::int32_t kMessageWidth = 100;
constexpr std::uint32_t kSlide = MessageScreen::kSlideMs;

// Starts with screen 1 shown and transitions on, so slides take time and tests drive them with
// Step. The journal's base comes before ScreensFixture because bases are destroyed in reverse
// order, which leaves the journal alive while the manager goes.
class MessageScreenTest : public testing::Test, public PopupJournal, public ScreensFixture {
protected:
    MessageScreenTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        AddMessageScreen(project, kMessage, kMessageWidth, kHeight);
        // Same size as the other, but kind 0 replaces the default 34; it serves as the screen that
        // must be refused.
        AddMessageScreen(project, 301, kMessageWidth, kHeight, 0);
        AddDialogScreen(project, 100);
        project.transitions = true;
        Manager().ShowStartScreen();
        // Made only after the start screen is shown, since it needs that screen as its parent. It
        // is then the screen's last child until a message screen or shade is added.
        notify = new JournalRequester(Current(), journal, "picture");
    }
    SubscribedControl* Current() { return Manager().GetCurrentScreen(); }
    // Shows a message screen read with the current screen, as an object that commands it keeps
    // it (one shown by its id goes when it has closed).
    void ShowKept(std::uint8_t edge, bool overlay, bool dim, CGUIObject* told)
    {
        // The current screen is the parent at loading, and the message screen returns to it after
        // closing, so tests can go on using their pointer once the slide is over.
        Manager().ShowMessageScreen(Manager().LoadMessageScreen(kMessage, Current()), edge, overlay, dim, told);
    }
    // Rectangles are held in kPx units per pixel, so the result is in display pixels and compares
    // directly with kWidth.
    std::int32_t AbsX(const CGUIObject& object) { return object.GetAbsRect().GetX1() / kPx; }

    JournalRequester* notify = nullptr;
};

} // namespace

TEST(MessageScreenTypes, ClosingReversesTheOpeningSlide)
{
    // An overlay closes with its opening type plus 4, so 2 closes with 6. Pushes pair up instead:
    // 9 with 10 and 11 with 12, each closing being the opening type of the opposite edge. Edge 1
    // pushed opens with 9 and closes with 10, which is how edge 0 opens.
    const struct {
        std::uint8_t edge;
        bool overlay;
        int opening;
        int closing;
    } cases[] = {{0, true, 1, 5},   {1, true, 2, 6},   {2, true, 3, 7},   {3, true, 4, 8},
                 {0, false, 10, 9}, {1, false, 9, 10}, {2, false, 12, 11}, {3, false, 11, 12}};
    for (const auto& c : cases) {
        // The cast matters because a std::uint8_t would be streamed as a character, not as a
        // number.
        SCOPED_TRACE(testing::Message() << int{c.edge} << " overlay " << c.overlay);
        EXPECT_EQ(MessageScreen::OpeningType(c.edge, c.overlay), c.opening);
        EXPECT_EQ(MessageScreen::ClosingType(c.opening), c.closing);
    }
}

TEST_F(MessageScreenTest, OverlaySlidesInFromTheRightEdgeAndOutAgain)
{
    ShowKept(1, true, true, notify);
    SubscribedControl* message = Manager().GetMessageScreen();
    ASSERT_NE(message, nullptr);
    // While shown, the message screen hangs under the manager and no longer under the screen it
    // was loaded with; closing has to undo this.
    EXPECT_EQ(message->GetParent(), &Manager());
    EXPECT_TRUE(message->IsVisibleInTree());
    EXPECT_EQ(AbsX(*message), kWidth) << "starts beyond the right edge";
    EXPECT_TRUE(Manager().IsChangePending());
    // Edge 1 as an overlay gives type 2. The requester is told as the slide begins, before any
    // time has passed.
    EXPECT_EQ(journal, Journal{"picture: message shown 2"});

    Step(kSlide / 2);
    // Strict bounds on both sides show that it is under way, without tying the test to the exact
    // position at half time.
    EXPECT_LT(AbsX(*message), kWidth);
    EXPECT_GT(AbsX(*message), kWidth - kMessageWidth);
    Step(kSlide / 2);
    EXPECT_EQ(AbsX(*message), kWidth - kMessageWidth);
    EXPECT_FALSE(Manager().IsChangePending());
    EXPECT_EQ(AbsX(*Current()), 0) << "an overlay leaves the screen where it is";

    Manager().CloseMessageScreen(true);
    // The manager lets go of the message screen as soon as closing starts, although the object is
    // still sliding out. From here on it can be followed only through the saved pointer.
    EXPECT_EQ(Manager().GetMessageScreen(), nullptr);
    EXPECT_EQ(journal, (Journal{"picture: message shown 2", "picture: message closed"}));
    EXPECT_TRUE(message->IsVisibleInTree()) << "it is still leaving";
    Step(kSlide);
    EXPECT_GE(AbsX(*message), kWidth) << "left to the right (type 6)";
    EXPECT_FALSE(message->IsVisibleInTree());
    EXPECT_EQ(message->GetParent(), Current()) << "back with the screen it covered";
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1});
}

TEST_F(MessageScreenTest, PushFromTheRightMovesTheScreenLeftAndTouchingTheShadeBringsItBack)
{
    ShowKept(1, false, false, notify);
    SubscribedControl* message = Manager().GetMessageScreen();
    ASSERT_NE(message, nullptr);
    // A push takes the current screen out of the manager and into a shared container, so its
    // parent changes until the message screen has gone.
    EXPECT_NE(Current()->GetParent(), &Manager()) << "both move in one container";
    Step(kSlide);
    EXPECT_EQ(AbsX(*Current()), -kMessageWidth) << "pushed out to the left";
    EXPECT_EQ(AbsX(*message), kWidth - kMessageWidth);
    EXPECT_EQ(journal, Journal{"picture: message shown 9"});

    // The shade over the screen closes it, through a posted command, with the reversed push.
    CGUIObject* shade = Current()->GetChildren().back();
    // The shade is appended after the requester, which was last before. If no shade had been
    // added, the click below would land on the requester.
    ASSERT_NE(shade, notify);
    shade->DoClick(0, 0);
    EXPECT_NE(Manager().GetMessageScreen(), nullptr) << "only posted";
    // The click only posts the close, so this step delivers the command, and the reversed slide
    // needs the full kSlide after it.
    Step();
    EXPECT_EQ(Manager().GetMessageScreen(), nullptr);
    Step(kSlide);
    EXPECT_EQ(Current()->GetParent(), &Manager());
    EXPECT_EQ(AbsX(*Current()), 0);
    EXPECT_FALSE(message->IsVisibleInTree());
    EXPECT_EQ(Current()->GetChildren().back(), message) << "the shade went";
    EXPECT_EQ(journal, (Journal{"picture: message shown 9", "picture: message closed"}));
    // With the container removed, the current screen is the manager's one remaining child.
    EXPECT_EQ(Manager().GetChildren().size(), 1u) << "the container went";
}

TEST_F(MessageScreenTest, TheShadeIsATouchPictureOverTheWholeScreenHalfDarkOnlyWhenDimmed)
{
    for (const bool dim : {true, false}) {
        SCOPED_TRACE(dim);
        ShowKept(1, true, dim, notify);
        // Each pass loads a further message screen that stays with the current screen, so the
        // shade is found as the last child and not at a fixed index.
        auto* shade = dynamic_cast<PictureObjectToggle*>(Current()->GetChildren().back());
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->GetWidth(), Current()->GetWidth());
        EXPECT_EQ(shade->GetHeight(), Current()->GetHeight());
        EXPECT_EQ(shade->NotHitTestable, 0);
        if (dim) {
            ASSERT_EQ(shade->Common().ItemCount(), 1u);
            auto* look = dynamic_cast<FrameStyleHolder*>(shade->Common().GetItem(0));
            ASSERT_NE(look, nullptr);
            EXPECT_EQ(look->GetAlpha(), 128);
            EXPECT_FALSE(look->IsTransparent());
            ASSERT_NE(shade->Common().GetFrameStyle(), nullptr);
        } else {
            EXPECT_EQ(shade->Common().ItemCount(), 0u) << "an undimmed shade draws nothing";
        }
        // Runs for both values of dim: a shade without items must still take the touch. The pass
        // ends with a full slide so that the next one starts from rest.
        shade->DoClick(0, 0);
        Step();
        EXPECT_EQ(Manager().GetMessageScreen(), nullptr);
        Step(kSlide);
    }
}

TEST_F(MessageScreenTest, WithoutTransitionsItComesAndGoesAtOnce)
{
    // No Step is called in this test, so showing, closing and putting the screen back under the
    // manager must all be finished when each call returns.
    project.transitions = false;
    for (bool overlay : {true, false}) {
        SCOPED_TRACE(overlay);
        journal.clear();
        ShowKept(3, overlay, false, notify);
        SubscribedControl* message = Manager().GetMessageScreen();
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(Manager().IsChangePending());
        EXPECT_EQ(message->GetAbsRect().GetY1(), 0);
        Manager().CloseMessageScreen(true);
        EXPECT_FALSE(message->IsVisibleInTree());
        EXPECT_EQ(Current()->GetParent(), &Manager());
        EXPECT_EQ(AbsX(*Current()), 0);
        EXPECT_EQ(Current()->GetAbsRect().GetY1(), 0);
        // Edge 3 opens with type 4 as an overlay and 11 as a push; clearing the journal in each
        // pass keeps the comparison to these two entries.
        EXPECT_EQ(journal, (Journal{"picture: message shown " + std::to_string(overlay ? 4 : 11), "picture: message closed"}));
    }
}

TEST_F(MessageScreenTest, ItClosesThePopupsAndShowsThoseAskedForWhileItMovesWhenItStops)
{
    Manager().OpenPopup(notify, 100, 0, false, false, false, 0, 0, 0);
    Manager().ShowMessageScreenById(kMessage, 0, true, false, nullptr);
    EXPECT_FALSE(Manager().IsAnyPopupOpen());
    // Asked for during the slide, the dialog is already made and counts as the top dialog, but
    // stays hidden until the movement ends.
    Manager().OpenPopup(notify, 100, 0, false, false, false, 0, 0, 0);
    SubscribedControl* dialog = Manager().GetTopDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsVisibleInTree());
    Step(kSlide);
    EXPECT_TRUE(dialog->IsVisibleInTree());
}

TEST_F(MessageScreenTest, OnlyAMessageScreenIsShownAndAScreenChangeClosesIt)
{
    // The file for 301 exists, but its kind is wrong. It is reported with the same text as an
    // unreadable file, and the requester hears nothing.
    Manager().ShowMessageScreenById(301, 0, true, false, notify);
    EXPECT_EQ(Manager().GetMessageScreen(), nullptr);
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "Can't find or read from file '" + project.GetScreenFilePath(301) + "' !");
    EXPECT_TRUE(journal.empty());

    Manager().ShowMessageScreenById(kMessage, 1, false, false, notify);
    project.AddScreen(2);
    // No time passes between showing and changing, so the change must end an unfinished push
    // itself, including telling the requester.
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_EQ(Manager().GetMessageScreen(), nullptr);
    EXPECT_EQ(journal, (Journal{"picture: message shown 9", "picture: message closed"}));
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{2});
}

TEST_F(MessageScreenTest, AMessageScreenShownByIdGoesWhenItHasClosed)
{
    // All message screens with the id anywhere below the manager.
    const auto copies = [this] {
        int count = 0;
        // Walks the tree with an explicit stack. Visibility is not checked, so screens that are
        // hidden or still leaving count as well, which is what exposes leftovers.
        std::vector<const CGUICompositeObject*> open{&Manager()};
        while (!open.empty()) {
            const CGUICompositeObject* composite = open.back();
            open.pop_back();
            for (CGUIObject* child : composite->GetChildren()) {
                auto* screen = dynamic_cast<SubscribedControl*>(child);
                count += screen != nullptr && screen->GetId() == kMessage ? 1 : 0;
                if (auto* inner = dynamic_cast<CGUICompositeObject*>(child)) {
                    open.push_back(inner);
                }
            }
        }
        return count;
    };
    // Taken before any message screen is shown; the same count later proves that neither shades
    // nor message screens stay behind.
    const std::size_t screenChildren = Current()->GetChildren().size();
    // Shown again while the one before is still coming in: the one before closes at once.
    for (int i = 0; i < 3; ++i) {
        Manager().ShowMessageScreenById(kMessage, 1, true, true, notify);
        // Half a slide leaves the screen still moving when the next is asked for. Three rounds
        // must end with one copy, not three.
        Step(kSlide / 2);
    }
    EXPECT_EQ(copies(), 1);
    // Closed with its slide, pushed and closed at once, closed by a screen change.
    Manager().CloseMessageScreen(true);
    EXPECT_EQ(copies(), 1) << "still leaving";
    Step(kSlide);
    EXPECT_EQ(copies(), 0);
    Manager().ShowMessageScreenById(kMessage, 1, false, false, notify);
    // Passing false skips the slide, so the copy and the container must be gone without a Step.
    Manager().CloseMessageScreen(false);
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(Current()->GetParent(), &Manager());
    EXPECT_EQ(Current()->GetChildren().size(), screenChildren);
    Manager().ShowMessageScreenById(kMessage, 2, true, false, notify);
    project.AddScreen(2);
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_EQ(copies(), 0);

    // One that an object read and keeps stays with the screen it covered.
    auto* kept = dynamic_cast<SubscribedControl*>(Manager().LoadMessageScreen(kMessage, Current()));
    // Unlike one shown by its id, this one was loaded separately with the current screen as
    // parent, so closing moves it back there and the count stays at 1.
    ASSERT_NE(kept, nullptr);
    Manager().ShowMessageScreen(kept, 0, true, false, notify);
    Manager().CloseMessageScreen(false);
    EXPECT_EQ(kept->GetParent(), Current());
    EXPECT_EQ(copies(), 1);
}

TEST_F(MessageScreenTest, AskingForTheShownScreenClosesTheDialogAndTheMessageScreenOverIt)
{
    Manager().ShowMessageScreenById(kMessage, 0, true, false, nullptr);
    // Goes 100 past the end of the slide, so the dialog opens over a message screen at rest and is
    // not held back.
    Step(kSlide + 100);
    Manager().OpenPopup(notify, 100, 0, false, false, false, 0, 0, 0);
    Step();
    ASSERT_NE(Manager().GetMessageScreen(), nullptr);
    ASSERT_NE(Manager().GetTopDialog(), nullptr);
    const std::uint16_t position = Manager().GetHistory().GetPosition();
    std::vector<bool> results;
    // Screen 1 is already current. The request still closes what lies over it and reports true
    // exactly once, while the history position stays put.
    ScreenChangeCallWithDone(Manager(), 1, [&](bool changed) { results.push_back(changed); }).Invoke();
    Step();
    EXPECT_EQ(Manager().GetTopDialog(), nullptr);
    EXPECT_EQ(Manager().GetMessageScreen(), nullptr);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(Manager().GetHistory().GetPosition(), position) << "no change was made";
    EXPECT_EQ(Manager().CurrentScreenId(), 1);
}
