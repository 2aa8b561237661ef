// Users whose password is the text of a PLC tag, through the runtime's own start-up: the
// dynamic-password section is read before the user management binds the users' tags, so such a
// user logs in with the text the PLC holds, and deleting another user writes the section back
// with the same tag ids.

#include "tests/app/ActingRuntime.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/lq/SimPlc.h"
#include "platform/os/NamedMutex.h"
#include "project/ProjectRoot.h"
#include "project/UserManagementAbs.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/TagDefinitionWriter.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

// A named namespace: the suite's files are compiled together, and an unnamed one would carry
// its using-directive into the files after it.
namespace DynamicPasswordStartup {

using namespace ProjectWriter;

// Tag 0 is a counter, so that a lost tag id (0) differs from the password tag's (1).
constexpr std::int32_t kPasswordTag = 1;
// Used for the tag's address and for the test's own write into the simulated PLC, so that both
// meet the same bytes. The 16-bit counter at 2 ends before it.
constexpr std::uint32_t kPasswordOffset = 16;
constexpr std::uint32_t kGroupNameId = 0xFFFF0301;

// Tag ids follow the order in which the definitions are added: the counter comes first and gets 0,
// the password text second and gets 1, which is kPasswordTag. Adding a tag before them shifts both
// ids.
void AddPlcWithPasswordTag(ProjectFolder& project)
{
    auto records = std::make_shared<TagCommRecordSection>();
    auto strings = std::make_shared<AddressStringSection>();
    strings->Add("");
    TagDefinitionWriter definitions;
    NumericAddress counter;
    counter.fourth = 2;
    TagDefinitionRecord counterFields;
    // The communication record is added before its definition, because the definition refers to it
    // by the index AddSimple returns.
    counterFields.commRecordIndex = records->AddSimple(0, counter, CommFlag::ReadWrite);
    definitions.AddNumeric(NumericDefinition<std::int16_t>{}, counterFields);
    NumericAddress password;
    password.fourth = kPasswordOffset;
    TagDefinitionRecord passwordFields;
    passwordFields.commRecordIndex = records->AddSimple(0, password, CommFlag::ReadWrite);
    StringDefinition text;
    text.maxLength = 20;
    definitions.AddString(text, passwordFields);
    // Has to agree with the ini text below, which describes one communication, number 0. The test
    // fetches its simulated PLC under that same number.
    project.File().Header().PutU8(CommunicationSlot::CommunicationCountOffset, 1);
    project.File().SetSection(CommunicationSlot::TagDefinitions,
                              std::make_shared<RawSection>(definitions.GetBytes(), definitions.GetCount()));
    project.File().SetSection(CommunicationSlot::TagCommRecords, records);
    project.File().SetSection(CommunicationSlot::AddressStrings, strings);
    project.SetCommIniText(CommIniWriter().Sim(0, "PLC", "M:256").Text());
}

// One group; the users "alice" (0), "shift" (1, password from the PLC tag) and "bob" (2).
void AddUsers(ProjectFolder& project)
{
    project.File().SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(UserSettingsSection::Settings{}));
    auto groups = std::make_shared<UserGroupSection>();
    UserGroupSection::Group group;
    group.number = 0;
    group.id = 1;
    group.nameId = kGroupNameId;
    group.administers = {true};
    groups->Add(group);
    project.File().SetSection(Slot::GroupRights, groups);
    project.TagNames().Set(kGroupNameId, "Operators");
    auto dynamic = std::make_shared<DynamicPasswordSection>();
    // The entry names its user by position: 1 is "shift" because UserDataFile adds that user
    // second. Reordering the users there would tie the tag to someone else.
    dynamic->Add(1, kPasswordTag);
    project.File().SetSection(Slot::DynamicPassword, dynamic);
}

// Gives the content of the user file, not a path. The order of the users sets their ids, on which
// both the dynamic-password entry and the check after the delete depend.
std::string UserDataFile()
{
    UserDataFileSpec spec;
    spec.users.push_back({"alice", 0, "unused1", 1});
    UserDataFileUser shift{"shift", 0, "", 1};
    // This flag only marks the user as having a password from a tag. Which tag it is stands in the
    // section AddUsers writes, so the two have to name the same user.
    shift.dynamicPassword = true;
    spec.users.push_back(shift);
    spec.users.push_back({"bob", 0, "unused2", 1});
    return MakeUserDataFile(spec);
}

