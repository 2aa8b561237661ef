/*
 * Keeps the text of each system message by id, starting from built-in English and replaceable from
 * XML files. LoadTexts collects entries in a scratch table, first from the primary file and then
 * from an optional secondary one, and copies them into the live table only if the primary file was
 * read to the end with the expected number of entries. Load problems are reported through the
 * posters, before the table lock is taken for the update. The live table is shared between
 * threads, so each access to it holds m_lock, whereas the built-in table never changes once built
 * and is read without it.
 */
#include "utility/SystemMessageTextTable.h"

#include "utility/SystemMessagePosters.h"
#include "utility/SystemMessageTypes.h"
#include "utility/XmlConfigReader.h"
#include "utility/Exceptions.h"

#include <array>
#include <utility>

namespace SystemMessage {

namespace {

// Pairs a text with its id, so the order of the list below does not matter; the id alone decides
// the slot.
struct BuiltIn {
    uint32_t id;
    // Points to a string literal, which lives as long as the program, so nothing has to free it.
    const char* text;
};

// The built-in English texts, word for word. Ids 25 to 27 have no message and stay empty.
constexpr BuiltIn kBuiltInTexts[] = {
    {Id::Info, "%1"},
    {Id::Error, "%1"},
    {Id::FileNotReadable, "Can't find or read from file '%1' !"},
    {Id::TextNumberNotReadable, "Can't read from text number <%1!d!> from file '%2' !"},
    {Id::EntryScreenNotFound, "Project entry screen (%1) not found !"},
    {Id::NoMatchingFile, "No matching file found (%1) !"},
    {Id::OutOfMemory, "No more memory available for function %1 !"},
    {Id::TextsMissing, "Some texts in textfile '%1' are missing !"},
    {Id::AccessFailed, "Accessing '%1' failed with error '%2' !"},
    {Id::FunctionNotSupported, "The function < %1 > is not supported !"},
    {Id::TouchDefect, "Touch is dirty or defect !"},
    {Id::FileNotWritable, "Can't create or write to file '%1' !"},
    {Id::InvalidFileHeader, "Header information in file is invalid (%1) !"},
    {Id::RecipeNotFound, "Recipe with id < %1 > not found"},
    {Id::RecipeNameEmpty, "Can't save recipe with empty name !"},
    {Id::RecipeNameExists, "The recipe name '%1' already exist ! Choose another name."},
    {Id::FunctionFailed, "Execution of function %1 has failed (%2) !"},
    {Id::ScriptError, "Error in script '%1' !"},
    {Id::FileStructureMismatch, "Can't read from file '%1' - structure mismatch!"},
    {Id::NoAuthorization, "No user authorization for '%1' !"},
    {Id::CommunicationDisturbed, "Communication disturbed: '%1' !"},
    {Id::DiskSpaceLow, "Not enough Diskspace available (%1 kB)"},
    {Id::InvalidPath, "Protected or invalid path defined (%1) !"},
    {Id::PrinterNotReady, "Printer not ready !"},
    {Id::PrinterBusy, "Printer busy !"},
    {Id::PrinterNotDetected, "Printer < %1 > not detected !"},
    {Id::ErrorWithCode, "%1 (%2)"},
    {Id::AuthenticationFailed, "Authentication failed: Username and/or password wrong"},
    {Id::UserNameEmpty, "Username is empty"},
    {Id::PasswordEmpty, "Password is empty"},
    {Id::NoGroupSelected, "No group selected"},
    {Id::PasswordExpired, "Your password has expired and must be changed"},
    {Id::AccountLocked, "Too many failed login attempts, the account is locked"},
    {Id::UserLimitReached, "Cannot create user: Number of users has reached the maximum"},
    {Id::GroupNotFound, "Group '%1' does not exist"},
    {Id::UserNotFound, "User '%1' does not exist"},
    {Id::UserExists, "User '%1' already exists"},
    {Id::PasswordUnchanged, "New Password must differ from current one"},
    {Id::PasswordInHistory, "New Password already used in history"},
    {Id::PasswordMismatch, "Cannot confirm new password: not matching"},
    {Id::NoActiveUser, "No active user present. Please login to perform action"},
    {Id::UserLocked, "User '%1' is locked"},
    {Id::PasswordTooShort, "Password is too short. Type at least %1 characters"},
    {Id::CannotLockActiveUser, "Cannot lock active user"},
    {Id::CannotDeleteActiveUser, "Cannot delete active user"},
    {Id::NoPermissionCreateUserInGroup, "No permission to create user in group '%1'"},
    {Id::NoPermissionDeleteUserInGroup, "No permission to delete user '%1' in group '%2'"},
    {Id::NoPermissionChangePassword, "No permission to change password of user '%1'"},
    {Id::NoPermissionChangeGroup, "No permission to change group of user '%1'"},
    {Id::NoPermissionModifyGroup, "No permission to modify group '%1'"},
    {Id::NoPermissionLockUser, "No permission to lock user '%1'"},
    {Id::NoPermissionUnlockUser, "No permission to unlock user '%1'"},
    {Id::NoPermissionCreateUsers, "No permission to create users on this device"},
    {Id::NoPermissionDeleteUsers, "No permission to delete users on this device"},
    {Id::NoPermissionChangePasswords, "No permission to change passwords"},
    {Id::NoPermissionChangeGroupAffiliations, "No permission to change group affiliations"},
    {Id::NoPermissionLockUnlockUsers, "No permission to lock/unlock users"},
    {Id::UserCreated, "Successfully created user '%1'"},
    {Id::UserDeleted, "Successfully deleted user '%1'"},
    {Id::UserLockDone, "Successfully locked user '%1'"},
    {Id::UserUnlockDone, "Successfully unlocked user '%1'"},
    {Id::PasswordChanged, "Successfully changed password of user '%1'"},
    {Id::GroupChanged, "Successfully changed group of user '%1'"},
    {Id::GraphBlockRunning, "GraphBlock is running. Please stop to perform file loading."},
    {Id::UpdateRequired, "Update required: '%1'"},
};

// Built once, on the first call; C++ makes other threads wait for the initialisation of a local
// static. The returned reference can therefore be used without a lock.
const std::array<std::string, MessageCount>& BuiltInTable()
{
    static const std::array<std::string, MessageCount> table = [] {
        std::array<std::string, MessageCount> texts;
        for (const auto& entry : kBuiltInTexts) {
            // at() throws std::out_of_range for an id of MessageCount or more, so a new message
            // needs MessageCount raised along with its entry. Slots without an entry keep their
            // empty string.
            texts.at(entry.id) = entry.text;
        }
        return texts;
    }();
    return table;
}

} // namespace

TextTable::TextTable()
{
    FillDefaults();
}

// Unlike GetText, an unknown id yields an empty string instead of an exception, and loaded texts
// are ignored. Both possible results are statics, so returning a reference is fine.
const std::string& TextTable::BuiltInText(uint32_t id)
{
    static const std::string empty;
    return id < MessageCount ? BuiltInTable()[id] : empty;
}

// Sets the table to exactly MessageCount entries and discards loaded texts. The constructor runs
// it, so the bounds checks elsewhere already have a full table to test against.
void TextTable::FillDefaults()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto& builtIn = BuiltInTable();
    m_texts.assign(builtIn.begin(), builtIn.end());
}

