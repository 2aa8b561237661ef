#pragma once
// The user action log: the runtime's audit trail. Every subsystem reports through it, from
// whatever thread it runs on; it decides whether a line is written, fills in the current user
// and the line's category, and hands the line to its writer thread (UserLogWriter). One instance
// per process: the module factory makes it while the project is read (Start), the GUI runner
// builds its event table, reads the ignore lists and starts its writer (BuildEventTable) and
// closes it, and the project root destroys it.
//
// The current user, the flags, the suppression level and the writer are safe to reach from any
// thread: the writer is taken out under a lock before it is stopped, so no line meets a deleted
// writer.

#include "userlog/UserLogEventTable.h"
#include "userlog/UserLogFailureSink.h"
#include "userlog/UserLogProject.h"
#include "userlog/UserLogRecord.h"
#include "userlog/UserLogWriter.h"
#include "tags/UserLoggerAbs.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ProjectRoot;

namespace UL {
// The file-name prefix: the project's name, whatever the directory.
class FilenamePrefixCreatorDefault {
public:
    explicit FilenamePrefixCreatorDefault(std::string projectName) : m_name(std::move(projectName)) {}
    std::string operator()(const std::string& /*directory*/) const { return m_name; }

private:
    std::string m_name;
};
} // namespace UL

class UserLogger final : public UserLoggerAbs {
public:
    // How work reaches the GUI thread (the settings a failed writer switches off).
    using GuiPost = std::function<void(std::function<void()>)>;

    static constexpr uint32_t WaitWrittenMs = 10000;
    static constexpr const char* TagIgnoreFile = "ignoretag.txt";
    static constexpr const char* FunctionIgnoreFile = "ignorefunc.txt";

    UserLogger(std::shared_ptr<UserLogProjectAbs> project, GuiPost post,
               std::shared_ptr<UserLogFailureSink> failureSink = nullptr);
    ~UserLogger() override;
    UserLogger(const UserLogger&) = delete;
    UserLogger& operator=(const UserLogger&) = delete;

    // Creates the process's log for the project once; false when one exists already.
    static bool Start(ProjectRoot& root, std::shared_ptr<UserLogFailureSink> failureSink = nullptr);
    static bool Start(std::shared_ptr<UserLogProjectAbs> project, GuiPost post,
                      std::shared_ptr<UserLogFailureSink> failureSink = nullptr);
    static UserLogger* Get();

    // The GUI runner's hooks and the switching of the log.
    void BuildEventTable() override;
    void ApplyStartSetting();
    int StartLogging(bool atStartup) override;
    void StopLogging(bool quiet) override;
    void Flush(bool force) override;
    void WaitWritten() override;
    void Close(bool runtimeClosed) override;
    std::string GetCurrentFileName() const override;
    bool IsActive() const;
    void SetSuppression(uint32_t level) override { m_suppression = level; }
    uint32_t GetSuppression() const override { return m_suppression; }
    std::string GetCurrentUser() const;
    uint16_t GetIgnoredTagCount() const { return m_ignoredTags; }
    uint16_t GetIgnoredFunctionCount() const { return m_ignoredFunctions; }

    void Write(UserLogCategory category, const std::string& text);

