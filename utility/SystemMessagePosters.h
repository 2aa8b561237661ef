/*
 * Declares the functions through which other code raises system messages, free of any dependency
 * on the dispatcher's header. A signature lists the values for the message's placeholders from
 * left to right, %1 before %2, followed by the action where the caller may choose one. The
 * functions share no state and can be called in any order.
 */
#pragma once
// One poster per system message. Each delivers the message to every registered observer on the
// calling thread and then applies the action (see SystemMessage::Dispatcher). Text arguments are
// UTF-8; numbers are written into the text as unsigned decimal.
//
// Information messages and UpdateRequired always post with Action::None. Messages 4
// (EntryScreenNotFound), 18 (FileStructureMismatch) and 19 (NoAuthorization) have no poster.

#include "utility/SystemMessageTypes.h"

#include <cstdint>
#include <string>

namespace SystemMessage {

void PostInfo(const std::string& text);
// The action has no default value, so a caller must state it even when nothing is to follow;
// TextTable passes Action::None for its load errors.
void PostError(const std::string& text, Action action);
void PostFileNotReadable(const std::string& path, Action action);
// Swapping number and path does not compile. The posters that take two strings have no such
// protection, so check their argument order by hand.
void PostTextNumberNotReadable(uint32_t number, const std::string& path, Action action);
void PostNoMatchingFile(const std::string& text, Action action);
void PostOutOfMemory(const std::string& function, Action action);
void PostTextsMissing(const std::string& path, Action action);
void PostAccessFailed(const std::string& what, const std::string& error, Action action);
void PostFunctionNotSupported(const std::string& function, Action action);
void PostTouchDefect(Action action);
void PostFileNotWritable(const std::string& path, Action action);
void PostInvalidFileHeader(const std::string& text, Action action);
void PostRecipeNotFound(uint16_t recipeId, Action action);
void PostRecipeNameEmpty(Action action);
void PostRecipeNameExists(const std::string& name, Action action);
void PostFunctionFailed(const std::string& function, const std::string& reason, Action action);
void PostScriptError(const std::string& script, Action action);
void PostCommunicationDisturbed(const std::string& text, Action action);
void PostDiskSpaceLow(uint32_t freeKiloBytes, Action action);
void PostInvalidPath(const std::string& path, Action action);
void PostPrinterNotReady(Action action);
void PostPrinterBusy(Action action);
void PostPrinterNotDetected(const std::string& printer, Action action);
// The code is unsigned: a caller's -1 arrives as 4294967295, so convert negative error codes into
// text first if the sign matters.
void PostErrorWithCode(const std::string& text, uint32_t code, Action action);

void PostAuthenticationFailed(Action action);
void PostUserNameEmpty(Action action);
void PostPasswordEmpty(Action action);
void PostNoGroupSelected(Action action);
void PostPasswordExpired(Action action);
void PostAccountLocked(Action action);
void PostUserLimitReached(Action action);
void PostGroupNotFound(const std::string& group, Action action);
void PostUserNotFound(const std::string& user, Action action);
void PostUserExists(const std::string& user, Action action);
void PostPasswordUnchanged(Action action);
void PostPasswordInHistory(Action action);
void PostPasswordMismatch(Action action);
void PostNoActiveUser(Action action);
void PostUserLocked(const std::string& user, Action action);
// The limit is 16 bits wide and holds 0 to 65535.
void PostPasswordTooShort(uint16_t minimumLength, Action action);
void PostCannotLockActiveUser(Action action);
void PostCannotDeleteActiveUser(Action action);
void PostNoPermissionCreateUserInGroup(const std::string& group, Action action);
void PostNoPermissionDeleteUserInGroup(const std::string& user, const std::string& group, Action action);
void PostNoPermissionChangePassword(const std::string& user, Action action);
void PostNoPermissionChangeGroup(const std::string& user, Action action);
void PostNoPermissionModifyGroup(const std::string& group, Action action);
void PostNoPermissionLockUser(const std::string& user, Action action);
void PostNoPermissionUnlockUser(const std::string& user, Action action);
void PostNoPermissionCreateUsers(Action action);
void PostNoPermissionDeleteUsers(Action action);
void PostNoPermissionChangePasswords(Action action);
void PostNoPermissionChangeGroupAffiliations(Action action);
void PostNoPermissionLockUnlockUsers(Action action);
// From here to PostGroupChanged the argument is the affected user, and passing an Action is a
// compile error.
void PostUserCreated(const std::string& user);
void PostUserDeleted(const std::string& user);
void PostUserLockDone(const std::string& user);
void PostUserUnlockDone(const std::string& user);
void PostPasswordChanged(const std::string& user);
void PostGroupChanged(const std::string& user);

// Refuses a file load while a GraphBlock runs; the built-in text asks the user to stop it first.
void PostGraphBlockRunning(Action action);
void PostUpdateRequired(const std::string& text);

} // namespace SystemMessage
