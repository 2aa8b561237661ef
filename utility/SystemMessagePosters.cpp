/*
 * Gives callers a plain function for raising a system message, so they need no knowledge of
 * observers or lambdas. Each function makes a single call to Dispatcher::Post and keeps no state,
 * so none depends on another or on an order of calls. Where the caller chooses an action, it
 * travels to the observers inside the lambda and to the dispatcher as the second argument. The
 * remaining functions pass Action::None and call an observer method that has no action parameter.
 * TextTable uses three of these functions to report trouble while loading texts.
 */
#include "utility/SystemMessagePosters.h"

#include "utility/SystemMessageDispatcher.h"

// Every poster copies its arguments into a call of the observer method of its message and hands
// that call to the dispatcher, which runs it on each observer and then applies the action. The
// copies keep an observer that re-posts or changes the caller's strings from affecting the others.

namespace SystemMessage {

void PostInfo(const std::string& text)
{
    // The lambda is not mutable, so the captured string is const inside it: one observer cannot
    // move the text away and leave the next with an empty one.
    Dispatcher::Post([text](Observer& observer) { observer.Info(text); },
                     Action::None);
}

// The built-in text of Error is a bare %1, as for Info, so the caller supplies the whole sentence.
// What sets the two apart is the action that goes with an error.
void PostError(const std::string& text, Action action)
{
    // The same action must appear in the capture and after the lambda. Changing just one of them
    // would show the observers a different action from the one the dispatcher receives.
    Dispatcher::Post([text, action](Observer& observer) { observer.Error(text, action); },
                     action);
}

// The argument need not be a bare path: TextTable passes the text its XML document supplies for
// the file that failed to load.
void PostFileNotReadable(const std::string& path, Action action)
{
    Dispatcher::Post([path, action](Observer& observer) { observer.FileNotReadable(path, action); },
                     action);
}

// The number comes first because the built-in text has it as %1 and the path as %2: 12 and
// "texts.xml" belong to "text number <12> from file 'texts.xml'".
void PostTextNumberNotReadable(uint32_t number, const std::string& path, Action action)
{
    Dispatcher::Post([number, path, action](Observer& observer) { observer.TextNumberNotReadable(number, path, action); },
                     action);
}

// The text lands inside the parentheses of "No matching file found (%1) !", so a short fragment
// reads better than a sentence.
void PostNoMatchingFile(const std::string& text, Action action)
{
    Dispatcher::Post([text, action](Observer& observer) { observer.NoMatchingFile(text, action); },
                     action);
}

void PostOutOfMemory(const std::string& function, Action action)
{
    Dispatcher::Post([function, action](Observer& observer) { observer.OutOfMemory(function, action); },
                     action);
}

// TextTable::LoadTexts posts this for any entry count other than MessageCount, so one entry too
// many leads here just as one too few does.
void PostTextsMissing(const std::string& path, Action action)
{
    Dispatcher::Post([path, action](Observer& observer) { observer.TextsMissing(path, action); },
                     action);
}

// Both strings have the same type, so the compiler accepts them swapped. What was accessed must
// come first and the error second, to fit "Accessing '%1' failed with error '%2' !".
void PostAccessFailed(const std::string& what, const std::string& error, Action action)
{
    Dispatcher::Post([what, error, action](Observer& observer) { observer.AccessFailed(what, error, action); },
                     action);
}

void PostFunctionNotSupported(const std::string& function, Action action)
{
    Dispatcher::Post([function, action](Observer& observer) { observer.FunctionNotSupported(function, action); },
                     action);
}

// With no text to copy, the lambda holds just the action, and the wording comes entirely from the
// message's table entry. The other posters that take an action alone work the same way.
void PostTouchDefect(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.TouchDefect(action); },
                     action);
}

// Counterpart of PostFileNotReadable for output: its text covers both failing to create the file
// and failing to write to it.
void PostFileNotWritable(const std::string& path, Action action)
{
    Dispatcher::Post([path, action](Observer& observer) { observer.FileNotWritable(path, action); },
                     action);
}

void PostInvalidFileHeader(const std::string& text, Action action)
{
    Dispatcher::Post([text, action](Observer& observer) { observer.InvalidFileHeader(text, action); },
                     action);
}

// The id is 16 bits wide, so a larger integer is cut down before it gets here: 65537 would be
// reported as recipe 1.
void PostRecipeNotFound(uint16_t recipeId, Action action)
{
    Dispatcher::Post([recipeId, action](Observer& observer) { observer.RecipeNotFound(recipeId, action); },
                     action);
}

