// The alarm list against a fake alarm service: the entry store's priority groups, the number,
// view and text filters, the view switches, the selection that follows the newest entry or stays,
// the selected alarm's tags, clearing the shown history, and the column layout of its rows.

#include "controls/lists/AlarmList.h"
#include "controls/lists/AlarmRowSource.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/AlarmServiceAbs.h"
#include "tags/BitTagValue.h"
#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/services/RecordingObserver.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Alarm::HistoryEntry;
using ObjectsTest::kPx;
// One pixel in the layout's own unit; the layout tests write pixels and multiply by this.
constexpr int32_t kOne = AlarmListLayout::kOne;

// The current alarms are the entries of `current`; the history is `history`.
class FakeAlarmService final : public Alarm::ServiceNull {
public:
    // An empty vector without storage may return a null data pointer, which Begin() uses to say
    // there is no history. Reserving first keeps an empty history apart from an unavailable one.
    FakeAlarmService() { history.reserve(16); }
    // Returns true only when the window differs from the one attached before.
    bool AttachWindow(Alarm::WindowAbs* window) override
    {
        const bool changed = window != m_window;
        m_window = window;
        return changed;
    }
    // A detach from a window that is not the attached one is ignored, so a late call cannot cut
    // off its successor.
    void DetachWindow(Alarm::WindowAbs* window) override
    {
        if (window == m_window) {
            m_window = nullptr;
        }
    }
    // Null stands for a history that cannot be read. Tests switch to that through `available`,
    // without touching the entries.
    const HistoryEntry* Begin() const override { return available ? history.data() : nullptr; }
    const HistoryEntry* End() const override { return history.data() + history.size(); }
    bool IsAcknowledgeable(const HistoryEntry& entry) const override { return entry.NeedsAcknowledgement(); }
    void AppendBuiltEntry(const HistoryEntry& entry) override { acknowledged.push_back(entry.GetSystemNumber()); }
    // Rebuilds the window's entries from `current`: clear, then group, filter and insert each one.
    // The group is assigned before the insert because a grouped store places an entry by it. The
    // text filter is not applied here, so the list itself has to do that for the text filter test
    // to hold.
    void RefreshWindow() override
    {
        if (m_window == nullptr) {
            return;
        }
        m_window->ClearEntries();
        // Newest first, as the history is walked.
        for (auto it = current.rbegin(); it != current.rend(); ++it) {
            // A copy, so that what the window writes into the entry does not reach `current` and
            // carry over to the next refresh.
            HistoryEntry entry = *it;
            m_window->AssignPriorityGroup(entry);
            if (m_window->PassesNumberFilter(entry)) {
                m_window->InsertEntry(entry);
            }
        }
    }
    std::string GetFilterText() const override { return filterText; }
    void SetTextFilter(bool on, const std::string& text) override
    {
        filterOn = on;
        filterText = text;
    }
    bool IsTextFilterOn() const override { return filterOn; }
    // Texts repeat by number modulo four: alarm 2 has an empty text and alarm 40 has the same text
    // as alarm 0.
    std::string GetText(const HistoryEntry& entry) override { return texts[entry.GetSystemNumber() % texts.size()]; }
    // Records the mask and reports success; the history itself stays as it was, so a test can
    // clear several times in a row.
    bool ClearHistoryByMask(const std::vector<uint8_t>& mask) override
    {
        clearedMasks.push_back(mask);
        return true;
    }
    Alarm::WindowAbs* Window() const { return m_window; }

    std::vector<HistoryEntry> current;
    std::vector<HistoryEntry> history;
    std::vector<std::string> texts{"Pump failure", "Tank level high", "", "Door open"};
    std::vector<uint16_t> acknowledged;
    std::vector<std::vector<uint8_t>> clearedMasks;
    bool filterOn = false;
    std::string filterText;
    bool available = true;

private:
    Alarm::WindowAbs* m_window = nullptr;
};

// What the fake context reads and records. It is kept apart because each list owns its context and
// takes it along when it is deleted, while the tests compare results across several lists.
struct ContextState {
    FakeAlarmService service;
    // In the order of the context's getters: priority order, history shown, system history shown,
    // auto scroll off, filter active.
    TagValue* states[5] = {};
    std::vector<bool> storedOrders;
    std::vector<uint16_t> helps;
    uint32_t alarmCount = 12;
};

