#pragma once
// A user action log that keeps the tag-change lines it is given, for tests and for running
// without the real log. Installs itself for its lifetime.

#include "tags/UserLoggerAbs.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"

#include <string>
#include <vector>

class UserLoggerRecording : public UserLoggerAbs {
public:
    struct Line {
        std::string oldText;
        std::string newText;
    };

    UserLoggerRecording() { Install(this); }
    ~UserLoggerRecording() override
    {
        if (Instance() == this) {
            Install(nullptr);
        }
    }
    UserLoggerRecording(const UserLoggerRecording&) = delete;
    UserLoggerRecording& operator=(const UserLoggerRecording&) = delete;

    bool IsLoggingTagChanges() const override { return active; }
    void LogTagChange(DisplayableValue& newValue, DisplayableValue& oldValue) override
    {
        Line line;
        line.oldText = oldValue.GetText(false);
        line.newText = newValue.GetText(false);
        lines.push_back(line);
    }
    void LogStringTagChange(const StringTagValue& value, const std::string& oldText, const std::string& newText) override
    {
        if (IsTagChangeLogged(&value)) {
            lines.push_back(Line{oldText, newText});
        }
    }

    bool active = true;
    std::vector<Line> lines;
};
