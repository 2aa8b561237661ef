/*
 * Runs the user management on real files in a temporary folder, with recorders and plain members
 * in place of the device around it. SetUp fills the records and the file description, a test
 * changes what it needs, and Start writes the data file and builds the user management from it.
 * Password steps are answered later through the GUI call queue, which nobody else runs here, so
 * the test has to play it with Await or Settle before it checks a result. TearDown takes the user
 * management away before the recorders it reports to.
 */
#pragma once
// A project of two groups ("Admins" administers everything; "Operators": limit 3 failed logins,
// 30-day validity, logout after 120 s, group-state tag 0) with user files written the way the
// engineering tool delivers them, and recorders for system messages and user-log events.

#include "tests/fixtures/TempDir.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/UserLoggerAbs.h"
#include "tools/projectwriter/UserDataFileWriter.h"
#include "users/UserManagement.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessageObserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace UsersTest {

// Old-form texts of this test only; a real device has its own in its settings.
inline const std::string kText0 = "test-text-zero-0";
inline const std::string kText1 = "test-text-one--1";
constexpr uint16_t kLogoutScreen = 7;

// The two lists grow together, so the same index in both belongs to the same message; whoever
// clears one must clear the other.
class MessageRecorder : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        ids.push_back(id);
        texts.push_back(text);
    }
    std::vector<uint32_t> ids;
    std::vector<std::string> texts;
};

// Turns user events into texts in one list, so a test can compare what happened and in which
// order. Tag changes are reported as not logged, and their two handlers keep nothing.
class EventRecorder : public UserLoggerAbs {
public:
    bool IsLoggingTagChanges() const override { return false; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void LogUserLogin(const std::string& name) override { events.push_back("<User Login> " + name); }
    void LogUserLogout() override { events.push_back("<User Logout>"); }
    void LogAutoLogout() override { events.push_back("<Auto Logout>"); }
    void LogLockUser(const std::string& name) override { events.push_back("<Lock User> " + name); }
    void LogNewUser(const std::string& name) override { events.push_back("<New User> " + name); }
    void LogDeleteUser(const std::string& name) override { events.push_back("<Delete User> " + name); }
    void LogChangePassword(const std::string& name) override { events.push_back("<Change Password> " + name); }
    std::vector<std::string> events;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file, so a test that cares must check that it exists.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UsersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue is shared by the whole process; calls left by an earlier test would otherwise
        // run inside this one.
        GuiCallQueue::Instance().Clear();
        SystemMessage::Dispatcher::AddObserver(messages);
        UserLoggerAbs::Install(&log);
        settings.read = true;
        settings.minimumPasswordLength = 6;
        settings.logoutScreenId = kLogoutScreen;
        settings.noGroupValue = 0xFF;
        groups.read = true;
        groups.stateTags.push_back(operatorState.get());
        groups.stateTagIds.push_back(1);
        // The rights 31 set the five lowest bits (1 + 2 + 4 + 8 + 16). In 0b11 bit 0 stands for
        // group 0 and bit 1 for group 1, so "Admins" administers itself and "Operators".
        groups.groups.push_back(Group(0, 10, "Admins", 31, 0b11, 0));
        UserGroupRecords::Group operators = Group(1, 11, "Operators", 0, 0, 1);
        Set(operators, UserGroupRecords::FailedLoginLimit, 3);
        Set(operators, UserGroupRecords::PasswordValidity, 30);
        Set(operators, UserGroupRecords::LogoutTime, 120);
        groups.groups.push_back(operators);
        // Start hands the same two texts to the user management. The file and the running side
        // have to agree on them.
        spec.fixedTexts[0] = kText0;
        spec.fixedTexts[1] = kText1;
        spec.users = {{"admin", 0, "admin-secret", 1}, {"x", 1, "x-secret", 1}, {"olduser", 1, "old-secret", 0}};
    }
    void TearDown() override
    {
        // The user management goes first, while the queue, the log and the observer are still in
        // place. Clearing the queue afterwards drops calls that could still refer to it, and the
        // log is uninstalled because it ends with this fixture.
        users.reset();
        GuiCallQueue::Instance().Clear();
        UserLoggerAbs::Install(nullptr);
        SystemMessage::Dispatcher::RemoveObserver(messages.get());
    }

    static UserGroupRecords::Group Group(uint16_t number, uint16_t id, const std::string& name, uint8_t rights,
                                         uint32_t administers, uint32_t stateBits)
    {
        UserGroupRecords::Group group;
        group.number = number;
        group.id = id;
        group.name = name;
        group.rightMask = rights;
        group.administration = {administers};
        group.stateBits = {stateBits};
        return group;
    }
    // Sets the flag together with the value, so that no test leaves a value behind whose flag is
    // missing.
    static void Set(UserGroupRecords::Group& group, UserGroupRecords::SettingIndex index, uint32_t value)
    {
        group.settings[index].flags = 1;
        group.settings[index].value = value;
    }

    std::filesystem::path DataPath() const { return dir / "demo.pwm"; }
    std::filesystem::path KeyPath() const { return dir / "demo.pwk"; }
    std::filesystem::path MarkerPath() const { return dir / "demo.umod"; }

