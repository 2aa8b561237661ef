/*
 * Drives a system message list through posting, display, confirmation and teardown on an in-memory
 * display with fake tags and recorded history. Posted messages travel through the dispatcher and
 * its router to the list, while some tests call the list directly. A message reaches the log on
 * arrival, but the pop-up and the fatal window appear once a frame step has run the pending
 * commands, so the tests alternate between posting, moving the test clock and stepping. List,
 * dispatcher, timers and command handler are shared by the whole process, which is why the fixture
 * resets the list and the observers around each test.
 */
#include "FakeTagAccess.h"

#include "platform/kit/CGUIEventHandler.h"
#include "platform/logger/LogCapture.h"
#include "platform/kit/CGUITimer.h"
#include "utility/SystemMessageDispatcher.h"
#include "services/SystemMessageFatalWindow.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessageListWindow.h"
#include "services/SystemMessagePopup.h"
#include "utility/SystemMessagePosters.h"
#include "services/SystemMessageToViewRouter.h"
#include "utility/Logging.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "utility/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// The one tag added to the fake tags. Both configured ids write to it: id 0 sets it, id 1 clears
// it.
constexpr uint32_t InfoTag = 500;
constexpr uint16_t ConfirmedError = 1; // system message 1: tag, history, confirmation list

// The alarm history and the user action log as the list fills them.
class RecordingRecords : public Alarm::SystemMessageRecordsAbs {
public:
    struct Entry {
        uint16_t id;
        uint32_t kind;
        uint32_t seconds;
    };
    // Runs on whichever thread reports the message, so the lock covers the append. The tests read
    // the vectors without it, which holds as long as the reporting threads are joined first.
    void AppendSystemMessageEntry(uint16_t id, uint32_t kind, uint32_t seconds) override {
        std::lock_guard<std::mutex> guard(m_lock);
        entries.push_back({id, kind, seconds});
    }
    void LogSystemMessage(uint16_t, const std::string& text, int32_t, uint32_t) override {
        std::lock_guard<std::mutex> guard(m_lock);
        logLines.push_back(text);
    }
    std::vector<Entry> entries;
    std::vector<std::string> logLines;

private:
    std::mutex m_lock;
};

// Counts every setting of a tag, also of an unchanged value.
class CountingTags : public TestSupport::FakeTagAccess {
public:
    bool SetTagBool(uint32_t tagId, bool value) override {
        ++sets;
        return FakeTagAccess::SetTagBool(tagId, value);
    }
    // Atomic because several reporting threads can set the tag at once in the flood test.
    std::atomic<int> sets{0};
};

// Holds a display of 800 x 480 and a list with known settings. The members are built in the order
// of their declaration, and m_world takes the address of m_window, so m_window has to stay
// declared before it. TearDown destroys the list while the root it opens its windows on still
// exists.
class SystemMessageListTest : public ::testing::Test {
protected:
    SystemMessageListTest() : m_window(800, 480), m_world(&m_window, 800, 480), m_root(800, 480) {}

