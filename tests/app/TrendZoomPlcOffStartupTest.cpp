// The demo's tank trend through the runtime's own start-up (the module factory's wiring, the
// demo's simulated PLC): the level axis writes the range the operator zooms it to into its two
// tags as a typed value is written. With the PLC on the PLC holds the range at once; with the PLC
// switched off a double tap and a pinch leave the tags and the PLC as they were, log no change,
// say so once per touch, and nothing of them reaches the PLC once it is back.

#include "examples/demo/DemoTrends.h"
#include "gui/GuiLoop.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/lq/SimPlc.h"
#include "screens/ScreenManager.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/DemoInWindow.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "trends/TrendGraph.h"
#include "userlog/UserLogger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace TrendZoomPlcOffStartup {

constexpr std::uint16_t kPlcOffOn = 0x0B1A;
// Where the demo communication keeps the level axis's ends (16 bits, little-endian).
constexpr std::uint32_t kMinimumOffset = 610;
constexpr std::uint32_t kMaximumOffset = 612;
constexpr const char* kNotWritten = "The value entered could not be written to the PLC";

std::size_t CountLinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    std::size_t count = 0;
    for (const std::string& line : lines) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// What the PLC and the two tags hold of the axis's range.
struct Range {
    int plcMin = -1;
    int plcMax = -1;
    int tagMin = -1;
    int tagMax = -1;
};

class TrendZoomPlcOffStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(TrendZoomPlcOffStartupTest, AZoomThePlcDidNotTakeLeavesTheAxisTagsLogsNothingAndIsNotWrittenLater)
{
    const auto project = dir / "demo";
    std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "data");
    // The demo's tag ids, as its generator gives them.
    ProjectWriter::ProjectFolder scratch("Ids");
    const ProjectWriter::CommunicationProjectTags ids = ProjectWriter::AddDemoCommunication(scratch, true);
    const std::uint32_t minimumId = ids.tagIds.at("Level axis minimum");
    const std::uint32_t maximumId = ids.tagIds.at("Level axis maximum");

    Range zoomedOn;
    Range resetOn;
    Range tappedOff;
    Range pinchedOff;
    Range back;
    double shownMinWhileOff = -1.0;
    double shownMaxWhileOff = -1.0;
    TestSupport::ActingRuntime application({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        auto* screens = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
        ASSERT_NE(screens, nullptr);
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
        ASSERT_NE(plc, nullptr);
        TagValue* minimum = TagRegistry::Instance().Find(minimumId);
        TagValue* maximum = TagRegistry::Instance().Find(maximumId);
        ASSERT_TRUE(minimum != nullptr && maximum != nullptr);
        GuiLoop loop(runner);
        TrendGraph* graph = nullptr;
        ASSERT_TRUE(TestSupport::PumpUntil(loop, [&] {
            if (screens->GetCurrentScreenId() != Demo::kTrendsScreen) {
                screens->ChangeScreen(Demo::kTrendsScreen, 0, false, false);
            }
            graph = screens->GetCurrentScreenId() == Demo::kTrendsScreen ? TestSupport::FindInTree<TrendGraph>(screens->GetCurrentScreen())
                                                                          : nullptr;
            return graph != nullptr && plc->IsConnected();
        })) << "the Trends screen with its graph, and the PLC";
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));
        const auto range = [&] {
            return Range{plc->ReadU16("M", kMinimumOffset), plc->ReadU16("M", kMaximumOffset), minimum->AsInt32(),
                         maximum->AsInt32()};
        };
        const auto plcOffOn = [&] { functions->Execute(kPlcOffOn, {}, {}, nullptr, SF::ModeOperator, -1); };
        // Two fingers over the plot's middle move apart, step by step, then lift.
        std::deque<CGUIGestureRecord> records;
        const auto pinch = [&] {
            graph->BeginGesture();
            for (const std::int32_t distance : {100, 120, 150, 200}) {
                records.push_back({500, 200, distance, 0, 0, 0, 1});
                graph->DoUserEvent(CGUIUserEvent(reinterpret_cast<intptr_t>(&records.back())));
            }
            graph->ResetGesture();
        };

        // The plot's centre: both ranges halve around it.
        graph->OnDoubleClick(-1, -1);
        zoomedOn = range();
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));
        graph->OnDoubleClick(-1, -1);
        resetOn = range();
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));

        plcOffOn();
        ASSERT_TRUE(TestSupport::PumpUntil(loop, [&] { return !plc->IsConnected(); })) << "the PLC never went off";
        graph->OnDoubleClick(-1, -1);
        tappedOff = range();
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));
        shownMinWhileOff = graph->LeftScale().Min();
        shownMaxWhileOff = graph->LeftScale().Max();
        pinch();
        pinchedOff = range();

        plcOffOn();
        ASSERT_TRUE(TestSupport::PumpUntil(loop, [&] { return plc->IsConnected(); })) << "the PLC never came back";
        // Cycles of the communication, in which a change left for them would be written.
        TestSupport::PumpFor(loop, std::chrono::milliseconds(1500));
        back = range();
        UserLogger* userLog = UserLogger::Get();
        ASSERT_NE(userLog, nullptr);
        userLog->Flush(true);
        userLog->WaitWritten();
    });
    EXPECT_EQ(application.Run(), 0);
    ASSERT_TRUE(application.acted);

    EXPECT_EQ(zoomedOn.plcMin, 25) << "the PLC holds the zoomed range at once";
    EXPECT_EQ(zoomedOn.plcMax, 75);
    EXPECT_EQ(zoomedOn.tagMin, 25);
    EXPECT_EQ(zoomedOn.tagMax, 75);
    EXPECT_EQ(resetOn.plcMin, 0);
    EXPECT_EQ(resetOn.plcMax, 100);

    for (const auto& [what, seen] : {std::pair{"after the double tap", tappedOff},
                                     std::pair{"after the pinch", pinchedOff}, std::pair{"once the PLC is back", back}}) {
        EXPECT_EQ(seen.tagMin, 0) << what << ": the tags keep the range the PLC holds";
        EXPECT_EQ(seen.tagMax, 100) << what;
        EXPECT_EQ(seen.plcMin, 0) << what;
        EXPECT_EQ(seen.plcMax, 100) << what;
    }
    EXPECT_DOUBLE_EQ(shownMinWhileOff, 25.0) << "the graph keeps showing its zoom";
    EXPECT_DOUBLE_EQ(shownMaxWhileOff, 75.0);

    const std::vector<std::string> lines = TestSupport::UserLogLines(project / "userlog");
    EXPECT_EQ(CountLinesWith(lines, kNotWritten), 2u) << "one for the double tap, one for the whole pinch";
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel axis"), 4u) << "the zoom and its reset with the PLC on only";
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel axis minimum\t0\t25"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel axis maximum\t75\t100"), 1u);
}

} // namespace TrendZoomPlcOffStartup
