#pragma once
// What the tag model and the GUI runner need of the user action log: whether a tag's changes are
// logged and the two tag-change entries; its event table, the periodic write-out and the close
// of the runtime. The log itself is a singleton that installs itself here when it is created;
// without one, nothing is logged.
//
// Texts: the log formats the values through DisplayableValue::GetText(false), so a value in
// password presentation (the sensitive values) shows only its mask.

#include "tags/TagValue.h"

#include <string>

class DisplayableValue;
class StringTagValue;

class UserLoggerAbs {
public:
    virtual ~UserLoggerAbs() = default;

    // The log's own part of the rule: its writer exists and is active, logging is switched on
    // and its mode is neither 1 nor 2.
    virtual bool IsLoggingTagChanges() const = 0;
    // One "<Tag Change>" line: the tag's path name, the old text, the new text and the unit
    // text of the tag's display format. newValue borrows the tag, oldValue owns a clone.
    virtual void LogTagChange(DisplayableValue& newValue, DisplayableValue& oldValue) = 0;
    // One "<Tag Change>" line with both texts. The caller calls it only for a real change; the
    // texts are masked already for a sensitive value (and may then be equal).
    virtual void LogStringTagChange(const StringTagValue& value, const std::string& oldText,
                                    const std::string& newText) = 0;

    // The GUI runner's part, on the GUI thread. The event table is built once, when the runner is
    // made; Flush asks the writer to write out pending lines (once a second, when the log is
    // active); Close logs "<Runtime Closed>" (runtimeClosed) or "<Shut Down>", writes out and stops
    // the writer (when the runner goes).
    virtual void BuildEventTable() {}
    virtual void Flush() {}
    virtual void Close(bool /*runtimeClosed*/) {}

    // The whole rule whether a change of this value is logged.
    bool IsTagChangeLogged(const TagValue* value) const
    {
        return value != nullptr && IsLoggingTagChanges() && value->IsChangeLoggable();
    }

    // The installed log, or null when none exists.
    static UserLoggerAbs* Instance() { return Slot(); }
    static bool Exists() { return Slot() != nullptr; }
    // The log installs itself when it is created and removes itself (null) when it goes.
    static void Install(UserLoggerAbs* log) { Slot() = log; }

private:
    static UserLoggerAbs*& Slot()
    {
        static UserLoggerAbs* instance = nullptr;
        return instance;
    }
};