    void SetUp() override {
        // List() makes an instance on demand, so destroying the old one here gives each test an
        // empty queue, an empty confirmation list and a drop count of zero.
        SystemMessageList::DestroyInstance();
        m_tags->AddTag(InfoTag);
        SystemMessageList::Context context;
        context.tags = m_tags;
        context.records = m_records;
        context.settings.popupSeconds = 3;
        // Ids 0 to 29 have an entry. Tests use id 40 as one that lies outside the settings.
        context.settings.entries.resize(30);
        for (auto& entry : context.settings.entries) {
            entry = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        }
        // Info (0): tag set to 1, history as a message. Error (1): tag cleared, history as an
        // error, confirmation list.
        context.settings.entries[0] = {0xF4, 0x01, 0, 0, 0x03, 0, 0, 0};
        context.settings.entries[ConfirmedError] = {0xF4, 0x01, 0, 0, 0x05, 2, 0, 0};
        context.sortableNow = [] { return 123456u; };
        // The list gets a callback in place of a real shutdown, so a click on the fatal window's
        // OK button only raises a counter.
        context.shutdown = [this] { ++m_shutdowns; };
        List().SetContext(context);
        List().Configure(&m_root, -1, 20, 0);
        // Observers left from elsewhere would receive the messages too. With the router as the
        // only one, each post reaches the list once.
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessageToViewRouter>());
    }
    void TearDown() override {
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessageList::DestroyInstance();
    }

    static SystemMessageList& List() { return SystemMessageList::Instance(); }
    // One frame step's commands and timers.
    static void Step() {
        // Commands run on both sides of the timers: the first pass opens windows requested since
        // the last step, the second carries out what an expiring timer requests. A test thus sees
        // the effect of an elapsed display time after a single Step.
        CGUICommandHandler::GetInstance().Process();
        CGUITimer::GetInstance().Process();
        CGUICommandHandler::GetInstance().Process();
    }
    // Gives a marker text when no band is open, so a comparison fails with a readable message
    // instead of a null access.
    std::string Shown() const {
        SystemMessagePopup* popup = List().GetPopup();
        return popup != nullptr ? popup->GetShownText() : std::string("<none>");
    }
    // Reads entries by index until the list reports that there is none. The order is the list's
    // own, newest first: after e1, e2 and e3 the result starts with e3. The level is filled in by
    // the call but not used.
    std::vector<std::string> ConfirmTexts() const {
        std::vector<std::string> texts;
        std::string text;
        int32_t level = 0;
        for (size_t i = 0; List().GetConfirmEntry(i, text, level); ++i) {
            texts.push_back(text);
        }
        return texts;
    }

    KitTest::MemoryWindow m_window;
    KitTest::World m_world;
    KitTest::TestRoot m_root;
    std::shared_ptr<CountingTags> m_tags = std::make_shared<CountingTags>();
    std::shared_ptr<RecordingRecords> m_records = std::make_shared<RecordingRecords>();
    int m_shutdowns = 0;
};

// The queue holds 20, so of 25 messages posted before a frame step the first 20 stay and 21 to 25
// are dropped. Dropping concerns the display alone: tag, history and log still get 25 entries.
TEST_F(SystemMessageListTest, BurstOf25InformationMessages) {
    lq::Logger::LogCapture capture;
    lq::Logger::Filter::ClearForTest();
    SetLogOutput("VrnDebug.log");
    // With the level at Warning, a warning about a dropped message would land in the capture, so
    // the empty capture further down has something to prove.
    SetLogReportingLevel(lq::Logger::Log::Warning);
    capture.Clear(); // the version banner
    for (int i = 1; i <= 25; ++i) {
        SystemMessage::PostInfo("message " + std::to_string(i));
    }
    EXPECT_EQ(List().QueueCount(), 20u);
    Step();
    for (int i = 1; i <= 20; ++i) {
        ASSERT_EQ(Shown(), "message " + std::to_string(i));
        // popupSeconds is 3, so a record stands for 3000 ms. At 2999 ms the same text must still
        // be there, and one more millisecond brings the next. Stopping on both sides of the limit
        // catches a display time that is off by one.
        m_world.clock.Advance(2999);
        Step();
        ASSERT_EQ(Shown(), "message " + std::to_string(i)); // the full display time
        m_world.clock.Advance(1);
        Step();
    }
    EXPECT_EQ(List().GetPopup(), nullptr); // closed after the 20th; the last 5 were never shown
    EXPECT_EQ(List().DroppedCount(), 5u);
    EXPECT_TRUE(capture.Lines().empty()) << "dropped silently: " << capture.Text();
    // The tag has the value 1 after the first message, yet it is set again for each later one.
    // CountingTags counts calls, not changes.
    EXPECT_EQ(m_tags->sets.load(), 25);
    EXPECT_TRUE(m_tags->GetTagBool(InfoTag));
    ASSERT_EQ(m_records->entries.size(), 25u);
    EXPECT_EQ(m_records->entries[24].id, 0);
    EXPECT_EQ(m_records->entries[24].kind, 2u); // message
    EXPECT_EQ(m_records->entries[24].seconds, 123456u);
    EXPECT_EQ(m_records->logLines.size(), 25u);
    EXPECT_EQ(m_records->logLines[24], "message 25");
    CloseLogOutput();
}

// The worker is joined before the pop-up is checked, so its absence is no matter of timing:
// posting queues the record and leaves window creation to the command handler, which runs in Step.
TEST_F(SystemMessageListTest, ReportingThreadsOnlyHandOverTheWindows) {
    std::thread reporter([] {
        for (int i = 0; i < 5; ++i) {
            SystemMessage::PostInfo("from a worker");
        }
    });
    reporter.join();
    EXPECT_EQ(List().GetPopup(), nullptr); // made by the GUI thread in its next frame step
    Step();
    EXPECT_EQ(Shown(), "from a worker");
}

