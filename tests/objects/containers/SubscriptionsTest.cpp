/*
 * Checks that a screen's tags are counted in with the subscriber when it is shown and counted out
 * when it is hidden, and that its objects hold back their updates while it is inactive or covered.
 * Place binds an object's state conditions to tags on a screen, ShowScreen and HideScreen drive
 * the activation, and Uses reads the resulting counts. A tag change is followed by RunGuiCalls
 * before an object's state is looked at. The last tests turn to direct reads, noted by
 * RecordingReads, and to the pairs of tag and object that a screen keeps.
 */
#include "tests/objects/support/ObjectsTestSupport.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/popups/SubscribedComposite35.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace ObjectsTest;

// A keyboard screen as far as the subscriptions see it.
class TestKeyboard final : public SubscribedControlB {
public:
    TestKeyboard(CGUICompositeObject* parent, const CGUIRect& rect)
        : SubscribedControlB(parent, nullptr, rect, 65002, kKeyboard) {}
    bool IsKeyboard() const override { return true; }
    void FocusDefaultChild() override {}
    void EndEntry() override {}
    bool HasNoListTarget() const override { return true; }
};

// Notes each read and reports success. The two lists keep apart the single reads made while
// binding and the reads of a whole communication, in the order they were asked for.
class RecordingReads final : public SubscriptionReadsAbs {
public:
    bool ReadTagSync(TagValue* tag) override
    {
        single.push_back(tag);
        return true;
    }
    uint32_t GetCommunicationCount() override { return count; }
    bool PriorityReadSync(uint8_t index, const lq::Core::DataList& list) override
    {
        reads.emplace_back(index, list);
        return true;
    }
    // Three communications, so the valid indices are 0 to 2; a tag of the internal index belongs
    // to none of them.
    uint32_t count = 3;
    std::vector<TagValue*> single;
    std::vector<std::pair<uint8_t, lq::Core::DataList>> reads;
};

class SubscriptionsTest : public ::testing::Test {
protected:
    SubscriptionsTest() : display(nullptr, CGUIRect(0, 0, 800 * kPx, 480 * kPx))
    {
        for (uint32_t id = 1; id <= 4; ++id) {
            // The tags start at 1, which meets the state conditions, so setting one to 0 disables
            // the objects bound to it. Ids index the array directly, and entry 0 stays null.
            tag[id] = tags.Make(id, 1, 0);
        }
    }
    // An object on the screen whose state conditions follow the tags.
    ScreenObjectBase* Place(SubscribedControl& screen, std::vector<int32_t> ids)
    {
        auto* object = new ScreenObjectBase(&screen, &screen);
        BindingRecord record;
        // `stateCount` says how many entries of `stateTags` are in use; one pair of tag and object
        // comes from each.
        record.stateCount = static_cast<uint8_t>(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            record.stateTags[i] = ids[i];
        }
        object->Common().LoadItems(false, record, {});
        screen.RegisterObject(2, &object->Common());
        return object;
    }
    // What the screen manager does when it shows a screen.
    static void ShowScreen(SubscribedControl& screen)
    {
        // The screen is made visible before it is shown, and the calls queued by showing are run
        // before the test goes on. HideScreen goes the other way round and makes the screen
        // invisible last.
        screen.SetInvisible(false);
        screen.Show();
        RunGuiCalls();
    }
    static void HideScreen(SubscribedControl& screen)
    {
        screen.NotifyClosing();
        screen.Deactivate();
        screen.SetInvisible(true);
    }
    std::vector<uint32_t> Uses()
    {
        return {subscriber.Uses(tag[1]), subscriber.Uses(tag[2]), subscriber.Uses(tag[3]), subscriber.Uses(tag[4])};
    }

    TagTable tags;
    RecordingServices services;
    RecordingSubscriber subscriber;
    CGUICompositeObject display;
    TagValue* tag[5] = {};
};

TEST_F(SubscriptionsTest, AScreenCountsItsTagsInWhenShownAndOutWhenHidden)
{
    auto* a = new SubscribedComposite(&display, nullptr, display.GetRelRect(), 1, 0);
    auto* b = new SubscribedComposite(&display, nullptr, display.GetRelRect(), 2, 0);
    ScreenObjectBase* onA = Place(*a, {1, 2});
    Place(*a, {2});
    ScreenObjectBase* onB = Place(*b, {2, 3});
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{0, 0, 0, 0})) << "binding counts nothing in";
    EXPECT_EQ(onA->Common().DeferralCount(), 2u) << "a hidden screen's observers start deferred, once per pair";

    ShowScreen(*a);
    // Uses are counted per pair, not per screen: tag 2 is bound by two objects on this screen and
    // so counts 2.
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{1, 2, 0, 0}));
    EXPECT_EQ(onA->Common().DeferralCount(), 0u);

    HideScreen(*a);
    ShowScreen(*b);
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{0, 1, 1, 0}));
    EXPECT_EQ(onA->Common().DeferralCount(), 2u);
    EXPECT_EQ(onB->Common().DeferralCount(), 0u);
    // Counts that match could still hide a release too many; this checks that the subscriber was
    // not asked to give back a use it did not have.
    EXPECT_EQ(subscriber.refusedReleases, 0);
}