// Returns a copy, because another thread may replace the entry as soon as the lock is released. An
// id past the end throws TableIndexOutOfRange.
std::string TextTable::GetText(uint32_t id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (id >= m_texts.size()) {
        throw TableIndexOutOfRange();
    }
    return m_texts[id];
}

uint32_t TextTable::GetTextCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<uint32_t>(m_texts.size());
}

// Replaces an entry but never adds one: an id past the end returns false and the text is dropped.
// The text is stored as given, without the number prefix that loaded texts carry.
bool TextTable::SetText(uint32_t id, std::string text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (id >= m_texts.size()) {
        return false;
    }
    m_texts[id] = std::move(text);
    return true;
}

namespace {

constexpr unsigned kSystemSection = 3;

// Entry 5 with the text "Printer busy" becomes "<5> Printer busy". Even an empty text gives "<5>
// ", so an empty scratch slot can only mean that the number was not read.
std::string LoadedText(uint32_t number, const std::string& text)
{
    return "<" + std::to_string(number) + "> " + text;
}

// Reads the entries of the system section into the scratch up to the section's end (true), or
// posts the first entry that cannot be read (false). `count`, when given, counts every entry
// read, stored or not.
bool ReadSystemEntries(KTN::Utility::XmlConfigReader& reader, const std::string& path,
                       std::vector<std::string>& scratch, uint32_t* count)
{
    // Declared outside the loop so the error post can name an entry. If the reader fails without
    // setting it, the post shows the previous entry's number, or 0 at the start.
    uint32_t number = 0;
    std::string text;
    for (;;) {
        bool sectionEnded = false;
        const bool read = reader.ReadTypedValue(kSystemSection, number, text, sectionEnded);
        // Tested before the read result, so reaching the end of the section counts as success
        // whatever the reader returned with it.
        if (sectionEnded) {
            return true;
        }
        if (!read) {
            PostTextNumberNotReadable(number, path, Action::None);
            return false;
        }
        if (number < scratch.size()) {
            // A repeated number overwrites the earlier text. This is also how the secondary file,
            // read later into the same scratch, takes precedence over the primary one.
            scratch[number] = LoadedText(number, text);
        }
        if (count != nullptr) {
            ++*count;
        }
    }
}

} // namespace

