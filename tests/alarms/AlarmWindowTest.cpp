/*
 * Checks which calls the alarm service makes on an attached alarm list, and in which order.
 * RecordingWindow stands in for the list: it answers the service's questions from plain fields and
 * writes the calls that change the view into calls as short texts. The cases compare the whole
 * sequence, so an extra, missing or reordered call fails them. Events from before AttachWindow
 * reach the list through a rebuild, later ones singly.
 */
#include "tests/alarms/AlarmTestSupport.h"

#include "project/AlarmWindowAbs.h"

#include <gtest/gtest.h>

namespace {

using Alarm::HistoryEntry;
using AlarmTest::AlarmSetup;
using AlarmTest::Environment;
using AlarmTest::Service;

// What the alarm service asks of the alarm list, written down; the view and filters are set by
// the case.
class RecordingWindow : public Alarm::WindowAbs {
public:
    explicit RecordingWindow(Alarm::ServiceAbs& service) : m_service(service) {}

    void SelectFirst() override {}
    void SelectLast() override {}
    void SelectPreviousLine() override {}
    void SelectNextLine() override {}
    void SelectPreviousPage() override {}
    void SelectNextPage() override {}
    void AcknowledgeAll(int32_t) override {}
    void AcknowledgeSelected() override {}
    void SetPriorityOrder(int16_t) override {}
    void ShowHistory(bool, int16_t) override {}
    void SetAutoScrollOff(bool) override {}
    void ClearHistoryInMask() override {}
    void ShowAlarmHelp() override {}
    void ShowExtension(uint16_t) override {}
    void Attach() override {}
    void Detach() override {}
    Alarm::ServiceAbs* GetService() override { return &m_service; }
    Alarm::ServiceAbs* GetServiceOfList() override { return &m_service; }
    // The group is simply the severity, which is why the warnings of these cases show up as "kind
    // 1".
    void AssignPriorityGroup(HistoryEntry& entry) override { entry.SetKind(entry.GetSeverity()); }
    bool PassesNumberFilter(const HistoryEntry& entry) override { return IsNumberShown(entry.GetSystemNumber()); }
    bool IsAnyHistoryShown() override { return history || systemHistory; }
    void RemoveEntryInGroup(const HistoryEntry& entry) override { Note("remove in group", entry); }
    void RemoveLastEntryOfAlarm(const HistoryEntry& entry, bool gone) override
    {
        Note(gone ? "remove last, gone" : "remove last", entry);
    }
    bool IsHistoryShown() override { return history; }
    bool IsSystemHistoryShown() override { return systemHistory; }
    void EndUpdate(bool changed) override { calls.push_back(changed ? "end changed" : "end"); }
    void ClearEntries() override { calls.push_back("clear"); }
    bool IsNumberShown(uint32_t number) override { return number != hiddenNumber; }
    bool AppendEntry(const HistoryEntry& entry) override
    {
        Note("append", entry);
        return true;
    }
    bool InsertEntry(const HistoryEntry& entry) override
    {
        Note("insert", entry);
        return true;
    }
    void Invalidate() override { calls.push_back("invalidate"); }
    void RestoreSelection() override {}
    void SaveSelection() override {}
    void UpdateScrollTags() override { calls.push_back("scroll tags"); }
    void RebuildIfHistoryShown() override { calls.push_back("rebuild if history"); }
    std::string GetFilterText() override { return {}; }

