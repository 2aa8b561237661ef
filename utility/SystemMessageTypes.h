#pragma once
// The small vocabulary every system message carries: its id, its level and what the poster
// wants to happen once every observer has seen it.

#include <cstdint>

namespace SystemMessage {

// Severity of a message. It belongs to the message id, never to the call.
enum class Level : uint32_t {
    Information = 0,
    Warning = 1,
    Error = 2,
};

// What happens after all observers ran. Any value other than None and Terminate acts like
// ShutDown, so a stray number can never be silently ignored.
enum class Action : uint32_t {
    None = 0,       // nothing, the poster returns
    ShutDown = 1,   // ShutDownError without text is thrown in the posting thread
    Terminate = 2,  // the fatal handler runs, or the process ends with exit code 1000
};

// Exit code of a process ended by a message with Action::Terminate.
inline constexpr int TerminateExitCode = 1000;

// Number of entries of the message text table; ids run from 0 to MessageCount - 1.
inline constexpr uint32_t MessageCount = 68;

// The message ids. An id is the index into the text table and is stored in the alarm history.
namespace Id {
inline constexpr uint32_t Info = 0;
inline constexpr uint32_t Error = 1;
inline constexpr uint32_t FileNotReadable = 2;
inline constexpr uint32_t TextNumberNotReadable = 3;
inline constexpr uint32_t EntryScreenNotFound = 4;
inline constexpr uint32_t NoMatchingFile = 5;
inline constexpr uint32_t OutOfMemory = 6;
inline constexpr uint32_t TextsMissing = 7;
inline constexpr uint32_t AccessFailed = 8;
inline constexpr uint32_t FunctionNotSupported = 9;
inline constexpr uint32_t TouchDefect = 10;
inline constexpr uint32_t FileNotWritable = 11;
inline constexpr uint32_t InvalidFileHeader = 12;
inline constexpr uint32_t RecipeNotFound = 13;
inline constexpr uint32_t RecipeNameEmpty = 14;
inline constexpr uint32_t RecipeNameExists = 15;
inline constexpr uint32_t FunctionFailed = 16;
inline constexpr uint32_t ScriptError = 17;
inline constexpr uint32_t FileStructureMismatch = 18;
inline constexpr uint32_t NoAuthorization = 19;
inline constexpr uint32_t CommunicationDisturbed = 20;
inline constexpr uint32_t DiskSpaceLow = 21;
inline constexpr uint32_t InvalidPath = 22;
inline constexpr uint32_t PrinterNotReady = 23;
inline constexpr uint32_t PrinterBusy = 24;
inline constexpr uint32_t PrinterNotDetected = 28;
inline constexpr uint32_t ErrorWithCode = 29;
inline constexpr uint32_t AuthenticationFailed = 30;
inline constexpr uint32_t UserNameEmpty = 31;
inline constexpr uint32_t PasswordEmpty = 32;
inline constexpr uint32_t NoGroupSelected = 33;
inline constexpr uint32_t PasswordExpired = 34;
inline constexpr uint32_t AccountLocked = 35;
inline constexpr uint32_t UserLimitReached = 36;
inline constexpr uint32_t GroupNotFound = 37;
inline constexpr uint32_t UserNotFound = 38;
inline constexpr uint32_t UserExists = 39;
inline constexpr uint32_t PasswordUnchanged = 40;
inline constexpr uint32_t PasswordInHistory = 41;
inline constexpr uint32_t PasswordMismatch = 42;
inline constexpr uint32_t NoActiveUser = 43;
inline constexpr uint32_t UserLocked = 44;
inline constexpr uint32_t PasswordTooShort = 45;
inline constexpr uint32_t CannotLockActiveUser = 46;
inline constexpr uint32_t CannotDeleteActiveUser = 47;
inline constexpr uint32_t NoPermissionCreateUserInGroup = 48;
inline constexpr uint32_t NoPermissionDeleteUserInGroup = 49;
inline constexpr uint32_t NoPermissionChangePassword = 50;
inline constexpr uint32_t NoPermissionChangeGroup = 51;
inline constexpr uint32_t NoPermissionModifyGroup = 52;
inline constexpr uint32_t NoPermissionLockUser = 53;
inline constexpr uint32_t NoPermissionUnlockUser = 54;
inline constexpr uint32_t NoPermissionCreateUsers = 55;
inline constexpr uint32_t NoPermissionDeleteUsers = 56;
inline constexpr uint32_t NoPermissionChangePasswords = 57;
inline constexpr uint32_t NoPermissionChangeGroupAffiliations = 58;
inline constexpr uint32_t NoPermissionLockUnlockUsers = 59;
inline constexpr uint32_t UserCreated = 60;
inline constexpr uint32_t UserDeleted = 61;
inline constexpr uint32_t UserLockDone = 62;
inline constexpr uint32_t UserUnlockDone = 63;
inline constexpr uint32_t PasswordChanged = 64;
inline constexpr uint32_t GroupChanged = 65;
inline constexpr uint32_t GraphBlockRunning = 66;
inline constexpr uint32_t UpdateRequired = 67;
} // namespace Id

} // namespace SystemMessage