// The last argument of Add is the action, and 2 ends the program. Such a message bypasses tag,
// history, log, pop-up and fatal window alike; the recorder catches the native box so that the
// test can read it.
TEST_F(SystemMessageListTest, TerminateShowsOnlyTheNativeBox) {
    MessageBoxRecorder boxes;
    List().Add(0, "the end", 0, 2);
    Step();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fatal Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "the end");
    EXPECT_EQ(boxes.Boxes()[0].style, 33u);
    EXPECT_EQ(m_tags->sets.load(), 0);
    EXPECT_TRUE(m_records->entries.empty());
    EXPECT_TRUE(m_records->logLines.empty());
    EXPECT_EQ(List().GetPopup(), nullptr);
    EXPECT_EQ(List().GetFatalWindow(), nullptr);
}

TEST_F(SystemMessageListTest, ShutDownEmptiesTheQueueAndOpensOneFatalWindow) {
    for (int i = 0; i < 4; ++i) {
        SystemMessage::PostInfo("info");
    }
    Step();
    ASSERT_NE(List().GetPopup(), nullptr);
    // Action 1 asks for shutdown. The queue is empty as soon as Add returns, whereas the open band
    // stays until the next Step. The second call finds a fatal message already pending, and the
    // first text, \"broken\", is the one kept.
    List().Add(1, "broken", 2, 1);
    List().Add(1, "broken again", 2, 1);
    EXPECT_EQ(List().QueueCount(), 0u);
    Step();
    EXPECT_EQ(List().GetPopup(), nullptr);
    SystemMessageFatalWindow* window = List().GetFatalWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMessageText(), "broken");
    EXPECT_EQ(m_root.GetNumberOfChildren(), 1u);
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), window);
    // Four infos and two fatal messages make six log lines, although the infos were thrown out of
    // the queue and the second fatal text has no window.
    EXPECT_EQ(m_records->logLines.size(), 6u); // the traces still follow every message
}

// Positions and sizes are fixed-point with 16 fraction bits, so 100 pixels is 100 << 16. On an 800
// pixel display the window starts at 800 / 8 = 100 and is 600 wide. Its height depends on the
// font: six lines plus 40 pixels, centred on row 240.
TEST_F(SystemMessageListTest, FatalWindowGeometryAndOk) {
    List().Add(1, "disk gone", 2, 1);
    Step();
    SystemMessageFatalWindow* window = List().GetFatalWindow();
    ASSERT_NE(window, nullptr);
    const int32_t L = window->GetLineHeight();
    EXPECT_EQ(window->GetRelXPos(), (800 << 16) / 8);
    EXPECT_EQ(window->GetWidth(), 6 * ((800 << 16) / 8));
    EXPECT_EQ(window->GetHeight(), 6 * L + (40 << 16));
    EXPECT_EQ(window->GetRelYPos(), (480 << 16) / 2 - (6 * L + (40 << 16)) / 2);
    CGUIObject* ok = window->GetOkButton();
    EXPECT_EQ(ok->GetWidth(), 50 << 16);
    EXPECT_EQ(ok->GetRelYPos() + ok->GetHeight(), window->GetHeight() - (5 << 16));
    ok->OnButtonDown(0, 0);
    // The shutdown callback runs within the click itself; no frame step is needed between the
    // click and the count.
    ok->DoClick(0, 0);
    EXPECT_EQ(m_shutdowns, 1);
}

TEST_F(SystemMessageListTest, PopupBandGeometryAndColour) {
    SystemMessage::PostInfo("hello");
    Step();
    SystemMessagePopup* popup = List().GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetWidth(), 800 << 16);
    // Configure got a font size of 20, so the band is 80 pixels high. Centred on row 240 it covers
    // rows 200 to 279, and the sampled rows 200, 202 and 205 lie just inside its upper edge, from
    // the frame inwards to the fill.
    EXPECT_EQ(popup->GetHeight(), 80 << 16); // 4 x the font size
    EXPECT_EQ(popup->GetRelYPos(), (240 - 40) << 16);
    m_root.Invalidate();
    m_root.RunOnce();
    EXPECT_TRUE(KitTest::Near(m_world.BackBufferPixel(400, 205), 0xFF00FF00)); // information green
    EXPECT_TRUE(KitTest::Near(m_world.BackBufferPixel(400, 200), 0xFFC0C0C0)); // the outer frame
    EXPECT_TRUE(KitTest::Near(m_world.BackBufferPixel(400, 202), 0xFF000000)); // the inner frames
    EXPECT_EQ(SystemMessageLevelColour(1), 0xFFFF9933u);
    // Levels 0 to 2 are in use here; 3 is the first one beyond them and must throw rather than
    // yield some colour.
    EXPECT_THROW(SystemMessageLevelColour(3), std::logic_error);
}