TEST_F(SubscriptionsTest, APopupOverAScreenCountsItsOwnTagsAndDefersTheScreenBelow)
{
    auto* screen = new SubscribedComposite(&display, nullptr, display.GetRelRect(), 1, 0);
    ScreenObjectBase* below = Place(*screen, {1});
    ShowScreen(*screen);
    PopupPositionMap positions;
    auto* popup = new SubscribedComposite35(&display, nullptr, CGUIRect(0, 0, 100 * kPx, 80 * kPx), 5, positions,
                                            nullptr);
    Place(*popup, {1, 4});

    // Deferring the screen below leaves its uses counted in, so tag 1 has 2 uses while the pop-up
    // is open: one from each.
    screen->BeginDeferralAll();
    ShowScreen(*popup);
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{2, 0, 0, 1}));
    // The condition of the object below is no longer met from here on, but its observer is
    // deferred, so the change shows when the deferral ends.
    tag[1]->SetFromInt32(0);
    RunGuiCalls();
    EXPECT_FALSE(below->Disabled) << "the covered screen's update waits";

    HideScreen(*popup);
    screen->EndDeferralAll();
    EXPECT_TRUE(below->Disabled) << "and arrives when the pop-up has closed";
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{1, 0, 0, 0}));
    // The uses were given back when the pop-up was hidden; deleting it must not count them out a
    // second time.
    delete popup;
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{1, 0, 0, 0}));
    EXPECT_EQ(subscriber.refusedReleases, 0);
}

TEST_F(SubscriptionsTest, AKeyboardsLimitTagsBoundWhileOpenAreCountedAndGiveBackOnlyTheirOwnCount)
{
    auto* screen = new SubscribedComposite(&display, nullptr, display.GetRelRect(), 1, 0);
    Place(*screen, {2});
    ShowScreen(*screen);
    ASSERT_EQ(Uses(), (std::vector<uint32_t>{0, 1, 0, 0}));

    screen->BeginDeferralAll();
    auto* keyboard = new TestKeyboard(&display, CGUIRect(0, 0, 200 * kPx, 100 * kPx));
    Place(*keyboard, {1});
    ShowScreen(*keyboard);
    // The open keyboard binds its value's limit tags: one of them the screen below shows too.
    auto* limits = new ScreenObjectBase(keyboard, keyboard);
    // Tag 2 already has one use from the screen below, so it rises to 2, and tag 4 goes from 0 to
    // 1. Closing the keyboard may take back just its own use of tag 2.
    limits->Common().BindTag(tag[2]);
    limits->Common().BindTag(tag[4]);
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{1, 2, 0, 1})) << "pairs added while active are counted in";

    limits->Common().UnbindTag(tag[4]);
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{1, 2, 0, 0})) << "a counted pair removed while active is counted out";

    HideScreen(*keyboard);
    keyboard->Close();
    delete keyboard;
    screen->EndDeferralAll();
    EXPECT_EQ(Uses(), (std::vector<uint32_t>{0, 1, 0, 0})) << "the screen below still has its tag";
    EXPECT_EQ(subscriber.refusedReleases, 0);
}

TEST_F(SubscriptionsTest, DeactivatingTwiceCountsOutAndDefersOnce)
{
    auto* screen = new SubscribedComposite(&display, nullptr, display.GetRelRect(), 1, 0);
    ScreenObjectBase* object = Place(*screen, {1});
    // The second screen holds a use of the same tag on purpose. With it, a double release would
    // take the count from 1 to 0 without being refused, so the count itself gives the mistake
    // away.
    auto* other = new SubscribedComposite(&display, nullptr, display.GetRelRect(), 2, 0);
    Place(*other, {1});
    ShowScreen(*other);
    ShowScreen(*screen);
    ASSERT_EQ(subscriber.Uses(tag[1]), 2u);

    EXPECT_EQ(screen->Deactivate(), 1);
    EXPECT_EQ(screen->Deactivate(), 0) << "not active: nothing to do";
    EXPECT_EQ(subscriber.Uses(tag[1]), 1u) << "the other screen's use stays";
    EXPECT_EQ(object->Common().DeferralCount(), 1u);

    ShowScreen(*screen);
    EXPECT_EQ(object->Common().DeferralCount(), 0u) << "one activation ends the one deferral";
    EXPECT_EQ(subscriber.Uses(tag[1]), 2u);
    EXPECT_EQ(subscriber.refusedReleases, 0);
}

