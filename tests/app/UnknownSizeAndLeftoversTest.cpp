// Through the runtime's own start-up: on a FAT32 stick, which reports no size through the FAT
// driver in user space, the history export, a trend archive and the user log land, with no word
// of disk space; and what killed writes left beside the files the runtime writes whole goes at the
// next start (or before the next export of its file), while every other file beside them stays.

#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/MountedMedium.h"
#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "trends/GraphBlockManager.h"
#include "userlog/UserLogger.h"
#include "utility/SystemMessageTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace UnknownSizeAndLeftovers {

namespace fs = std::filesystem;

constexpr std::uint16_t kExportHistory = 0x00D6;
constexpr std::uint16_t kTextLog = 0x1004;
constexpr std::uint16_t kTankBlock = 1;

// The busy demo written into `project`.
void MakeBusyDemo(const fs::path& project)
{
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(TestSupport::RunAndRead(
        {(fs::path(HMI_BINARY_DIR) / "examples" / "demo" / "make_demo").string(), project.string(), "--busy"}));
}

// The files below `folder` whose name ends in `ending`.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& ending)
{
    // Callers poll with this while the runtime is still writing, so a folder that is not there
    // yet, or a file that goes away during the walk, has to count as "nothing found" and must not
    // throw.
    std::vector<fs::path> found;
    std::error_code error;
    // A folder that cannot be opened gives the end iterator and an empty result. The checks in the
    // body share `error` with the walk, but a successful increment clears it, so one file that
    // cannot be examined does not end the walk.
    for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The length is compared first because the subtraction is unsigned: for "a.csv" and the
        // ending "hist.csv", 5 - 8 would wrap and compare() would throw. An empty file is passed
        // over, so a file counts only once it has content. A temporary such as
        // ".hist.csv.tmp-Ab12Cd" does not match "hist.csv", as its name goes on after it.
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
            entry->is_regular_file(error) && entry->file_size(error) > 0) {
            found.push_back(entry->path());
        }
    }
    return found;
}

class UnknownSizeAndLeftoversTest : public TestSupport::ActingRuntimeTest {};

TEST_F(UnknownSizeAndLeftoversTest, HistoryTrendArchiveAndUserLogLandOnAFat32Stick)
{
    const fs::path project = dir / "p";
    // Mounted over the project folder before the demo is written, so the project, its data and its
    // user log all lie on the stick. Declared before the runtime, it is also destroyed after it.
    TestSupport::MountedMedium stick(TestSupport::MediumKind::Fat32, dir / "stick.img", project);
    if (!stick.Reason().empty()) {
        GTEST_SKIP() << stick.Reason();
    }
    // A capacity of 0 is the case under test. With a driver that does report a size the test would
    // pass without showing anything, so it is skipped.
    if (fs::space(project).capacity != 0) {
        GTEST_SKIP() << "this FAT driver reports the stick's size";
    }
    MakeBusyDemo(project);
    // Filled inside the lambda and judged after the run. An ASSERT in the lambda leaves only the
    // lambda, and the flags it did not get to stay false and fail below.
    std::vector<std::string> texts;
    std::vector<std::uint32_t> ids;
    bool exported = false;
    bool archived = false;
    bool logged = false;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        // A manager that is missing or of another type gives a null `tank`, which the ASSERT below
        // reports.
        auto* manager = dynamic_cast<GraphBlockManager*>(root.GetGraphBlockManager());
        GraphBlock* tank = manager != nullptr ? manager->FindGraphBlock(kTankBlock) : nullptr;
        UserLogger* log = UserLogger::Get();
        ASSERT_NE(functions, nullptr);
        ASSERT_NE(root.GetAlarmService(), nullptr);
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(log, nullptr);
        // Set up before the three writes, so that what they report is among the recorded messages.
        const TestSupport::MessageRecorder messages;
        GuiLoop loop(runner);

        // Puts an entry into the history before the export is asked for.
        Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, 3000);
        entry.SetPersistent();
        root.GetAlarmService()->AppendEntry(entry);
        functions->Execute(kExportHistory, SF::Argument::FromText(0, "hist"), {}, nullptr, SF::ModeScript, 1);
        // The argument is only "hist"; the export adds the ".csv". The search goes through all of
        // the data folder, so the file may also lie in a subfolder.
        exported = TestSupport::PumpUntil(loop, [&] { return !FilesEndingIn(project / "data", "hist.csv").empty(); });

        // The operator's "save archive" on the samples taken since the start.
        tank->StartStop(true);
        // Waits for a first sample, so that the archive is not asked for while the block is still
        // empty.
        TestSupport::PumpUntil(loop, [&] { return tank->GetSampleCount() > 0; });
        // Has to come before the queueing, which takes no argument and so cannot name the
        // operation itself.
        tank->SetArchiveOperation(GraphBlock::SaveArchiveFile);
        EXPECT_TRUE(tank->QueueArchiveOperation());
        archived = TestSupport::PumpUntil(loop, [&] { return !FilesEndingIn(project / "data", ".gdb").empty(); });

        functions->Execute(kTextLog, SF::Argument::FromText(0, "on the stick"), {}, nullptr, SF::ModeScript, 1);
        // Each round flushes the log and waits for its writer before it looks, so the check does
        // not depend on when the log would write by itself.
        logged = TestSupport::PumpUntil(loop, [&] {
            log->Flush(true);
            log->WaitWritten();
            return !FilesEndingIn(project / "userlog", ".csv").empty();
        });
        // Copied here because the recorder ends with the lambda.
        texts = messages.Texts();
        for (const auto& message : messages.Messages()) {
            ids.push_back(message.id);
        }
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_TRUE(exported) << "hist.csv";
    EXPECT_TRUE(archived) << "a trend archive";
    EXPECT_TRUE(logged) << "the user log";
    // Counted by id, so the wording of the message does not matter; the texts are only shown when
    // the check fails.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), SystemMessage::Id::DiskSpaceLow), 0)
        << ::testing::PrintToString(texts);
}

