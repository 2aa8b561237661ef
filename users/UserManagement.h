#pragma once
// User management of one project: the users of the user data file, the groups of the project,
// the logged-in user and every change of a user. The module factory makes one after the project
// was read and hands it to the project root (UserManagementAbs); special functions, scripts and
// the idle timers reach it only through that interface. GUI thread only, except the logout time.

#include "project/UserManagementAbs.h"
#include "users/CurrentUser.h"
#include "users/PasswordWorker.h"
#include "users/UserDataFile.h"
#include "users/UserFileWriter.h"
#include "users/UserGroups.h"
#include "users/UserRecord.h"
#include "users/UserStore.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ProjectRoot;
class TagValue;

namespace Users {

// What user management needs of the running program, handed in by whoever makes it.
struct UserEnvironment {
    VerifierTexts verifierTexts;
    // Today's day number since 1 January 1997.
    std::function<uint32_t()> today;
    // Changes to the logout screen (the screen manager's change call).
    std::function<void(uint16_t)> changeScreen;
    // Restarts the idle timers so the automatic logout counts from the new user's time.
    std::function<void()> restartIdleTimers;
    // Reads a tag once from its communication; false when the read failed.
    std::function<bool(TagValue&)> readTagSync;
    // Writes a tag to its communication and waits for it; false when the write failed.
    std::function<bool(TagValue&)> writeTagSync;
    // Runs a script of the project to its end, not nested (the script after a password change).
    std::function<void(uint16_t)> runScript;
    // Hands the password worker's results to the GUI thread; empty: the GUI call queue.
    std::function<void(std::function<void()>)> postToGui;
    // Posts a change to the language (the runner's language change, under the loading animation).
    std::function<void(uint8_t)> changeLanguage;
    // The device's configured language, the one a logout goes back to.
    std::function<uint16_t()> configuredLanguage;
    // The language the runner shows now; a new user starts with it.
    std::function<uint8_t()> currentLanguage;
    // Failed logins of one name in a row before further attempts are refused for a while.
    uint32_t throttleAttempts = 5;
    uint32_t throttleMs = 30000;
};

// The project's part: the records read with the project and the files of its users.
struct UserProject {
    const UserSettingsRecord* settings = nullptr;
    const UserGroupRecords* groups = nullptr;
    DynamicPasswordList* dynamicPasswords = nullptr;
    std::string dataPath;
    std::string keyPath;
    std::string markerPath;
    // The project file and where its dynamic-password section lies (rewritten after a delete).
    std::string projectFilePath;
    TagValue* currentUserTag = nullptr;
    TagValue* currentGroupTag = nullptr;

    // The project root's records and the files named after the project in its data folder; the
    // delivered data file is moved there (copied in simulation) first.
    static UserProject FromRoot(ProjectRoot& root);
};

class UserManagement : public UserManagementAbs {
public:
    UserManagement(UserProject project, UserEnvironment environment);
    ~UserManagement() override;

    // UserManagementAbs
    void Login(const std::string& name, std::string& password, Done done) override;
    bool LoginAndWait(const std::string& name, std::string& password) override;
    bool Logout(bool keepScreen, bool automatic) override;
    bool HasActiveUser() const override { return m_active.has_value(); }
    std::string GetActiveUserName() const override;
    bool UserExists(const std::string& name) const override { return FindUser(name) != nullptr; }
    bool IsPasswordChangeDue() override { return IsPasswordChangeDue(ActiveUser()); }
    bool HasDeviceRight(uint8_t bits) const override { return m_groups.HasDeviceRight(ActiveUser(), bits); }
    bool HasRightOnUser(const std::string& name, uint8_t bits) const override;
    bool LockUser(const std::string& name, bool skipChecks) override;
    bool UnlockUser(const std::string& name, bool skipChecks) override;
    bool DeleteUser(const std::string& name, bool skipChecks) override { return m_store.DeleteUser(name, skipChecks); }
    void CreateUser(const std::string& name, std::string& password, const std::string& group, Done done) override;
    void ChangePassword(const std::string& name, std::string& password, bool skipRightCheck, Done done) override;
    bool ChangeGroup(const std::string& name, const std::string& group, bool skipChecks) override;
    bool RefreshLogoutTime(const std::string& group) override;
    uint32_t GetLogoutTimeSeconds() const override { return m_logoutSeconds.load(); }
    bool CallHandlerLanguageChanged(uint8_t language) override;
    void FinishConfirmedChanges() override;
    // How long a close waits for a confirmed change before it drops one that has not reached
    // the files.
    static constexpr std::chrono::seconds kCloseBound{10};