// Holds a reference to the state, which must outlive the list that owns this context.
class FakeContext final : public AlarmListContextAbs {
public:
    explicit FakeContext(ContextState& state) : m_state(state) {}
    Alarm::ServiceAbs* Service() override { return &m_state.service; }
    TagValue* PriorityOrderState() override { return m_state.states[0]; }
    TagValue* HistoryShownState() override { return m_state.states[1]; }
    TagValue* SystemHistoryShownState() override { return m_state.states[2]; }
    TagValue* AutoScrollOffState() override { return m_state.states[3]; }
    TagValue* FilterActiveState() override { return m_state.states[4]; }
    void StorePriorityOrder(bool on) override { m_state.storedOrders.push_back(on); }
    // The store's reserve is derived from this figure, and the test of the long history view
    // calculates with it.
    uint32_t HistoryCapacity() const override { return 100; }
    uint32_t AlarmCount() const override { return m_state.alarmCount; }
    std::string NameText(uint32_t) const override { return "hh:mm"; }
    // Alarm 3 alone has a help, number 7, so the tests can tell from the help tag which entry is
    // selected.
    uint16_t HelpIdOf(const HistoryEntry& entry) const override
    {
        return entry.GetSystemNumber() == 3 ? 7 : kNoHelp;
    }
    uint16_t GoneAlarmHelp() const override { return 0; }
    bool TextOffsetReversed() const override { return false; }
    KTN::Utility::DateTime Now() const override { return KTN::Utility::DateTime::ConstructFromSeconds(0); }
    void ShowHelp(uint16_t helpId, const HistoryEntry&) override { m_state.helps.push_back(helpId); }
    // Shares `helps` with ShowHelp, so one vector shows both kinds of call in the order they came.
    void ShowScreenFor(uint16_t screenId, const HistoryEntry&) override { m_state.helps.push_back(screenId); }

private:
    ContextState& m_state;
};

// Installs itself as the user log while it lives. Copying is deleted because the destructor of a
// copy would uninstall the original.
class RecordingUserLog final : public UserLoggerAbs {
public:
    RecordingUserLog() { Install(this); }
    ~RecordingUserLog() override { Install(nullptr); }
    RecordingUserLog(const RecordingUserLog&) = delete;
    RecordingUserLog& operator=(const RecordingUserLog&) = delete;
    bool IsLoggingTagChanges() const override { return false; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void LogClearHistoryInMask() override { ++clears; }
    int clears = 0;
};

// Builds an entry in the state "came". The kind is what a grouped store sorts by, with higher
// kinds in front.
HistoryEntry Entry(uint16_t number, uint32_t time, uint8_t kind = 0, uint8_t flags = 0)
{
    HistoryEntry entry = HistoryEntry::FromNumber(number, time, flags, HistoryEntry::StateCame);
    entry.SetKind(kind);
    return entry;
}

// Holds the record, the tags and the fake service, and builds lists from them on demand. Tests
// change `record` or `state` first and call Make() afterwards. The state carries over from one
// list to the next, so recorded calls add up and switches stay on.
class AlarmListTest : public testing::Test {
protected:
    AlarmListTest()
    {
        observer = std::make_shared<TestSupport::RecordingObserver>();
        SystemMessage::Dispatcher::AddObserver(observer);
        // Tags 20 to 24 are the five state tags. Tags 2 and 3 below must match the numbers the
        // record names for the selected number and the help.
        for (uint32_t i = 0; i < 5; ++i) {
            state.states[i] = tags.Make(20 + i);
        }
        numberTag = tags.Make(2);
        helpTag = tags.Make(3);
        record.options = AlarmListRecord::kTextColumn | AlarmListRecord::kNumberColumn | AlarmListRecord::kAllAlarms;
        record.linesPerRow = 1;
        record.selectedNumberTag = 2;
        record.helpAvailableTag = 3;
        // Errors in group 0 and messages in group 2 put messages on top when priority order is on,
        // since group 2 comes first.
        record.groupOfErrors = 0;
        record.groupOfWarnings = 1;
        record.groupOfMessages = 2;
        record.numberMask = "###";
        record.columnOrder = {0, 1, 2, 3};
    }
    // The container goes first and takes the list with it, while the tags and the state are still
    // alive; members are destroyed only after this body has run.
    ~AlarmListTest() override
    {
        delete container;
        SystemMessage::Dispatcher::RemoveObserver(observer.get());
    }

