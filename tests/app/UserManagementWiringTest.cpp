// User management as the module factory wires it into the runtime's own start-up and shut-down:
// a password change that does not skip the check needs the right even for the user's own
// password, a dynamic password's old text goes into the history, and at shut-down the PLC is told
// that nobody is logged in any more (the current-group and current-user tags written to it). A
// password change confirmed just before a close is made whole before the runtime ends.

#include "tests/app/ActingRuntime.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/logger/Logger.h"
#include "platform/lq/SimPlc.h"
#include "platform/os/NamedMutex.h"
#include "project/ProjectRoot.h"
#include "project/UserManagementAbs.h"
#include "tests/app/VrnProcess.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/TagDefinitionWriter.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "utility/SystemMessageObserver.h"
#include "tests/users/PasswordStageHold.h"
#include "users/PasswordVerifier.h"
#include "users/UserDataFile.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

// A named namespace: the suite's files are compiled together.
namespace UserManagementWiring {

using namespace ProjectWriter;

constexpr std::uint32_t kPasswordOffset = 16;
constexpr std::uint32_t kCurrentUserOffset = 48;
constexpr std::uint32_t kCurrentGroupOffset = 80;
constexpr std::uint32_t kNoGroup = 7;
constexpr std::uint32_t kGroupNameId = 0xFFFF0301;
const std::string kText0 = "wiring-text-zero";
const std::string kText1 = "wiring-text-one1";

// Tags: 0 the dynamic password, 1 the current user, 2 the current group.
void AddPlc(ProjectFolder& project)
{
    auto records = std::make_shared<TagCommRecordSection>();
    auto strings = std::make_shared<AddressStringSection>();
    strings->Add("");
    TagDefinitionWriter definitions;
    for (const std::uint32_t offset : {kPasswordOffset, kCurrentUserOffset}) {
        NumericAddress address;
        address.fourth = static_cast<std::uint16_t>(offset);
        TagDefinitionRecord fields;
        fields.commRecordIndex = records->AddSimple(0, address, CommFlag::ReadWrite);
        StringDefinition text;
        text.maxLength = 20;
        definitions.AddString(text, fields);
    }
    NumericAddress group;
    group.fourth = static_cast<std::uint16_t>(kCurrentGroupOffset);
    TagDefinitionRecord groupFields;
    groupFields.commRecordIndex = records->AddSimple(0, group, CommFlag::ReadWrite);
    definitions.AddNumeric(NumericDefinition<std::int16_t>{}, groupFields);
    project.File().Header().PutU8(CommunicationSlot::CommunicationCountOffset, 1);
    project.File().SetSection(CommunicationSlot::TagDefinitions,
                              std::make_shared<RawSection>(definitions.GetBytes(), definitions.GetCount()));
    project.File().SetSection(CommunicationSlot::TagCommRecords, records);
    project.File().SetSection(CommunicationSlot::AddressStrings, strings);
    project.SetCommIniText(CommIniWriter().Sim(0, "PLC", "M:256").Text());
}

// One group without rights; "alice" (0) and "shift" (1, password from the PLC).
void AddUsers(ProjectFolder& project)
{
    UserSettingsSection::Settings settings;
    settings.currentUserTagId = 1;
    settings.currentGroupTagId = 2;
    settings.noGroupValue = kNoGroup;
    settings.minimumPasswordLength = 4;
    project.File().SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(settings));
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
    dynamic->Add(1, 0);
    project.File().SetSection(Slot::DynamicPassword, dynamic);
    project.VrnIni().Set("Users", "VerifierText0", kText0);
    project.VrnIni().Set("Users", "VerifierText1", kText1);
}

std::string UserDataFile()
{
    UserDataFileSpec dataFile;
    dataFile.fixedTexts[0] = kText0;
    dataFile.fixedTexts[1] = kText1;
    dataFile.users.push_back({"alice", 0, "alice-pw1", 1});
    UserDataFileUser shift{"shift", 0, "", 1};
    shift.dynamicPassword = true;
    dataFile.users.push_back(shift);
    return MakeUserDataFile(dataFile);
}