void PostRecipeNameEmpty(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.RecipeNameEmpty(action); },
                     action);
}

// Carries the clashing name so the user can see which one is taken. PostRecipeNameEmpty has no
// such argument, since there is no name to show.
void PostRecipeNameExists(const std::string& name, Action action)
{
    Dispatcher::Post([name, action](Observer& observer) { observer.RecipeNameExists(name, action); },
                     action);
}

// The function belongs to %1 and the reason to the parentheses around %2. Both are strings, so a
// swapped call compiles and merely reads wrongly.
void PostFunctionFailed(const std::string& function, const std::string& reason, Action action)
{
    Dispatcher::Post([function, reason, action](Observer& observer) { observer.FunctionFailed(function, reason, action); },
                     action);
}

void PostScriptError(const std::string& script, Action action)
{
    Dispatcher::Post([script, action](Observer& observer) { observer.ScriptError(script, action); },
                     action);
}

void PostCommunicationDisturbed(const std::string& text, Action action)
{
    Dispatcher::Post([text, action](Observer& observer) { observer.CommunicationDisturbed(text, action); },
                     action);
}

// The value is in kilobytes, and the built-in text adds the unit itself. A caller that has 5242880
// bytes free passes 5120.
void PostDiskSpaceLow(uint32_t freeKiloBytes, Action action)
{
    Dispatcher::Post([freeKiloBytes, action](Observer& observer) { observer.DiskSpaceLow(freeKiloBytes, action); },
                     action);
}

void PostInvalidPath(const std::string& path, Action action)
{
    Dispatcher::Post([path, action](Observer& observer) { observer.InvalidPath(path, action); },
                     action);
}

void PostPrinterNotReady(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PrinterNotReady(action); },
                     action);
}

void PostPrinterBusy(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PrinterBusy(action); },
                     action);
}

// Names the printer, unlike PostPrinterNotReady and PostPrinterBusy, whose texts have no
// placeholder for one.
void PostPrinterNotDetected(const std::string& printer, Action action)
{
    Dispatcher::Post([printer, action](Observer& observer) { observer.PrinterNotDetected(printer, action); },
                     action);
}

// The built-in text is "%1 (%2)", so the text "Pump fault" with code 7 corresponds to "Pump fault
// (7)". The caller's text therefore needs neither the code nor brackets of its own.
void PostErrorWithCode(const std::string& text, uint32_t code, Action action)
{
    Dispatcher::Post([text, code, action](Observer& observer) { observer.ErrorWithCode(text, code, action); },
                     action);
}

// Takes no user name, and the built-in text leaves open whether the name or the password was
// wrong.
void PostAuthenticationFailed(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.AuthenticationFailed(action); },
                     action);
}

void PostUserNameEmpty(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.UserNameEmpty(action); },
                     action);
}

void PostPasswordEmpty(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PasswordEmpty(action); },
                     action);
}

void PostNoGroupSelected(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoGroupSelected(action); },
                     action);
}

void PostPasswordExpired(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PasswordExpired(action); },
                     action);
}

// Says that too many failed logins have locked the account, without naming it. PostUserLocked
// reports a named user as locked and gives no cause.
void PostAccountLocked(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.AccountLocked(action); },
                     action);
}

void PostUserLimitReached(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.UserLimitReached(action); },
                     action);
}

void PostGroupNotFound(const std::string& group, Action action)
{
    Dispatcher::Post([group, action](Observer& observer) { observer.GroupNotFound(group, action); },
                     action);
}

void PostUserNotFound(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.UserNotFound(user, action); },
                     action);
}

void PostUserExists(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.UserExists(user, action); },
                     action);
}

// A refusal, not a result: the new password equals the current one. PostPasswordInHistory covers a
// match with an earlier password, and PostPasswordChanged confirms success.
void PostPasswordUnchanged(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PasswordUnchanged(action); },
                     action);
}

void PostPasswordInHistory(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PasswordInHistory(action); },
                     action);
}

void PostPasswordMismatch(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.PasswordMismatch(action); },
                     action);
}

void PostNoActiveUser(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoActiveUser(action); },
                     action);
}

void PostUserLocked(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.UserLocked(user, action); },
                     action);
}

