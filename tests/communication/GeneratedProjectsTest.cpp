// The communications of the generated projects: the demo's simulated PLC and the Modbus test
// project, read through the whole set-up.

#include "CommTestSupport.h"

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <fstream>
#include <algorithm>
#include <cstring>
#include <sstream>

using namespace CommTest;

namespace {

class GeneratedProjectsTest : public CommEnvironment {
public:
    // Builds a project through the callback, writes it to the test's directory and returns the
    // bytes of its project file for RunSetupOn. It also points the configuration at the written
    // comm.ini, which has to happen before the set-up runs; as Generate is called inside
    // RunSetupOn's argument, that order is guaranteed.
    std::vector<std::uint8_t> Generate(const std::function<void(ProjectWriter::ProjectFolder&)>& add)
    {
        ProjectWriter::ProjectFolder folder("Demo");
        add(folder);
        folder.Write(dir.Path());
        project.config.commIniPath = (dir / "appl" / "comm.ini").string();
        // Opened as binary so that no byte of the project file is translated. If the file cannot
        // be opened, the returned vector is empty.
        std::ifstream file(folder.ProjectFilePath(dir.Path()), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};

TEST_F(GeneratedProjectsTest, TheDemoTalksToItsSimulatedPlc)
{
    ProjectWriter::CommunicationProjectTags tags;
    // The callback stores the tag ids in the local variable by reference. It has finished before
    // RunSetupOn starts, so tags is filled for the lookups below.
    ASSERT_TRUE(RunSetupOn(Generate([&](auto& folder) { tags = ProjectWriter::AddDemoCommunication(folder); })));
    setup->StartCommunications();
    auto plc = lq::Sim::Plc::Get(0);
    ASSERT_TRUE(plc);
    EXPECT_EQ("Simulated PLC", plc->Name());
    ASSERT_TRUE(WaitFor([&] { return plc->IsConnected(); }));
    const auto calls = plc->Calls();
    // rfind with position 0 matches only at the start, so this counts the registrations on
    // communication 0 whose address begins with M.
    EXPECT_EQ(9, std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("RegisterTag(c=0, M", 0) == 0; }))
        << ::testing::PrintToString(calls);
    EXPECT_TRUE(messages->Texts().empty()) << ::testing::PrintToString(messages->Texts());
    EXPECT_EQ("Simulated PLC", project.connectionStatus->GetCommunicationName(0))
        << "the name its messages show comes from the project's system value";

    auto& directory = CommunicationDirectory::Instance();
    const auto tag = [&](const std::string& name) { return Tag(tags.tagIds.at(name)); };
    plc->SetBit("M", 0, 0, true);
    // Cast to the unsigned word that holds the same bits: -12 becomes 65524.
    plc->WriteU16("M", 2, static_cast<std::uint16_t>(-12));
    // The text is stored with its terminating zero, and the tag must show it without one.
    plc->Write("M", 24, {'L', 'o', 't', ' ', '7', 0});
    plc->WriteU16("M", 66, 5);
    for (const char* name : {"Motor running", "Tank level", "Batch name", "Recipe values[1]"}) {
        EXPECT_TRUE(directory.ReadTagSync(tag(name))) << name;
    }
    EXPECT_TRUE(tag("Motor running")->AsBool());
    // The tank level runs along its triangle: what the PLC holds is overwritten before each read.
    EXPECT_GE(tag("Tank level")->AsInt32(), 0);
    EXPECT_LE(tag("Tank level")->AsInt32(), 100);
    EXPECT_EQ("Lot 7", tag("Batch name")->ToString());
    EXPECT_EQ(5, tag("Recipe values[1]")->AsInt32());

    tag("Temperature")->SetFromFloat(21.5f);
    EXPECT_TRUE(directory.WriteTagSync(tag("Temperature")));
    // The four bytes are copied into a float with memcpy, as reading them through a float pointer
    // would break the aliasing rules. The comparison also shows that the PLC memory holds them in
    // the host's byte order.
    const auto written = plc->Read("M", 12, 4);
    float stored = 0;
    std::memcpy(&stored, written.data(), 4);
    EXPECT_FLOAT_EQ(21.5f, stored);
}

// Every script run frames the communications, and the runtime runs scripts for as long as it runs.
TEST_F(GeneratedProjectsTest, ScriptFramesOnTheDemoPlcDoNotPileUp)
{
    ASSERT_TRUE(RunSetupOn(Generate([](auto& folder) { ProjectWriter::AddDemoCommunication(folder); })));
    setup->StartCommunications();
    auto plc = lq::Sim::Plc::Get(0);
    ASSERT_TRUE(plc);
    ASSERT_TRUE(WaitFor([&] { return plc->IsConnected(); }));
    auto& directory = CommunicationDirectory::Instance();
    // With as many rounds as the record has places, even one recorded call per round fills it. The
    // exact comparison below then shows that it is full and has stopped growing at the limit.
    for (std::size_t i = 0; i < lq::Sim::Plc::kCallLimit; ++i) {
        directory.ExecuteEnterOnAll();
        directory.ExecuteLeaveOnAll();
    }
    EXPECT_EQ(lq::Sim::Plc::kCallLimit, plc->Calls().size());
}

// Stops after the set-up and does not start the communications, so the test needs no Modbus server
// at the loopback address.
TEST_F(GeneratedProjectsTest, TheModbusProjectNamesItsServer)
{
    ASSERT_TRUE(RunSetupOn(Generate([](auto& folder) { ProjectWriter::AddModbusCommunication(folder, "127.0.0.1", 1); })));
    lq::Core::Command::GetName name;
    // The command object carries the answer back: Execute fills in its name field, so that is read
    // only after Execute has succeeded.
    ASSERT_TRUE(lq::Manager::Instance().GetCommunication(0).Execute(name));
    EXPECT_EQ("Modbus PLC", name.name);
    EXPECT_TRUE(messages->Texts().empty()) << ::testing::PrintToString(messages->Texts());
}

} // namespace
