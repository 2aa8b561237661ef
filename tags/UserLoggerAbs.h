#pragma once
// The user action log as everything below the feature line reaches it: whether a tag's changes
// are logged and the tag-change lines, the numbered operator events (recipes, users, alarms,
// communications, system functions), the tag, text, alarm and system-message lines, and the
// GUI runner's part (event table, periodic write-out, close). The log itself is a singleton that
// installs itself here when it is created; without one, nothing is logged. Every operation may
// be called from any thread and does nothing while the log is not active.
//
// Texts: the log formats the values through DisplayableValue::GetText(false), so a value in
// password presentation (the sensitive values) shows only its mask.

#include "tags/TagValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class DisplayableValue;
class StringTagValue;

namespace KTN::Utility {
class DateTime;
}

// One alarm history entry as the alarm service hands it to the log.
struct UserLogAlarmLine {
    // A system-message entry of the history (system class not 0): never logged.
    bool systemEntry = false;
    // The alarm's "write to the user action log" flag.
    bool logged = false;
    // 0 error, 1 warning, anything else message.
    uint8_t severity = 0;
    std::string tagPathName;
    // "X", "1", "0" or "?".
    std::string state;
    std::string text;
};

class UserLoggerAbs {
public:
    virtual ~UserLoggerAbs() = default;

    // The log's own part of the rule: its writer exists and runs, logging is enabled and its
    // suppression is neither 1 nor 2.
    virtual bool IsLoggingTagChanges() const = 0;
    // One "<Tag Change>" line: the tag's path name, the old text, the new text and the unit
    // text of the tag's display format. newValue borrows the tag, oldValue owns a clone.
    virtual void LogTagChange(DisplayableValue& newValue, DisplayableValue& oldValue) = 0;
    // One "<Tag Change>" line with both texts. The caller calls it only for a real change; the
    // texts are masked already for a sensitive value (and may then be equal).
    virtual void LogStringTagChange(const StringTagValue& value, const std::string& oldText,
                                    const std::string& newText) = 0;

    // The GUI runner's part, on the GUI thread. The event table is built once, when the runner is
    // made; Flush(false) asks the writer to write out pending lines when the last write is more
    // than a minute ago, Flush(true) at once; Close logs "<Runtime Closed>" (runtimeClosed) or
    // "<Shut Down>", writes out and stops the writer.
    virtual void BuildEventTable() {}
    virtual void Flush(bool /*force*/) {}
    virtual void Close(bool /*runtimeClosed*/) {}

    // Switching the log (the log functions): 1 when it runs afterwards with its start line.
    virtual int StartLogging(bool /*atStartup*/) { return 0; }
    virtual void StopLogging(bool /*quiet*/) {}
    // Waits (at most 10 s) until the requested write is done.
    virtual void WaitWritten() {}
    // The path of the file being written; empty without a writer.
    virtual std::string GetCurrentFileName() const { return {}; }
    // 0 normal, 1 no tag-change lines, 2 no lines at all (the event triggers raise it).
    virtual void SetSuppression(uint32_t /*level*/) {}
    virtual uint32_t GetSuppression() const { return 0; }

