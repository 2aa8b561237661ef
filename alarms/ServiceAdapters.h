#pragma once
// What the alarm service offers through the interfaces of lower layers: the system-message
// traces of the message list (history entries from any thread, handed over to the GUI thread,
// where the history lives; the user-log lines of the base) and the file export target of the special functions'
// export commands. Both hold the service weakly: after it is gone they do nothing.

#include "utility/OperatorFileName.h"
#include "gui/FileExportCommands.h"
#include "userlog/UserLogSystemMessages.h"

#include <memory>

namespace Alarm {

class ServiceAbs;

class SystemMessageEntries final : public SystemMessageUserLog {
public:
    explicit SystemMessageEntries(std::weak_ptr<ServiceAbs> service) : m_service(std::move(service)) {}
    void AppendSystemMessageEntry(uint16_t id, uint32_t kind, uint32_t sortableSeconds) override;

private:
    std::weak_ptr<ServiceAbs> m_service;
};

class FileExportTarget final : public FileExportTargetAbs {
public:
    explicit FileExportTarget(std::weak_ptr<ServiceAbs> service) : m_service(std::move(service)) {}
    void ExportWindowEntries(const KTN::Utility::FileDestination& path, int8_t separator, int32_t day, bool withoutTextFilter,
                             bool severityColumn) override;
    void ExportHistory(bool system, const KTN::Utility::FileDestination& path, int8_t separator, int32_t day,
                       bool severityColumn) override;

private:
    std::weak_ptr<ServiceAbs> m_service;
};

} // namespace Alarm