// A keyboard open in the middle of the display: the band lies in the larger strip beside it, and
// a touch on the keyboard reaches the keyboard also where a band would lie over it.
TEST_F(SystemMessageListTest, TheBandCoversNoKeyOfAnOpenKeyboardAndLeavesItsTouchesToIt) {
    struct Case {
        const char* name;
        int top, bottom;  // the keyboard's rows
        int bandTop;      // where the band (80 px) goes
    };
    // The display has 480 rows and the band needs 80. A keyboard on rows 200 to 400 leaves 200
    // rows above and 80 below, so the band is centred in the upper strip at 60. Rows 40 to 420
    // leave 40 and 60, both too few, so it sits against the bottom edge at 480 - 80 = 400. From
    // 300 to 470 the centred band, rows 200 to 279, is not touched and stays.
    const Case cases[] = {
        {"more room above", 200, 400, (100 - 40)},
        {"more room below", 60, 300, 300 + (90 - 40)},
        {"no room for the whole band: against the edge of the larger strip", 40, 420, 400},
        {"clear of the middle: centred", 300, 470, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* keyboard = new CGUICompositeObject(&m_root, 200 << 16, c.top << 16, 400 << 16, (c.bottom - c.top) << 16);
        CGUIEventHandler::GetInstance().AddModalObject(keyboard);
        SystemMessage::PostError("refused", SystemMessage::Action::None);
        Step();
        SystemMessagePopup* popup = List().GetPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetRelYPos(), c.bandTop << 16);
        // Ten pixels below the keyboard's upper edge. In the first case that is row 210, which a
        // centred band would have covered.
        const int32_t key = (c.top + 10) << 16;
        EXPECT_EQ(m_root.HitTest(300 << 16, key), keyboard) << "the band never takes the keyboard's touch";
        // Clear empties the queue and the Step after it closes the band, so the next case places a
        // new one. The keyboard leaves the modal objects before it is deleted, or the event
        // handler would keep a pointer to a dead object.
        List().Clear();
        Step();
        CGUIEventHandler::GetInstance().RemoveModalObject(keyboard);
        delete keyboard;
    }
}

TEST_F(SystemMessageListTest, AFingerOnTheBandHoldsItsRecord) {
    SystemMessage::PostInfo("first");
    Step();
    SystemMessagePopup* popup = List().GetPopup();
    popup->OnButtonDown(0, 0);
    SystemMessage::PostInfo("second"); // a newer record waits its turn
    // 10000 ms is more than three display times, so without the hold the band would have moved on.
    // Releasing the finger brings the next record at once, with no Step between.
    m_world.clock.Advance(10000);
    Step();
    EXPECT_EQ(Shown(), "first");
    popup->OnButtonUp(0, 0);
    EXPECT_EQ(Shown(), "second");
}

TEST_F(SystemMessageListTest, DisplayTimeIsTheProjectsInMilliseconds) {
    // Replaces the fixture's context with one that sets just the display time and the tags. 70 s
    // is 70000 ms, more than 16 bits can hold, so a millisecond count cut to that width would end
    // the display early.
    SystemMessageList::Context context;
    context.settings.popupSeconds = 70;
    context.tags = m_tags;
    List().SetContext(context);
    SystemMessage::PostInfo("slow");
    SystemMessage::PostInfo("next");
    Step();
    m_world.clock.Advance(69999);
    Step();
    EXPECT_EQ(Shown(), "slow");
    m_world.clock.Advance(1);
    Step();
    EXPECT_EQ(Shown(), "next");
}

