#include "UserFixture.h"

#include "gui/GuiCommands.h"
#include "gui/IdleTimerWorker.h"
#include "platform/os/KernelObject.h"
#include "platform/os/Tick.h"

#include <sodium.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <utility>

namespace UsersTest {
namespace {

uint16_t Count(const std::string& file) { return static_cast<uint16_t>(uint8_t(file[36]) | uint8_t(file[37]) << 8); }
int32_t NextId(const std::string& file)
{
    return int32_t(uint8_t(file[44]) | uint8_t(file[45]) << 8 | uint8_t(file[46]) << 16 | uint8_t(file[47]) << 24);
}

TEST_F(UsersFixture, CreatingAUserAppendsOneRecordAndChecksTheNameRule)
{
    Start();
    ASSERT_TRUE(Login("ADMIN", "admin-secret")) << LastText();
    const std::string before = ReadFile(DataPath());
    std::filesystem::remove(MarkerPath());

    // A new user starts in the language the runner shows.
    runnerLanguage = 2;
    EXPECT_TRUE(Create("op1", "op1-secret"));
    EXPECT_EQ(LastText(), "Successfully created user 'op1'");
    const std::string after = ReadFile(DataPath());
    EXPECT_EQ(after.at(48 + 3 * users->Header().ExpectedStride() + 6), 2);
    EXPECT_EQ(after.size(), before.size() + users->Header().ExpectedStride());
    EXPECT_EQ(Count(after), Count(before) + 1);
    EXPECT_EQ(NextId(after), NextId(before) + 1);
    EXPECT_TRUE(std::filesystem::exists(MarkerPath()));

    for (const std::string name : {"1abc", "a-b", "a b", "ab\n", "\xC3\xA4x"}) {
        EXPECT_FALSE(Create(name, "long-enough"));
        EXPECT_EQ(LastText(), "The username has to start with '_' or letter and contain only '_' and letters [a-zA-Z] "
                              "and numbers [0-9]");
    }
    EXPECT_FALSE(Create("OP1", "long-enough"));
    EXPECT_EQ(LastText(), "User 'OP1' already exists");
    EXPECT_TRUE(Create("_x9", "long-enough")) << LastText();

    // The new user logs in after a restart, from the files alone.
    Start();
    EXPECT_TRUE(Login("op1", "op1-secret")) << LastText();
}

TEST_F(UsersFixture, NobodyLoggedInMayCreateLockOrDelete)
{
    Start();
    EXPECT_FALSE(Create("op2", "op2-secret"));
    EXPECT_EQ(LastText(), "No permission to create user in group 'Operators'");
    ASSERT_TRUE(users->LockUser("olduser", true));
    const std::string file = ReadFile(DataPath());
    // The calls of the PLC and the scripts check the rights: nobody holds any.
    const struct {
        std::function<bool()> call;
        const char* message;
    } cases[] = {
        {[&] { return users->LockUser("x", false); }, "No permission to lock user 'x'"},
        {[&] { return users->UnlockUser("olduser", false); }, "No permission to unlock user 'olduser'"},
        {[&] { return users->DeleteUser("x", false); }, "No permission to delete user 'x' in group 'Operators'"},
        {[&] { return users->ChangeGroup("x", "Admins", false); }, "No permission to change group of user 'x'"},
        {[&] { return Change("admin", "taken-over", false); }, "No permission to change password of user 'admin'"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.message;
        EXPECT_EQ(LastText(), c.message);
    }
    EXPECT_EQ(ReadFile(DataPath()), file);
    EXPECT_EQ(users->Users().size(), 3u);
    EXPECT_TRUE(users->FindUser("olduser")->locked);
    EXPECT_EQ(users->FindUser("x")->group, 1);
}

TEST_F(UsersFixture, ThreeWrongPasswordsLockTheAccount)
{
    Start();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Login("x", "wrong-one"));
    }
    const std::vector<std::string> expected = {"Authentication failed: Username and/or password wrong",
                                               "Authentication failed: Username and/or password wrong",
                                               "Authentication failed: Username and/or password wrong",
                                               "Too many failed login attempts, the account is locked"};
    EXPECT_EQ(messages->texts, expected);
    const std::string file = ReadFile(DataPath());
    const std::size_t record = 48 + 1 * users->Header().ExpectedStride();
    EXPECT_NE(uint8_t(file[record + 4]) & 8u, 0u);
    EXPECT_FALSE(Login("x", "x-secret"));
    EXPECT_EQ(LastText(), "User 'x' is locked");
}

TEST_F(UsersFixture, ALockedAccountIsSaidToBeLockedWhileItsNameIsHeldBack)
{
    // The lock and the pause come with the same failed login.
    throttleAttempts = 3;
    Start();
    Os::SetFakeTick(1000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Login("x", "wrong-one"));
    }
    Forget();
    EXPECT_FALSE(Login("x", "x-secret"));
    EXPECT_EQ(messages->texts, std::vector<std::string>{"User 'x' is locked"});
    Os::SetFakeTick(std::nullopt);
}

