/*
 * Holds the user records in m_contents, which the lookups, password checks and writes share.
 * FromRoot resolves the paths and tags, the constructor loads the data file, and calls such as
 * Login or ChangeGroup then find what they need and leave the work to the session or the store.
 * Commit writes changed records and puts the earlier ones back if that fails. The logged-in user
 * is kept as a name and looked up again at each use, so ActiveUser can give null once the record
 * is gone.
 */
#include "users/UserManagement.h"
#include "utility/RuntimeOwnFiles.h"

#include "project/ProjectRoot.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/AtomicFile.h"
#include "utility/FileOperations.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <filesystem>
#include <fstream>

namespace Users {

namespace {

using SystemMessage::Action;

// A negative id means no tag. It has to be caught before the cast, which would turn -1 into
// 4294967295.
TagValue* FindTag(int32_t id)
{
    return id < 0 ? nullptr : TagRegistry::Instance().Find(static_cast<uint32_t>(id));
}

// An empty folder stays empty, since a slash alone would name the root directory.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

} // namespace

UserProject UserProject::FromRoot(ProjectRoot& root)
{
    UserProject project;
    project.settings = &root.GetUserSettings();
    project.groups = &root.GetUserGroups();
    project.dynamicPasswords = &root.GetDynamicPasswords();
    const std::string name = root.GetProjectBaseName();
    const std::string dataFolder = WithSlash(root.GetDataDirectory().empty() ? root.GetProjectDirectory() + "data/"
                                                                             : root.GetDataDirectory());
    project.dataPath = dataFolder + name + ".pwm";
    project.keyPath = dataFolder + name + ".pwk";
    KTN::Utility::KeepDevicePathAsRuntimeFile(project.dataPath);
    KTN::Utility::KeepDevicePathAsRuntimeFile(project.keyPath);
    // The marker belongs to the project's data folder even when the root gives another data
    // directory for the user files.
    project.markerPath = WithSlash(root.GetProjectDirectory()) + "data/" + name + ".umod";
    KTN::Utility::KeepDevicePathAsRuntimeFile(project.markerPath);
    project.projectFilePath = root.GetProjectFilePath();
    project.currentUserTag = FindTag(project.settings->currentUserTagId);
    project.currentGroupTag = FindTag(project.settings->currentGroupTagId);
    const std::string delivered = WithSlash(root.GetProjectDirectory()) + "data/" + name + ".pwm";
    std::error_code ec;
    // If both paths name one file, equivalent keeps it from being copied onto itself. If the
    // target does not exist yet, equivalent gives false and the delivered file is taken over. With
    // the error code neither call throws.
    if (std::filesystem::exists(delivered, ec) && !std::filesystem::equivalent(delivered, project.dataPath, ec)) {
        // The simulation copies, so the delivered users are taken anew at each start. Otherwise
        // the file is moved away, so that a later start does not put it over users changed since.
        if (root.IsSimulation()) {
            KTN::Utility::CopyFileToPath(delivered, project.dataPath);
        } else {
            KTN::Utility::MoveFileByCopy(delivered, project.dataPath);
        }
    }
    return project;
}

// m_groups and m_file are built from m_project, and m_worker from m_env, so those two must be
// declared first in the class: members are initialised in declaration order, not in the order of
// this list. The store and the session get this object while it is still being built.
UserManagement::UserManagement(UserProject project, UserEnvironment environment)
    : m_project(std::move(project)),
      m_env(std::move(environment)),
      m_groups(*m_project.groups),
      m_file(m_project.dataPath, m_project.keyPath, m_project.markerPath),
      m_store(*this),
      m_session(*this),
      m_worker(m_env.postToGui)
{
    // What killed writes left beside the user files and the project file holds user data.
    m_file.RemoveLeftovers();
    if (!m_project.projectFilePath.empty()) {
        KTN::Utility::RemoveAtomicWriteLeftovers(m_project.projectFilePath);
    }
    m_session.Attach();
    // Without a usable group FindUser would accept no record, so the file is not read at all.
    if (m_groups.Count() != 0) {
        Load();
    }
}

UserManagement::~UserManagement()
{
    // The hashes still asked for are dropped, and a running one is waited for.
    m_worker.Close();
    // The project goes: the user is logged out without a screen change, as an automatic logout,
    // and without a language change for a runner that goes with it.
    m_env.changeLanguage = nullptr;
    m_session.Logout(true, true);
    // The PLC learns that nobody is logged in before its communication goes: the group first,
    // then the user.
    if (m_env.writeTagSync) {
        for (TagValue* tag : {m_project.currentGroupTag, m_project.currentUserTag}) {
            if (tag != nullptr) {
                m_env.writeTagSync(*tag);
            }
        }
    }
}

void UserManagement::FinishConfirmedChanges()
{
    // The deadline is a steady_clock time, so setting the device's clock does not move it.
    m_worker.Drain(std::chrono::steady_clock::now() + kCloseBound);
}

void UserManagement::Load()
{
    std::string problem;
    DataFileContents contents;
    if (!m_file.Load(contents, problem)) {
        // A missing file is passed over quietly; one that exists but cannot be used is reported.
        // Either way m_contents is left as it was.
        if (std::filesystem::exists(m_file.DataPath())) {
            SystemMessage::PostError("User data file " + m_file.DataPath() + " not usable: " + problem, Action::None);
        }
        return;
    }
    // Records whose group words name no group of the project are left out, and so is a second
    // record of a name already present; the file keeps them (their slots hold the ids).
    m_contents = std::move(contents);
    // Must follow the assignment, since it writes the tags into the loaded records.
    BindDynamicPasswords();
}

void UserManagement::BindDynamicPasswords()
{
    if (m_project.dynamicPasswords == nullptr) {
        return;
    }
    for (const DynamicPasswordList::Entry& entry : m_project.dynamicPasswords->entries) {
        // userId is an index into the records, so a record has to keep its slot. With 5 records
        // the ids 0 to 4 are bound, while 5 or -1 ends the loop with a message; entries bound
        // before it stay bound.
        if (entry.userId < 0 || static_cast<std::size_t>(entry.userId) >= m_contents.users.size()) {
            SystemMessage::PostError(
                "There is a problem resolving the dynamic password. The user login might not work.", Action::None);
            return;
        }
        m_contents.users[static_cast<std::size_t>(entry.userId)].passwordTag = entry.tag;
    }
}

// The pointer leads into m_contents.users. It must not be kept across a change of that vector,
// such as the one Commit makes when a write fails.
UserRecord* UserManagement::FindUser(const std::string& name)
{
    const std::string key = UserDataFile::Key(name);
    for (UserRecord& user : m_contents.users) {
        // A user whose group is out of range is passed over, so a record found here has a group
        // that GroupAt knows. The first match wins: a later record with the same key cannot be
        // reached by name.
        if (user.group < m_groups.Count() && UserDataFile::Key(user.name) == key) {
            return &user;
        }
    }
    return nullptr;
}

const UserRecord* UserManagement::FindUser(const std::string& name) const
{
    // The cast saves a second copy of the search, which itself changes nothing.
    return const_cast<UserManagement*>(this)->FindUser(name);
}

UserRecord* UserManagement::ActiveUser()
{
    return m_active ? FindUser(*m_active) : nullptr;
}

const UserRecord* UserManagement::ActiveUser() const
{
    return m_active ? FindUser(*m_active) : nullptr;
}

std::string UserManagement::GetActiveUserName() const
{
    const UserRecord* user = ActiveUser();
    return user != nullptr ? user->name : std::string();
}

bool UserManagement::HasRightOnUser(const std::string& name, uint8_t bits) const
{
    const UserRecord* user = FindUser(name);
    // An unknown name is refused even for bits 0, which HasRight alone would pass.
    return user != nullptr && m_groups.HasRight(ActiveUser(), user->group, bits);
}

void UserManagement::SetActiveUser(UserRecord* user)
{
    if (user == nullptr) {
        ClearActiveUser();
        return;
    }
    // The name is copied because a pointer could dangle once the vector of records changes.
    m_active = user->name;
    m_groups.SetSelectedGroup(m_groups.GroupAt(user->group));
    // Reads the selected group, so the selection has to come first. If the time comes from a tag,
    // this value stays until RefreshLogoutTime or the next change of the active user.
    m_logoutSeconds = m_groups.LogoutTimeFor();
}

void UserManagement::ClearActiveUser()
{
    // The change runs later on the GUI thread, when nobody is logged in any more: it is then the
    // device's language again and is not stored in the leaving user's record.
    if (m_active && SwitchesLanguageAtLogin() && m_env.changeLanguage && m_env.configuredLanguage) {
        m_env.changeLanguage(static_cast<uint8_t>(m_env.configuredLanguage()));
    }
    m_active.reset();
    m_groups.SetSelectedGroup(nullptr);
    m_logoutSeconds = 0;
}

// The result tells whether a user is logged in, not whether the language was switched.
bool UserManagement::SwitchToUserLanguage()
{
    const UserRecord* user = ActiveUser();
    if (user == nullptr) {
        return false;
    }
    if (SwitchesLanguageAtLogin() && m_env.changeLanguage) {
        m_env.changeLanguage(user->language);
    }
    return true;
}

// False means that the change concerns no user and nothing is stored: either switching at login is
// off or nobody is logged in.
bool UserManagement::CallHandlerLanguageChanged(uint8_t language)
{
    if (!SwitchesLanguageAtLogin() || ActiveUser() == nullptr) {
        return false;
    }
    // A write that failed has told the operator; the language is still the user's for now.
    m_store.SetActiveUserLanguage(language);
    return true;
}

bool UserManagement::IsPasswordChangeDue(UserRecord* user)
{
    if (user == nullptr) {
        return false;
    }
    const UserGroup* group = m_groups.GroupAt(user->group);
    if (group == nullptr) {
        return false;
    }
    // Tested ahead of the validity, so it also applies in a group that has none. It returns
    // without the expiry message.
    if (group->ForcesChange() && !user->passwordChanged) {
        return true;
    }
    if (!group->HasPasswordValidity()) {
        return false;
    }
    const uint32_t today = Today();
    // 0 means that the age has not started. It starts today instead of counting from day 0, which
    // would make the password due at once. Nothing is written to the file here.
    if (user->passwordAgeStart == 0) {
        user->passwordAgeStart = today;
        return false;
    }
    // With a validity of 30 days and a start on day 100, day 129 gives 29 and is not due; day 130
    // gives 30 and is.
    if (today - user->passwordAgeStart < group->PasswordValidityDays()) {
        return false;
    }
    SystemMessage::PostPasswordExpired(Action::None);
    return true;
}

// The record decides the way of checking: a dynamic password is compared with its tag's text, the
// hashed version with its hash, and other versions with a verifier made from the entered password.
bool UserManagement::CheckPassword(const UserRecord& user, const std::string& password) const
{
    if (user.dynamicPassword) {
        if (user.passwordTag == nullptr || !user.passwordTag->IsString()) {
            SystemMessage::PostError("Failure: Cannot read dynamic password tag", Action::None);
            return false;
        }
        // Read first, so that the comparison uses the password the PLC holds now.
        if (m_env.readTagSync) {
            m_env.readTagSync(*user.passwordTag);
        }
        std::string text = static_cast<StringTagValue*>(user.passwordTag)->GetText();
        // An empty tag holds no password yet (the PLC has not set one): nothing matches it.
        const bool equal = !text.empty() && TextsEqual(text, password);
        // The result is kept in a variable so that this copy of the password can be wiped before
        // the return.
        Wipe(text);
        return equal;
    }
    if (user.version == kHashedVersion) {
        return CheckPasswordHash(user.hash, password);
    }
    const std::optional<Verifier> made = MakePasswordVerifier(m_env.verifierTexts, user.version, password);
    // If no verifier can be made for the record's version, no password matches.
    return made.has_value() && VerifiersEqual(*made, user.verifier);
}

// The caller changes m_contents first and passes the records as they were before. A failed write
// puts them back, so that memory does not show a change the files lack; pointers to records must
// be looked up again afterwards.
bool UserManagement::Commit(const std::vector<UserRecord>& before, bool touchMarker, const char* failure)
{
    if (m_writer.Write(m_writer.Take(m_contents, touchMarker))) {
        return true;
    }
    m_contents.users = before;
    SystemMessage::PostError(failure, Action::None);
    return false;
}

bool UserManagement::WriteDynamicPasswordSection()
{
    DynamicPasswordList* list = m_project.dynamicPasswords;
    // The section is overwritten where it was read, so without a list that was read, or without a
    // project file, there is nothing to write to.
    if (list == nullptr || !list->read || m_project.projectFilePath.empty()) {
        return false;
    }
    std::vector<DynamicPasswordList::Entry> entries;
    for (const UserRecord& user : m_contents.users) {
        if (user.dynamicPassword) {
            entries.push_back({static_cast<int32_t>(user.id), 0, user.passwordTag});
            for (const DynamicPasswordList::Entry& old : list->entries) {
                // A user record holds the tag but not its project id, so the id is taken from the
                // old entry with the same tag.
                if (old.tag == user.passwordTag) {
                    entries.back().tagId = old.tagId;
                }
            }
        }
    }
    // The section keeps its place and size in the project file: the list can only shrink.
    if (entries.size() > list->entries.size()) {
        return false;
    }
    // The size follows the old number of entries, so that unused places become zero. With 3 old
    // and 2 new entries the section has 4 + 24 = 28 bytes, and the last 8 are zero.
    std::string bytes(4 + 8 * list->entries.size(), '\0');
    // The count takes two bytes, low byte first, and the next two stay zero. Entry i has its user
    // id at 4 + 8i and its tag id at 8 + 8i.
    bytes[0] = static_cast<char>(entries.size() & 0xFF);
    bytes[1] = static_cast<char>(entries.size() >> 8);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (int b = 0; b < 4; ++b) {
            // Also low byte first: user id 300, which is 0x012C, becomes 2C 01 00 00.
            bytes[4 + 8 * i + b] = static_cast<char>((static_cast<uint32_t>(entries[i].userId) >> (8 * b)) & 0xFF);
            bytes[8 + 8 * i + b] = static_cast<char>((static_cast<uint32_t>(entries[i].tagId) >> (8 * b)) & 0xFF);
        }
    }
    std::string whole;
    {
        // The block closes the stream, so the file is no longer open when it is replaced below.
        std::ifstream in(m_project.projectFilePath, std::ios::binary);
        if (!in) {
            return false;
        }
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The section must lie wholly inside the file, or the replace would lengthen it or throw. At
    // position 980 of a file of 1000 bytes, 28 bytes would end at 1008 and are refused.
    if (whole.size() < list->position + bytes.size()) {
        return false;
    }
    whole.replace(list->position, bytes.size(), bytes);
    try {
        KTN::Utility::WriteFileAtomically(m_project.projectFilePath, whole);
    } catch (const std::exception&) {
        return false;
    }
    // Updated after the write succeeded, so a failure keeps the old list. The new number is the
    // limit from now on: after shrinking to 2 entries, a later call covers 20 bytes and refuses a
    // third.
    list->entries = std::move(entries);
    return true;
}

void UserManagement::Login(const std::string& name, std::string& password, Done done)
{
    m_session.Session().Login(name, password, std::move(done));
}

bool UserManagement::LoginAndWait(const std::string& name, std::string& password)
{
    return m_session.Session().LoginAndWait(name, password);
}

bool UserManagement::Logout(bool keepScreen, bool automatic)
{
    // Asked for after a login whose hash still runs: that login must not come back afterwards.
    m_session.Session().CancelPending();
    return m_session.Logout(keepScreen, automatic);
}

bool UserManagement::LockUser(const std::string& name, bool skipChecks)
{
    // A name that is not found goes to the store as null, whereas UnlockUser reports it here.
    return m_store.LockUser(FindUser(name), skipChecks);
}

bool UserManagement::UnlockUser(const std::string& name, bool skipChecks)
{
    UserRecord* user = FindUser(name);
    if (user == nullptr) {
        SystemMessage::PostUserNotFound(name, Action::None);
        return false;
    }
    return m_store.UnlockUser(user, skipChecks);
}

void UserManagement::CreateUser(const std::string& name, std::string& password, const std::string& group, Done done)
{
    const uint16_t number = m_groups.FindGroupIndex(group);
    if (number == UserGroups::kNoGroup) {
        // The store is not reached on this path, so the password is wiped and the caller gets its
        // answer here.
        Wipe(password);
        SystemMessage::PostError("Group selection failed", Action::None);
        done(false);
        return;
    }
    m_store.CreateUser(name, password, number, std::move(done));
}

void UserManagement::ChangePassword(const std::string& name, std::string& password, bool skipRightCheck, Done done)
{
    m_store.ChangePassword(name, password, skipRightCheck, std::move(done));
}

bool UserManagement::ChangeGroup(const std::string& name, const std::string& group, bool skipChecks)
{
    UserRecord* user = FindUser(name);
    const uint16_t number = m_groups.FindGroupIndex(group);
    // An unknown user or group ends here without a message, before kNoGroup could be used as a
    // group number.
    if (user == nullptr || number == UserGroups::kNoGroup) {
        return false;
    }
    return m_store.ChangeGroup(user, number, skipChecks);
}

bool UserManagement::RefreshLogoutTime(const std::string& group)
{
    const UserGroup* found = m_groups.FindGroup(group);
    if (found == nullptr) {
        SystemMessage::PostError("Refresh logout time failed", Action::None);
        return false;
    }
    TagValue* tag = found->LogoutTimeTag();
    // A logout time that is fixed or absent has no tag to read, so this gives false too.
    if (tag == nullptr || !m_env.readTagSync) {
        return false;
    }
    const bool read = m_env.readTagSync(*tag);
    // The running logout time changes only if the selected group is the one refreshed. For another
    // group the tag is read, and its value counts when a user of that group becomes active.
    if (read && m_groups.SelectedGroup() == found) {
        m_logoutSeconds = found->LogoutTime();
    }
    return read;
}

} // namespace Users