    // Deletes the previous container and builds a new list from the record as it is now, so a
    // reference from an earlier call is no longer valid. The list is not yet attached; most tests
    // call Attach() next to have it filled.
    AlarmList& Make()
    {
        delete container;
        container = new CGUICompositeObject(nullptr, 0, 0, 400 * kPx, 300 * kPx);
        list = new AlarmList(container, nullptr, CGUIRect(0, 0, 300 * kPx, 200 * kPx), 1, ControlDefaults{}, record,
                             std::make_unique<FakeContext>(state));
        return *list;
    }
    // The alarm numbers in row order from the top, which is how the tests check order and
    // filtering at once.
    std::vector<uint16_t> Numbers() const
    {
        std::vector<uint16_t> numbers;
        for (int row = 0; row < list->EntryCount(); ++row) {
            numbers.push_back(list->EntryAtRow(row)->GetSystemNumber());
        }
        return numbers;
    }
    // Counts messages whose whole text is equal, so a test can also notice a message sent twice.
    int Messages(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : observer->Messages()) {
            n += m.text == text ? 1 : 0;
        }
        return n;
    }

    ObjectsTest::TagTable tags;
    ContextState state;
    AlarmListRecord record;
    std::shared_ptr<TestSupport::RecordingObserver> observer;
    CGUICompositeObject* container = nullptr;
    AlarmList* list = nullptr;
    TagValue* numberTag = nullptr;
    TagValue* helpTag = nullptr;
};

