#pragma once
// The file exports of the special functions, run on the GUI thread under the loading animation
// (kind 5): CallbackCommandB exports what the alarm window shows, CallbackCommandC a whole
// history. The target is the service that writes the file (the alarm service); it implements
// FileExportTargetAbs, and the GUI runner hands it out (GetFileExportTarget). A command without
// a target does nothing.

#include "utility/OperatorFileName.h"
#include "gui/GuiCommands.h"

#include <cstdint>
#include <memory>
#include <string>

class FileExportTargetAbs {
public:
    virtual ~FileExportTargetAbs() = default;
    // The entries the alarm window's filters let through.
    virtual void ExportWindowEntries(const KTN::Utility::FileDestination& path, int8_t separator, int32_t day, bool withoutTextFilter,
                                     bool severityColumn) = 0;
    // The system history (`system`) or the alarm history.
    virtual void ExportHistory(bool system, const KTN::Utility::FileDestination& path, int8_t separator, int32_t day,
                               bool severityColumn) = 0;
};

class FileExportTargetNull : public FileExportTargetAbs {
public:
    void ExportWindowEntries(const KTN::Utility::FileDestination&, int8_t, int32_t, bool, bool) override {}
    void ExportHistory(bool, const KTN::Utility::FileDestination&, int8_t, int32_t, bool) override {}
};

// What both commands carry, in the order the special functions fill it.
struct FileExportRequest {
    bool system = false;
    bool withoutTextFilter = false;
    KTN::Utility::FileDestination path{std::string()};
    // The loading animation's kind the command was posted under; not passed on.
    uint16_t animationKind = 5;
    int8_t separator = ';';
    // 0: every day; else the history time of the one day to write.
    int32_t day = 0;
    bool severityColumn = false;
};

class CallbackCommandB : public CGUICommand {
public:
    CallbackCommandB(std::shared_ptr<FileExportTargetAbs> target, FileExportRequest request)
        : m_target(std::move(target)), m_request(std::move(request))
    {
    }
    void Do() override;

private:
    std::shared_ptr<FileExportTargetAbs> m_target;
    FileExportRequest m_request;
};

class CallbackCommandC : public CGUICommand {
public:
    CallbackCommandC(std::shared_ptr<FileExportTargetAbs> target, FileExportRequest request)
        : m_target(std::move(target)), m_request(std::move(request))
    {
    }
    void Do() override;

private:
    std::shared_ptr<FileExportTargetAbs> m_target;
    FileExportRequest m_request;
};
