// What the communications' start-up read may still do when the project root goes: a read-only
// run reads the project, starts the communications and ends at once; a failed read ends before
// anything is started. Neither may let a thread reach the project root after it is gone (the
// sanitizer build shows it as a use after free).

#include "application/RuntimeApplication.h"
#include "factory/FactoryVRN.h"
#include "platform/lq/SimPlc.h"
#include "platform/os/NamedMutex.h"
#include "tags/TagRegistry.h"
#include "tests/app/ProjectFileDamage.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/TagDefinitionWriter.h"
#include "utility/DeferredCallList.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A named namespace: the suite's files are compiled together, and an unnamed one would carry
// its using-directive into the files after it.
namespace ProjectTeardown {

using namespace ProjectWriter;

// Tag ids of the project below.
constexpr std::uint32_t kStartupTag = 0;
constexpr std::uint32_t kStartupDoneFlag = 2; // system value 113: communication 0 has done its start-up read

// One simulated PLC with one tag that is read once at start-up; the start-up read hands that
// read to the GUI thread, waits for it and then sets the project's system value 113.
void AddStartupReadCommunication(ProjectFolder& project)
{
    auto records = std::make_shared<TagCommRecordSection>();
    auto strings = std::make_shared<AddressStringSection>();
    strings->Add("");
    NumericAddress address;
    address.fourth = 2;
    const std::uint32_t record = records->AddSimple(0, address, CommFlag::ReadWrite | CommFlag::ReadAtStartup);
    TagDefinitionWriter definitions;
    TagDefinitionRecord fields;
    fields.commRecordIndex = record;
    definitions.AddNumeric(NumericDefinition<std::int16_t>{}, fields);
    definitions.AddSystemValue(0x20, 112).AddSystemValue(0x20, 113);
    project.File().Header().PutU8(CommunicationSlot::CommunicationCountOffset, 1);
    project.File().SetSection(CommunicationSlot::TagDefinitions,
                              std::make_shared<RawSection>(definitions.GetBytes(), definitions.GetCount()));
    project.File().SetSection(CommunicationSlot::TagCommRecords, records);
    project.File().SetSection(CommunicationSlot::AddressStrings, strings);
    project.SetCommIniText(CommIniWriter().Sim(0, "PLC").Text());
}

class ProjectTeardownTest : public testing::Test {
protected:
    ProjectTeardownTest()
    {
        Os::SetNamedObjectFolder(dir / "locks");
        ::setenv("HMI_DISPLAY", "headless", 1);
        AddStartupReadCommunication(project);
    }
    ~ProjectTeardownTest() override
    {
        // Each application registers its own observer of system messages with the dispatcher.
        SystemMessage::Dispatcher::RemoveAllObservers();
        GuiCallQueue::Instance().Clear();
        Os::SetNamedObjectFolder({});
    }

    void Write(const TestSupport::ProjectFileDamage::Step& damage = {})
    {
        std::vector<std::uint8_t> bytes = project.BuildProjectFile();
        if (damage) {
            damage(bytes);
        }
        project.Write(dir / "p");
        WriteFileBytes(project.ProjectFilePath(dir / "p"), bytes);
    }

    std::unique_ptr<KTN::Core::RuntimeApplication> MakeApplication()
    {
        return std::make_unique<KTN::Core::RuntimeApplication>(
            std::vector<std::string>{"/opt/vrn", "-project", (dir / "p").string(), "-readonly", "1"}, 1,
            [](std::uint32_t rtMode) { return Factory::VRN::Create(rtMode); });
    }

    TestSupport::TempDir dir;
    ProjectFolder project{"Line1"};
};

TEST_F(ProjectTeardownTest, TheStartupReadOfAReadOnlyRunEndsBeforeTheProjectRootGoes)
{
    Write();
    auto application = MakeApplication();
    EXPECT_EQ(application->Run(), 0);
    // The project root is gone; the modules and the tags live until the application goes. The
    // start-up read handed its read to the GUI thread, which never ran: run it now. A start-up
    // read still waiting for it goes on through the project root to its done flag.
    const TagValue* done = TagRegistry::Instance().Find(kStartupDoneFlag);
    ASSERT_NE(done, nullptr);
    GuiCallQueue::Instance().RunAll();
    EXPECT_TRUE(TestSupport::WaitFor([&] { return done->AsBool() || DeferredCallList::Instance().Count() == 0; }))
        << "the start-up read neither ended nor finished";
    EXPECT_FALSE(done->AsBool()) << "the start-up read reached the project root after it was gone";
    EXPECT_NE(TagRegistry::Instance().Find(kStartupTag), nullptr);
    application.reset();
}

TEST_F(ProjectTeardownTest, AFailedReadStartsNoCommunicationAndTearsDown)
{
    struct Case {
        const char* name;
        TestSupport::ProjectFileDamage::Step damage;
    };
    const Case cases[] = {
        // The tags' own section: the communications exist, no tag is registered.
        {"an unknown tag type", TestSupport::ProjectFileDamage::InSection(240, 4, {0x80})},
        // A section after the tags: every tag is registered, the communications are not started.
        {"a damaged image name table", TestSupport::ProjectFileDamage::HeaderU16(478, 0xFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.damage);
        auto application = MakeApplication();
        EXPECT_EQ(application->Run(), 2);
        const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
        ASSERT_NE(plc, nullptr) << "the communication was made";
        for (const std::string& call : plc->Calls()) {
            EXPECT_EQ(call.find("Execute("), std::string::npos) << "started: " << call;
        }
        EXPECT_EQ(GuiCallQueue::Instance().Pending(), 0u) << "no start-up read";
        application.reset();
        SystemMessage::Dispatcher::RemoveAllObservers();
    }
}

} // namespace ProjectTeardown