    bool history = false;
    bool systemHistory = false;
    // No alarm in these cases has this number, so nothing is hidden until a case sets another one.
    uint32_t hiddenNumber = 0xFFFF;
    std::vector<std::string> calls;

private:
    void Note(const std::string& what, const HistoryEntry& entry)
    {
        // Number and state letter stand together without a blank: "append 01 kind 1" is the came
        // entry of alarm 0, "append 00 kind 1" its gone entry.
        calls.push_back(what + " " + std::to_string(entry.GetSystemNumber()) + entry.GetStateLetter() + " kind " +
                        std::to_string(entry.GetKind()));
    }
    Alarm::ServiceAbs& m_service;
};

AlarmSetup Warning()
{
    AlarmSetup setup;
    setup.severity = 1;
    setup.acknowledgement = true;
    return setup;
}

TEST(AlarmWindow, TheCurrentAlarmsViewFollowsEachEvent)
{
    Environment env({Warning(), Warning()});
    Service s(env, 2, 100);
    RecordingWindow window(*s.service);
    EXPECT_TRUE(s.service->AttachWindow(&window));
    // A second attach is refused, even for the window that is attached already.
    EXPECT_FALSE(s.service->AttachWindow(&window));
    window.hiddenNumber = 1;
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    s.Set(env.Alarm(1), true); // not shown by the list
    s.Set(env.Alarm(0), false);
    // With true the acknowledgement is limited to what the list shows, so alarm 0 gets its X and
    // the hidden alarm 1 gets none.
    s.service->AcknowledgeAll(true);
    // One group of calls for each of the four events, closed by "scroll tags". The alarm's
    // previous line is removed before the new one is appended, so an alarm has one line at most.
    // Hidden alarm 1 gets no append and a plain "end".
    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "remove last 01 kind 1", "append 01 kind 1", "end changed", "scroll tags",
                                "remove last 11 kind 1", "end", "scroll tags",
                                // Gone but waiting for acknowledgement: still shown.
                                "remove last, gone 00 kind 1", "append 00 kind 1", "end changed", "scroll tags",
                                // Acknowledged: gone from the view. Alarm 1 is not acknowledged
                                // through a list that does not show it.
                                "remove last, gone 0X kind 1", "end changed", "scroll tags"}));
    s.service->DetachWindow(&window);
    window.calls.clear();
    s.Set(env.Alarm(1), false);
    EXPECT_TRUE(window.calls.empty());
}

TEST(AlarmWindow, ARebuildHandsTheNewestEntryOfEachAlarmNewestFirst)
{
    Environment env({Warning(), Warning()});
    Service s(env, 2, 100);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    s.Set(env.Alarm(1), true);
    s.Set(env.Alarm(0), false);
    RecordingWindow window(*s.service);
    s.service->AttachWindow(&window);
    s.service->RefreshWindow();
    // The history holds came 0, came 1, gone 0. Read from the newest back, alarm 0 gives its gone
    // entry and alarm 1 its came entry; the older came entry of alarm 0 is passed over.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"clear", "insert 00 kind 1", "insert 11 kind 1", "invalidate"}));

    // The text filter rebuilds the view; only alarm 1's text holds "pump".
    env.Alarm(1).GetExtension().word1 = 5;
    s.alarmTexts[5] = "Pump overload";
    window.calls.clear();
    // Upper and lower case do not matter: "PUMP" finds "Pump overload". Alarm 0 has no text to
    // match and drops out.
    s.service->SetTextFilter(true, "PUMP");
    EXPECT_EQ(window.calls, (std::vector<std::string>{"clear", "insert 11 kind 1", "rebuild if history"}));
    // A filter text set while the filter is off changes nothing shown.
    s.service->SetTextFilter(false, "");
    window.calls.clear();
    s.service->SetTextFilter(false, "motor");
    EXPECT_TRUE(window.calls.empty());
}

TEST(AlarmWindow, TheExportOfTheWindowNeedsAWindowAndKeepsWhatItShows)
{
    Environment env({Warning(), Warning()});
    Service s(env, 2, 100);
    s.service->StartObserving();
    s.Set(env.Alarm(0), true);
    s.Set(env.Alarm(1), true);
    const std::string path = (env.Dir() / "shown.csv").string();
    // Without an attached window there is nothing shown to export, so not even an empty file may
    // appear.
    s.service->ExportWindowEntries(path, ';', 0, true, false);
    EXPECT_FALSE(std::filesystem::exists(path));
    RecordingWindow window(*s.service);
    window.hiddenNumber = 0;
    s.service->AttachWindow(&window);
    s.service->ExportWindowEntries(path, ';', 0, true, false);
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Both alarms are active but alarm 0 is hidden, so a single line is expected, the one of alarm
    // 1.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;
}

} // namespace