TEST_F(UsersFixture, FailedLoginsOfOneNameAreRefusedForAWhile)
{
    Start();
    // "admin"'s group locks nobody: only the pause holds the name back, known or not.
    for (const std::string name : {"nobody", "admin"}) {
        Os::SetFakeTick(1000);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(Login(name, "guess"));
        }
        // Refused without a look at the password, even the right one.
        Forget();
        EXPECT_FALSE(Login(name, "admin-secret"));
        EXPECT_EQ(messages->ids, std::vector<uint32_t>{30});
        // Another name is not held back.
        EXPECT_TRUE(Login("x", "x-secret")) << name;
        users->Logout(true, false);
        Os::SetFakeTick(1000 + 29999);
        EXPECT_FALSE(Login(name, "admin-secret"));
        Os::SetFakeTick(1000 + 30000);
        EXPECT_EQ(Login(name, "admin-secret"), name == "admin");
        users->Logout(true, false);
    }
    Os::SetFakeTick(std::nullopt);
}

TEST_F(UsersFixture, PasswordRules)
{
    Start();
    struct Case {
        const char* password;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"short", false, "Password is too short. Type at least 6 characters"},
        {"\xc3\xa4\xc3\xb6\xc3\xbc", true, "Successfully changed password of user 'x'"},
        {"\xc3\xa4\xc3\xb6\xc3\xbc", false, "New Password must differ from current one"},
        {"x-secret", false, "New Password already used in history"},
        {"second-new", true, "Successfully changed password of user 'x'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Change("x", c.password), c.accepted) << c.password;
        EXPECT_EQ(LastText(), c.message) << c.password;
    }
    EXPECT_TRUE(Login("x", "second-new"));
}

TEST_F(UsersFixture, PasswordExpiresAfterTheValidity)
{
    Start();
    ASSERT_TRUE(Login("x", "x-secret"));
    const uint32_t start = today;
    today = start + 29;
    EXPECT_FALSE(users->IsPasswordChangeDue());
    today = start + 30;
    Forget();
    EXPECT_TRUE(users->IsPasswordChangeDue());
    EXPECT_EQ(LastText(), "Your password has expired and must be changed");
}

TEST_F(UsersFixture, LoginShowsTheUserAndLogoutUndoesIt)
{
    Start();
    ASSERT_TRUE(Login("x", "x-secret"));
    EXPECT_EQ(currentUser->GetText(), "x");
    EXPECT_EQ(currentGroup->AsInt32(), 11);
    EXPECT_TRUE(operatorState->AsBool());
    EXPECT_EQ(users->GetLogoutTimeSeconds(), 120u);

    EXPECT_TRUE(users->Logout(false, true));
    EXPECT_EQ(currentUser->GetText(), "");
    EXPECT_EQ(currentGroup->AsInt32(), 0xFF);
    EXPECT_FALSE(operatorState->AsBool());
    EXPECT_EQ(users->GetLogoutTimeSeconds(), 0u);
    EXPECT_EQ(screens, std::vector<uint16_t>{kLogoutScreen});
    EXPECT_EQ(log.events.back(), "<Auto Logout>");

    // Nobody logged in: nothing to do, nothing logged.
    log.events.clear();
    EXPECT_TRUE(users->Logout(false, false));
    EXPECT_TRUE(log.events.empty());
}

// The idle timers' logic as their thread runs it, on a fake tick: the group's logout time ends the
// session of a user who gave no input for that long, through the runner's logout command.
class SessionOf : public UserSessionAbs {
public:
    explicit SessionOf(Users::UserManagement& users) : m_users(users) {}
    uint32_t GetLogoutTimeSeconds() const override { return m_users.GetLogoutTimeSeconds(); }
    void Logout(bool keepScreen, bool automatic) override { m_users.Logout(keepScreen, automatic); }

private:
    Users::UserManagement& m_users;
};

