/*
 * Declares the two layers between the dispatcher and a concrete observer: an abstract interface
 * and a base class that brings each message method down to a single virtual call. A delivery
 * receives an Observer reference and can call any message method on it; that method ends in
 * OnMessage on the same thread. Neither class has data members, so no state is carried from one
 * message to the next. A new message needs a declaration in both classes and a definition, with
 * the same signature in each.
 */
#pragma once
// The receiving side of system messages. ObserverInterface names one method per message;
// Observer implements every one of them once (fetch the current text, fill "%1"/"%2", fix the
// level) and leaves only OnMessage to the concrete observers (OS boxes, message list, log).

#include "utility/SystemMessageTypes.h"

#include <cstdint>
#include <string>

namespace SystemMessage {

// Each message method is pure virtual, so one added here without an override in Observer leaves
// the concrete observers abstract, and the build stops where one is created. The parameters hold
// only the values of the message; level and stored text are missing, except in Report, because the
// implementing class supplies them.
class ObserverInterface {
public:
    // Virtual so that deleting through a pointer to a base class runs the destructor of the
    // concrete observer.
    virtual ~ObserverInterface() = default;

    // The general entry: the caller supplies the id, the finished text and the level, all of which
    // the named methods settle themselves.
    virtual void Report(uint32_t id, const std::string& text, Level level, Action action) = 0;

    // From here to GroupChanged there is no action parameter; Observer passes Action::None for
    // these.
    virtual void Info(const std::string& text) = 0;
    virtual void UserCreated(const std::string& user) = 0;
    virtual void UserDeleted(const std::string& user) = 0;
    virtual void UserLockDone(const std::string& user) = 0;
    virtual void UserUnlockDone(const std::string& user) = 0;
    virtual void PasswordChanged(const std::string& user) = 0;
    virtual void GroupChanged(const std::string& user) = 0;
    virtual void GraphBlockRunning(Action action) = 0;
    // The last method without an action; from Error on, each method takes one as its last
    // parameter.
    virtual void UpdateRequired(const std::string& text) = 0;
    virtual void Error(const std::string& text, Action action) = 0;
    virtual void FileNotReadable(const std::string& path, Action action) = 0;
    virtual void FileNotWritable(const std::string& path, Action action) = 0;
    // Number first, then path: the order of the parameters is also the order of the placeholders,
    // here and in the other methods with two values.
    virtual void TextNumberNotReadable(uint32_t number, const std::string& path, Action action) = 0;
    virtual void NoMatchingFile(const std::string& text, Action action) = 0;
    virtual void TextsMissing(const std::string& path, Action action) = 0;
    virtual void OutOfMemory(const std::string& function, Action action) = 0;
    virtual void FunctionNotSupported(const std::string& function, Action action) = 0;
    virtual void TouchDefect(Action action) = 0;
    virtual void InvalidFileHeader(const std::string& text, Action action) = 0;
    // The number has 16 bits here and in PasswordTooShort, but 32 bits in the other methods that
    // take one; a larger value would be cut before the method sees it.
    virtual void RecipeNotFound(uint16_t recipeId, Action action) = 0;
    virtual void ErrorWithCode(const std::string& text, uint32_t code, Action action) = 0;
    virtual void FunctionFailed(const std::string& function, const std::string& reason, Action action) = 0;
    virtual void RecipeNameEmpty(Action action) = 0;
    virtual void RecipeNameExists(const std::string& name, Action action) = 0;
    virtual void ScriptError(const std::string& script, Action action) = 0;
    virtual void FileStructureMismatch(const std::string& path, Action action) = 0;
    virtual void NoAuthorization(const std::string& what, Action action) = 0;
    virtual void CommunicationDisturbed(const std::string& text, Action action) = 0;
    virtual void AccessFailed(const std::string& what, const std::string& error, Action action) = 0;
    // The value counts kilobytes and ends at 4294967295, about 4 TB, so a larger amount has to be
    // limited by the caller before the call.
    virtual void DiskSpaceLow(uint32_t freeKiloBytes, Action action) = 0;
    virtual void InvalidPath(const std::string& path, Action action) = 0;
    virtual void PrinterNotReady(Action action) = 0;
    virtual void PrinterBusy(Action action) = 0;
    virtual void PrinterNotDetected(const std::string& printer, Action action) = 0;
    virtual void AuthenticationFailed(Action action) = 0;
    virtual void UserNameEmpty(Action action) = 0;
    virtual void PasswordEmpty(Action action) = 0;
    virtual void NoGroupSelected(Action action) = 0;
    virtual void PasswordExpired(Action action) = 0;
    virtual void AccountLocked(Action action) = 0;
    virtual void UserLimitReached(Action action) = 0;
    virtual void GroupNotFound(const std::string& group, Action action) = 0;
    virtual void UserNotFound(const std::string& user, Action action) = 0;
    virtual void UserExists(const std::string& user, Action action) = 0;
    virtual void PasswordUnchanged(Action action) = 0;
    virtual void PasswordInHistory(Action action) = 0;
    virtual void PasswordMismatch(Action action) = 0;
    virtual void NoActiveUser(Action action) = 0;
    virtual void UserLocked(const std::string& user, Action action) = 0;
    virtual void PasswordTooShort(uint16_t minimumLength, Action action) = 0;
    virtual void CannotLockActiveUser(Action action) = 0;
    virtual void CannotDeleteActiveUser(Action action) = 0;
    virtual void NoPermissionCreateUserInGroup(const std::string& group, Action action) = 0;
    virtual void NoPermissionDeleteUserInGroup(const std::string& user, const std::string& group, Action action) = 0;
    virtual void NoPermissionChangePassword(const std::string& user, Action action) = 0;
    virtual void NoPermissionChangeGroup(const std::string& user, Action action) = 0;
    virtual void NoPermissionModifyGroup(const std::string& group, Action action) = 0;
    virtual void NoPermissionLockUser(const std::string& user, Action action) = 0;
    virtual void NoPermissionUnlockUser(const std::string& user, Action action) = 0;
    // From here on come the general forms, which concern a whole kind of operation and name
    // neither user nor group.
    virtual void NoPermissionCreateUsers(Action action) = 0;
    virtual void NoPermissionDeleteUsers(Action action) = 0;
    virtual void NoPermissionChangePasswords(Action action) = 0;
    virtual void NoPermissionChangeGroupAffiliations(Action action) = 0;
    virtual void NoPermissionLockUnlockUsers(Action action) = 0;
};

// Base of every concrete observer. Derived classes implement OnMessage only; it receives the
// message id, the final text (current language, placeholders filled), the level and the action.
class Observer : public ObserverInterface {
public:
    // The helpers call OnMessage directly and not this method, so overriding Report in a derived
    // class does not catch the named messages.
    void Report(uint32_t id, const std::string& text, Level level, Action action) override;

