#pragma once
// What the alarm service offers through the interfaces of lower layers: the system-message
// entries of the message list or the runner's message routing (any thread: handed over to the
// GUI thread, where the history lives) and the file export target of the special functions'
// export commands. Both hold the service weakly: after it is gone they do nothing.

#include "gui/FileExportCommands.h"
#include "services/SystemMessageRecordsAbs.h"

#include <memory>

namespace Alarm {

class ServiceAbs;

class SystemMessageEntries final : public SystemMessageRecordsAbs {
public:
    explicit SystemMessageEntries(std::weak_ptr<ServiceAbs> service) : m_service(std::move(service)) {}
    void AppendSystemMessageEntry(uint16_t id, uint32_t kind, uint32_t sortableSeconds) override;
    // The user action log writes its own line for a message.
    void LogSystemMessage(uint16_t, const std::string&, int32_t, uint32_t) override {}

private:
    std::weak_ptr<ServiceAbs> m_service;
};

class FileExportTarget final : public FileExportTargetAbs {
public:
    explicit FileExportTarget(std::weak_ptr<ServiceAbs> service) : m_service(std::move(service)) {}
    void ExportWindowEntries(const std::string& path, int8_t separator, int32_t day, bool withoutTextFilter,
                             bool severityColumn) override;
    void ExportHistory(bool system, const std::string& path, int8_t separator, int32_t day,
                       bool severityColumn) override;

private:
    std::weak_ptr<ServiceAbs> m_service;
};

} // namespace Alarm
