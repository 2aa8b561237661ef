// A tag step button while its PLC is switched off, through the runtime's own start-up (the module
// factory's wiring, the demo's simulated PLC and its level setpoint): the step the PLC did not
// take is not the tag's value and not a logged change, and is reported as a typed value is; the
// PLC does not get it later when it is back, and the next step starts from what the PLC holds.

#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/lq/SimPlc.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/DemoInWindow.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "userlog/UserLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace StepPlcOffStartup {

using namespace ProjectWriter;

constexpr std::uint16_t kStartStopLog = 0x1000;
constexpr std::uint16_t kCommunicationZeroOnOff = 0x0B00;
constexpr std::uint16_t kStepUpOne = 0x0693;
// Where the demo communication keeps the level setpoint (16 bits, little-endian).
constexpr std::uint32_t kSetpointOffset = 72;

class StepPlcOffStartupTest : public TestSupport::ActingRuntimeTest {};

std::size_t CountLinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    std::size_t count = 0;
    for (const std::string& line : lines) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST_F(StepPlcOffStartupTest, AStepTheSwitchedOffPlcDidNotTakeIsNeitherTheTagsValueNorLoggedNorWrittenLater)
{
    ProjectFolder project("Tanks");
    const CommunicationProjectTags tags = AddDemoCommunication(project, true);
    ProjectFolder::UserLogSettings log;
    log.directory = "userlog";
    log.systemMessages = true;
    project.SetUserLog(log);
    auto permissions = std::make_shared<PermissionSection>();
    for (const std::uint16_t function : {kStartStopLog, kCommunicationZeroOnOff, kStepUpOne}) {
        permissions->Add(function, 7);
    }
    project.File().SetSection(Slot::PairRecords, permissions);
    project.Write(dir / "p");
    const std::uint32_t setpointId = tags.tagIds.at("Level setpoint");

    int valueWhileOff = -1;
    int plcWhileOff = -1;
    int valueAfter = -1;
    int plcAfter = -1;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
            ASSERT_NE(functions, nullptr);
            const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
            ASSERT_NE(plc, nullptr);
            ASSERT_TRUE(TestSupport::WaitFor([&] { return plc->IsConnected(); })) << "the PLC never answered";
            TagValue* setpoint = TagRegistry::Instance().Find(setpointId);
            ASSERT_NE(setpoint, nullptr);
            UserLogger* userLog = UserLogger::Get();
            ASSERT_NE(userLog, nullptr);
            functions->Execute(kStartStopLog, {}, {}, nullptr, SF::ModeScript, 1);
            const auto stepUp = [&] {
                functions->Execute(kStepUpOne, SF::Argument::FromValue(0, setpointId),
                                   SF::Argument::FromValue(SF::Argument::KindWord, 0xFFFF), nullptr, SF::ModeOperator,
                                   -1);
            };

            functions->Execute(kCommunicationZeroOnOff, {}, {}, nullptr, SF::ModeScript, 0);
            stepUp();
            valueWhileOff = setpoint->AsInt32();
            plcWhileOff = plc->ReadU16("M", kSetpointOffset);

            functions->Execute(kCommunicationZeroOnOff, {}, {}, nullptr, SF::ModeScript, 1);
            ASSERT_TRUE(TestSupport::WaitFor([&] { return plc->IsConnected(); })) << "the PLC never came back";
            stepUp();
            valueAfter = setpoint->AsInt32();
            plcAfter = plc->ReadU16("M", kSetpointOffset);
            userLog->Flush(true);
            userLog->WaitWritten();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(valueWhileOff, 0) << "the tag keeps the value its PLC has";
    EXPECT_EQ(plcWhileOff, 0);
    EXPECT_EQ(valueAfter, 1) << "the next step starts from the PLC's 0";
    EXPECT_EQ(plcAfter, 1) << "the PLC has that step at once, and not the missed one on top";

    const std::vector<std::string> lines = TestSupport::UserLogLines(dir / "p" / "userlog");
    EXPECT_EQ(CountLinesWith(lines, "The value entered could not be written to the PLC"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel setpoint"), 1u) << "only the step the PLC took";
    EXPECT_EQ(CountLinesWith(lines, "<Tag Change>\tLevel setpoint\t0\t1"), 1u);
}

} // namespace StepPlcOffStartup