// A grouped store keeps group 2, then 1, then 0, and puts a new entry at the front of its own
// group. Alarms 2 and 4, both of group 2, therefore end up as 4, 2. Ungrouped, a new entry goes to
// the front of the whole store and the bounds stay zero.
TEST(AlarmEntryStore, GroupBoundsFollowInsertsAndRemovalsOnlyWhileGrouped)
{
    struct Case {
        const char* name;
        bool grouped;
        std::vector<std::pair<uint16_t, uint8_t>> inserted; // number, kind
        std::vector<uint16_t> order;
        // Three starts followed by three ends, each for groups 2, 1, 0, with the end one past the
        // last entry. {0, 2, 3, 2, 3, 5} reads as group 2 in 0 to 2, group 1 in 2 to 3 and group 0
        // in 3 to 5.
        std::array<std::size_t, 6> bounds;
    };
    const Case cases[] = {
        {"grouped: group 2, then 1, then 0", true, {{1, 0}, {2, 2}, {3, 1}, {4, 2}, {5, 0}},
         {4, 2, 3, 5, 1}, {0, 2, 3, 2, 3, 5}},
        {"a group-0 entry goes after groups 2 and 1", true, {{2, 2}, {3, 1}, {1, 0}}, {2, 3, 1}, {0, 1, 2, 1, 2, 3}},
        {"kind 3 counts as group 2", true, {{1, 0}, {2, 3}}, {2, 1}, {0, 1, 1, 1, 1, 2}},
        {"ungrouped: newest first", false, {{1, 0}, {2, 2}, {3, 1}}, {3, 2, 1}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmEntryStore store(10);
        for (const auto& [number, kind] : c.inserted) {
            ASSERT_TRUE(store.Insert(Entry(number, 1, kind), c.grouped));
        }
        std::vector<uint16_t> order;
        for (std::size_t i = 0; i < store.Size(); ++i) {
            order.push_back(store.At(i).GetSystemNumber());
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(store.Bounds(), c.bounds);
        // The store reserves a growth step on top of the size it is given, even while it holds a
        // handful of entries.
        EXPECT_GE(store.Capacity(), 10u + AlarmEntryStore::kGrowStep);
    }
    AlarmEntryStore store(10);
    for (const auto& [number, kind] : std::vector<std::pair<uint16_t, uint8_t>>{{1, 0}, {2, 2}, {3, 1}}) {
        store.Append(Entry(number, 1, kind), true);
    }
    // The time differs from the stored entry's (9 against 1), so the match is by number within the
    // group. The entries left move down: group 2 becomes empty at 0 and the other bounds drop by
    // one.
    EXPECT_TRUE(store.RemoveInGroup(Entry(2, 9, 2), true));
    EXPECT_EQ(store.Bounds(), (std::array<std::size_t, 6>{0, 0, 1, 0, 1, 2}));
    EXPECT_FALSE(store.RemoveInGroup(Entry(3, 9, 0), true)) << "number 3 is not in group 0";
    // This removal looks past the group: alarm 3 is found although the entry passed in says kind
    // 0. Alarm 1 alone is left, so group 0 runs from 0 to 1.
    EXPECT_TRUE(store.RemoveLastOf(Entry(3, 9, 0), true));
    EXPECT_EQ(store.Bounds(), (std::array<std::size_t, 6>{0, 0, 0, 0, 0, 1}));
}

// A history view longer than the store's first reserve: every entry in the history's order, the
// storage grown in the store's steps.
TEST_F(AlarmListTest, AHistoryViewBeyondTheReservedStorageShowsEveryEntry)
{
    // 44 entries more than the first reserve of 100 plus one step, so the store has to grow once
    // and end at 100 plus two steps.
    constexpr std::size_t kEntries = 100 + AlarmEntryStore::kGrowStep + 44;
    for (std::size_t i = 0; i < kEntries; ++i) {
        state.service.history.push_back(
            Entry(static_cast<uint16_t>(i % 12), 1000u + static_cast<uint32_t>(i), 0, HistoryEntry::FlagPersistent));
    }
    AlarmList& alarms = Make();
    alarms.Attach();
    alarms.ShowHistory(false, 1);
    ASSERT_EQ(alarms.Store().Size(), kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) {
        ASSERT_EQ(alarms.Store().At(i).GetTime(), 1000u + i) << i;
    }
    EXPECT_EQ(alarms.Store().Capacity(), 100 + 2 * AlarmEntryStore::kGrowStep);
}

TEST_F(AlarmListTest, CurrentAlarmsFollowThePriorityOrderAndItsSwitchIsStored)
{
    // Alarms 1, 2, 3: an error, a warning and a message (their definitions' severities).
    std::vector<std::unique_ptr<BitTagValue>> definitions;
    for (uint8_t severity = 0; severity < 3; ++severity) {
        BitExtension extension;
        extension.byte = severity;
        definitions.push_back(std::make_unique<BitTagValue>(extension, static_cast<uint16_t>(severity + 1)));
        state.service.current.push_back(
            HistoryEntry::FromAlarm(definitions.back().get(), 10u * (severity + 1), 0, HistoryEntry::StateCame));
    }
    AlarmList& alarms = Make();
    alarms.Attach();
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3})) << "oldest first without priority order";

    // 1 switches on, and -1 further down toggles. A real change is stored through the context and
    // written to the state tag; repeating the current state stores nothing.
    alarms.SetPriorityOrder(1);
    EXPECT_EQ(state.storedOrders, (std::vector<bool>{true}));
    EXPECT_TRUE(state.states[0]->AsBool());
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{3, 2, 1})) << "messages (group 2), warnings (1), errors (0)";
    EXPECT_EQ(alarms.Store().Bounds(), (std::array<std::size_t, 6>{0, 1, 2, 1, 2, 3}));
    alarms.SetPriorityOrder(1);
    EXPECT_EQ(state.storedOrders.size(), 1u) << "the state it already has changes nothing";

    // The groups come from the record: errors first when they get group 2.
    record.groupOfErrors = 2;
    record.groupOfMessages = 0;
    // The new list starts in priority order because the state is still on from the first list.
    // Alarm 1, the error, is now in group 2 and comes first, so the result looks the same as
    // oldest first.
    Make().Attach();
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3}));
    // The toggle stores false, which shows that the new list had taken over the order as switched
    // on.
    list->SetPriorityOrder(-1);
    EXPECT_EQ(state.storedOrders, (std::vector<bool>{true, false}));
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 2, 3}));
    // The list must go before `definitions`, which ends with this body, ahead of the fixture's
    // destructor. The exchange leaves null behind, so the destructor does not delete the container
    // twice.
    delete std::exchange(container, nullptr);
}