    // The numbered events: false when the event is unknown or silenced by the ignore list.
    virtual bool LogEvent(int32_t /*id*/, const std::string& /*text*/, bool /*singleSeparator*/) { return true; }
    virtual void LogBootSystem() {}
    virtual void LogRestartRuntime() {}
    virtual void LogClearAllHistories() {}
    virtual void LogClearHistoryInMask() {}
    virtual void LogClearSystemHistory() {}
    virtual void LogExecuteExternal(const std::string& /*program*/, const std::string& /*arguments*/) {}
    virtual void LogSwitchSummerWinterTime() {}
    virtual void LogChangeSystemTime(const KTN::Utility::DateTime& /*oldTime*/, const KTN::Utility::DateTime& /*newTime*/) {}
    virtual void LogLoadRecipeStart(const std::string& /*text*/) {}
    virtual void LogLoadRecipeEnd(const std::string& /*text*/) {}
    virtual void LogSaveRecipe(const std::string& /*text*/) {}
    virtual void LogSaveRecipeAndLoad(const std::string& /*text*/) {}
    virtual void LogClearRecipe(const std::string& /*text*/) {}
    virtual void LogRenameRecipe(const std::string& /*oldName*/, const std::string& /*newName*/) {}
    virtual void LogCopyRecipeEntry(const std::string& /*text*/) {}
    virtual void LogPasteRecipeEntry(const std::string& /*text*/) {}
    virtual void LogRecipeCopyToNext(const std::string& /*text*/) {}
    virtual void LogRecipeNewToNext(const std::string& /*text*/) {}
    virtual void LogRecipeSaveToNext(const std::string& /*text*/) {}
    virtual void LogProtectRecipe(const std::string& /*text*/) {}
    virtual void LogRestoreRecipe(const std::string& /*text*/) {}
    virtual void LogUserLogin(const std::string& /*userName*/) {}
    virtual void LogUserLogout() {}
    virtual void LogAutoLogout() {}
    virtual void LogChangeGroup(const std::string& /*userName*/, uint16_t /*group*/) {}
    virtual void LogChangePassword(const std::string& /*userName*/) {}
    virtual void LogDeleteUser(const std::string& /*userName*/) {}
    virtual void LogLockUser(const std::string& /*userName*/) {}
    virtual void LogUnlockUser(const std::string& /*userName*/) {}
    virtual void LogNewUser(const std::string& /*userName*/) {}
    virtual void LogCommunicationOnOff(unsigned /*connection*/, bool /*on*/) {}
    virtual void LogPersistentOnConnection(unsigned /*connection*/, bool /*on*/) {}
    virtual void LogQuietOnOff(unsigned /*connection*/, bool /*on*/) {}
    virtual void LogStartSyncToConnection(uint8_t /*connection*/) {}

    // The lines that are no events.
    // "<Tag Log>" with the tag's current value (its ignore-list flag does not matter).
    virtual void LogTagValue(TagValue& /*value*/) {}
    // "<Tag Log>" with the text of a string tag; other tags write nothing.
    virtual void LogStringTag(TagValue& /*value*/) {}
    // "<Info>" with "<text>".
    virtual void LogText(const std::string& /*text*/) {}
    // An alarm history entry, under the category of its severity.
    virtual void LogAlarmEntry(const UserLogAlarmLine& /*entry*/) {}
    // A posted system message.
    virtual void LogSystemMessage(uint16_t /*id*/, const std::string& /*text*/) {}

    // The whole rule whether a change of this value is logged.
    bool IsTagChangeLogged(const TagValue* value) const
    {
        return value != nullptr && IsLoggingTagChanges() && value->IsChangeLoggable();
    }

    // The installed log, or null when none exists.
    static UserLoggerAbs* Instance() { return Slot().load(); }
    static bool Exists() { return Slot().load() != nullptr; }
    // A log installs itself when it is created and removes itself (null) when it goes.
    static void Install(UserLoggerAbs* log) { Slot().store(log); }
    // The process's own log, which the project root deletes when it goes (Destroy).
    static void InstallOwned(std::unique_ptr<UserLoggerAbs> log)
    {
        Owned() = std::move(log);
        Install(Owned().get());
    }
    // Removes and deletes the owned log; a log installed by its owner stays.
    static void Destroy()
    {
        if (Owned() && Instance() == Owned().get()) {
            Install(nullptr);
        }
        Owned().reset();
    }

private:
    static std::atomic<UserLoggerAbs*>& Slot()
    {
        static std::atomic<UserLoggerAbs*> instance{nullptr};
        return instance;
    }
    static std::unique_ptr<UserLoggerAbs>& Owned()
    {
        static std::unique_ptr<UserLoggerAbs> owned;
        return owned;
    }
};