// The entry is made when the record is shown, not when it is posted, hence the Step before the
// list is read. Identity belongs to the record and not to its text: reopening the band adds
// nothing, while a second post with equal text adds a second entry.
TEST_F(SystemMessageListTest, ConfirmationEntriesComeFromShownRecordsOnceEach) {
    SystemMessage::PostError("error 1", SystemMessage::Action::None);
    Step();
    EXPECT_EQ(ConfirmTexts(), std::vector<std::string>{"error 1"});
    // Screen changes bring the band to the front again; the record enters the list once.
    List().OpenPopup();
    List().OpenPopup();
    Step();
    EXPECT_EQ(Shown(), "error 1");
    EXPECT_EQ(ConfirmTexts(), std::vector<std::string>{"error 1"});
    // Two OpenPopup calls replace the band instead of stacking it, so the root still has a single
    // child.
    EXPECT_EQ(m_root.GetNumberOfChildren(), 1u);
    // The rebuilt band shows its record for the full time again.
    m_world.clock.Advance(2999);
    Step();
    EXPECT_NE(List().GetPopup(), nullptr);
    m_world.clock.Advance(1);
    Step();
    EXPECT_EQ(List().GetPopup(), nullptr);
    // The same text posted again is a new message.
    SystemMessage::PostError("error 1", SystemMessage::Action::None);
    Step();
    EXPECT_EQ(ConfirmTexts(), (std::vector<std::string>{"error 1", "error 1"}));
    EXPECT_EQ(m_records->entries.back().kind, 0u); // history class 2: an error
}

// The confirmation list holds 20 entries, newest first. Adding e21 puts it in row 0, moves the
// others down by one and removes e1, so e2 ends up in row 19. The window is opened before the last
// entry on purpose: its table has to follow the list while it is open.
TEST_F(SystemMessageListTest, The21stConfirmationEntryPushesOutTheOldest) {
    for (int i = 1; i <= 20; ++i) {
        List().AddToConfirmList(ConfirmedError, "e" + std::to_string(i), 2, static_cast<uint64_t>(i));
    }
    ASSERT_TRUE(List().OpenWindow());
    SystemMessageListWindow* window = List().GetListWindow();
    ASSERT_EQ(window->GetRowCount(), 20u);
    List().AddToConfirmList(ConfirmedError, "e21", 2, 21);
    const std::vector<std::string> texts = ConfirmTexts();
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts.front(), "e21");
    EXPECT_EQ(texts.back(), "e2");
    EXPECT_EQ(window->GetRowCount(), 20u);
    EXPECT_EQ(window->GetTable()->GetCellText(0, 0)->ToUtf8(), "e21");
    EXPECT_EQ(window->GetTable()->GetCellText(19, 0)->ToUtf8(), "e2");
}

TEST_F(SystemMessageListTest, ClosingTheListRemovesOnlyConfirmedRows) {
    for (int i = 1; i <= 3; ++i) {
        List().AddToConfirmList(ConfirmedError, "e" + std::to_string(i), 1, static_cast<uint64_t>(i));
    }
    ASSERT_TRUE(List().OpenWindow());
    SystemMessageListWindow* window = List().GetListWindow();
    EXPECT_EQ(CGUIEventHandler::GetInstance().GetTopModalObject(), window);
    // Rows are newest first, so row 1 of e3, e2, e1 is e2. Confirming hides the row; the entry
    // itself leaves the list when the window closes.
    CGUIObject* confirmSecond = window->GetRowButton(1);
    confirmSecond->OnButtonDown(0, 0);
    confirmSecond->DoClick(0, 0);
    EXPECT_TRUE(window->IsRowHidden(1));
    window->GetCloseButton()->OnButtonDown(0, 0);
    window->GetCloseButton()->DoClick(0, 0);
    EXPECT_EQ(List().GetListWindow(), window); // closes in the next frame step
    Step();
    EXPECT_EQ(List().GetListWindow(), nullptr);
    EXPECT_EQ(ConfirmTexts(), (std::vector<std::string>{"e3", "e1"}));

    ASSERT_TRUE(List().OpenWindow());
    // Called directly, Close takes effect at once, unlike the close button, which waits for the
    // next frame step.
    List().GetListWindow()->Close(); // nothing hidden: nothing removed
    EXPECT_EQ(ConfirmTexts().size(), 2u);
    ASSERT_TRUE(List().OpenWindow());
    CGUIObject* confirmAll = List().GetListWindow()->GetConfirmAllButton();
    confirmAll->OnButtonDown(0, 0);
    confirmAll->DoClick(0, 0);
    List().GetListWindow()->Close();
    EXPECT_TRUE(ConfirmTexts().empty());
}

