#pragma once
// What the layers below the feature folders (special functions, scripts, the GUI runner) ask of
// user management. User management implements it and the module factory hands it to the project
// root; without one (a project read by a tool or a test) nobody logs in and every call refuses.
// Every call runs on the GUI thread except GetLogoutTimeSeconds, which the idle-timer worker asks
// on its own thread.

#include <cstdint>
#include <functional>
#include <string>

class UserManagementAbs {
public:
    // Right bits of the user administration.
    enum Right : uint8_t { CreateUsers = 1, DeleteUsers = 2, LockUsers = 4, MoveUsers = 8, ChangePasswords = 16 };

    virtual ~UserManagementAbs() = default;

    // The end of a login or a change whose password hash runs off the GUI thread: called once,
    // on the GUI thread, with the result; at once (inside the call) when refused before the hash,
    // never when user management goes first.
    using Done = std::function<void(bool)>;

    // Logs the named user in with the password; the password string is cleared before the call
    // returns. A logout asked for before the login ended refuses it.
    virtual void Login(const std::string& name, std::string& password, Done done) = 0;
    // The same login with its result: the GUI thread waits for the password's hash, so that a
    // login a script or the PLC asks for answers whether it succeeded.
    virtual bool LoginAndWait(const std::string& name, std::string& password) = 0;
    // Logs the current user out, to the logout screen unless keepScreen; true with nobody logged in.
    virtual bool Logout(bool keepScreen, bool automatic) = 0;
    virtual bool HasActiveUser() const = 0;
    // The logged-in user's name; empty with nobody logged in.
    virtual std::string GetActiveUserName() const = 0;
    virtual bool UserExists(const std::string& name) const = 0;
    // Whether the logged-in user has to change the password now (validity over or forced change).
    virtual bool IsPasswordChangeDue() = 0;
    // Whether the logged-in user's group holds one of the right bits at all.
    virtual bool HasDeviceRight(uint8_t bits) const = 0;
    // Whether the logged-in user may act with the right bits on the named user's group.
    virtual bool HasRightOnUser(const std::string& name, uint8_t bits) const = 0;

    // The store's changes. Each checks the logged-in user's rights unless skipChecks and posts its
    // own system message on refusal.
    virtual bool LockUser(const std::string& name, bool skipChecks) = 0;
    virtual bool UnlockUser(const std::string& name, bool skipChecks) = 0;
    virtual bool DeleteUser(const std::string& name, bool skipChecks) = 0;
    // The password string is cleared before these return; `done` as for Login.
    virtual void CreateUser(const std::string& name, std::string& password, const std::string& group, Done done) = 0;
    virtual void ChangePassword(const std::string& name, std::string& password, bool skipRightCheck, Done done) = 0;
    virtual bool ChangeGroup(const std::string& name, const std::string& group, bool skipChecks) = 0;

    // Reads the group's logout-time tag once from its communication; false without such a tag.
    virtual bool RefreshLogoutTime(const std::string& group) = 0;
    // Seconds until the automatic logout of the logged-in user's group; 0: none. Any thread.
    virtual uint32_t GetLogoutTimeSeconds() const = 0;

    // The language has just been changed to `language`: when the logged-in user keeps a language
    // of his own, it is stored in his record and the answer is true (the change is then his, not
    // the device's). Without user management the language is always the device's.
    virtual bool CallHandlerLanguageChanged(uint8_t /*language*/) { return false; }

    // At a close, before the user log, the scripts and the communications go: the changes the
    // operator confirmed end whole here (files, message, log line, script, PLC tag) or, past a
    // bound, are left out whole; the logins and checks still asked for are dropped.
    virtual void FinishConfirmedChanges() {}
};
