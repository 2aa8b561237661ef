/*
 * Exercises the alarm special functions against recorders that stand in for the export target, the
 * alarm service and the message observer. The recorders append one line of text per call, so a
 * single comparison checks which calls came, with what values and in which order. Request building
 * is tested directly through BuildRequest, and the complete functions are called through
 * CallFunction, with RunNow executing their commands at once. The tag registry and the message
 * dispatcher are process-wide, so the test that uses them clears them before and after.
 */
#include "specialfunctions/AlarmFunctions.h"

#include "platform/kit/CGUICommand.h"
#include "platform/os/PathMapping.h"
#include "project/AlarmServiceAbs.h"
#include "specialfunctions/SpecialFunctions.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "utility/DateTime.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessageObserver.h"

#include <gtest/gtest.h>

#include "utility/OperatorFileName.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using SF::SaveHistoryInFile;

// ConstructFromParts takes its parts from the smallest to the largest, the reverse of the order
// here; the two leading zeros put the time on the full hour.
uint32_t HistoryTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour)
{
    return KTN::Utility::DateTime::ConstructFromParts(0, 0, hour, day, month, year).ToSortableSeconds();
}

// Notes the kind of export and the shown path only. Separator, day and the other settings are
// dropped here, since the BuildRequest test checks separator and day.
class RecordingExports : public FileExportTargetAbs {
public:
    void ExportWindowEntries(const KTN::Utility::FileDestination& path, int8_t, int32_t, bool, bool) override
    {
        calls.push_back("window " + path.Shown());
    }
    void ExportHistory(bool system, const KTN::Utility::FileDestination& path, int8_t, int32_t, bool) override
    {
        calls.push_back(std::string(system ? "system " : "alarms ") + path.Shown());
    }
    std::vector<std::string> calls;
};

// Builds on the null service, so only the calls these tests need are written out.
class RecordingAlarms : public Alarm::ServiceNull {
public:
    void AcknowledgeAll(bool useWindowFilter) override { calls.push_back(useWindowFilter ? "ack filtered" : "ack all"); }
    void ClearAllHistories() override { calls.push_back("clear all"); }
    void ClearSystemHistory() override { calls.push_back("clear system"); }
    void SetTextFilter(bool on, const std::string& text) override
    {
        // The state is really kept, because the filter toggle is called several times and needs to
        // learn from IsTextFilterOn whether the filter is on.
        filterOn = on;
        calls.push_back("filter " + std::string(on ? "on " : "off ") + text);
    }
    bool IsTextFilterOn() const override { return filterOn; }
    // The fixed text comes back in the recorded calls, as in "filter on pump", which shows that
    // the function passes on the service's own filter text.
    std::string GetFilterText() const override { return "pump"; }
    bool filterOn = false;
    std::vector<std::string> calls;
};

class Messages : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        seen.push_back(std::to_string(id) + " " + text);
    }
    std::vector<std::string> seen;
};

// Serves as the command runner of the functions under test. It takes over the command and executes
// it before returning, so the effects can be checked right after the call.
void RunNow(CGUICommand* command)
{
    const CGUICommandPtr held(command);
    held->Do();
}

// Calls a function as an operator would. The defaults mean an empty first argument and the
// parameter -1; the second argument is always empty. The completion object and the arguments are
// locals that live until the functor has returned.
int32_t CallFunction(const SF::Functor& functor, uint16_t id, const SF::Argument& first = {}, int16_t parameter = -1)
{
    SF::Completion none;
    const SF::Argument second;
    return functor(SF::Call{id, first, second, nullptr, parameter, SF::ModeOperator, &none});
}