// Expects the required minimum, not the length that was typed: 8 corresponds to "Type at least 8
// characters".
void PostPasswordTooShort(uint16_t minimumLength, Action action)
{
    Dispatcher::Post([minimumLength, action](Observer& observer) { observer.PasswordTooShort(minimumLength, action); },
                     action);
}

void PostCannotLockActiveUser(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.CannotLockActiveUser(action); },
                     action);
}

void PostCannotDeleteActiveUser(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.CannotDeleteActiveUser(action); },
                     action);
}

// Refusal limited to one group, which the message names. PostNoPermissionCreateUsers is the form
// for the whole device and names nobody.
void PostNoPermissionCreateUserInGroup(const std::string& group, Action action)
{
    Dispatcher::Post([group, action](Observer& observer) { observer.NoPermissionCreateUserInGroup(group, action); },
                     action);
}

// User first, then group, as in "delete user '%1' in group '%2'". With two strings the compiler
// does not notice a reversed call.
void PostNoPermissionDeleteUserInGroup(const std::string& user, const std::string& group, Action action)
{
    Dispatcher::Post([user, group, action](Observer& observer) { observer.NoPermissionDeleteUserInGroup(user, group, action); },
                     action);
}

void PostNoPermissionChangePassword(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.NoPermissionChangePassword(user, action); },
                     action);
}

// The argument is the user whose group was to change, not a group. PostNoPermissionModifyGroup is
// the one that takes a group, for changes to the group itself.
void PostNoPermissionChangeGroup(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.NoPermissionChangeGroup(user, action); },
                     action);
}

void PostNoPermissionModifyGroup(const std::string& group, Action action)
{
    Dispatcher::Post([group, action](Observer& observer) { observer.NoPermissionModifyGroup(group, action); },
                     action);
}

void PostNoPermissionLockUser(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.NoPermissionLockUser(user, action); },
                     action);
}

void PostNoPermissionUnlockUser(const std::string& user, Action action)
{
    Dispatcher::Post([user, action](Observer& observer) { observer.NoPermissionUnlockUser(user, action); },
                     action);
}

void PostNoPermissionCreateUsers(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoPermissionCreateUsers(action); },
                     action);
}

void PostNoPermissionDeleteUsers(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoPermissionDeleteUsers(action); },
                     action);
}

void PostNoPermissionChangePasswords(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoPermissionChangePasswords(action); },
                     action);
}

void PostNoPermissionChangeGroupAffiliations(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoPermissionChangeGroupAffiliations(action); },
                     action);
}

// One message covers both directions, while the refusals for a single user are split into
// PostNoPermissionLockUser and PostNoPermissionUnlockUser.
void PostNoPermissionLockUnlockUsers(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.NoPermissionLockUnlockUsers(action); },
                     action);
}

// First of six confirmations of a completed change. They offer no action to choose, so they must
// be posted after the change has succeeded, as their texts say "Successfully".
void PostUserCreated(const std::string& user)
{
    Dispatcher::Post([user](Observer& observer) { observer.UserCreated(user); },
                     Action::None);
}

void PostUserDeleted(const std::string& user)
{
    Dispatcher::Post([user](Observer& observer) { observer.UserDeleted(user); },
                     Action::None);
}

// Confirms that locking has just succeeded. PostUserLocked, by contrast, states that a user is
// locked and carries an action.
void PostUserLockDone(const std::string& user)
{
    Dispatcher::Post([user](Observer& observer) { observer.UserLockDone(user); },
                     Action::None);
}

void PostUserUnlockDone(const std::string& user)
{
    Dispatcher::Post([user](Observer& observer) { observer.UserUnlockDone(user); },
                     Action::None);
}

void PostPasswordChanged(const std::string& user)
{
    Dispatcher::Post([user](Observer& observer) { observer.PasswordChanged(user); },
                     Action::None);
}

// Takes the user who was moved, although the name speaks of a group; the new group is not part of
// the message.
void PostGroupChanged(const std::string& user)
{
    Dispatcher::Post([user](Observer& observer) { observer.GroupChanged(user); },
                     Action::None);
}

void PostGraphBlockRunning(Action action)
{
    Dispatcher::Post([action](Observer& observer) { observer.GraphBlockRunning(action); },
                     action);
}

// Passes Action::None although it is no confirmation, so a caller that needs something done about
// the update has to start it separately.
void PostUpdateRequired(const std::string& text)
{
    Dispatcher::Post([text](Observer& observer) { observer.UpdateRequired(text); },
                     Action::None);
}

} // namespace SystemMessage
