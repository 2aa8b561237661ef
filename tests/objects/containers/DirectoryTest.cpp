/*
 * Checks how a screen finds its registered objects by type, object id, tag or help kind, how it
 * passes events on to them, and how an open pop-up or a message screen takes part. The fixture's
 * Add creates a picture, keeps it in `objects` and registers a bare pointer with the screen, so
 * tests that drop the pictures also empty the screen with DeleteChildren before they look anything
 * up. Pictures made by Add write the events they receive to one shared log, which shows who was
 * reached.
 */
#include "tests/objects/support/ObjectsTestSupport.h"

#include "objects/actions/ClickableObjectBase.h"
#include "objects/actions/ScreenActions.h"
#include "objects/containers/SubscribedControl.h"
#include "project/ScreenObjectTypes.h"
#include "tags/DisplayableValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ObjectsTest;

// A picture's common member as the look-ups see it: its tag, a pushed edit value, the
// direct-entry flag; and the screen events it received.
class PictureCommon final : public ScreenObjectCommonTagRef {
public:
    PictureCommon(int32_t objectId, TagValue* tag, bool direct, std::vector<std::string>* log = nullptr)
        : ScreenObjectCommonTagRef(nullptr, nullptr, new DisplayableValue(tag, 0, nullptr, 0, 0), false, false, false),
          m_direct(direct), m_log(log)
    {
        // Every picture gets the same 1005 here; what the tests vary is the type passed to
        // RegisterObject.
        SetHeaderValues(false, 1005, objectId);
    }
    bool HasDirectEntry() const override { return m_direct; }
    uint16_t GetHelpKind() const override { return helpKind; }
    void OnScreenChanged() override { Note("changed"); }
    void OnScreenActivating() override { Note("activating"); }
    void OnLanguageChanged() override { Note("language"); }

    // Look-ups must read this through GetHelpKind when asked, as the tests set it only after the
    // picture is registered.
    uint16_t helpKind = 0xFFFF;

private:
    void Note(const char* what)
    {
        // An entry reads like "3:changed". Without a log the event is dropped, as for a picture
        // built outside Add.
        if (m_log != nullptr) {
            m_log->push_back(std::to_string(GetObjectId()) + ":" + what);
        }
    }
    bool m_direct;
    std::vector<std::string>* m_log;
};

class DirectoryTest : public ::testing::Test {
protected:
    DirectoryTest() : screen(nullptr, nullptr, CGUIRect(0, 0, 100 * kPx, 100 * kPx), 1, 0)
    {
        shown = tags.Make(1);
        other = tags.Make(2);
    }
    PictureCommon& Add(uint16_t type, int32_t id, TagValue* tag, bool direct = false)
    {
        // The vector holds pointers, so the returned reference stays valid when later calls make
        // it grow. Clearing `objects` ends it.
        objects.push_back(std::make_unique<PictureCommon>(id, tag, direct, &log));
        screen.RegisterObject(type, objects.back().get());
        return *objects.back();
    }

    TagTable tags;
    RecordingServices services;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<PictureCommon>> objects;
    // Declared after `objects` and `log`, so it is destroyed before them and the pictures it
    // points to still exist while it goes.
    SubscribedComposite screen;
    TagValue* shown = nullptr;
    TagValue* other = nullptr;
};

TEST_F(DirectoryTest, ValuePicturesOfBothTypesShareOneKeyInRegistrationOrder)
{
    PictureCommon& first = Add(1004, 1, shown);
    PictureCommon& second = Add(1005, 2, shown);
    // Types 1004 and 1005 are filed together under the shared key, and a query by either type
    // number finds nothing.
    const auto& pictures = screen.GetDirectory().ObjectsOf(ScreenObjectDirectory::kValuePictureKey);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0], &first);
    EXPECT_EQ(pictures[1], &second);
    EXPECT_TRUE(screen.GetDirectory().ObjectsOf(1004).empty());
    EXPECT_TRUE(screen.GetDirectory().ObjectsOf(1005).empty());
}

TEST_F(DirectoryTest, HtmlViewerAndVideoPlayerLookUps)
{
    PictureCommon& viewer = Add(1023, 5, nullptr);
    PictureCommon& player = Add(1021, 12, nullptr);
    Add(1021, 13, nullptr);
    // The viewer has object id 5 and is still not found by it, only by 0xFFFF. For video players,
    // 0xFFFF gives the first registered, 12, and an id such as 13 picks that player.
    EXPECT_EQ(screen.FindHtmlViewer(5), nullptr);
    EXPECT_EQ(screen.FindHtmlViewer(0xFFFF), &viewer);
    EXPECT_EQ(screen.FindVideoPlayer(0xFFFF), &player);
    EXPECT_EQ(screen.FindVideoPlayer(13), objects.back().get());
    EXPECT_TRUE(screen.HasHtmlViewer());
    EXPECT_FALSE(screen.HasHelpScreen());
}

