// The history printout through the runtime's own start-up: whether an entry's message stands
// beside its number or on a line of its own below follows the runner's character limit, the
// average length of the error texts of the language shown.

#include "gui/RunnerGUIImpl.h"
#include "platform/kit/CGUICommand.h"
#include "printing/PrinterCE.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "tests/app/ActingRuntime.h"
#include "tests/fixtures/CommandOutput.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace HistoryPrintoutStartup {

namespace fs = std::filesystem;
using namespace ProjectWriter;

// Prints the alarm history twice through a running runtime, once with short and once with long
// error texts, and compares where the entry's number and message stand in the PDF. Each case
// writes its own project, appends one system message as a history entry, prints and waits for the
// printer to finish. The document is then turned into words with their positions, and the two
// heights decide whether the message shares the number's line.
constexpr std::uint16_t kMessage = 11;

// The top edge of the first word of the document that is the given one; -1 when there is none.
double TopOf(const std::vector<TestSupport::PdfWord>& words, const std::string& word)
{
    const auto found =
        std::find_if(words.begin(), words.end(), [&](const TestSupport::PdfWord& w) { return w.text == word; });
    return found != words.end() ? found->top : -1.0;
}

// Searches the folder and all below it, and gives an empty path when there is no PDF. With several
// it would give whichever is met last, so a caller needs a folder that holds one document.
fs::path OnlyPdfBelow(const fs::path& folder)
{
    fs::path found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".pdf") {
            found = entry.path();
        }
    }
    return found;
}

class HistoryPrintoutStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(HistoryPrintoutStartupTest, LongErrorTextsPutTheMessageOnALineOfItsOwn)
{
    // The PDF is read back by this external program; without it the test is skipped, not failed.
    if (!TestSupport::HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    struct Case {
        const char* what;
        std::string errorText;
        bool ownLine;
    };
    const Case cases[] = {
        {"short error texts: one line", "Short", false},
        {"error texts longer than the line leaves: two lines", std::string(160, 'E'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the first document out of the second case's search.
        const fs::path folder = dir / (c.ownLine ? "two" : "one");
        ProjectFolder project("History");
        // A single error text makes its length the average: 5 characters in the first case, 160 in
        // the second.
        project.SetAlarmTexts(0, {{1, c.errorText}});
        project.SetSystemMessageTexts(0, {{kMessage, "Zebrawort overflow"}});
        project.Write(folder);
        fs::create_directories(folder / "data");
        // Comes after the project is written, because a stream creates the file but not the folder
        // around it.
        std::ofstream(folder / "appl" / "laser.pcl") << "#D0#<0>\r\n#T1#<LPT1:>\r\n";

        bool printed = false;
        {
            TestSupport::ActingRuntime application({"/opt/vrn", "-project", folder.string()}, [&](RunnerGUIImpl& runner) {
                ProjectRoot& root = runner.GetProject();
                ASSERT_NE(root.GetAlarmService(), nullptr);
                root.GetAlarmService()->AppendEntry(Alarm::HistoryEntry::FromSystemMessage(0, kMessage, 1000));
                auto* printer = dynamic_cast<KTN::Print::PrinterCE*>(root.GetPrinter());
                ASSERT_NE(printer, nullptr) << "the factory's printer";
                printer->PrintHistory();
                // The test stands in for the GUI loop here: printing moves on through commands and
                // queued calls. The pauses alone allow 4000 times 5 ms, about 20 seconds, before
                // the wait is given up.
                for (int i = 0; i < 4000 && printer->IsBusy(); ++i) {
                    CGUICommandHandler::GetInstance().Process();
                    GuiCallQueue::Instance().RunAll();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // Stays false when an assertion above has left the lambda early, so the check
                // after the run stops the test.
                printed = !printer->IsBusy();
            });
            EXPECT_EQ(application.Run(), 0);
            EXPECT_TRUE(application.acted);
        }
        ASSERT_TRUE(printed);
        const fs::path pdf = OnlyPdfBelow(folder / "data");
        ASSERT_FALSE(pdf.empty()) << "no document printed";
        const std::string boxes = TestSupport::CommandOutput("pdftotext -bbox '" + pdf.string() + "' -");
        const std::vector<TestSupport::PdfWord> words = TestSupport::PdfWords(boxes);
        // The entry's number is printed as 11 digits, so message 11 appears with nine leading
        // zeros.
        const double number = TopOf(words, "00000000011");
        const double message = TopOf(words, "Zebrawort");
        ASSERT_GE(number, 0.0) << boxes;
        ASSERT_GE(message, 0.0) << boxes;
        // Heights count down from the top of the page, so a larger value stands lower. With the
        // number at 100, a message above 105 is on its own line and one from 97 to 103 is beside
        // it; 104 fails either case.
        if (c.ownLine) {
            EXPECT_GT(message, number + 5.0) << "the message stands below its number";
        } else {
            EXPECT_NEAR(message, number, 3.0) << "the message stands beside its number";
        }
    }
}

} // namespace HistoryPrintoutStartup
