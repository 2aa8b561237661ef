/*
 * Turns each named system message into one call of OnMessage with an id, a finished text, a level
 * and an action. A message method picks the id and level and passes its arguments to one of the
 * Report helpers, which fetches the text through FillText, puts the arguments into the
 * placeholders and calls OnMessage. The text is built anew for each call, and nothing is kept
 * afterwards. The action is only handed on here; Dispatcher::Post applies it once the delivery has
 * ended.
 */
#include "utility/SystemMessageObserver.h"

#include "utility/SystemMessageDispatcher.h"
#include "utility/StringUtilities.h"

namespace SystemMessage {

namespace {

// The level belongs to the message: the named methods below fix it and take none from the caller.
constexpr Level kInfo = Level::Information;
constexpr Level kWarning = Level::Warning;
constexpr Level kError = Level::Error;

} // namespace

// Reads the text from the dispatcher's table at the moment of the message, so newly loaded texts
// are used from the next message on. If DestroyInstance ran during a delivery, this call builds a
// new dispatcher and takes the text from there. The helpers may change the returned string in
// place, as it is their own copy.
std::string Observer::FillText(uint32_t id)
{
    return SystemMessage::GetText(id);
}

// Passes the caller's text on unchanged: the table is not read and no placeholder is filled, so a
// "%1" in the text reaches OnMessage as it stands.
void Observer::Report(uint32_t id, const std::string& text, Level level, Action action)
{
    OnMessage(id, text, level, action);
}

// For messages without arguments. The text goes out as stored, and a placeholder in it would stay
// visible.
void Observer::ReportPlain(uint32_t id, Level level, Action action)
{
    OnMessage(id, FillText(id), level, action);
}

// For messages with one argument. A stored text "File %1 missing" and the argument "a.txt" reach
// OnMessage as "File a.txt missing".
void Observer::ReportText(uint32_t id, Level level, const std::string& text, Action action)
{
    std::string message = FillText(id);
    KTN::Utility::ReplacePlaceholder(message, text, 0);
    OnMessage(id, message, level, action);
}

// The order of the arguments decides the placeholder: first belongs to "%1" (index 0) and second
// to "%2" (index 1), wherever the two stand in the text, so a translation may put them in another
// order.
void Observer::ReportTwoTexts(uint32_t id, Level level, const std::string& first, const std::string& second,
                              Action action)
{
    std::string message = FillText(id);
    KTN::Utility::ReplacePlaceholder(message, first, 0);
    KTN::Utility::ReplacePlaceholder(message, second, 1);
    OnMessage(id, message, level, action);
}

// The number is written in decimal without grouping or unit: 2048 becomes "2048".
void Observer::ReportNumber(uint32_t id, Level level, uint32_t number, Action action)
{
    ReportText(id, level, std::to_string(number), action);
}

// Text for "%1", number for "%2". ReportNumberAndText is the mirror image, and the choice between
// them must fit the meaning of the placeholders in the stored text.
void Observer::ReportTextAndNumber(uint32_t id, Level level, const std::string& text, uint32_t number,
                                   Action action)
{
    ReportTwoTexts(id, level, text, std::to_string(number), action);
}

void Observer::ReportNumberAndText(uint32_t id, Level level, uint32_t number, const std::string& text,
                                   Action action)
{
    ReportTwoTexts(id, level, std::to_string(number), text, action);
}

// Information messages: always Action::None, except GraphBlockRunning whose poster chooses.
void Observer::Info(const std::string& text) { ReportText(Id::Info, kInfo, text, Action::None); }
void Observer::UserCreated(const std::string& user) { ReportText(Id::UserCreated, kInfo, user, Action::None); }
void Observer::UserDeleted(const std::string& user) { ReportText(Id::UserDeleted, kInfo, user, Action::None); }
// Information that a lock was carried out; UserLocked further down is a separate id at error
// level.
void Observer::UserLockDone(const std::string& user) { ReportText(Id::UserLockDone, kInfo, user, Action::None); }
void Observer::UserUnlockDone(const std::string& user)
{
    ReportText(Id::UserUnlockDone, kInfo, user, Action::None);
}
void Observer::PasswordChanged(const std::string& user)
{
    ReportText(Id::PasswordChanged, kInfo, user, Action::None);
}
// The argument is the user, not the group, so the new group is not among the values filled in.
void Observer::GroupChanged(const std::string& user) { ReportText(Id::GroupChanged, kInfo, user, Action::None); }
// The action comes from the caller, but the level stays Information even with Action::Terminate.
void Observer::GraphBlockRunning(Action action) { ReportPlain(Id::GraphBlockRunning, kInfo, action); }
// The one message at warning level; like most of the information messages it leaves the caller no
// choice of action.
void Observer::UpdateRequired(const std::string& text)
{
    ReportText(Id::UpdateRequired, kWarning, text, Action::None);
}

// General, file, recipe and printer errors.
void Observer::Error(const std::string& text, Action action) { ReportText(Id::Error, kError, text, action); }
void Observer::FileNotReadable(const std::string& path, Action action)
{
    ReportText(Id::FileNotReadable, kError, path, action);
}
void Observer::FileNotWritable(const std::string& path, Action action)
{
    ReportText(Id::FileNotWritable, kError, path, action);
}
// The number belongs to "%1" and the path to "%2", hence ReportNumberAndText and not its
// counterpart.
void Observer::TextNumberNotReadable(uint32_t number, const std::string& path, Action action)
{
    ReportNumberAndText(Id::TextNumberNotReadable, kError, number, path, action);
}
void Observer::NoMatchingFile(const std::string& text, Action action)
{
    ReportText(Id::NoMatchingFile, kError, text, action);
}
void Observer::TextsMissing(const std::string& path, Action action)
{
    ReportText(Id::TextsMissing, kError, path, action);
}
void Observer::OutOfMemory(const std::string& function, Action action)
{
    ReportText(Id::OutOfMemory, kError, function, action);
}
void Observer::FunctionNotSupported(const std::string& function, Action action)
{
    ReportText(Id::FunctionNotSupported, kError, function, action);
}
void Observer::TouchDefect(Action action) { ReportPlain(Id::TouchDefect, kError, action); }
void Observer::InvalidFileHeader(const std::string& text, Action action)
{
    ReportText(Id::InvalidFileHeader, kError, text, action);
}
// The 16-bit id widens to 32 bits without loss, so 65535 appears as "65535".
void Observer::RecipeNotFound(uint16_t recipeId, Action action)
{
    ReportNumber(Id::RecipeNotFound, kError, recipeId, action);
}
// The code is shown in decimal: 0x1F appears as "31".
void Observer::ErrorWithCode(const std::string& text, uint32_t code, Action action)
{
    ReportTextAndNumber(Id::ErrorWithCode, kError, text, code, action);
}
// Both arguments are strings, so swapping function and reason would still compile and show only in
// the finished text.
void Observer::FunctionFailed(const std::string& function, const std::string& reason, Action action)
{
    ReportTwoTexts(Id::FunctionFailed, kError, function, reason, action);
}
void Observer::RecipeNameEmpty(Action action) { ReportPlain(Id::RecipeNameEmpty, kError, action); }
void Observer::RecipeNameExists(const std::string& name, Action action)
{
    ReportText(Id::RecipeNameExists, kError, name, action);
}
void Observer::ScriptError(const std::string& script, Action action)
{
    ReportText(Id::ScriptError, kError, script, action);
}
void Observer::FileStructureMismatch(const std::string& path, Action action)
{
    ReportText(Id::FileStructureMismatch, kError, path, action);
}
void Observer::NoAuthorization(const std::string& what, Action action)
{
    ReportText(Id::NoAuthorization, kError, what, action);
}
void Observer::CommunicationDisturbed(const std::string& text, Action action)
{
    ReportText(Id::CommunicationDisturbed, kError, text, action);
}
// Unlike ErrorWithCode this takes the error as a string, so a numeric code has to be turned into
// text by the caller.
void Observer::AccessFailed(const std::string& what, const std::string& error, Action action)
{
    ReportTwoTexts(Id::AccessFailed, kError, what, error, action);
}
// The figure is passed on without conversion; the unit has to come from the stored text.
void Observer::DiskSpaceLow(uint32_t freeKiloBytes, Action action)
{
    ReportNumber(Id::DiskSpaceLow, kError, freeKiloBytes, action);
}
void Observer::InvalidPath(const std::string& path, Action action)
{
    ReportText(Id::InvalidPath, kError, path, action);
}
void Observer::PrinterNotReady(Action action) { ReportPlain(Id::PrinterNotReady, kError, action); }
void Observer::PrinterBusy(Action action) { ReportPlain(Id::PrinterBusy, kError, action); }
void Observer::PrinterNotDetected(const std::string& printer, Action action)
{
    ReportText(Id::PrinterNotDetected, kError, printer, action);
}

// User management errors.
void Observer::AuthenticationFailed(Action action) { ReportPlain(Id::AuthenticationFailed, kError, action); }
void Observer::UserNameEmpty(Action action) { ReportPlain(Id::UserNameEmpty, kError, action); }
void Observer::PasswordEmpty(Action action) { ReportPlain(Id::PasswordEmpty, kError, action); }
void Observer::NoGroupSelected(Action action) { ReportPlain(Id::NoGroupSelected, kError, action); }
void Observer::PasswordExpired(Action action) { ReportPlain(Id::PasswordExpired, kError, action); }
void Observer::AccountLocked(Action action) { ReportPlain(Id::AccountLocked, kError, action); }
void Observer::UserLimitReached(Action action) { ReportPlain(Id::UserLimitReached, kError, action); }
void Observer::GroupNotFound(const std::string& group, Action action)
{
    ReportText(Id::GroupNotFound, kError, group, action);
}
void Observer::UserNotFound(const std::string& user, Action action)
{
    ReportText(Id::UserNotFound, kError, user, action);
}
void Observer::UserExists(const std::string& user, Action action) { ReportText(Id::UserExists, kError, user, action); }
void Observer::PasswordUnchanged(Action action) { ReportPlain(Id::PasswordUnchanged, kError, action); }
void Observer::PasswordInHistory(Action action) { ReportPlain(Id::PasswordInHistory, kError, action); }
void Observer::PasswordMismatch(Action action) { ReportPlain(Id::PasswordMismatch, kError, action); }
void Observer::NoActiveUser(Action action) { ReportPlain(Id::NoActiveUser, kError, action); }
void Observer::UserLocked(const std::string& user, Action action) { ReportText(Id::UserLocked, kError, user, action); }
void Observer::PasswordTooShort(uint16_t minimumLength, Action action)
{
    ReportNumber(Id::PasswordTooShort, kError, minimumLength, action);
}
void Observer::CannotLockActiveUser(Action action) { ReportPlain(Id::CannotLockActiveUser, kError, action); }
void Observer::CannotDeleteActiveUser(Action action) { ReportPlain(Id::CannotDeleteActiveUser, kError, action); }
void Observer::NoPermissionCreateUserInGroup(const std::string& group, Action action)
{
    ReportText(Id::NoPermissionCreateUserInGroup, kError, group, action);
}
// The only permission message with two arguments: user for "%1", group for "%2".
void Observer::NoPermissionDeleteUserInGroup(const std::string& user, const std::string& group, Action action)
{
    ReportTwoTexts(Id::NoPermissionDeleteUserInGroup, kError, user, group, action);
}
void Observer::NoPermissionChangePassword(const std::string& user, Action action)
{
    ReportText(Id::NoPermissionChangePassword, kError, user, action);
}
void Observer::NoPermissionChangeGroup(const std::string& user, Action action)
{
    ReportText(Id::NoPermissionChangeGroup, kError, user, action);
}
void Observer::NoPermissionModifyGroup(const std::string& group, Action action)
{
    ReportText(Id::NoPermissionModifyGroup, kError, group, action);
}
void Observer::NoPermissionLockUser(const std::string& user, Action action)
{
    ReportText(Id::NoPermissionLockUser, kError, user, action);
}
void Observer::NoPermissionUnlockUser(const std::string& user, Action action)
{
    ReportText(Id::NoPermissionUnlockUser, kError, user, action);
}
// From here on the permission messages name no user or group and go out through ReportPlain.
void Observer::NoPermissionCreateUsers(Action action) { ReportPlain(Id::NoPermissionCreateUsers, kError, action); }
void Observer::NoPermissionDeleteUsers(Action action) { ReportPlain(Id::NoPermissionDeleteUsers, kError, action); }
void Observer::NoPermissionChangePasswords(Action action)
{
    ReportPlain(Id::NoPermissionChangePasswords, kError, action);
}
void Observer::NoPermissionChangeGroupAffiliations(Action action)
{
    ReportPlain(Id::NoPermissionChangeGroupAffiliations, kError, action);
}
void Observer::NoPermissionLockUnlockUsers(Action action)
{
    ReportPlain(Id::NoPermissionLockUnlockUsers, kError, action);
}

} // namespace SystemMessage