// Each writer's temporaries as a kill leaves them, and beside each a file that is none of them.
struct Planted {
    // Names the row in a failure's output.
    const char* what;
    fs::path file;
    // What is expected once the writer has cleaned up: true if the file must be gone, false if it
    // must still be there.
    bool removed;
};

TEST_F(UnknownSizeAndLeftoversTest, EachWriterRemovesWhatItsKilledWritesLeftAndNothingElse)
{
    const fs::path project = dir / "p";
    MakeBusyDemo(project);
    const fs::path data = project / "data";
    const fs::path log = project / "userlog";
    // std::ofstream makes no folders and fails silently, so without this the user-log rows that
    // expect a removal would pass with nothing planted.
    fs::create_directories(log);
    // The names that must go are a dot, the full name of a file the runtime writes, ".tmp-" and
    // six letters or digits. Each name that must stay breaks one part of this: five characters
    // ("Ab12C"), an underscore ("k9X_2Z"), a file or log that is not this project's, or no leading
    // dot.
    const std::vector<Planted> startUp = {
        {"AppState", data / ".AppState.tmp-k9Xq2Z", true},
        {"the recipe table", data / ".Batch.tab.tmp-Ab12Cd", true},
        {"the recipe's side file", data / ".Batch.act.tmp-Ab12Cd", true},
        {"the TDB ring", data / ".GraphBlock_1.tdb.tmp-Ab12Cd", true},
        {"a trend archive", data / ".Tank_01-01-2026_00-00-00_1.gdb.tmp-Zz9yX8", true},
        {"a new user-log file", log / ".DEMO_2026-01-01_000.csv.tmp-Qw3rTy", true},
        {"one letter short", data / ".Batch.tab.tmp-Ab12C", false},
        {"a letter no writer picks", data / ".AppState.tmp-k9X_2Z", false},
        {"another program's temporary", data / ".notes.txt.tmp-Ab12Cd", false},
        {"another log's", log / ".OTHER_2026-01-01_000.csv.tmp-Qw3rTy", false},
        {"a file of the operator's", data / "Batch.tab.tmp-Ab12Cd", false},
    };
    // "hist2" begins like "hist", so this pair shows that the whole file name is matched and not
    // just its beginning.
    const std::vector<Planted> atExport = {
        {"the history export", data / ".hist.csv.tmp-Ab12Cd", true},
        {"another export's", data / ".hist2.csv.tmp-Ab12Cd", false},
    };
    // Both lists are planted before the start, so the export's leftovers also have to survive the
    // start-up.
    for (const std::vector<Planted>* planted : {&startUp, &atExport}) {
        for (const Planted& file : *planted) {
            // The stream is a temporary, closed at the end of the statement, so the file is
            // complete before the runtime starts.
            std::ofstream(file.file) << "left";
        }
    }
    const auto check = [](const std::vector<Planted>& planted) {
        for (const Planted& file : planted) {
            // symlink_status does not follow links, so what counts is the name itself. EXPECT goes
            // on after a failure and so reports every wrong row.
            EXPECT_EQ(fs::exists(fs::symlink_status(file.file)), !file.removed) << file.what << ": " << file.file;
        }
    };
    bool exported = false;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        // Checked before the loop is pumped here, so the removal must already be done when the
        // start-up hands over.
        check(startUp);
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        // Without this the check after the export could not tell whether the export or the
        // start-up had removed the file.
        EXPECT_TRUE(fs::exists(atExport[0].file)) << "only its own export removes it";
        GuiLoop loop(runner);
        functions->Execute(kExportHistory, SF::Argument::FromText(0, "hist"), {}, nullptr, SF::ModeScript, 1);
        exported = TestSupport::PumpUntil(loop, [&] { return fs::exists(data / "hist.csv"); });
        // Runs as soon as hist.csv is seen, so the export must have removed the old temporary by
        // the time its file appears.
        check(atExport);
    });
    EXPECT_EQ(runtime.Run(), 0);
    // The checks inside the lambda show nothing if it never ran.
    EXPECT_TRUE(runtime.acted);
    EXPECT_TRUE(exported);
}

} // namespace UnknownSizeAndLeftovers