TEST_F(UsersFixture, TheGroupsLogoutTimeWithoutInputLogsTheUserOut)
{
    const Os::TickOverrideScope restore;
    Os::SetFakeTick(1000);
    Start();
    const auto session = std::make_shared<SessionOf>(*users);
    IdleTimerWorker::Setup setup;
    setup.slots[IdleTimerWorker::AutoLogout].expiry = [session] { UserLogoutCommand(session, false, true).Do(); };
    setup.logoutSeconds = [session] { return session->GetLogoutTimeSeconds(); };
    IdleTimerWorker timers(setup);
    const auto restart = [&timers] {
        timers.RestartAll();
        timers.HandleCommand(static_cast<uint32_t>(QueueCodes::IdleTimer::Restart));
    };
    const auto timeOut = [&timers] { timers.HandleCommand(static_cast<uint32_t>(QueueCodes::IdleTimer::Timeout)); };
    timers.Arm(1000, IdleTimerWorker::AutoLogout);

    ASSERT_TRUE(Login("x", "x-secret"));
    restart();
    EXPECT_EQ(timers.NextWaitMs(), 120000u);
    // Input after a minute starts the whole count again.
    Os::AdvanceFakeTick(60000);
    restart();
    EXPECT_EQ(timers.NextWaitMs(), 120000u);
    EXPECT_EQ(currentUser->GetText(), "x");
    EXPECT_TRUE(operatorState->AsBool());
    // The thread's wait runs out.
    Os::AdvanceFakeTick(120000);
    timeOut();
    EXPECT_EQ(currentUser->GetText(), "");
    EXPECT_FALSE(operatorState->AsBool());
    EXPECT_EQ(screens, std::vector<uint16_t>{kLogoutScreen});
    EXPECT_EQ(log.events.back(), "<Auto Logout>");
    // Nobody logged in: no logout time.
    restart();
    EXPECT_EQ(timers.NextWaitMs(), Os::Infinite);
}

TEST_F(UsersFixture, DeletingRenumbersTheLaterUsers)
{
    Start();
    ASSERT_TRUE(Login("admin", "admin-secret"));
    EXPECT_TRUE(users->DeleteUser("x", false)) << LastText();
    const std::string file = ReadFile(DataPath());
    EXPECT_EQ(Count(file), 2);
    EXPECT_EQ(NextId(file), 2);
    const std::size_t second = 48 + users->Header().ExpectedStride();
    EXPECT_EQ(uint8_t(file[second]), 1);
    EXPECT_EQ(users->FindUser("olduser")->id, 1u);
    Start();
    EXPECT_EQ(users->FindUser("olduser")->id, 1u);
    EXPECT_TRUE(Login("olduser", "old-secret"));
}

