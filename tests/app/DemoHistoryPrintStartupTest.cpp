// The demo's alarm-history printout asked for by a script, through the module factory's wiring on
// a freshly started demo: with the history still empty the request says why no document comes,
// and once the history holds an entry the document is printed into "data/print".

#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICommand.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/PrinterAbs.h"
#include "project/ProjectRoot.h"
#include "scripting/ScriptHostOfProject.h"
#include "tests/app/ActingRuntime.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace DemoHistoryPrintStartup {

namespace fs = std::filesystem;

// The application runs inside the test, and a callback that gets its runner asks for the printout
// twice through the script host: first with the history empty, then after one system message is
// appended. After each request a loop runs the pending GUI commands and queued calls by hand and
// notes in an Outcome what came of it. The outcomes are judged after Run has returned.
constexpr std::uint16_t kPrintHistory = 0x0300;
constexpr std::uint16_t kSomeSystemMessage = 11;
const std::string kNothingToPrint = "Print history: the alarm history has no entries, nothing is printed";

// Counts the .pdf files directly in the folder. A folder that does not exist yet gives 0, because
// a directory_iterator on it would throw.
std::size_t CountDocuments(const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(fs::directory_iterator(folder), fs::directory_iterator(),
                                                  [](const auto& entry) { return entry.path().extension() == ".pdf"; }));
}

class DemoHistoryPrintStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(DemoHistoryPrintStartupTest, AScriptsPrintOfTheEmptyHistorySaysWhyAndOfAnEntryMakesTheDocument)
{
    const fs::path project = dir / "demo";
    fs::copy(fs::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project, fs::copy_options::recursive);
    const fs::path printed = project / "data" / "print";

    // "said" covers this request alone, while "documents" is the folder's total; the second total
    // of 1 belongs to the second request because the first has to be 0.
    struct Outcome {
        bool finished = false;
        bool said = false;
        std::size_t documents = 0;
    };
    Outcome fresh, withEntry;
    TestSupport::ActingRuntime application({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        // A failed ASSERT in here leaves only the callback, not the test: the outcomes keep their
        // defaults and the checks after Run still take place.
        ASSERT_NE(root.GetPrinter(), nullptr);
        ASSERT_NE(root.GetAlarmService(), nullptr);
        // The call a script's special-function command makes.
        ScriptHostOfProject script(root, nullptr);
        const auto saidSoFar = [] {
            const std::vector<std::string> kept = TestSupport::KeptMessages();
            return std::count_if(kept.begin(), kept.end(), [](const std::string& text) {
                return text.find(kNothingToPrint) != std::string::npos;
            });
        };
        const auto print = [&](Outcome& outcome) {
            // The count before the request is the baseline, so a message left from the first print
            // does not pass for one of the second: only a rise, such as from 0 to 1, sets "said".
            const auto saidBefore = saidSoFar();
            script.RunSpecialFunction(kPrintHistory, SF::Argument(), SF::Argument(), 0);
            // An idle printer alone does not end the loop, as it may be idle before the job has
            // begun; a message or a document has to be there too. With 5 ms a pass, 4000 passes
            // give up after 20 seconds or a little more.
            for (int i = 0; i < 4000 && !(outcome.finished && (outcome.said || outcome.documents > 0)); ++i) {
                // Commands and queued calls run before the state is read, so each pass sees what
                // its own work brought about.
                CGUICommandHandler::GetInstance().Process();
                GuiCallQueue::Instance().RunAll();
                outcome.said = saidSoFar() > saidBefore;
                outcome.documents = CountDocuments(printed);
                outcome.finished = !root.GetPrinter()->IsBusy();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        print(fresh);
        root.GetAlarmService()->AppendEntry(Alarm::HistoryEntry::FromSystemMessage(0, kSomeSystemMessage, 1000));
        print(withEntry);
    });
    EXPECT_EQ(application.Run(), 0);
    // Without this check a callback that never ran would leave defaults, and the expectation of 0
    // documents would hold with nothing tried.
    ASSERT_TRUE(application.acted);

    EXPECT_TRUE(fresh.said) << "the empty history's request says why nothing is printed";
    EXPECT_EQ(fresh.documents, 0u);
    EXPECT_TRUE(withEntry.finished);
    EXPECT_FALSE(withEntry.said);
    EXPECT_EQ(withEntry.documents, 1u) << "the history with an entry is printed";
}

} // namespace DemoHistoryPrintStartup