TEST_F(SystemMessageListTest, ListWindowGeometry) {
    ASSERT_TRUE(List().OpenWindow());
    SystemMessageListWindow* window = List().GetListWindow();
    EXPECT_EQ(window->GetRelXPos(), 5 << 16);
    // 480 / 6 puts the window at row 80, and two thirds of the height make it 320 rows high, so 80
    // rows stay free below. The width leaves 5 pixels on each side.
    EXPECT_EQ(window->GetRelYPos(), (480 << 16) / 6);
    EXPECT_EQ(window->GetWidth(), (800 - 10) << 16);
    EXPECT_EQ(window->GetHeight(), 2 * ((480 << 16) / 3));
    EXPECT_EQ(window->GetTable()->GetColumnCount(), 2u);
    EXPECT_EQ(window->GetCloseButton()->GetWidth(), 50 << 16);
    EXPECT_EQ(window->GetCloseButton()->GetRelXPos(), 9 << 16); // frame + 7
}

// The pane under the rows shows the whole text of one row: the newest at first, then the one the
// operator picks, which it follows when a row enters above it; a confirmed row hands over to the
// first row still shown.
TEST_F(SystemMessageListTest, ThePaneFollowsTheSelectedRow) {
    for (int i = 1; i <= 3; ++i) {
        List().AddToConfirmList(ConfirmedError, "e" + std::to_string(i), 1, static_cast<uint64_t>(i));
    }
    ASSERT_TRUE(List().OpenWindow());
    SystemMessageListWindow* window = List().GetListWindow();
    // Asks the window for the pane's text at each call, so one lambda serves all the checks below.
    const auto shown = [window] { return window->GetTextPane()->GetText(); };
    EXPECT_EQ(shown(), "e3");
    EXPECT_GE(window->GetTextPane()->GetRelYPos(), window->GetTable()->GetRelYPos() + window->GetTable()->GetHeight());
    EXPECT_LE(window->GetTextPane()->GetRelYPos() + window->GetTextPane()->GetHeight(),
              window->GetCloseButton()->GetRelYPos());
    window->SelectRow(2);
    EXPECT_EQ(shown(), "e1");
    // The rows are now e4, e3, e2, e1. The selected e1 moves from row 2 to row 3, and the
    // selection follows the entry instead of staying at its index.
    List().AddToConfirmList(ConfirmedError, "e4", 1, 4);
    EXPECT_EQ(window->GetSelectedRow(), 3);
    EXPECT_EQ(shown(), "e1");
    // Hiding the selected row passes the selection to the first row still visible, row 0 with e4.
    // Hiding all of them leaves no candidate, and the index becomes -1.
    window->HideRow(3);
    EXPECT_EQ(shown(), "e4");
    window->SelectRow(3);
    EXPECT_EQ(shown(), "e4") << "a confirmed row is not selected";
    window->HideAllRows();
    EXPECT_EQ(window->GetSelectedRow(), -1);
    EXPECT_EQ(shown(), "");
}

TEST_F(SystemMessageListTest, IdsWithoutSettingsLeaveNoTraceButTheLog) {
    // Id 40 lies beyond the 30 configured entries, so the list has to check the id before it looks
    // up tag, history class or confirmation flag.
    List().Add(40, "outside the settings", 0, 0);
    Step();
    EXPECT_EQ(m_tags->sets.load(), 0);
    EXPECT_TRUE(m_records->entries.empty());
    EXPECT_TRUE(ConfirmTexts().empty());
    EXPECT_EQ(m_records->logLines.size(), 1u);
}

TEST_F(SystemMessageListTest, BeforeConfigurationNoWindowOpens) {
    // The next List() call makes a new instance that has neither context nor root. It still queues
    // messages, with a null parent in the record, but refuses to open its window.
    SystemMessageList::DestroyInstance();
    EXPECT_FALSE(List().OpenWindow());
    List().Add(0, "early", 0, 0);
    EXPECT_EQ(List().QueueFront()->parent, nullptr);
}