TEST_F(DirectoryTest, HelpScreensAreFoundByKindAndCollectionsAppendInRegistrationOrder)
{
    // Object id 4 with kind 1 is a decoy: a search for kind 4 that compared ids would return this
    // one.
    Add(ScreenObjectType::HelpScreen, 4, nullptr).helpKind = 1;
    PictureCommon& video = Add(ScreenObjectType::HelpScreen, 9, nullptr);
    video.helpKind = 4;
    Add(ScreenObjectType::HelpScreen, 10, nullptr).helpKind = 4;
    EXPECT_EQ(screen.FindHelpScreen(4), &video) << "the first of the kind, not object id 4";
    EXPECT_EQ(screen.FindHelpScreen(9), nullptr) << "an object id is no kind";
    EXPECT_TRUE(screen.HasHelpScreen());

    PictureCommon& bitA = Add(ScreenObjectType::BitStatePicture, 1, nullptr);
    PictureCommon& sub = Add(ScreenObjectType::SubScreen, 2, nullptr);
    PictureCommon& bitB = Add(ScreenObjectType::BitStatePicture, 3, nullptr);
    // Starts with an entry already in place, so the check fails if collecting replaces the content
    // instead of appending. The sub-screen registered between the two bit pictures must be
    // skipped.
    std::vector<ScreenObjectInterface*> collected{&video};
    screen.CollectBitStatePictures(collected);
    EXPECT_EQ(collected, (std::vector<ScreenObjectInterface*>{&video, &bitA, &bitB}));
    collected.clear();
    screen.CollectSubScreens(collected);
    EXPECT_EQ(collected, std::vector<ScreenObjectInterface*>{&sub});

    // The pictures themselves live on in `objects`; what has to be empty afterwards is the
    // screen's directory.
    screen.DeleteChildren();
    EXPECT_EQ(screen.FindHelpScreen(4), nullptr);
    collected.clear();
    screen.CollectBitStatePictures(collected);
    EXPECT_TRUE(collected.empty());
}

