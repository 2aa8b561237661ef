// Keyboards in the screen cache: read ahead by the background queue for the keyboards the shown
// screen links to, answered from the cache at their opening, only hidden when they close while the
// cache keeps them, and deleted once when the cache lets them go (at their closing if still open).

#include "tests/screens/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ScreensTest;

namespace {

// Follows a keyboard through the cache with a real screen manager and a recording keyboard reader.
// A test first lets the background queue read ahead, then opens and closes through the manager.
// The number of files the reader was asked for tells a cached answer from a new read, and
// comparing pointers with Cached tells which keyboard is shown. Letting a keyboard go takes two
// steps: the cache discards it, then ReleaseDiscarded deals with what was discarded.
constexpr std::uint16_t kCachedKeyboard = 65100;
// The link, the opening and the lookup must agree on this kind, because the cache is searched by
// id and kind together.
constexpr std::uint8_t kCachedKind = 3; // the kind of an opening without a value

// The journal outlives the screen manager, which closes its pop-ups when it goes.
class KeyboardCacheWorld : public PopupJournal, public ScreensFixture {
public:
    KeyboardCacheWorld() : ScreensFixture(1) {}

    // Shows screen 1 linking the keyboard {id, kind 3} and runs the background queue dry.
    void ShowLinkingAndPreload(std::uint16_t id, std::uint64_t freeMemory)
    {
        project.AddScreen(1, 1, {{id, kCachedKind, 40}});
        // The reader has to be in place before the queue runs, or its reads would not be recorded.
        Manager().SetKeyboardReader(&keyboards);
        Manager().ShowStartScreen();
        // Set after the change, whose own memory check would stop preloading altogether.
        project.memory.free = freeMemory;
        while (Manager().ProcessLoadQueue()) {
        }
    }
    // Returns whatever keyboard is on top afterwards, which is a new one when the cached one is
    // already open.
    SubscribedControl* Open(std::uint16_t id = kCachedKeyboard)
    {
        KeyboardRequest request;
        request.screenId = id;
        Manager().OpenKeyboardWithOptions(request);
        return Manager().GetTopKeyboard();
    }
    void CloseDropping() { Manager().CloseKeyboard(false, 1156, 0xFFFF); }
    SubscribedControl* Cached(std::uint16_t id = kCachedKeyboard)
    {
        return Manager().GetLoads().FindCachedPopup(id, kCachedKind);
    }
    // Compares addresses only and never reads the object, because tests also ask about keyboards
    // that have already been deleted.
    bool IsChild(const CGUIObject* object)
    {
        const auto& children = Manager().GetChildren();
        return std::find(children.begin(), children.end(), object) != children.end();
    }
};

class KeyboardCacheTest : public testing::Test, public KeyboardCacheWorld {};

} // namespace

TEST_F(KeyboardCacheTest, AKeyboardReadAheadIsTheOneEveryOpeningShowsWithoutAnotherRead)
{
    ShowLinkingAndPreload(kCachedKeyboard, project.memory.free);
    ASSERT_EQ(keyboards.files.size(), 1u) << "read in the background";
    SubscribedControl* ahead = Cached();
    ASSERT_NE(ahead, nullptr);
    EXPECT_TRUE(ahead->Invisible);
    EXPECT_EQ(keyboards.openings.at(0).valueTypeCode, kCachedKind) << "read for the linked value type";

    // The second round shows that closing leaves the cache entry usable, not just that the first
    // opening found it.
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_EQ(Open(), ahead) << "opening " << opening;
        EXPECT_FALSE(ahead->Invisible);
        CloseDropping();
        EXPECT_EQ(Manager().GetPopupCount(), 0u);
        EXPECT_TRUE(IsChild(ahead)) << "hidden, not deleted: the cache keeps it";
        EXPECT_TRUE(ahead->Invisible);
        EXPECT_EQ(Cached(), ahead);
    }
    EXPECT_EQ(keyboards.files.size(), 1u) << "never read a second time";
}

