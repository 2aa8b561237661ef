#pragma once
// What the user action log reads of the project and writes back to it: its settings, the tag
// names and tags, the system-message classes, "General.UserLoggerActive" and the values that
// show whether logging runs (system value 129 and the log's state value). The log reaches the
// project root only through this, so that it can run on a project of a test's own.

#include "userlog/UserLogWriter.h"

#include <cstdint>
#include <string>

class DisplayFormatTable;
class ProjectRoot;
class TagValue;

class UserLogProjectAbs {
public:
    virtual ~UserLogProjectAbs() = default;
    virtual bool IsUserLogEnabled() const = 0;
    virtual UserLogWriterSettings WriterSettings() const = 0;
    virtual std::string GetDirectoryText() const = 0;
    // The project file's name without its extension: the prefix of the log files.
    virtual std::string GetProjectName() const = 0;
    // Ends in "/"; the ignore lists lie in its "data/".
    virtual std::string GetProjectDirectory() const = 0;
    virtual bool LogsSystemMessages() const = 0;
    // The message's class in the project's system-message settings is 2 (an error).
    virtual bool IsErrorMessage(uint16_t id) const = 0;
    virtual std::string GetTagPathName(const TagValue* value) const = 0;
    // The project tag of the id, or null.
    virtual TagValue* FindProjectTag(uint32_t id) const = 0;
    // The tag's display binding: its conversion entry (a format index of the format table) and
    // its flag byte (the number format kind; 7 marks a password). False when the project binds
    // none.
    virtual bool FindTagBinding(const TagValue* /*value*/, uint16_t& /*formatIndex*/, uint8_t& /*flag*/) const
    {
        return false;
    }
    virtual const DisplayFormatTable* GetFormatTable() const { return nullptr; }
    virtual bool GetLoggerActiveSetting() const = 0;
    virtual void SetLoggerActiveSetting(bool active) = 0;
    virtual void ShowLogging(bool active) = 0;
};

class UserLogProjectOfRoot final : public UserLogProjectAbs {
public:
    explicit UserLogProjectOfRoot(ProjectRoot& root) : m_root(root) {}
    bool IsUserLogEnabled() const override;
    UserLogWriterSettings WriterSettings() const override;
    std::string GetDirectoryText() const override;
    std::string GetProjectName() const override;
    std::string GetProjectDirectory() const override;
    bool LogsSystemMessages() const override;
    bool IsErrorMessage(uint16_t id) const override;
    std::string GetTagPathName(const TagValue* value) const override;
    TagValue* FindProjectTag(uint32_t id) const override;
    bool FindTagBinding(const TagValue* value, uint16_t& formatIndex, uint8_t& flag) const override;
    const DisplayFormatTable* GetFormatTable() const override;
    bool GetLoggerActiveSetting() const override;
    void SetLoggerActiveSetting(bool active) override;
    void ShowLogging(bool active) override;

private:
    ProjectRoot& m_root;
};