    // The model, for the store, the login session and the tests.
    UserRecord* FindUser(const std::string& name);
    const UserRecord* FindUser(const std::string& name) const;
    UserRecord* ActiveUser();
    const UserRecord* ActiveUser() const;
    const std::vector<UserRecord>& Users() const { return m_contents.users; }
    const DataFileHeader& Header() const { return m_contents.header; }
    UserGroups& Groups() { return m_groups; }
    const UserGroups& Groups() const { return m_groups; }
    UserStore& Store() { return m_store; }
    CurrentUser& Session() { return m_session; }
    PasswordWorker& Worker() { return m_worker; }
    // The script that the password-change pop-up opened after a login carries (0xFFFF: none);
    // the next password change takes it, and runs it when it succeeds.
    void SetScriptAfterPasswordChange(uint16_t script) { m_scriptAfterPasswordChange = script; }
    uint16_t TakeScriptAfterPasswordChange() { return std::exchange(m_scriptAfterPasswordChange, uint16_t{0xFFFF}); }
    const UserEnvironment& Environment() const { return m_env; }
    const UserProject& Project() const { return m_project; }
    uint32_t Today() const { return m_env.today ? m_env.today() : 0; }
    uint16_t MinimumPasswordLength() const { return m_project.settings != nullptr ? m_project.settings->minimumPasswordLength : 0; }

    bool IsPasswordChangeDue(UserRecord* user);
    // Whether the password is the user's (old-form verifier, hash or dynamic tag text).
    bool CheckPassword(const UserRecord& user, const std::string& password) const;
    void SetActiveUser(UserRecord* user);
    // Nobody logged in; a user who had his own language leaves the device's configured one behind.
    void ClearActiveUser();
    // After a login: the user's own language when the project switches to it; false with nobody
    // logged in.
    bool SwitchToUserLanguage();
    // Whether the project gives each user a language of his own (switched to at login).
    bool SwitchesLanguageAtLogin() const { return m_project.settings != nullptr && m_project.settings->SwitchesLanguageAtLogin(); }

    // Writes both files whole; on failure memory goes back to `before` and `failure` is posted.
    bool Commit(const std::vector<UserRecord>& before, bool touchMarker,
                const char* failure = "Cannot write to user data file");
    // The writes of both files, for a change whose files are written on the password worker:
    // the files' bytes as memory holds them now.
    UserFileWriter& Files() { return m_writer; }
    UserFileWriter::Snapshot TakeFiles(bool touchMarker) { return m_writer.Take(m_contents, touchMarker); }
    // After a delete: the project file's dynamic-password section with the users' new ids.
    bool WriteDynamicPasswordSection();
    std::vector<UserRecord>& MutableUsers() { return m_contents.users; }
    DataFileHeader& MutableHeader() { return m_contents.header; }

private:
    void Load();
    void BindDynamicPasswords();

    UserProject m_project;
    UserEnvironment m_env;
    UserGroups m_groups;
    UserDataFile m_file;
    // Before the worker, whose writes use it.
    UserFileWriter m_writer{m_file};
    DataFileContents m_contents;
    // The active user by name: ids move when users are deleted.
    std::optional<std::string> m_active;
    std::atomic<uint32_t> m_logoutSeconds{0};
    UserStore m_store;
    CurrentUser m_session;
    uint16_t m_scriptAfterPasswordChange = 0xFFFF;
    // Last: it goes first, so no result part of a hash reaches the members after them.
    PasswordWorker m_worker;
};

} // namespace Users