TEST(SaveHistoryInFile, NamesSeparatorsAndDaysFollowTheId)
{
    SaveHistoryInFile::Settings settings;
    settings.dataFolder = "/panel/data/";
    const uint32_t secondOfMarch = HistoryTime(2024, 3, 2, 9);
    struct Case {
        uint16_t id;
        const char* name;
        bool yearFirst;
        const char* path;
        char separator;
        bool dated;
        bool system;
    };
    // The id decides the ending, the separator and the date. 0x00D6 replaces only the last ending,
    // so "a.b.txt" becomes "a.b.csv", and the dot in the folder "usb.d" is not taken for one.
    // 0x00D8 adds the day before: called on 2 March 2024 it gives 20240301 with the year first,
    // otherwise 01032024. 0x00CE and 0x00CF keep ".txt" and use tabs. A plain name is placed in
    // the data folder, while an absolute one stays where it is.
    const Case cases[] = {
        {0x00D6, "hist.txt", false, "/panel/data/hist.csv", ';', false, false},
        {0x00D6, "/media/usb.d/export", false, "/media/usb.d/export.csv", ';', false, false},
        {0x00D6, "a.b.txt", false, "/panel/data/a.b.csv", ';', false, false},
        {0x00D8, "Hist", true, "/panel/data/Hist_20240301.csv", ';', true, false},
        {0x00D8, "Hist.txt", false, "/panel/data/Hist_01032024.csv", ';', true, false},
        {0x00CE, "hist.txt", false, "/panel/data/hist.txt", '\t', false, false},
        {0x00CF, "\\Storage Card\\sys.txt", false, "\\Storage Card\\sys.txt", '\t', false, true},
        {0x00DD, "shown", false, "/panel/data/shown.csv", '\t', false, false},
    };
    for (const Case& c : cases) {
        settings.yearFirst = c.yearFirst;
        const std::optional<FileExportRequest> built =
            SaveHistoryInFile::BuildRequest(c.id, c.name, settings, secondOfMarch);
        // Fatal, because the optional is dereferenced next.
        ASSERT_TRUE(built) << c.name;
        const FileExportRequest& request = *built;
        // The request carries the place the device gives the path (no links below its root here).
        EXPECT_EQ(request.path.Shown(), Os::MapDevicePath(c.path)) << c.name;
        EXPECT_EQ(request.separator, c.separator) << c.name;
        EXPECT_EQ(request.system, c.system) << c.name;
        // 86400 seconds are one day, so a dated request carries 09:00 on 1 March; an undated one
        // carries 0.
        const uint32_t day = c.dated ? secondOfMarch - 86400 : 0;
        EXPECT_EQ(static_cast<uint32_t>(request.day), day) << c.name;
        if (c.dated) {
            const KTN::Utility::DateTime shown = KTN::Utility::DateTime::ConstructFromSeconds(day);
            EXPECT_EQ(shown.Day(), 1);
            EXPECT_EQ(shown.Month(), 3);
        }
    }
}

TEST(SaveHistoryInFile, ARelativeNameStaysInTheDataFolder)
{
    SaveHistoryInFile::Settings settings;
    settings.dataFolder = "/panel/data/";
    // What counts is whether the path ever leaves the data folder, not whether it contains "..".
    // "sub/../x.txt" goes down one level and back up, so it is accepted. "sub\..\..\x.txt" goes up
    // once more than it went down and is refused, which also shows that backslashes separate
    // folders. Single dots change nothing.
    const std::pair<const char*, bool> cases[] = {
        {"../appl/project.vpj", false}, {"sub\\..\\..\\x.txt", false}, {"sub/../x.txt", true},
        {"./a/./b.txt", true},          {"/media/usb/../x.txt", true}, // absolute: the device places it
    };
    for (const auto& [name, accepted] : cases) {
        EXPECT_EQ(SaveHistoryInFile::BuildRequest(0x00CE, name, settings, 0).has_value(), accepted) << name;
    }
}