    // These overrides are not final: a derived class can replace one, but that message then
    // reaches OnMessage only if the replacement calls it or the base version. The override keyword
    // makes the compiler report a signature that no longer matches the interface.
    void Info(const std::string& text) override;
    void UserCreated(const std::string& user) override;
    void UserDeleted(const std::string& user) override;
    void UserLockDone(const std::string& user) override;
    void UserUnlockDone(const std::string& user) override;
    void PasswordChanged(const std::string& user) override;
    void GroupChanged(const std::string& user) override;
    // Here and in the methods from Error on, the action is passed to OnMessage for the observer to
    // know; it need not carry it out, because Dispatcher::Post does so after the delivery.
    void GraphBlockRunning(Action action) override;
    void UpdateRequired(const std::string& text) override;
    void Error(const std::string& text, Action action) override;
    void FileNotReadable(const std::string& path, Action action) override;
    void FileNotWritable(const std::string& path, Action action) override;
    void TextNumberNotReadable(uint32_t number, const std::string& path, Action action) override;
    void NoMatchingFile(const std::string& text, Action action) override;
    void TextsMissing(const std::string& path, Action action) override;
    void OutOfMemory(const std::string& function, Action action) override;
    void FunctionNotSupported(const std::string& function, Action action) override;
    void TouchDefect(Action action) override;
    void InvalidFileHeader(const std::string& text, Action action) override;
    void RecipeNotFound(uint16_t recipeId, Action action) override;
    // The code reaches OnMessage only as decimal digits within the text; an observer does not get
    // it as a value of its own.
    void ErrorWithCode(const std::string& text, uint32_t code, Action action) override;
    void FunctionFailed(const std::string& function, const std::string& reason, Action action) override;
    void RecipeNameEmpty(Action action) override;
    void RecipeNameExists(const std::string& name, Action action) override;
    void ScriptError(const std::string& script, Action action) override;
    void FileStructureMismatch(const std::string& path, Action action) override;
    void NoAuthorization(const std::string& what, Action action) override;
    void CommunicationDisturbed(const std::string& text, Action action) override;
    void AccessFailed(const std::string& what, const std::string& error, Action action) override;
    void DiskSpaceLow(uint32_t freeKiloBytes, Action action) override;
    void InvalidPath(const std::string& path, Action action) override;
    void PrinterNotReady(Action action) override;
    void PrinterBusy(Action action) override;
    void PrinterNotDetected(const std::string& printer, Action action) override;
    void AuthenticationFailed(Action action) override;
    void UserNameEmpty(Action action) override;
    void PasswordEmpty(Action action) override;
    void NoGroupSelected(Action action) override;
    void PasswordExpired(Action action) override;
    void AccountLocked(Action action) override;
    void UserLimitReached(Action action) override;
    void GroupNotFound(const std::string& group, Action action) override;
    void UserNotFound(const std::string& user, Action action) override;
    void UserExists(const std::string& user, Action action) override;
    void PasswordUnchanged(Action action) override;
    void PasswordInHistory(Action action) override;
    void PasswordMismatch(Action action) override;
    void NoActiveUser(Action action) override;
    void UserLocked(const std::string& user, Action action) override;
    // A minimum of 8 arrives in OnMessage as "8" in the place of "%1".
    void PasswordTooShort(uint16_t minimumLength, Action action) override;
    void CannotLockActiveUser(Action action) override;
    void CannotDeleteActiveUser(Action action) override;
    void NoPermissionCreateUserInGroup(const std::string& group, Action action) override;
    void NoPermissionDeleteUserInGroup(const std::string& user, const std::string& group, Action action) override;
    void NoPermissionChangePassword(const std::string& user, Action action) override;
    void NoPermissionChangeGroup(const std::string& user, Action action) override;
    void NoPermissionModifyGroup(const std::string& group, Action action) override;
    void NoPermissionLockUser(const std::string& user, Action action) override;
    void NoPermissionUnlockUser(const std::string& user, Action action) override;
    void NoPermissionCreateUsers(Action action) override;
    void NoPermissionDeleteUsers(Action action) override;
    void NoPermissionChangePasswords(Action action) override;
    void NoPermissionChangeGroupAffiliations(Action action) override;
    void NoPermissionLockUnlockUsers(Action action) override;