TEST_F(DirectoryTest, FindValuePicturePrefersDirectEntryAndAPushedEditValue)
{
    struct Case {
        const char* name;
        bool firstDirect, secondDirect, preferDirect;
        int expected; // index of the picture, -1 none
    };
    const Case cases[] = {
        {"neither direct, preferred: the first", false, false, true, 0},
        {"second direct, preferred: the second", false, true, true, 1},
        {"not preferred: the first", false, true, false, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh pair, since pictures left from the case before would come first
        // in registration order.
        objects.clear();
        screen.DeleteChildren();
        Add(1004, 1, shown, c.firstDirect);
        Add(1005, 2, shown, c.secondDirect);
        // The first argument is the tag number; both pictures show tag 1, so only the direct-entry
        // flags and the preference decide between them.
        ScreenObjectInterface* found = screen.FindValuePicture(1, c.preferDirect);
        EXPECT_EQ(found, objects[static_cast<std::size_t>(c.expected)].get()) << c.name;
    }
    objects.clear();
    screen.DeleteChildren();
    Add(1004, 1, shown, false);
    PictureCommon& editing = Add(1004, 2, other, false);
    DisplayableValue edit(shown, 0, nullptr, 0, 0);
    // The picture's own tag is 2 and the pushed value shows tag 1. A search for 2 must still find
    // it, so the tag under the pushed value counts.
    editing.PushTagRef(&edit);
    EXPECT_EQ(screen.FindValuePicture(2, true), &editing) << "the picture being edited in place";
    // Popped before `edit` goes out of scope, so that the picture does not keep a pointer to it.
    editing.PopTagRef();
    EXPECT_EQ(screen.FindValuePicture(99, true), nullptr) << "no such tag";
}

TEST_F(DirectoryTest, LookUpsAskTheOpenPopupFirst)
{
    SubscribedComposite popup(nullptr, nullptr, CGUIRect(0, 0, 10 * kPx, 10 * kPx), 2, 0);
    Add(1009, 1, nullptr);
    PictureCommon popupList(2, nullptr, false);
    popup.RegisterObject(1009, &popupList);
    EXPECT_EQ(screen.GetAlarmList(), objects[0].get());
    services.popup = &popup;
    EXPECT_EQ(screen.GetAlarmList(), &popupList);
    // Here the screen asked is itself the open pop-up, so the look-up must not pass the question
    // on to itself again.
    EXPECT_EQ(popup.GetAlarmList(), &popupList) << "the pop-up asks itself once";
    // The pop-up is local to this test while the services belong to the fixture, so the pointer is
    // cleared before the pop-up is destroyed.
    services.popup = nullptr;
}

TEST_F(DirectoryTest, BroadcastsReachEveryObjectAndNothingAfterDeleteChildren)
{
    Add(1004, 1, shown);
    Add(1020, 2, nullptr);
    Add(1020, 3, nullptr);
    screen.NotifyScreenChanged();
    // Sorted because the test fixes who is reached, not in which order the two types are served.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"1:changed", "2:changed", "3:changed"}));
    log.clear();
    // A screen of this kind starts invisible, so it is made visible before activation. Three
    // entries then mean one event for each picture.
    screen.SetInvisible(false);
    screen.Activate();
    EXPECT_EQ(log.size(), 3u);
    screen.Deactivate();

    screen.DeleteChildren();
    // Cleared after DeleteChildren, so only an entry caused by the language broadcast could make
    // the check fail.
    log.clear();
    screen.NotifyLanguageChanged();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(screen.FindSubScreen(2), nullptr);
    EXPECT_EQ(screen.FindValuePicture(1, false), nullptr);
}

TEST_F(DirectoryTest, AClosedScreenAnswersNoLookUp)
{
    Add(1020, 2, nullptr);
    ASSERT_NE(screen.FindSubScreen(2), nullptr);
    // The picture still exists in `objects`, so the null result comes from Close emptying the
    // directory.
    screen.Close();
    EXPECT_EQ(screen.FindSubScreen(2), nullptr) << "its objects are gone with the children";
}

TEST_F(DirectoryTest, ScreenPropertiesAndBackground)
{
    EXPECT_TRUE(screen.Invisible) << "every kind but 1 starts invisible";
    // The top byte is the alpha: 0x00FFFFFF is white but fully transparent, so nothing is drawn
    // and the result is false. An alpha of 1, as in 0x01000000, is already enough for a fill over
    // the whole screen.
    screen.SetBackgroundColour(0x00FFFFFF);
    RecordingCanvas canvas;
    EXPECT_FALSE(screen.DrawBackground(canvas));
    screen.SetBackgroundColour(0x01000000);
    EXPECT_TRUE(screen.DrawBackground(canvas));
    EXPECT_EQ(canvas.calls, (std::vector<DrawCall>{{"fill", 0, 0, 100 * kPx, 100 * kPx, 0x01000000, 0}}));
    screen.SetScreenSaverTimeoutMinutes(2);
    // In milliseconds: 2 * 60 * 1000 = 120000.
    EXPECT_EQ(screen.GetScreenSaverTimeout(), 120000u);
}

} // namespace

namespace {

TEST_F(DirectoryTest, ScreenButtonsOfAMessageScreenShownByACommandPictureShowTheCurrentScreen)
{
    const CGUIRect box(0, 0, 10 * kPx, 10 * kPx);
    SubscribedComposite message(nullptr, nullptr, box, 300, 34);
    auto* toSeven = new ClickableObjectBase(&message, &message, box, nullptr, false, false);
    toSeven->Common().SetPageSize(1);
    // The button leads to screen 7, and its page tells whether that is the current screen: 1 if
    // so, otherwise 0.
    toSeven->Common().SetReleaseTarget(7);
    message.RegisterObject(ScreenObjectType::ScreenChangePicture, &toSeven->Common());

    auto* picture = new ClickableObjectBase(&screen, &screen, box, nullptr, false, false);
    // The action is the only link from the screen to `message`. The update has to go from the
    // registered picture through its release action to the message screen and on to the button
    // there.
    picture->SetReleaseAction(std::make_unique<MessageScreenAction>(nullptr, &message, 0, 0, picture));
    screen.RegisterObject(ScreenObjectType::MessageScreenPicture, &picture->Common());

    screen.UpdateNavigationStates(7);
    EXPECT_EQ(toSeven->Common().CurrentPage(), 1u) << "the message screen's button to the current screen";
    // The second update checks the way back: 8 is not the button's target, so its page must return
    // from 1 to 0.
    screen.UpdateNavigationStates(8);
    EXPECT_EQ(toSeven->Common().CurrentPage(), 0u);
}

} // namespace