    // Events.
    bool LogEvent(int32_t id, const std::string& text, bool singleSeparator) override;
    void LogBootSystem() override;
    void LogRestartRuntime() override;
    void LogClearAllHistories() override { LogEvent(7, {}, false); }
    void LogClearHistoryInMask() override { LogEvent(8, {}, false); }
    void LogClearSystemHistory() override { LogEvent(9, {}, false); }
    void LogExecuteExternal(const std::string& program, const std::string& arguments) override;
    void LogSwitchSummerWinterTime() override { LogEvent(11, {}, false); }
    void LogChangeSystemTime(const KTN::Utility::DateTime& oldTime, const KTN::Utility::DateTime& newTime) override;
    void LogLoadRecipeStart(const std::string& text) override { LogField(13, text); }
    void LogLoadRecipeEnd(const std::string& text) override { LogField(14, text); }
    void LogSaveRecipe(const std::string& text) override { LogField(15, text); }
    void LogSaveRecipeAndLoad(const std::string& text) override { LogField(16, text); }
    void LogClearRecipe(const std::string& text) override { LogField(17, text); }
    void LogRenameRecipe(const std::string& oldName, const std::string& newName) override;
    void LogCopyRecipeEntry(const std::string& text) override { LogField(19, text); }
    void LogPasteRecipeEntry(const std::string& text) override { LogField(20, text); }
    void LogRecipeCopyToNext(const std::string& text) override { LogField(21, text); }
    void LogRecipeNewToNext(const std::string& text) override { LogField(22, text); }
    void LogRecipeSaveToNext(const std::string& text) override { LogField(23, text); }
    void LogProtectRecipe(const std::string& text) override { LogField(24, text); }
    void LogRestoreRecipe(const std::string& text) override { LogField(25, text); }
    void LogUserLogin(const std::string& userName) override;
    void LogUserLogout() override { Logout(27); }
    void LogAutoLogout() override { Logout(28); }
    void LogChangeGroup(const std::string& userName, uint16_t group) override;
    void LogChangePassword(const std::string& userName) override { LogField(30, userName); }
    void LogDeleteUser(const std::string& userName) override { LogField(31, userName); }
    void LogLockUser(const std::string& userName) override { LogField(32, userName); }
    void LogUnlockUser(const std::string& userName) override { LogField(33, userName); }
    void LogNewUser(const std::string& userName) override { LogField(34, userName); }
    void LogCommunicationOnOff(unsigned connection, bool on) override { LogConnection(35, connection, on); }
    void LogPersistentOnConnection(unsigned connection, bool on) override { LogConnection(36, connection, on); }
    void LogQuietOnOff(unsigned connection, bool on) override { LogConnection(38, connection, on); }
    void LogStartSyncToConnection(uint8_t connection) override;

    // Lines.
    bool IsLoggingTagChanges() const override;
    void LogTagChange(DisplayableValue& newValue, DisplayableValue& oldValue) override;
    void LogStringTagChange(const StringTagValue& value, const std::string& oldText, const std::string& newText) override;
    void LogTagValue(TagValue& value) override;
    void LogStringTag(TagValue& value) override;
    void LogText(const std::string& text) override;
    void LogAlarmEntry(const UserLogAlarmLine& entry) override;
    void LogSystemMessage(uint16_t id, const std::string& text) override;

    void LoadFunctionIgnoreList();
    void LoadTagIgnoreList();

private:
    std::shared_ptr<UserLogWriter> Writer() const;
    std::shared_ptr<UserLogWriter> TakeWriter();
    void StopWriter();
    void LogField(int32_t id, const std::string& text) { LogEvent(id, UserLogField(text), false); }
    void LogConnection(int32_t id, unsigned connection, bool on);
    void Logout(int32_t id);
    std::string StartLine(int32_t id) const;
    void WriterStopped();
    std::string IgnoreFilePath(const char* name) const;
    // Binds the values to the tag's display binding (conversion and number format); answers
    // whether the tag is to be masked: a secret tag, or one whose binding marks a password.
    bool BindToTagFormat(const TagValue* tag, DisplayableValue* first, DisplayableValue* second) const;

    const std::shared_ptr<UserLogProjectAbs> m_project;
    const GuiPost m_post;
    const std::shared_ptr<UserLogFailureSink> m_failureSink;
    UL::FilenamePrefixCreatorDefault m_prefix;
    UserLogEventTable m_events;

    mutable std::mutex m_userLock;
    std::string m_user;

    mutable std::mutex m_writerLock;
    std::shared_ptr<UserLogWriter> m_writer;

    std::atomic<uint16_t> m_ignoredTags{0};
    std::atomic<uint16_t> m_ignoredFunctions{0};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_enabled{false};
    std::atomic<uint32_t> m_suppression{0};
};