class UserManagementWiringTest : public TestSupport::ActingRuntimeTest {
protected:
    // "Line2" in "p", with its PLC, its users and their data file; the user log in "p/userlog".
    void WriteProject()
    {
        ProjectFolder project("Line2");
        AddPlc(project);
        AddUsers(project);
        ProjectFolder::UserLogSettings log;
        log.directory = "userlog";
        project.SetUserLog(log);
        project.Write(dir / "p");
        std::filesystem::create_directories(dir / "p" / "data");
        std::ofstream(dir / "p" / "data" / "Line2.pwm", std::ios::binary) << UserDataFile();
    }

    // Starts a step with a password and runs the GUI call queue until it answered.
    static std::optional<bool> Await(const std::string& name, std::string password, bool login, bool skipRightCheck,
                                     UserManagementAbs& users)
    {
        std::optional<bool> result;
        const auto done = [&result](bool answer) { result = answer; };
        if (login) {
            users.Login(name, password, done);
        } else {
            users.ChangePassword(name, password, skipRightCheck, done);
        }
        TestSupport::WaitFor([&] {
            GuiCallQueue::Instance().RunAll();
            return result.has_value();
        });
        return result;
    }

};

TEST_F(UserManagementWiringTest, RightsHistoryAndTheTagsTheShutDownWrites)
{
    WriteProject();

    std::shared_ptr<lq::Sim::Plc> plc;
    std::optional<bool> login;
    std::optional<bool> ownChange;
    std::optional<bool> ownChangeSkipped;
    std::optional<bool> dynamicChange;
    std::optional<bool> backToOld;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            ProjectRoot& root = runner.GetProject();
            UserManagementAbs* users = root.GetUserManagement();
            ASSERT_NE(users, nullptr);
            plc = lq::Sim::Plc::Get(0);
            ASSERT_NE(plc, nullptr);
            // Nothing reaches the PLC by the cyclic writes: only what is written at once.
            plc->SetManualPolling(true);
            ASSERT_TRUE(plc->Write("M", kPasswordOffset, {'4', '7', '1', '1', 0}));
            login = Await("alice", "alice-pw1", true, false, *users);
            ownChange = Await("alice", "alice-pw2", false, false, *users);
            ownChangeSkipped = Await("alice", "alice-pw3", false, true, *users);
            dynamicChange = Await("shift", "4712", false, true, *users);
            backToOld = Await("shift", "4711", false, true, *users);
            ASSERT_TRUE(plc->Write("M", kCurrentUserOffset, {'o', 'l', 'd', 0}));
            ASSERT_TRUE(plc->WriteU16("M", kCurrentGroupOffset, 99));
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(login, true);
    // Refused for the missing right alone: the same change that skips the check goes through.
    EXPECT_EQ(ownChange, false);
    EXPECT_EQ(ownChangeSkipped, true);
    EXPECT_EQ(dynamicChange, true);
    EXPECT_EQ(backToOld, false) << "the PLC's old text is in the history";

    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->Read("M", kCurrentUserOffset, 1), std::vector<std::uint8_t>{0}) << "nobody logged in";
    EXPECT_EQ(plc->ReadU16("M", kCurrentGroupOffset), kNoGroup);
}

// Secrets as the running runtime keeps them: the verifier's texts never reach the debug log, which
// only its user may read (also one an earlier run left readable), and a key file that others could
// read is made private at the start.
TEST_F(UserManagementWiringTest, SecretsStayOutOfTheDebugLogAndTheirFilesArePrivate)
{
    WriteProject();
    namespace fs = std::filesystem;
    const fs::path keys = dir / "p" / "data" / "Line2.pwk";
    const fs::path log = dir / "VrnDebug.log";
    std::ofstream(keys) << "user-keys 1\n";
    std::ofstream(log) << "an earlier run\n";
    const fs::perms wide = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(keys, wide);
    fs::permissions(log, wide);
    {
        TestSupport::ActingRuntime application(
            {"/opt/vrn", "-project", (dir / "p").string(), "-debug", "Test", "-dbglogpath", log.string()},
            [&](RunnerGUIImpl& runner) { EXPECT_NE(runner.GetProject().GetUserManagement(), nullptr); });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    lq::Logger::Filter::ClearForTest();
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(log), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode(keys), fs::perms::owner_read | fs::perms::owner_write);
    const std::string text = TestSupport::ReadFile(log);
    EXPECT_NE(text.find("Users.VerifierText0:****"), std::string::npos) << text;
    EXPECT_NE(text.find("Users.VerifierText1:****"), std::string::npos) << text;
    EXPECT_EQ(text.find(kText0), std::string::npos);
    EXPECT_EQ(text.find(kText1), std::string::npos);
}