    // Can be called again in the same test to play a restart: the files, the records and the tags
    // stay, and only the user management is built anew.
    void Start()
    {
        // An existing file is kept, so a second Start sees what the first run stored and a test
        // can put its own file there beforehand. Changes to spec count only until the file has
        // been written.
        if (!std::filesystem::exists(DataPath())) {
            std::ofstream(DataPath(), std::ios::binary) << ProjectWriter::MakeUserDataFile(spec);
        }
        Users::UserProject project;
        project.settings = &settings;
        project.groups = &groups;
        project.dynamicPasswords = &dynamic;
        project.dataPath = DataPath().string();
        project.keyPath = KeyPath().string();
        project.markerPath = MarkerPath().string();
        project.projectFilePath = projectFile.string();
        project.currentUserTag = currentUser.get();
        project.currentGroupTag = currentGroup.get();
        Users::UserEnvironment env;
        env.verifierTexts.texts = {kText0, kText1};
        // The functions that capture `this` read the members when they are called: a test can
        // raise `today` and the date moves on without a restart.
        env.today = [this] { return today; };
        env.changeScreen = [this](uint16_t screen) { screens.push_back(screen); };
        env.changeLanguage = [this](uint8_t language) { languageChanges.push_back(language); };
        env.configuredLanguage = [this] { return configuredLanguage; };
        env.currentLanguage = [this] { return runnerLanguage; };
        // This number and the two functions postToGui and writeTagSync are copied here, so a test
        // has to set them before Start.
        env.throttleAttempts = throttleAttempts;
        env.runScript = [this](uint16_t script) { scripts.push_back(script); };
        env.postToGui = postToGui;
        env.writeTagSync = writeTagSync;
        // Ends the old instance before the new one is built. With the assignment alone both would
        // exist for a moment and work on the same files.
        users.reset();
        users = std::make_unique<Users::UserManagement>(project, env);
    }

    // Starts a step with a password and plays the GUI thread until it answered.
    static bool Await(const std::function<void(UserManagementAbs::Done)>& start)
    {
        // Empty means no answer yet, which a plain bool could not tell from the answer false. The
        // callback writes into this local, so Await must not return before it was called; if the
        // guard runs out, the test fails and the result counts as false.
        std::optional<bool> result;
        start([&result](bool answer) { result = answer; });
        RunGuiUntil([&result] { return result.has_value(); });
        EXPECT_TRUE(result.has_value()) << "the password step never answered";
        return result.value_or(false);
    }
    // Runs the GUI call queue (where the password worker's results arrive) until `ready`; a
    // guard of a minute keeps a lost result from hanging the suite.
    static void RunGuiUntil(const std::function<bool()>& ready)
    {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!ready() && std::chrono::steady_clock::now() < guard) {
            // RunAll returns how many calls it ran. After some it looks at `ready` again at once;
            // after none it sleeps a millisecond, so that the worker gets time instead of a busy
            // loop.
            if (GuiCallQueue::Instance().RunAll() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // Until the password worker has nothing left.
    void Settle()
    {
        // Unlike Await this reports nothing when the guard runs out; the checks after it have to
        // notice.
        RunGuiUntil([this] { return users->Worker().Pending() == 0; });
    }
    bool Login(const std::string& name, std::string password)
    {
        return Await([&](UserManagementAbs::Done done) { users->Login(name, password, done); });
    }
    bool Create(const std::string& name, std::string password, const std::string& group = "Operators")
    {
        return Await([&](UserManagementAbs::Done done) { users->CreateUser(name, password, group, done); });
    }
    // Skips the right check unless told otherwise, so a test can change a password without logging
    // anybody in first. Pass false to test the rights themselves.
    bool Change(const std::string& name, std::string password, bool skipRightCheck = true)
    {
        return Await([&](UserManagementAbs::Done done) { users->ChangePassword(name, password, skipRightCheck, done); });
    }
    // Empty also when there was no message at all, which tests use to check that a step stayed
    // silent.
    std::string LastText() const { return messages->texts.empty() ? "" : messages->texts.back(); }
    // Clears messages and log events only; the recorded screens, scripts and language changes
    // stay.
    void Forget() { messages->texts.clear(); messages->ids.clear(); log.events.clear(); }

    TestSupport::TempDir dir;
    std::shared_ptr<MessageRecorder> messages = std::make_shared<MessageRecorder>();
    EventRecorder log;
    UserSettingsRecord settings;
    UserGroupRecords groups;
    DynamicPasswordList dynamic;
    // The project file whose dynamic-password section user management rewrites; none by default.
    std::filesystem::path projectFile;
    // Start passes this tag and the two below on as bare pointers, so they have to stay the same
    // objects while `users` exists.
    std::unique_ptr<TagValue> operatorState = MakeNumericValueBool(false);
    std::unique_ptr<StringTagValue> currentUser = CreateLocalStringValue(40, DataModel::StrEncoding::Utf8);
    std::unique_ptr<TagValue> currentGroup = MakeNumericValueS32(0);
    ProjectWriter::UserDataFileSpec spec;
    // A plain day count with room in both directions. With the 30-day validity of the Operators, a
    // password set on day 10000 is past it on day 10031.
    uint32_t today = 10000;
    std::vector<uint16_t> screens;
    // The scripts run after a password change.
    std::vector<uint16_t> scripts;
    // The language changes posted to the runner, and the device's configured language.
    std::vector<uint8_t> languageChanges;
    uint16_t configuredLanguage = 1;
    uint8_t runnerLanguage = 0;
    uint32_t throttleAttempts = 5;
    // The PLC's answer to a tag written and waited for; empty: none is written.
    std::function<bool(TagValue&)> writeTagSync;
    // Where the password worker's results go; empty: the GUI call queue.
    std::function<void(std::function<void()>)> postToGui;
    // Declared last and therefore destroyed first, before the records, tags and folder it was
    // given, even if TearDown did not get to it.
    std::unique_ptr<Users::UserManagement> users;
};

} // namespace UsersTest