// A file that cannot be opened gives an empty vector, which the test's size check then reports.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts four bytes together with the lowest first: 01 00 00 00 gives 1, and four bytes of FF give
// -1. The shifts are done unsigned, so a high top byte cannot overflow, and `at` throws when the
// data ends too early.
std::int32_t I32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{bytes.at(at + i)} << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

class DynamicPasswordStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(DynamicPasswordStartupTest, APlcPasswordLogsInAndADeleteKeepsTheTagIds)
{
    ProjectFolder project("Line1");
    AddPlcWithPasswordTag(project);
    AddUsers(project);
    project.Write(dir / "p");
    const std::string pwm = UserDataFile();
    // The stream does not create folders, so this has to come first. The temporary stream below
    // closes at the end of its statement, which leaves the user file complete before the runtime
    // starts.
    std::filesystem::create_directories(dir / "p" / "data");
    std::ofstream(dir / "p" / "data" / "Line1.pwm", std::ios::binary) << pwm;

    // Optional, so that an answer that never came differs from a refusal: an empty value equals
    // neither true nor false in the checks below.
    std::optional<bool> wrongLogin;
    std::optional<bool> login;
    std::string activeUser;
    bool deleted = false;
    std::uint32_t sectionPosition = 0;
    std::vector<std::string> messages;
    // Created before the runtime, so that messages from the start-up are recorded too.
    TestSupport::MessageRecorder recorder;
    {
        // The enclosing block destroys the runtime before the project file is read back.
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            ProjectRoot& root = runner.GetProject();
            UserManagementAbs* users = root.GetUserManagement();
            ASSERT_NE(users, nullptr);
            const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
            ASSERT_NE(plc, nullptr);
            ASSERT_TRUE(plc->Write("M", kPasswordOffset, {'4', '7', '1', '1', 0}));
            std::string wrong = "4712";
            users->Login("shift", wrong, [&](bool ok) { wrongLogin = ok; });
            std::string password = "4711";
            users->Login("shift", password, [&](bool ok) { login = ok; });
            // The callback holds up the runtime's own loop, so it runs the queued GUI calls itself
            // while it waits for the answer. A timeout is not checked here: it leaves `login`
            // empty, and the check after the run fails.
            TestSupport::WaitFor([&] {
                GuiCallQueue::Instance().RunAll();
                return login.has_value();
            });
            activeUser = users->GetActiveUserName();
            users->Logout(true, false);
            // "alice" has id 0, ahead of "shift", so the delete moves "shift" from 1 to 0 and the
            // section has to change. Deleting "bob", the last user, would move nobody.
            deleted = users->DeleteUser("alice", true);
            // Taken after the delete, so that it is the position the section has once it is
            // written back.
            sectionPosition = root.GetDynamicPasswords().position;
            messages = recorder.Texts();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(wrongLogin, false);
    EXPECT_EQ(login, true) << ::testing::PrintToString(messages);
    EXPECT_EQ(activeUser, "shift");
    for (const std::string& message : messages) {
        EXPECT_EQ(message.find("dynamic password"), std::string::npos) << message;
    }

    // The section now names "shift" by its new id, with its tag's id unchanged.
    ASSERT_TRUE(deleted);
    // 0 is the variable's start value, so this also catches a callback that stopped before it took
    // the position.
    ASSERT_NE(sectionPosition, 0u);
    const std::vector<std::uint8_t> file = ReadBytes(project.ProjectFilePath(dir / "p"));
    ASSERT_GT(file.size(), sectionPosition + 12);
    // The section starts with a 16-bit count, low byte first: 01 00 reads as 1. Its single entry
    // follows with the user's id at offset 4 and the tag's id at offset 8, four bytes each.
    EXPECT_EQ(file[sectionPosition] | (file[sectionPosition + 1] << 8), 1);
    EXPECT_EQ(I32(file, sectionPosition + 4), 0) << "the user's new id";
    EXPECT_EQ(I32(file, sectionPosition + 8), kPasswordTag) << "the password tag's id";
}

} // namespace DynamicPasswordStartup