TEST_F(SubscriptionsTest, AStandaloneScreenReadsWhenBindingAndReadsEveryCommunicationInOrder)
{
    RecordingReads reads;
    TagValue* onFirst = tags.Make(10, 0, 0);
    TagValue* onThird = tags.Make(11, 0, 2);
    TagValue* internal = tags.Make(12, 0, TagValue::InternalCommIndex);
    SubscribedControl page(nullptr, nullptr, CGUIRect(0, 0, 100 * kPx, 100 * kPx), 0xFFFF, 1, &reads);
    EXPECT_FALSE(page.Invisible) << "a stand-alone screen is visible from the start";
    Place(page, {10, 11, 12});
    // Binding reads each tag once, in binding order, the internal one included. No pair is
    // recorded, and so the screen has nothing to count in when it is activated.
    EXPECT_EQ(reads.single, (std::vector<TagValue*>{onFirst, onThird, internal}));
    EXPECT_EQ(page.GetSubscriptions().PairCount(), 0u);
    EXPECT_EQ(page.Activate(), 0);

    // Cleared so that the three reads checked below come from ReadTagsNow alone.
    reads.reads.clear();
    page.ReadTagsNow();
    ASSERT_EQ(reads.reads.size(), 3u);
    for (uint8_t n = 0; n < 3; ++n) {
        EXPECT_EQ(reads.reads[n].first, n);
        EXPECT_TRUE(reads.reads[n].second.empty()) << "nothing recorded on a stand-alone screen";
    }
}

TEST_F(SubscriptionsTest, ReadAllNowHandsEachCommunicationItsTagsInIndexOrder)
{
    RecordingReads reads;
    TagValue* first = tags.Make(10, 0, 0);
    TagValue* third = tags.Make(11, 0, 2);
    tags.Make(12, 0, TagValue::InternalCommIndex);
    SubscribedComposite screen(nullptr, nullptr, display.GetRelRect(), 1, 0, &reads);
    Place(screen, {10, 11, 12});
    screen.ReadTagsNow();
    ASSERT_EQ(reads.reads.size(), 3u);
    EXPECT_EQ(reads.reads[0], (std::pair<uint8_t, lq::Core::DataList>{0, {first->GetData()}}));
    // Communication 1 has no tag on this screen and is still asked, with an empty list. The
    // internal tag 12 appears in none of the three lists.
    EXPECT_EQ(reads.reads[1], (std::pair<uint8_t, lq::Core::DataList>{1, {}}));
    EXPECT_EQ(reads.reads[2], (std::pair<uint8_t, lq::Core::DataList>{2, {third->GetData()}}));
}

TEST_F(SubscriptionsTest, TwoPairsOfOneTagAndRestrictedAccess)
{
    SubscribedComposite screen(nullptr, nullptr, display.GetRelRect(), 1, 0);
    ScreenObjectBase* first = Place(screen, {3});
    first->Common().BindTag(tag[3]); // the same object binds the tag twice
    ScreenObjectBase* second = Place(screen, {3});
    // Two pairs from the first object and one from the second make 3. The pairs count here
    // although the screen has not been shown yet.
    EXPECT_EQ(screen.GetSubscriptions().UseCount(tag[3]), 3u);
    second->Common().UnbindTag(tag[3]);
    // Takes away one of the object's two pairs, not both, which leaves 1 after the second object's
    // pair is gone.
    first->Common().UnbindTag(tag[3]);
    EXPECT_EQ(screen.GetSubscriptions().UseCount(tag[3]), 1u);
    ShowScreen(screen);
    tag[3]->SetFromInt32(0);
    RunGuiCalls();
    EXPECT_TRUE(first->Disabled) << "the pair left still brings the object its updates";
    {
        // The restriction lasts as long as `access` lives, so the inner block ends it and the
        // tag's flag is cleared again.
        auto access = screen.RestrictDataAccess();
        EXPECT_TRUE(tag[3]->GetData()->GetFlag());
    }
    EXPECT_FALSE(tag[3]->GetData()->GetFlag());
}

} // namespace