// A project named through an absolute link and with a "." part: the user data the runtime writes
// there is owner-only (the file it replaces and the side file it makes), and its state is written
// at the close and read again at the next start.
TEST_F(UserManagementWiringTest, AProjectThroughALinkWithADotPartKeepsItsUserDataPrivateAndItsState)
{
    WriteProject();
    namespace fs = std::filesystem;
    fs::create_directory_symlink(dir / "p", dir / "link");
    const std::string named = (dir / "." / "link").string();
    const fs::path data = dir / "p" / "data";
    fs::permissions(data / "Line2.pwm",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    std::optional<bool> changed;
    for (int run = 0; run < 2; ++run) {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", named}, [&](RunnerGUIImpl& runner) {
            UserManagementAbs* users = runner.GetProject().GetUserManagement();
            ASSERT_NE(users, nullptr);
            if (run == 0) {
                changed = Await("alice", "alice-pw2", false, true, *users);
            }
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
        EXPECT_TRUE(fs::is_regular_file(data / "AppState")) << run;
        EXPECT_FALSE(fs::exists(data / "AppState.bad")) << run;
    }
    EXPECT_EQ(changed, true);
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    for (const char* file : {"Line2.pwm", "Line2.pwk"}) {
        ASSERT_TRUE(fs::exists(data / file)) << file;
        EXPECT_EQ(mode(data / file), fs::perms::owner_read | fs::perms::owner_write) << file;
    }
}

// The user data's side files never reach a file elsewhere: a change marker planted as a link is
// replaced by the runtime's own marker (what the link led to stays as it was), and a key file with
// a second name keeps its mode, while the user data is loaded and saved.
TEST_F(UserManagementWiringTest, TheChangeMarkerAndAKeyFileWithASecondNameLeaveWhatTheyLeadToAlone)
{
    WriteProject();
    namespace fs = std::filesystem;
    const TestSupport::TempDir elsewhere;
    const fs::path data = dir / "p" / "data";
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read;
    std::ofstream(elsewhere / "keys") << "user-keys 1\n";
    fs::permissions(elsewhere / "keys", readable);
    fs::create_hard_link(elsewhere / "keys", data / "Line2.pwk");
    std::ofstream(elsewhere / "marker") << "elsewhere";
    fs::create_symlink(elsewhere / "marker", data / "Line2.umod");
    std::optional<bool> changed;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            UserManagementAbs* users = runner.GetProject().GetUserManagement();
            ASSERT_NE(users, nullptr);
            changed = Await("alice", "alice-pw2", false, true, *users);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(changed, true);
    EXPECT_EQ(fs::status(elsewhere / "keys").permissions() & fs::perms::all, readable);
    EXPECT_EQ(TestSupport::ReadFile(elsewhere / "keys"), "user-keys 1\n");
    EXPECT_EQ(TestSupport::ReadFile(elsewhere / "marker"), "elsewhere");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "Line2.umod")));
}

// The moment of the close after the operator's OK, and whose password it changes.
struct CloseMoment {
    const char* name;
    // Where the worker is held when the close comes; none: at once, the hash still running.
    std::optional<Users::PasswordChangeStages::Stage> heldAt;
    const char* user;
    const char* oldPassword;
    const char* newPassword;
};

// The system messages' texts, beside the runner's own observers.
class MessageTexts : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(text);
    }
    std::vector<std::string> Texts()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

std::ostream& operator<<(std::ostream& out, const CloseMoment& moment)
{
    return out << moment.name;
}

class PasswordChangeCloseTest : public UserManagementWiringTest, public ::testing::WithParamInterface<CloseMoment> {
protected:
    // The lines of the user log's files (UTF-16 of ASCII letters: their zero bytes left out).
    std::string UserLogText() const
    {
        std::string text;
        const std::filesystem::path folder = dir / "p" / "userlog";
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                text += TestSupport::ReadFile(entry.path());
            }
        }
        std::erase(text, '\0');
        return text;
    }
    // The user as the files hold him after the run.
    std::optional<Users::UserRecord> Stored(const std::string& name) const
    {
        const std::filesystem::path data = dir / "p" / "data";
        const Users::UserDataFile file((data / "Line2.pwm").string(), (data / "Line2.pwk").string(), {});
        Users::DataFileContents contents;
        std::string problem;
        if (!file.Load(contents, problem)) {
            return std::nullopt;
        }
        for (const Users::UserRecord& user : contents.users) {
            if (user.name == name) {
                return user;
            }
        }
        return std::nullopt;
    }
};