// Entry numbers of 68 and more have no message: they are counted (so a file listing them is
// still "incomplete") but never stored, so a wild number cannot grow or index the scratch.
bool TextTable::ReadPrimaryFile(const std::string& path, Scratch& scratch, uint32_t& count)
{
    KTN::Utility::XmlDocument document;
    if (!document.Load(path)) {
        PostFileNotReadable(document.UnreadableFileText(), Action::None);
        return false;
    }
    uint16_t major = 0;
    uint16_t minor = 0;
    // Without a readable version the primary file is rejected before any entry is read, so the
    // scratch and the count stay untouched.
    if (!document.ReadFileVersion(major, minor)) {
        return false;
    }
    return ReadSystemEntries(document.Reader(), path, scratch, &count);
}

// Returns nothing, since this file cannot stop the load. If an entry fails midway, those read
// before it stay in the scratch and can still be published.
void TextTable::ReadSecondaryFile(const std::string& path, Scratch& scratch)
{
    KTN::Utility::XmlDocument document;
    if (!document.Load(path)) {
        PostFileNotReadable(document.UnreadableFileText(), Action::None);
        return;
    }
    ReadSystemEntries(document.Reader(), path, scratch, nullptr);
}

void TextTable::LoadTexts(const std::string& primaryPath, const std::string& secondaryPath)
{
    // Files are read without the table lock; readers keep seeing the previous language meanwhile.
    Scratch scratch(MessageCount);
    uint32_t count = 0;
    const bool primaryRead = ReadPrimaryFile(primaryPath, scratch, count);
    // An empty path means there is no secondary file. Otherwise it is read even after the primary
    // file failed, so its own errors are still posted.
    if (!secondaryPath.empty()) {
        ReadSecondaryFile(secondaryPath, scratch);
    }
    if (!primaryRead) {
        return;
    }
    // The count must be exactly 68, including entries for ids 25 to 27, which have no built-in
    // text. Secondary entries are not counted, so they cannot make up for a short primary file.
    if (count != MessageCount) {
        PostTextsMissing(primaryPath, Action::None);
        return;
    }
    // Held across the whole loop so that no GetText call sees a mix of two languages. SetText
    // locks again on the same thread, which works only because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (uint32_t id = 0; id < scratch.size(); ++id) {
        // A number that was not read keeps its current text, which may come from an earlier load
        // rather than from the built-in table.
        if (!scratch[id].empty()) {
            SetText(id, std::move(scratch[id]));
        }
    }
}

} // namespace SystemMessage