    // The one operation a concrete observer implements.
    virtual void OnMessage(uint32_t id, const std::string& text, Level level, Action action) = 0;

protected:
    // The fill operations shared by the message methods: current text of the id, then the
    // placeholders, then OnMessage with the level of the id.
    void ReportPlain(uint32_t id, Level level, Action action);
    // The id must be one whose stored text has as many placeholders as the helper fills: one here,
    // two in ReportTwoTexts. The message methods are bound to that pairing, so a change to the
    // placeholders of a stored text can call for another helper.
    void ReportText(uint32_t id, Level level, const std::string& text, Action action);
    // OnMessage gets a reference to a string local to the helper, as in ReportText; an observer
    // that needs the text after the call must copy it.
    void ReportTwoTexts(uint32_t id, Level level, const std::string& first, const std::string& second,
                        Action action);
    void ReportNumber(uint32_t id, Level level, uint32_t number, Action action);
    void ReportTextAndNumber(uint32_t id, Level level, const std::string& text, uint32_t number,
                             Action action);
    void ReportNumberAndText(uint32_t id, Level level, uint32_t number, const std::string& text,
                             Action action);
    // Static, since it needs only the id and the current dispatcher. The dispatcher is created
    // when there is none, so a message method also works when called directly on an observer
    // before anything was posted.
    static std::string FillText(uint32_t id);
};

} // namespace SystemMessage