TEST_F(SystemMessageListTest, ClearEmptiesTheQueueAndClosesTheBand) {
    for (int i = 0; i < 3; ++i) {
        SystemMessage::PostInfo("info");
    }
    Step();
    List().Clear();
    // The queue is empty immediately; the band goes one frame step later.
    EXPECT_EQ(List().QueueCount(), 0u);
    Step();
    EXPECT_EQ(List().GetPopup(), nullptr);
}

// A keyboard's word on its entry stands for the keyboard's state: it waits once however often it
// is said, and goes with the keyboard; the messages of the system keep their queue around it.
TEST_F(SystemMessageListTest, AKeyboardsMessagesWaitOnceAndGoWithTheKeyboard) {
    // Only the addresses matter. Two separate objects have different addresses, so they serve as
    // two owners although their values are equal.
    const int keyboard = 0, otherKeyboard = 0;
    const auto refuse = [](const void* owner, const std::string& text) {
        // Messages posted while PostOwned runs the callback belong to that owner. The list
        // compares owner and text, so equal texts of two keyboards both wait.
        List().PostOwned(owner, [&] { SystemMessage::PostError(text, SystemMessage::Action::None); });
    };
    SystemMessage::PostInfo("system 1");
    refuse(&keyboard, "not accepted");
    SystemMessage::PostInfo("system 2");
    refuse(&keyboard, "not accepted"); // waits already
    refuse(&keyboard, "point");
    refuse(&keyboard, "not accepted");
    refuse(&otherKeyboard, "not accepted"); // another keyboard's
    SystemMessage::PostInfo("system 2");  // a system message is queued again
    // Eight posts, of which two repeat a text this keyboard already has waiting, leave six
    // records. The repeat is found even though \"point\" was posted in between.
    EXPECT_EQ(List().QueueCount(), 6u);
    EXPECT_EQ(m_records->logLines.size(), 8u) << "every message still reaches the log";
    Step();
    ASSERT_EQ(Shown(), "system 1");

    List().DropOwned(&keyboard);
    // The keyboard's two records go, which leaves four. The count includes \"system 1\": a record
    // stays in the queue while the band shows it.
    EXPECT_EQ(List().QueueCount(), 4u);
    EXPECT_EQ(Shown(), "system 1") << "a system message keeps its band";
    std::vector<std::string> shown;
    // The limit of five rounds ends the loop if the band should never close; four are expected.
    for (int i = 0; i < 5 && List().GetPopup() != nullptr; ++i) {
        shown.push_back(Shown());
        m_world.clock.Advance(3000);
        Step();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"system 1", "system 2", "not accepted", "system 2"}));
    EXPECT_EQ(List().GetPopup(), nullptr);

    // The band that shows a keyboard's message goes with the keyboard, on to what waits next.
    refuse(&keyboard, "not accepted");
    Step();
    ASSERT_EQ(Shown(), "not accepted");
    refuse(&keyboard, "not accepted"); // stands already
    SystemMessage::PostInfo("system 3");
    EXPECT_EQ(List().QueueCount(), 2u);
    // Dropping the owner of the record on display moves the band to \"system 3\" without a frame
    // step. When nothing else waits, as in the last part, the band closes in the next step
    // instead.
    List().DropOwned(&keyboard);
    EXPECT_EQ(Shown(), "system 3");
    EXPECT_EQ(List().QueueCount(), 1u);
    List().Clear();
    Step();
    refuse(&keyboard, "not accepted");
    Step();
    ASSERT_EQ(Shown(), "not accepted");
    List().DropOwned(&keyboard);
    Step();
    EXPECT_EQ(List().GetPopup(), nullptr) << "nothing else waits: the band closes";
    EXPECT_EQ(List().QueueCount(), 0u);
}

TEST_F(SystemMessageListTest, StartUpMessagesEnterTheHistory) {
    ASSERT_EQ(SystemMessageHistorySlot::Installed(), &List());
    // The slot gives start-up code a way into the history without the list's own interface. Id 1
    // is configured and entered, id 40 has no settings and adds nothing.
    SystemMessageHistorySlot::Get().EnterInHistory(ConfirmedError);
    SystemMessageHistorySlot::Get().EnterInHistory(40);
    ASSERT_EQ(m_records->entries.size(), 1u);
    EXPECT_EQ(m_records->entries[0].id, ConfirmedError);
    SystemMessageList::DestroyInstance();
    EXPECT_EQ(SystemMessageHistorySlot::Installed(), nullptr);
}

