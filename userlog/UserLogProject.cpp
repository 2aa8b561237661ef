/*
 * Answers the log's questions from the project root and turns the root's numbers into the log's
 * own types. WriterSettings gathers the writer's values into one copy, so a later change in the
 * project does not reach a writer that already has its settings; the other methods ask the root at
 * each call. The reference to the root is kept, not owned, and the root has to outlive this
 * object.
 */
#include "userlog/UserLogProject.h"

#include "project/ProjectRoot.h"
#include "shell/ConfigAbs.h"
#include "tags/TagRegistry.h"
#include "utility/RuntimeVersion.h"

namespace {

constexpr uint32_t LoggingSystemValue = 129;
constexpr std::size_t MessageClassByte = 5;
constexpr uint8_t ErrorClass = 2;

} // namespace

bool UserLogProjectOfRoot::IsUserLogEnabled() const
{
    return m_root.IsUserLogEnabled() != 0;
}

UserLogWriterSettings UserLogProjectOfRoot::WriterSettings() const
{
    UserLogWriterSettings settings;
    settings.projectDirectory = m_root.GetProjectDirectory();
    settings.projectName = m_root.GetProjectBaseName();
    // Relative log directories are placed below the project's own directory.
    settings.storageBaseFolder = m_root.GetProjectDirectory();
    settings.newFileDaily = m_root.IsUserLogNewFileDaily() != 0;
    settings.maxLines = m_root.GetUserLogMaxLines();
    settings.fileCount = m_root.GetUserLogFileCount();
    settings.minFreeMb = m_root.GetUserLogMinFreeSpace();
    // The function holds a reference to the root rather than to this object, so the settings may
    // outlive this object but not the root. The writer also calls it from its own thread, when it
    // initialises before a batch.
    ProjectRoot& root = m_root;
    settings.isProtectedPath = [&root](const std::string& path) { return root.IsProtectedPath(path); };
    settings.version = KTN::Core::RuntimeVersionText;
    return settings;
}

std::string UserLogProjectOfRoot::GetDirectoryText() const
{
    // The directory is stored as the id of a text, which is looked up here.
    return m_root.GetTagName(m_root.GetUserLogDirectoryId());
}

std::string UserLogProjectOfRoot::GetProjectName() const
{
    return m_root.GetProjectBaseName();
}

std::string UserLogProjectOfRoot::GetProjectDirectory() const
{
    return m_root.GetProjectDirectory();
}

bool UserLogProjectOfRoot::LogsSystemMessages() const
{
    return m_root.IsUserLogSystemMessages() != 0;
}

bool UserLogProjectOfRoot::IsErrorMessage(uint16_t id) const
{
    const auto& entries = m_root.GetSystemMessageTagTable().entries;
    // The id is checked against the table first; one beyond its end is no error message.
    return id < entries.size() && entries[id][MessageClassByte] == ErrorClass;
}

std::string UserLogProjectOfRoot::GetTagPathName(const TagValue* value) const
{
    return m_root.GetTagPathName(value);
}

TagValue* UserLogProjectOfRoot::FindProjectTag(uint32_t id) const
{
    return TagRegistry::Instance().Find(id);
}

bool UserLogProjectOfRoot::FindTagBinding(const TagValue* value, uint16_t& formatIndex, uint8_t& flag) const
{
    return m_root.FindTagDisplayFormat(value, formatIndex, flag);
}

const DisplayFormatTable* UserLogProjectOfRoot::GetFormatTable() const { return m_root.GetFormatTable(); }

bool UserLogProjectOfRoot::GetLoggerActiveSetting() const
{
    const ConfigAbs* configuration = m_root.GetConfiguration();
    // Without a configuration the log counts as active, while SetLoggerActiveSetting then stores
    // nothing.
    return configuration == nullptr || configuration->GetUserLoggerActive() != 0;
}

void UserLogProjectOfRoot::SetLoggerActiveSetting(bool active)
{
    if (ConfigAbs* configuration = m_root.GetConfiguration()) {
        configuration->SetUserLoggerActive(active ? 1 : 0);
    }
}

void UserLogProjectOfRoot::ShowLogging(bool active)
{
    // The two displays are independent: a project may have either, both or neither, and a missing
    // one is passed over.
    if (m_root.HasSystemValue(LoggingSystemValue)) {
        m_root.GetSystemValue(LoggingSystemValue)->SetFromBool(active);
    }
    if (TagValue* state = m_root.GetUserLoggerState()) {
        state->SetFromBool(active);
    }
}