TEST_F(UsersFixture, DynamicPasswordsFollowTheirTagAndTheirUsersNewId)
{
    // "plc" (id 3, of a group that locks nobody) logs in with the text of a PLC tag; the project
    // file names that tag in its dynamic-password section: 4 bytes of count, then (user id, tag
    // id) pairs.
    spec.users.push_back({"plc", 0, "", 1, false, 0, true});
    const std::unique_ptr<StringTagValue> tag = CreateLocalStringValue(40, DataModel::StrEncoding::Utf8);
    tag->SetText("from-the-plc");
    constexpr uint32_t kSection = 16;
    projectFile = dir / "demo.prj";
    std::string project(kSection, 'P');
    project += std::string("\x01\x00\x00\x00\x03\x00\x00\x00\x4d\x00\x00\x00", 12) + "tail";
    std::ofstream(projectFile, std::ios::binary) << project;
    dynamic.read = true;
    dynamic.position = kSection;
    dynamic.entries = {{3, 0x4d, tag.get()}};
    Start();

    for (const auto& [password, accepted] : std::vector<std::pair<std::string, bool>>{
             {"from-the-plc", true}, {"from-the-pl", false}, {"from-the-plc!", false}, {"", false}}) {
        EXPECT_EQ(Login("plc", password), accepted) << password;
        users->Logout(true, false);
    }

    ASSERT_TRUE(Login("admin", "admin-secret"));
    ASSERT_TRUE(users->DeleteUser("x", false)) << LastText();
    const std::string rewritten = ReadFile(projectFile);
    EXPECT_EQ(rewritten.substr(0, kSection), project.substr(0, kSection));
    EXPECT_EQ(rewritten.substr(kSection), std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x4d\x00\x00\x00", 12) + "tail");
    EXPECT_EQ(users->FindUser("plc")->id, 2u);
    users->Logout(true, false);
    EXPECT_TRUE(Login("plc", "from-the-plc"));
    users->Logout(true, false);
    // A tag the PLC has not filled holds no password, not an empty one.
    tag->SetText("");
    EXPECT_FALSE(Login("plc", ""));
}

TEST_F(UsersFixture, AnOldVerifierIsReplacedByAHashAtTheFirstLogin)
{
    // The usual umask: the rewritten user data file and its key file are owner-only anyway.
    const mode_t umaskBefore = ::umask(022);
    Start();
    EXPECT_TRUE(Login("olduser", "old-secret"));
    EXPECT_EQ(users->FindUser("olduser")->version, Users::kHashedVersion);
    // Without the old-form texts only the hash can match now.
    const std::string keys = ReadFile(KeyPath());
    const std::size_t hash = keys.find("olduser\t$argon2id$");
    ASSERT_NE(hash, std::string::npos);
    // Made at the interactive limits of the hash or stronger.
    unsigned memoryKiB = 0;
    unsigned passes = 0;
    ASSERT_EQ(std::sscanf(keys.c_str() + hash, "olduser\t$argon2id$v=19$m=%u,t=%u,", &memoryKiB, &passes), 2);
    EXPECT_GE(memoryKiB * 1024ull, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    EXPECT_GE(passes, crypto_pwhash_OPSLIMIT_INTERACTIVE);
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    EXPECT_EQ(std::filesystem::status(KeyPath()).permissions() & std::filesystem::perms::all, ownerOnly);
    EXPECT_EQ(std::filesystem::status(DataPath()).permissions() & std::filesystem::perms::all, ownerOnly);
    ::umask(umaskBefore);
    spec.fixedTexts[0].clear();
    Start();
    EXPECT_TRUE(Login("olduser", "old-secret"));
    EXPECT_FALSE(Login("olduser", "old-secreT"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(ReadFile(entry.path()).find("old-secret"), std::string::npos) << entry.path();
    }
    for (const std::string& text : messages->texts) {
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
    for (const std::string& event : log.events) {
        EXPECT_EQ(event.find("secret"), std::string::npos) << event;
    }
}

TEST_F(UsersFixture, AHashedRecordKeepsTheToolsFormatAndANewDeliveryHolds)
{
    Start();
    ASSERT_TRUE(Login("olduser", "old-secret"));
    users->Logout(true, false);
    // The record holds a version the engineering tool knows (1), with zeros for the verifier;
    // the hash lies in the key file only.
    const std::string pwm = ReadFile(DataPath());
    const std::size_t name = pwm.find(std::string("o\0l\0d\0u\0s\0e\0r\0", 14));
    ASSERT_NE(name, std::string::npos);
    EXPECT_EQ(pwm.substr(name + 44, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(pwm.substr(name + 48, 20), std::string(20, '\0'));
    Start();
    EXPECT_TRUE(Login("olduser", "old-secret")) << "the hash still checks the reloaded record";
    users->Logout(true, false);

    // The tool delivers the file again with a new password: its verifier holds, the old hash not.
    spec.users[2].password = "new-secret";
    std::filesystem::remove(DataPath());
    Start();
    EXPECT_FALSE(Login("olduser", "old-secret"));
    EXPECT_TRUE(Login("olduser", "new-secret"));
}

TEST_F(UsersFixture, AFailedWriteUndoesTheChange)
{
    Start();
    // A folder in the key file's place: the rename over it fails.
    std::filesystem::remove(KeyPath());
    std::filesystem::create_directory(KeyPath());
    EXPECT_FALSE(Change("x", "changed-pw"));
    EXPECT_EQ(LastText(), "Cannot write to user data file");
    EXPECT_EQ(users->FindUser("x")->version, 1);
    Forget();
    EXPECT_FALSE(users->ChangeGroup("x", "Admins", true));
    EXPECT_EQ(LastText(), "Cannot write to user data file");
    EXPECT_EQ(users->FindUser("x")->group, 1);
    std::filesystem::remove(KeyPath());
    EXPECT_TRUE(Login("x", "x-secret"));
}

TEST_F(UsersFixture, ALoginOrDeleteThatCannotBeWrittenChangesNothing)
{
    Start();
    ASSERT_TRUE(Login("admin", "admin-secret"));
    std::filesystem::remove(KeyPath());
    std::filesystem::create_directory(KeyPath());
    // The delete is refused and every id stays where it was.
    Forget();
    EXPECT_FALSE(users->DeleteUser("x", false));
    EXPECT_EQ(messages->texts, std::vector<std::string>{"Cannot remove user entry from file"});
    EXPECT_EQ(users->FindUser("olduser")->id, 2u);
    // x logs in for the first time: the start of the password's validity cannot be stored. The
    // login is reported as failed, but x, whose password was right, stays active; the start is
    // taken again at the next login.
    Forget();
    EXPECT_FALSE(Login("x", "x-secret"));
    EXPECT_EQ(LastText(), "Authentication failed: Username and/or password wrong");
    EXPECT_EQ(users->GetActiveUserName(), "x");
    EXPECT_EQ(currentUser->GetText(), "x");
    EXPECT_EQ(users->FindUser("x")->passwordAgeStart, 0u);
}

// What the runner's language change does when it runs, after the call that posted it: the
// language is the user's own (true, stored in his record) or the device's.
std::vector<bool> RunLanguageChanges(Users::UserManagement& users, std::vector<uint8_t>& posted)
{
    std::vector<bool> own;
    for (const uint8_t language : std::exchange(posted, {})) {
        own.push_back(users.CallHandlerLanguageChanged(language));
    }
    return own;
}

TEST_F(UsersFixture, AUserKeepsHisOwnLanguageFromLoginToLogout)
{
    settings.optionBits = 1;
    Start();
    ASSERT_TRUE(Login("x", "x-secret"));
    EXPECT_EQ(languageChanges, std::vector<uint8_t>{0});
    EXPECT_EQ(RunLanguageChanges(*users, languageChanges), std::vector<bool>{true});

    // A change while he is logged in is his: it goes into his record on disk.
    EXPECT_TRUE(users->CallHandlerLanguageChanged(3));
    EXPECT_EQ(users->FindUser("x")->language, 3);
    EXPECT_EQ(users->FindUser("admin")->language, 0);

    // The logout goes back to the configured language, which is not his.
    EXPECT_TRUE(users->Logout(true, false));
    EXPECT_EQ(languageChanges, std::vector<uint8_t>{1});
    EXPECT_EQ(RunLanguageChanges(*users, languageChanges), std::vector<bool>{false});

    Start();
    EXPECT_EQ(users->FindUser("x")->language, 3);
    ASSERT_TRUE(Login("x", "x-secret"));
    EXPECT_EQ(languageChanges, std::vector<uint8_t>{3});

    // A change that cannot be written is reported and leaves the record as it was.
    std::filesystem::remove(KeyPath());
    std::filesystem::create_directory(KeyPath());
    Forget();
    EXPECT_TRUE(users->CallHandlerLanguageChanged(4));
    EXPECT_EQ(LastText(), "Cannot write to user data file");
    EXPECT_EQ(users->FindUser("x")->language, 3);
}

TEST_F(UsersFixture, WithoutTheOptionTheLanguageIsTheDevicesOnly)
{
    Start();
    ASSERT_TRUE(Login("x", "x-secret"));
    EXPECT_FALSE(users->CallHandlerLanguageChanged(3));
    EXPECT_TRUE(users->Logout(true, false));
    EXPECT_TRUE(languageChanges.empty());
    Start();
    EXPECT_EQ(users->FindUser("x")->language, 0);

    // With the option but nobody logged in, a change is the device's too.
    settings.optionBits = 1;
    Start();
    EXPECT_FALSE(users->CallHandlerLanguageChanged(3));
    EXPECT_TRUE(languageChanges.empty());
}

} // namespace
} // namespace UsersTest

namespace UsersTest {
namespace {

// A child changes the password in a loop and is killed at a random instant: both files stay
// whole and the user logs in with the old or the new password.
TEST_F(UsersFixture, KilledWhileChangingPasswordsLeavesAUsableUser)
{
    spec.historyDepth = 0;
    Start();
    const char* passwords[] = {"first-pw-1", "second-pw-2"};
    ASSERT_TRUE(Change("x", passwords[0]));
    std::mt19937 random(12345);
    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The parent's password worker has no thread here: a user management of its own
            // hashes on one that the child starts.
            static_cast<void>(users.release());
            Start();
            for (unsigned i = 1;; ++i) {
                Change("x", passwords[i % 2]);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        Start();
        ASSERT_NE(users->FindUser("x"), nullptr);
        EXPECT_TRUE(Login("x", passwords[0]) || Login("x", passwords[1])) << "round " << round;
        users->Logout(true, false);
    }
}

TEST_F(UsersFixture, AChangedDynamicPasswordGoesIntoTheHistory)
{
    spec.users.push_back({"plc", 0, "", 1, false, 0, true});
    const std::unique_ptr<StringTagValue> tag = CreateLocalStringValue(40, DataModel::StrEncoding::Utf8);
    tag->SetText("first-text");
    dynamic.read = true;
    dynamic.entries = {{3, 0x4d, tag.get()}};
    Start();

    ASSERT_TRUE(Change("plc", "second-text")) << LastText();
    EXPECT_EQ(tag->GetText(), "second-text");
    EXPECT_FALSE(Change("plc", "first-text"));
    EXPECT_EQ(LastText(), "New Password already used in history");
    EXPECT_EQ(tag->GetText(), "second-text");

    // The history outlives a restart; the tag still holds the current password.
    Start();
    EXPECT_FALSE(Change("plc", "first-text"));
    EXPECT_EQ(LastText(), "New Password already used in history");
    EXPECT_TRUE(Change("plc", "third-text")) << LastText();
    EXPECT_TRUE(Login("plc", "third-text"));
}

// A dynamic password reaches the PLC only once the user files hold the change, and a PLC that
// refuses it leaves the files as they were: the PLC and the files never disagree about the change,
// and a failed change is reported as failed.
TEST_F(UsersFixture, ADynamicPasswordReachesThePlcOnlyAfterTheFilesAreSaved)
{
    struct Case {
        const char* what;
        bool filesFail;
        std::string password;
        std::string message;
        bool plcRefuses = false;
    };
    const Case cases[] = {
        {"the files cannot be saved", true, "second-text", "Cannot write to user data file"},
        {"the PLC cannot take the text", false, "\u5BC6\u7801\u5BC6\u7801\u5BC6\u7801",
         "Failure: Cannot set new dynamic password"},
        {"the PLC refuses the write", false, "second-text", "Failure: Cannot set new dynamic password", true},
    };
    spec.users.push_back({"plc", 0, "", 1, false, 0, true});
    for (const Case& c : cases) {
        users.reset();
        std::filesystem::remove_all(KeyPath());
        std::filesystem::remove(DataPath());
        const std::unique_ptr<StringTagValue> tag = CreateLocalStringValue(40, DataModel::StrEncoding::Iso8859_1);
        tag->SetText("first-text");
        dynamic.read = true;
        dynamic.entries = {{3, 0x4d, tag.get()}};
        writeTagSync = [&c, &tag](TagValue& written) { return !(c.plcRefuses && &written == tag.get()); };
        Start();
        ASSERT_NE(users->FindUser("plc"), nullptr);
        const std::vector<std::string> hashesBefore = users->FindUser("plc")->hashHistory;
        if (c.filesFail) {
            std::filesystem::remove(KeyPath());
            std::filesystem::create_directory(KeyPath());
        }
        EXPECT_FALSE(Change("plc", c.password)) << c.what;
        EXPECT_EQ(LastText(), c.message) << c.what;
        EXPECT_EQ(tag->GetText(), "first-text") << c.what;
        if (c.filesFail) {
            std::filesystem::remove_all(KeyPath());
        }

        // What the files hold after a restart: no change.
        Start();
        ASSERT_NE(users->FindUser("plc"), nullptr) << c.what;
        EXPECT_FALSE(users->FindUser("plc")->passwordChanged) << c.what;
        EXPECT_EQ(users->FindUser("plc")->hashHistory, hashesBefore) << c.what;
        users.reset();
    }
}

TEST_F(UsersFixture, ChangingAPasswordWithoutSkippingNeedsTheRightForTheOwnOneToo)
{
    Start();
    ASSERT_TRUE(Login("x", "x-secret"));
    EXPECT_FALSE(Change("x", "x-changed", false));
    EXPECT_EQ(LastText(), "No permission to change password of user 'x'");
    EXPECT_TRUE(Change("x", "x-changed", true)) << LastText();

    ASSERT_TRUE(Login("admin", "admin-secret"));
    EXPECT_TRUE(Change("admin", "admin-changed", false)) << LastText();
    EXPECT_TRUE(Change("x", "x-again", false)) << LastText();
}

TEST_F(UsersFixture, AUsersLanguageIsWrittenToHisRecord)
{
    Start();
    Users::UserRecord* x = users->FindUser("x");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(users->Store().SetUserLanguage(*x, 3));
    EXPECT_FALSE(users->Store().SetActiveUserLanguage(2)) << "nobody logged in";
    Start();
    EXPECT_EQ(users->FindUser("x")->language, 3);
}

} // namespace
} // namespace UsersTest