// The operator confirms a new password and the runtime is closed at once, at moments from the
// hash to the change's result part: when the runtime has ended, the change is whole. The files
// hold the new password (not the old), the user log has its line, the operator was told, and a
// PLC password's tag holds the new text.
TEST_P(PasswordChangeCloseTest, AChangeConfirmedJustBeforeACloseIsMadeWhole)
{
    const CloseMoment& moment = GetParam();
    WriteProject();
    std::shared_ptr<lq::Sim::Plc> plc;
    TestSupport::PasswordStageHold hold(moment.heldAt);
    const auto messages = std::make_shared<MessageTexts>();
    std::optional<bool> answer;
    bool held = false;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            UserManagementAbs* users = runner.GetProject().GetUserManagement();
            ASSERT_NE(users, nullptr);
            plc = lq::Sim::Plc::Get(0);
            ASSERT_NE(plc, nullptr);
            plc->SetManualPolling(true);
            ASSERT_TRUE(plc->Write("M", kPasswordOffset, {'4', '7', '1', '1', 0}));
            SystemMessage::Dispatcher::AddObserver(messages);
            std::string password = moment.newPassword;
            users->ChangePassword(moment.user, password, true, [&answer](bool result) { answer = result; });
            if (moment.heldAt) {
                // The result parts before the files come through the GUI call queue.
                held = TestSupport::WaitFor([&] {
                    GuiCallQueue::Instance().RunAll();
                    return hold.IsHeld();
                });
            }
            // Let go once the close is under way (the runner's loop ends right after this).
            hold.ReleaseAfter(std::chrono::milliseconds(300));
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(held, moment.heldAt.has_value());
    EXPECT_EQ(answer, true);
    const std::vector<std::string> texts = messages->Texts();
    const std::string told = "Successfully changed password of user '" + std::string(moment.user) + "'";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&told](const std::string& text) { return text.find(told) != std::string::npos; }))
        << ::testing::PrintToString(texts);
    EXPECT_NE(UserLogText().find("<Change Password>\t\t" + std::string(moment.user)), std::string::npos)
        << UserLogText();
    const std::optional<Users::UserRecord> user = Stored(moment.user);
    ASSERT_TRUE(user.has_value());
    EXPECT_TRUE(user->passwordChanged);
    if (user->dynamicPassword) {
        ASSERT_NE(plc, nullptr);
        const std::string expected = std::string(moment.newPassword) + '\0';
        EXPECT_EQ(plc->Read("M", kPasswordOffset, static_cast<std::uint32_t>(expected.size())),
                  std::vector<std::uint8_t>(expected.begin(), expected.end()));
        ASSERT_FALSE(user->hashHistory.empty());
        EXPECT_TRUE(Users::CheckPasswordHash(user->hashHistory.front(), moment.oldPassword));
    } else {
        EXPECT_TRUE(Users::CheckPasswordHash(user->hash, moment.newPassword));
        EXPECT_FALSE(Users::CheckPasswordHash(user->hash, moment.oldPassword));
    }
}

using Stage = Users::PasswordChangeStages::Stage;
INSTANTIATE_TEST_SUITE_P(
    Moments, PasswordChangeCloseTest,
    ::testing::Values(CloseMoment{"AtOnce", std::nullopt, "alice", "alice-pw1", "alice-pw2"},
                      CloseMoment{"BeforeFiles", Stage::BeforeFiles, "alice", "alice-pw1", "alice-pw2"},
                      CloseMoment{"BetweenFiles", Stage::BetweenFiles, "alice", "alice-pw1", "alice-pw2"},
                      CloseMoment{"AfterFiles", Stage::AfterFiles, "alice", "alice-pw1", "alice-pw2"},
                      CloseMoment{"PlcPasswordAtOnce", std::nullopt, "shift", "4711", "4712"},
                      CloseMoment{"PlcPasswordAfterFiles", Stage::AfterFiles, "shift", "4711", "4712"}),
    [](const ::testing::TestParamInfo<CloseMoment>& info) { return std::string(info.param.name); });

} // namespace UserManagementWiring