TEST_F(KeyboardCacheTest, ALanguageSwitchClosesThePopupsAndReadsTheKeyboardsAgainInTheNewLanguage)
{
    ShowLinkingAndPreload(kCachedKeyboard, project.memory.free);
    ASSERT_EQ(keyboards.files.size(), 1u);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(project.beforeLanguageSwitch) << "the manager hooks into the runner's language switch";

    // The test calls the hook itself, in the place of the runner.
    project.beforeLanguageSwitch();
    EXPECT_EQ(Manager().GetPopupCount(), 0u) << "pop-ups of the old language close";
    Manager().GetLoads().ReleaseDiscarded();
    EXPECT_EQ(Cached(), nullptr) << "the keyboard read ahead in the old language goes";
    EXPECT_EQ(Manager().CurrentScreenId(), 1) << "the shown screen stays until it is read again";

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(keyboards.files.size(), 2u) << "read again, with the texts of the new language";
}

TEST(KeyboardCacheQueueTest, WhatTheQueueReadsAheadDependsOnTheIdMemoryAndFile)
{
    struct Case {
        std::string name;
        std::uint16_t id;
        bool memoryShort;
        bool unreadable;
        std::size_t reads;
    };
    const Case cases[] = {
        {"linked keyboard", kCachedKeyboard, false, false, 1},
        {"memory short", kCachedKeyboard, true, false, 0},
        {"file not readable", kCachedKeyboard, false, true, 1},
        {"screen 65000 is never a keyboard", 65000, false, false, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world, so reads and cached keyboards of an earlier case do not
        // count.
        KeyboardCacheWorld world;
        if (c.unreadable) {
            world.keyboards.unreadable.insert(c.id);
        }
        // Free memory equal to the minimum already counts as short for reading ahead.
        const std::uint64_t free = c.memoryShort ? world.project.minimumFree : world.project.memory.free;
        world.ShowLinkingAndPreload(c.id, free);
        EXPECT_EQ(world.keyboards.files.size(), c.reads) << c.name;
        // An unreadable file still counts as one read, since the reader was asked for it, but
        // leaves nothing in the cache.
        const bool cached = c.reads == 1 && !c.unreadable;
        EXPECT_EQ(world.Cached(c.id) != nullptr, cached) << c.name;
    }
}

TEST_F(KeyboardCacheTest, AnOpenKeyboardTheCacheLetsGoStaysUntilItClosesThenGoesOnce)
{
    ShowLinkingAndPreload(kCachedKeyboard, project.memory.free);
    SubscribedControl* open = Open();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open, Cached());

    Manager().GetLoads().ClearCache();
    // Runs while the keyboard is still open, so this release has to pass over it; otherwise the
    // pop-up stack would hold a deleted object.
    Manager().GetLoads().ReleaseDiscarded();
    EXPECT_EQ(Cached(), nullptr);
    ASSERT_EQ(Manager().GetTopKeyboard(), open) << "still open: left alone";
    EXPECT_TRUE(IsChild(open));

    CloseDropping();
    EXPECT_FALSE(IsChild(open)) << "deleted at its closing";
    Manager().GetLoads().ReleaseDiscarded(); // nothing left to delete a second time

    EXPECT_NE(Open(), nullptr) << "read anew";
    // One read came from the queue and one from the last opening.
    EXPECT_EQ(keyboards.files.size(), 2u);
}

TEST_F(KeyboardCacheTest, WhileTheCachedKeyboardIsOpenAnotherOpeningReadsItsOwnWhichGoesWhenClosed)
{
    ShowLinkingAndPreload(kCachedKeyboard, project.memory.free);
    SubscribedControl* first = Open();
    ASSERT_EQ(first, Cached());
    // The cached object is already on the stack and cannot be shown twice, so this opening needs a
    // keyboard of its own.
    SubscribedControl* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Cached(), first) << "the key keeps its first keyboard";

    // Closes the second keyboard, which lies on top. The next close reaches the cached one, which
    // is hidden and stays a child.
    CloseDropping();
    EXPECT_FALSE(IsChild(second)) << "not cached: deleted at its closing";
    Manager().GetLoads().ReleaseDiscarded();
    CloseDropping();
    EXPECT_TRUE(IsChild(first));
    EXPECT_EQ(Manager().GetPopupCount(), 0u);
}