TEST_F(SystemMessageListTest, CommandsStillPendingWhenTheListGoesDoNothing) {
    ASSERT_TRUE(List().OpenWindow());
    CGUIObject* close = List().GetListWindow()->GetCloseButton();
    close->OnButtonDown(0, 0);
    close->DoClick(0, 0);                 // the window closes in the next frame step
    SystemMessage::PostInfo("pending");   // the pop-up opens in the next frame step
    List().Add(1, "broken", 2, 1);        // and the fatal-error window
    // Three commands are pending at this point, and they outlive the list in the command handler.
    // Running them in Step must neither open a window nor reach into the destroyed list.
    SystemMessageList::DestroyInstance();
    Step();
    EXPECT_EQ(m_root.GetNumberOfChildren(), 0u);
    SystemMessage::PostInfo("without a list"); // the router finds none and makes none
    // Asks the slot and not List(), since List() would make a new instance and hide what is
    // tested.
    EXPECT_EQ(SystemMessageListSlot::Installed(), nullptr);
}

// Reporting threads flood the list (through the dispatcher and straight in) while the GUI thread
// steps its frames and moves the band on: every message is either shown once or counted as not
// shown, and every one leaves its traces.
TEST_F(SystemMessageListTest, FloodFromSeveralThreadsWhileTheGuiThreadDrains) {
    constexpr int Reporters = 4;
    constexpr int PerReporter = 250;
    constexpr int Burst = 8; // then a reporter lets the GUI thread take a frame step
    std::atomic<int> running{Reporters};
    std::atomic<int> guiSteps{0};
    std::vector<std::thread> reporters;
    for (int t = 0; t < Reporters; ++t) {
        reporters.emplace_back([t, &running, &guiSteps] {
            for (int i = 0; i < PerReporter; ++i) {
                // Read before posting, so the wait below ends once a frame step has finished since
                // this iteration began. Waits come at i = 7, 15, 23 and so on. Four reporters with
                // bursts of eight can bring 32 messages between two steps, more than the 20 that
                // fit, so drops are possible as well.
                const int step = guiSteps.load();
                const std::string text = std::to_string(t) + ":" + std::to_string(i);
                if (i % 2 == 0) {
                    SystemMessage::PostInfo(text);
                } else {
                    List().Add(0, text, 0, 0);
                }
                // This reporter still counts as running while it waits, so the GUI loop goes on
                // stepping and the wait comes to an end.
                while (i % Burst == Burst - 1 && guiSteps.load() == step) {
                    std::this_thread::yield();
                }
            }
            --running;
        });
    }
    std::set<uint64_t> shown;
    size_t showings = 0;
    const auto guiStep = [&] {
        Step();
        ++guiSteps;
        SystemMessagePopup* popup = List().GetPopup();
        // A band that is closing no longer stands for a waiting record and is not counted.
        // Otherwise its serial is noted and the release moves the band on, so showings exceeds the
        // size of the set if a record comes up twice.
        if (popup != nullptr && !popup->IsClosing()) {
            shown.insert(popup->GetRecord().serial);
            ++showings;
            popup->OnButtonUp(0, 0); // the operator touches the band: the next record
        }
    };
    while (running.load() > 0) {
        guiStep();
    }
    for (auto& reporter : reporters) {
        reporter.join();
    }
    // Drains what is left after the reporters have ended. The step limit turns a queue that never
    // empties into a failed assertion instead of an endless loop.
    for (int step = 0; step < 10000 && (List().QueueCount() != 0 || List().GetPopup() != nullptr); ++step) {
        guiStep();
    }
    ASSERT_EQ(List().QueueCount(), 0u);
    EXPECT_EQ(List().GetPopup(), nullptr);
    const uint64_t total = Reporters * PerReporter;
    EXPECT_EQ(showings, shown.size()) << "a record was shown twice";
    EXPECT_GT(shown.size(), SystemMessageList::QueueCapacity) << "the GUI thread drained while the reporters ran";
    // 4 x 250 = 1000 messages: those shown and those dropped have to add up exactly, so none is
    // lost or counted twice.
    EXPECT_EQ(shown.size() + List().DroppedCount(), total);
    EXPECT_EQ(static_cast<uint64_t>(m_tags->sets.load()), total);
    EXPECT_EQ(m_records->logLines.size(), total);
}

} // namespace