TEST(SaveHistoryInFile, ATagNameMustBeAStringTag)
{
    // Starts with a fresh dispatcher and registry, so that observers or tags of earlier tests
    // cannot change the result.
    SystemMessage::Dispatcher::DestroyInstance();
    auto messages = std::make_shared<Messages>();
    SystemMessage::Dispatcher::AddObserver(messages);
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(0, 2);
    // Tag 1 exists but holds a number, which cannot be a file name.
    TagRegistry::Instance().SetValue(1, TagRegistry::ValueWord::Owned(MakeNumericValueS32(4)));
    auto exports = std::make_shared<RecordingExports>();
    SaveHistoryInFile::Settings settings;
    settings.dataFolder = "/panel/data/";
    const SF::Functor save = SaveHistoryInFile(exports, RunNow, settings);
    // Tag 7 was never given a value. Both tags must end the same way: the answer 1, one message
    // each and no export.
    for (const uint32_t tagId : {1u, 7u}) {
        EXPECT_EQ(CallFunction(save, 0x00D2, SF::Argument::FromValue(0, tagId)), 1);
    }
    EXPECT_TRUE(exports->calls.empty());
    EXPECT_EQ(messages->seen,
              (std::vector<std::string>{"11 Can't create or write to file '<Invalid file name or path>' !",
                                        "11 Can't create or write to file '<Invalid file name or path>' !"}));
    // A text argument goes through to the history or the window's export.
    CallFunction(save, 0x00D6, SF::Argument::FromText(0, "hist.txt"));
    // Tag 1 is still numeric, so this call must leave no line between the two exports compared
    // below.
    CallFunction(save, 0x00D3, SF::Argument::FromValue(0, 1));
    CallFunction(save, 0x00DD, SF::Argument::FromText(0, "shown"));
    EXPECT_EQ(exports->calls, (std::vector<std::string>{"alarms " + *Os::MapDevicePath("/panel/data/hist.csv"),
                                                        "window " + *Os::MapDevicePath("/panel/data/shown.csv")}));
    // Dropped again so that later tests do not find this test's tag or observer.
    TagRegistry::DestroyInstance();
    SystemMessage::Dispatcher::DestroyInstance();
}

TEST(AlarmFunctions, ServiceFunctionsReachTheAlarmService)
{
    RecordingAlarms alarms;
    auto state = MakeNumericValueBool(false);
    CallFunction(SF::AlarmConfirmAll(&alarms), 0x000B);
    // The flag selects the history: false clears all of them, true only the system one.
    CallFunction(SF::AlarmClearServiceHistory(&alarms, false, RunNow), 0x0016);
    CallFunction(SF::AlarmClearServiceHistory(&alarms, true, RunNow), 0x0018);
    const SF::Functor filter = SF::AlarmListFilterToggle(&alarms, state.get());
    // The parameter -1 switches to the opposite state: the filter is off at first, so this turns
    // it on and the next call turns it off. The value given as state follows each change.
    CallFunction(filter, 0x00DC, {}, -1);
    EXPECT_TRUE(state->AsBool());
    CallFunction(filter, 0x00DC, {}, -1);
    EXPECT_FALSE(state->AsBool());
    // 1 turns the filter on; the 5 in the next call then turns it off, as the last two recorded
    // lines show.
    CallFunction(filter, 0x00DC, {}, 1);
    CallFunction(filter, 0x00DC, {}, 5);
    EXPECT_EQ(alarms.calls, (std::vector<std::string>{"ack all", "clear all", "clear system", "filter on pump",
                                                      "filter off pump", "filter on pump", "filter off pump"}));
    // Without a service or a list on the screen they do nothing and answer 1.
    EXPECT_EQ(CallFunction(SF::AlarmConfirmAll(nullptr), 0x000B), 1);
    EXPECT_EQ(CallFunction(SF::AlarmListCommand(nullptr), 0x0001), 1);
    EXPECT_EQ(CallFunction(SF::AlarmChangeAutoScroll(nullptr, state.get()), 0x000D), 1);
}

} // namespace