// The bitmap decides for alarms, while the system message with number 40 appears in the system
// history although the bitmap has no bit for it. In the current view and the alarm history that
// message is left out.
TEST_F(AlarmListTest, SystemEntriesShowOnlyInTheSystemHistoryAndTheBitmapFiltersAlarms)
{
    record.options = AlarmListRecord::kTextColumn;
    record.numberBitmap = {0b1010}; // numbers 1 and 3
    HistoryEntry persistent = Entry(1, 10, 0, HistoryEntry::FlagPersistent);
    state.service.history = {persistent, HistoryEntry::FromSystemMessage(0, 40, 11), Entry(2, 12, 0, HistoryEntry::FlagPersistent),
                             Entry(3, 13, 0, HistoryEntry::FlagPersistent)};
    // The system message is built without the persistent flag the other history entries get from
    // Entry(), so it is set here.
    state.service.history[1].SetPersistent();
    state.service.current = {Entry(1, 10), Entry(2, 12), HistoryEntry::FromSystemMessage(0, 40, 11)};
    AlarmList& alarms = Make();
    alarms.Attach();
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1}));
    EXPECT_TRUE(alarms.IsNumberShown(3));
    EXPECT_FALSE(alarms.IsNumberShown(32)) << "beyond the bitmap's one word";

    // The first argument picks the system history, the second switches: 1 is on, -1 toggles. Alarm
    // 2 is dropped because its bit is not set.
    alarms.ShowHistory(false, 1);
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1, 3}));
    EXPECT_TRUE(state.states[1]->AsBool());
    alarms.ShowHistory(true, -1);
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{40}));
    EXPECT_FALSE(state.states[1]->AsBool()) << "the two history views exclude each other";
    EXPECT_TRUE(state.states[2]->AsBool());
    alarms.ShowHistory(true, -1);
    EXPECT_FALSE(alarms.IsAnyHistoryShown()) << "(true, -1) twice returns to the current alarms";
    EXPECT_EQ(Numbers(), (std::vector<uint16_t>{1}));
}

