// The export of a graph block's continuous-saving file through the runtime's own start-up: when
// the file cannot be opened at the block's stop, the debug log's "FileManager" line says why in
// the system's words.

#include "tests/app/ActingRuntime.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/logger/LogCapture.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "utility/Logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

// A named namespace: the suite's files are compiled together.
namespace TdbExportStartup {

using namespace ProjectWriter;

constexpr std::uint16_t kStartStopBlock = 0x0C1B;
constexpr std::uint16_t kBlock = 4;

class TdbExportStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    ~TdbExportStartupTest() override
    {
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    }

    // A block that archives with continuous saving, and its start/stop function for every caller.
    void WriteProject()
    {
        ProjectFolder project("Trends");
        const CommunicationProjectTags tags = AddDemoCommunication(project, false);
        auto blocks = std::make_shared<GraphBlockSection>();
        GraphBlockSpec block;
        block.id = kBlock;
        block.samples = 60;
        block.optionsB = 0x01 | 0x20; // archiving, continuous saving
        block.tags = {{tags.tagIds.at("Tank level")}};
        blocks->Add(block);
        SetGraphBlocks(project.File(), blocks);
        auto permissions = std::make_shared<PermissionSection>();
        permissions->Add(kStartStopBlock, 7);
        project.File().SetSection(Slot::PairRecords, permissions);
        project.Write(dir / "p");
    }

    // The block's continuous-saving file, wherever the run put it; empty when there is none.
    std::filesystem::path FindTdb() const
    {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(dir.Path(), error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == "GraphBlock_" + std::to_string(kBlock) + ".tdb") {
                return it->path();
            }
        }
        return {};
    }
};

TEST_F(TdbExportStartupTest, AFileThatDoesNotOpenAtTheStopIsLoggedWithTheSystemsText)
{
    WriteProject();
    std::vector<std::string> lines;
    bool hadFile = false;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            const auto block = SF::Argument::FromText(kBlock, {});
            functions->Execute(kStartStopBlock, block, {}, nullptr, SF::ModeScript, 1);
            const std::filesystem::path tdb = FindTdb();
            hadFile = !tdb.empty();
            ASSERT_TRUE(hadFile);
            // The file goes while the block records: its stop finds nothing to export.
            std::filesystem::remove(tdb);
            lq::Logger::LogCapture capture;
            lq::Logger::Filter::ClearForTest();
            SetLogOutput((dir / "VrnDebug.log").string());
            SetLogReportingLevel(lq::Logger::Log::Test);
            functions->Execute(kStartStopBlock, block, {}, nullptr, SF::ModeScript, 0);
            lines = capture.Lines();
            CloseLogOutput();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_TRUE(hadFile);
    const auto has = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Error[FileManager]: The file cannot be found.")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(has("Cannot open")) << ::testing::PrintToString(lines);
}

} // namespace TdbExportStartup