// The filter looks for its text anywhere in the alarm's text: "p" is found in "Pump failure" and
// "Door open" but not in "Tank level high". With an empty filter text everything passes, even
// alarm 2 with its empty text.
TEST_F(AlarmListTest, TheServicesTextFilterIgnoresCaseAndDropsEmptyTexts)
{
    struct Case {
        const char* name;
        bool on;
        std::string text;
        std::vector<uint16_t> shown;
    };
    const Case cases[] = {
        {"off", false, "pump", {0, 1, 2, 3}},
        {"on, empty text", true, "", {0, 1, 2, 3}},
        {"on, ignoring case", true, "LEVEL", {1}},
        {"an empty alarm text never passes", true, "p", {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.service.current = {Entry(0, 1), Entry(1, 2), Entry(2, 3), Entry(3, 4)};
        // The state outlives the list of each case, so the history is emptied before it is filled
        // again.
        state.service.history.clear();
        for (uint16_t number = 0; number < 4; ++number) {
            state.service.history.push_back(Entry(number, 1u + number, 0, HistoryEntry::FlagPersistent));
        }
        state.service.filterOn = c.on;
        state.service.filterText = c.text;
        AlarmList& alarms = Make();
        alarms.Attach();
        EXPECT_EQ(Numbers(), c.shown);
        // The history view read from the history filters alike.
        alarms.ShowHistory(false, 1);
        EXPECT_EQ(Numbers(), c.shown) << "history view";
    }
}

TEST_F(AlarmListTest, TheFilterTagsReachTheService)
{
    auto text = std::make_unique<StringTagValue>(40, DataModel::StrEncoding::Utf8);
    // The registry takes ownership in the next line; this plain pointer is kept so the test can
    // still write to the tag.
    StringTagValue* filter = text.get();
    TagRegistry::Instance().SetValue(5, TagRegistry::ValueWord::Owned(std::move(text)));
    TagValue* active = tags.Make(6);
    record.filterTextTag = 5;
    record.filterActiveTag = 6;
    state.service.filterOn = true;
    // Set before the list exists: building the list already passes the tag's text to the service,
    // without Attach().
    filter->SetFromString("door");
    AlarmList& alarms = Make();
    EXPECT_EQ(state.service.filterText, "door");
    EXPECT_TRUE(active->AsBool());
    EXPECT_TRUE(state.states[4]->AsBool());
    filter->SetFromString("pump");
    // The change is reported by hand, with the tag's data to identify it; the list then sends the
    // new text on to the service.
    alarms.OnTagChanged(filter->GetData());
    EXPECT_EQ(state.service.filterText, "pump");
    EXPECT_EQ(alarms.GetFilterText(), "pump");
}

// With auto scroll the newest entry, alarm 3, is selected whether it stands in the last row or the
// first, so the number tag is 3 both times.
TEST_F(AlarmListTest, SelectionFollowsTheNewestOrStaysWithAutoScrollOff)
{
    struct Case {
        const char* name;
        bool newestFirst;
        int selectedRow;
    };
    for (const Case& c : {Case{"newest last", false, 2}, Case{"newest first", true, 0}}) {
        SCOPED_TRACE(c.name);
        record.options = static_cast<uint8_t>(AlarmListRecord::kTextColumn | AlarmListRecord::kAllAlarms |
                                              (c.newestFirst ? AlarmListRecord::kNewestFirst : 0));
        state.service.current = {Entry(1, 10), Entry(2, 20), Entry(3, 30)};
        AlarmList& alarms = Make();
        alarms.Attach();
        EXPECT_EQ(alarms.Core().Selected(), c.selectedRow);
        EXPECT_EQ(numberTag->AsInt32(), 3) << "the newest alarm's number";
        EXPECT_TRUE(helpTag->AsBool()) << "alarm 3 has a help";
    }

    // Auto scroll off: the selected entry stays while others arrive; when it goes, the last row.
    record.options = AlarmListRecord::kTextColumn | AlarmListRecord::kAllAlarms;
    AlarmList& alarms = Make();
    alarms.Attach();
    alarms.SetAutoScrollOff(true);
    EXPECT_TRUE(state.states[3]->AsBool());
    alarms.SelectFirst();
    EXPECT_EQ(numberTag->AsInt32(), 1);
    EXPECT_FALSE(helpTag->AsBool());
    // Entries are put in and taken out directly, and EndUpdate() settles the selection afterwards.
    // Alarm 1 keeps the selection while alarm 4 arrives. Once alarm 1 is removed, three entries
    // are left and the selection moves to row 2.
    alarms.InsertEntry(Entry(4, 40));
    alarms.EndUpdate(true);
    EXPECT_EQ(alarms.SelectedEntry()->GetSystemNumber(), 1);
    alarms.RemoveLastEntryOfAlarm(Entry(1, 10), true);
    alarms.EndUpdate(true);
    EXPECT_EQ(alarms.Core().Selected(), alarms.EntryCount() - 1);
}

// With no entry there is nothing to select. The help tag is switched off either way, but the
// number tag keeps its value unless the record asks for it to be cleared, and then it gets -1.
TEST_F(AlarmListTest, AnEmptyListClearsTheNumberTagOnlyWhenAsked)
{
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        record.moreOptions = clear ? AlarmListRecord::kClearNumberTag : 0;
        // Both tags start with values an empty list would not write, so a tag left alone can be
        // told from one that was cleared.
        numberTag->SetFromInt32(9);
        helpTag->SetFromBool(true);
        Make().Attach();
        list->EndUpdate(true);
        EXPECT_EQ(numberTag->AsInt32(), clear ? -1 : 9);
        EXPECT_FALSE(helpTag->AsBool());
    }
}

// Alarm 3 needs an acknowledgement and has help 7; alarm 4 has neither, so the same calls on it
// add nothing. An extension number of 0xFFFF opens no screen, which is why `helps` holds just 7
// and 44.
TEST_F(AlarmListTest, AcknowledgeHelpAndExtensionActOnTheSelectedEntry)
{
    state.service.current = {Entry(3, 10, 0, HistoryEntry::FlagNeedsAcknowledgement), Entry(4, 20)};
    AlarmList& alarms = Make();
    alarms.Attach();
    alarms.SelectFirst();
    alarms.AcknowledgeSelected();
    alarms.ShowAlarmHelp();
    alarms.ShowExtension(44);
    alarms.ShowExtension(0xFFFF);
    alarms.SelectLast();
    alarms.AcknowledgeSelected();
    alarms.ShowAlarmHelp();
    EXPECT_EQ(state.service.acknowledged, (std::vector<uint16_t>{3}));
    EXPECT_EQ(state.helps, (std::vector<uint16_t>{7, 44}));
    alarms.ShowHistory(false, 1);
    alarms.SelectFirst();
    alarms.AcknowledgeSelected();
    EXPECT_EQ(state.service.acknowledged.size(), 1u) << "nothing is acknowledged in a history view";
}

// The mask has one bit per alarm number, lowest bit first: numbers 1 and 8 give the bytes 0x02 and
// 0x01. Twelve alarms need two bytes. An empty mask stands for all alarms, so a project without
// alarms must send one zero byte instead.
TEST_F(AlarmListTest, ClearingTheShownHistoryMasksTheShownNumbersAndIsLogged)
{
    RecordingUserLog log;
    state.service.history = {Entry(1, 1, 0, HistoryEntry::FlagPersistent)};
    record.options = AlarmListRecord::kTextColumn;
    record.numberBitmap = {0x0102}; // numbers 1 and 8
    Make().ClearHistoryInMask();
    record.options = AlarmListRecord::kTextColumn | AlarmListRecord::kAllAlarms;
    Make().ClearHistoryInMask();
    state.alarmCount = 0;
    record.options = AlarmListRecord::kTextColumn;
    Make().ClearHistoryInMask();
    ASSERT_EQ(state.service.clearedMasks.size(), 3u);
    EXPECT_EQ(state.service.clearedMasks[0], (std::vector<uint8_t>{0x02, 0x01}));
    EXPECT_TRUE(state.service.clearedMasks[1].empty()) << "all alarms";
    EXPECT_EQ(state.service.clearedMasks[2], (std::vector<uint8_t>{0})) << "no alarms is not every alarm";
    EXPECT_EQ(log.clears, 3);

    // The service now returns null from Begin(), so neither a fourth mask nor a log entry may
    // follow.
    state.service.available = false;
    Make().ClearHistoryInMask();
    EXPECT_EQ(state.service.clearedMasks.size(), 3u) << "no history: nothing happens";
}

// Each column has a margin of 4 px on both sides, so neighbouring cells are 8 px apart. The text
// gets what the others leave: 300 - 76 - 32 = 192, which is 4 to 196 in the first case. Columns
// that are on but missing from the order still count in this sum.
TEST(AlarmListLayout, ColumnsFollowTheOrderLinesAndLineHeight)
{
    struct Case {
        const char* name;
        // Column kinds from left to right. 255 ends the row, or the line when there are two, and
        // what follows it in a one-line row is ignored.
        std::array<uint8_t, 4> order;
        uint8_t lines;
        uint8_t rowLine;
        std::vector<std::pair<uint32_t, CGUIRect>> cells; // in pixels
        int rowHeightPx;
    };
    // Line height 10, date 50, state 6, number 20; 300 px available: the text takes 300 - 76 - 4 * 8.
    const Case cases[] = {
        {"text first, then date", {3, 0, 255, 255}, 1, 0, {{3, {4, 1, 196, 11}}, {0, {204, 1, 254, 11}}}, 12},
        {"row line 20 centres the cells", {0, 1, 2, 3}, 1, 20,
         {{0, {4, 5, 54, 15}}, {1, {62, 5, 68, 15}}, {2, {76, 5, 96, 15}}, {3, {104, 5, 296, 15}}}, 20},
        {"255: a tenth of the line as top margin", {2, 255, 0, 0}, 1, 255, {{2, {4, 1, 24, 11}}}, 12},
        {"two lines: the text below, one line high", {0, 3, 255, 0}, 2, 0, {{0, {4, 0, 54, 10}}, {3, {4, 10, 296, 20}}}, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmListLayout layout;
        layout.columnOn = {true, true, true, true};
        layout.order = c.order;
        layout.linesPerRow = c.lines;
        layout.rowLineHeight = c.rowLine;
        layout.lineHeight = 10 * kOne;
        layout.dateTimeWidth = 50 * kOne;
        layout.stateWidth = 6 * kOne;
        layout.numberWidth = 20 * kOne;
        ASSERT_TRUE(layout.FitTextColumn(300 * kOne));
        const std::vector<AlarmColumn> columns = layout.LayoutColumns();
        ASSERT_EQ(columns.size(), c.cells.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE(i);
            const CGUIRect& want = c.cells[i].second;
            EXPECT_EQ(columns[i].kind, c.cells[i].first);
            EXPECT_EQ(columns[i].cell, CGUIRect(want.x1 * kOne, want.y1 * kOne, want.x2 * kOne, want.y2 * kOne));
        }
        EXPECT_EQ(layout.RowHeight(1), c.rowHeightPx * kOne);
    }

    // With the text as the single column it takes 100 - 8 = 92 px. There is nothing else for the
    // first line, yet the text still starts one line down.
    AlarmListLayout alone;
    alone.columnOn = {false, false, false, true};
    alone.linesPerRow = 2;
    alone.lineHeight = 10 * kOne;
    ASSERT_TRUE(alone.FitTextColumn(100 * kOne));
    EXPECT_EQ(alone.textWidth, 92 * kOne) << "the available width less two margins";
    EXPECT_EQ(alone.LayoutColumns().at(0).cell, CGUIRect(4 * kOne, 10 * kOne, 96 * kOne, 30 * kOne))
        << "one line down and two lines high";

    // The largest line count with such a high row line gives a height beyond int32_t. A wrapped
    // result could be negative, so the height stops at the maximum.
    AlarmListLayout tall;
    tall.linesPerRow = 255;
    tall.rowLineHeight = 254;
    EXPECT_EQ(tall.RowHeight(2), std::numeric_limits<int32_t>::max()) << "cut, not wrapped";

    // The date and the margins of two columns need 95 + 16 = 111 of the 100 px. The fit fails and
    // also switches the text column off, so a later layout leaves it out.
    AlarmListLayout crowded;
    crowded.columnOn = {true, false, false, true};
    crowded.dateTimeWidth = 95 * kOne;
    EXPECT_FALSE(crowded.FitTextColumn(100 * kOne));
    EXPECT_FALSE(crowded.columnOn[AlarmColumn::Text]);
}

// Make() has a fixed, wide rectangle, so the list is built here by hand with the same ownership:
// the old container is deleted and the new one takes the list.
TEST_F(AlarmListTest, ANarrowListDropsItsTextColumnAndZeroLinesCountAsOne)
{
    record.options = AlarmListRecord::kTextColumn | AlarmListRecord::kDateTimeColumn;
    record.linesPerRow = 0;
    delete container;
    container = new CGUICompositeObject(nullptr, 0, 0, 400 * kPx, 300 * kPx);
    // Without a renderer nothing has a width: 8 px of margins for two columns leave no room in 10.
    list = new AlarmList(container, nullptr, CGUIRect(0, 0, 10 * kPx, 50 * kPx), 1, ControlDefaults{}, record,
                         std::make_unique<FakeContext>(state));
    // The lost column is reported exactly once. The row height has to stay positive even with zero
    // lines in the record and no font.
    EXPECT_EQ(Messages(AlarmList::kNoTextSpace), 1);
    EXPECT_FALSE(list->Layout().columnOn[AlarmColumn::Text]);
    EXPECT_EQ(list->Layout().linesPerRow, 1);
    EXPECT_GT(list->Core().RowHeightPx(), 0);
}

// A colour whose alpha byte is zero counts as transparent, and the list's background then stands
// in for it. An inverse row swaps fill and text. If both backgrounds are transparent there is no
// colour left to write in, so the text's complement is used, opaque: C8 00 00 becomes 37 FF FF.
TEST(AlarmRowSource, AnInverseRowWritesInTheBackgroundOrTheTextsComplement)
{
    constexpr uint32_t red = 0xFFC80000u, white = 0xFFFFFFFFu, grey = 0xFFC0C0C0u, clear = 0x00FFFFFFu;
    struct Case {
        const char* name;
        uint32_t background, listBackground;
        bool inverse;
        uint32_t fill, text;
    };
    const Case cases[] = {
        {"plain", white, grey, false, white, red},
        {"a transparent background shows the list's", clear, grey, false, grey, red},
        {"inverse", white, grey, true, red, white},
        {"inverse over the list's background", clear, grey, true, red, grey},
        {"inverse, both transparent: the complement", clear, 0x00000000u, true, red, 0xFF37FFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlarmRowSource::RowColours colours = AlarmRowSource::ColoursOf(red, c.background, c.listBackground, c.inverse);
        EXPECT_EQ(colours.fill, c.fill);
        EXPECT_EQ(colours.text, c.text);
    }
}

// A one-line row turns tabs, line feeds and carriage returns into spaces. In a row of several
// lines the first line belongs to the other columns, so three lines leave the text two and thus
// one break; from the next line feed on, breaks become spaces.
TEST(AlarmRowSource, RowTextsKeepTheirBreaksOnlyForTheRowsLines)
{
    EXPECT_EQ(AlarmRowSource::RowText("a\tb\nc\rd", 1), "a b c d");
    EXPECT_EQ(AlarmRowSource::RowText("a\nb\nc\nd", 3), "a\nb c d") << "three lines: the text has two";
    // Two lines leave the text one, so no break should stay. The leading line feed does, because
    // the search skips the first character; the one behind the a becomes a space.
    EXPECT_EQ(AlarmRowSource::RowText("\na\nb", 2), "\na b") << "the search starts at the second character";
    EXPECT_EQ(AlarmRowSource::RowText("a\tb", 2), "a\tb") << "fewer line feeds: unchanged";
}

} // namespace
