/*
 * Puts the alarm service together from the inside out: flash ring, history, back end, service,
 * each handed on as a shared pointer. The file export and the service share one text service. An
 * alarm exception while the flash ring is opened ends the build with an empty pointer.
 */
#include "alarms/AlarmFactoryVRN.h"

#include "alarms/AlarmExceptions.h"
#include "alarms/AlarmTextService.h"
#include "alarms/FileSaver.h"
#include "alarms/FlashHistory.h"
#include "alarms/History.h"
#include "alarms/ServiceBackend.h"
#include "alarms/ServiceVRN.h"
#include "alarms/VrnFlash.h"
#include "project/ProjectRoot.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/DateTime.h"
#include "utility/SystemMessagePosters.h"

namespace Alarm {

namespace {

constexpr uint8_t AlarmTagType = 1;
constexpr uint32_t HistoryFullValue = 130;
constexpr uint32_t NoTag = 0xFFFFFFFF;

uint32_t DeviceHistoryTime()
{
    return KTN::Utility::DateTime().ToSortableSeconds();
}

} // namespace

std::shared_ptr<ServiceAbs> FactoryVRN::CreateService(ProjectRoot& root)
{
    TagRegistry& tags = TagRegistry::Instance();
    const uint32_t alarmCount = root.GetTagDefinitionCount(AlarmTagType);
    // With no alarm tags there is no first one to ask for, so the id is 0.
    const uint32_t firstAlarm = alarmCount == 0 ? 0 : root.GetFirstTagOfType(AlarmTagType);
    const AlarmSettings& settings = root.GetAlarmSettings();
    std::shared_ptr<FlashHistory> flash;
    try {
        flash = std::make_shared<FlashHistory>(std::make_shared<VrnFlash>(), tags, firstAlarm);
    } catch (const Exception& error) {
        SystemMessage::PostError(error.what(), SystemMessage::Action::Terminate);
        return {};
    }
    // Erased before the History is built on this ring, so no entries can have been taken from it
    // yet.
    if (settings.eraseHistoryAtStart != 0) {
        flash->EraseAll();
    }
    auto texts = std::make_shared<AlarmTextService>(&root.GetTagDisplayFormats(), root.GetFormatTable());
    auto history = std::make_shared<History>(flash, alarmCount, settings.historyCapacity);
    ServiceBackend::Settings backendSettings;
    backendSettings.events = root.GetEventManager();
    backendSettings.firstAlarmTagId = firstAlarm;
    backendSettings.activeAcknowledgement = settings.activeAcknowledgement != 0;
    // A pendingTagId of 0xFFFFFFFF means that no such tag is set; the back end then gets a null
    // pointer, as it does for the full tag when the project lacks that system value.
    backendSettings.pendingTag = settings.pendingTagId != NoTag ? tags.Find(settings.pendingTagId) : nullptr;
    backendSettings.fullTag = root.HasSystemValue(HistoryFullValue) ? root.GetSystemValue(HistoryFullValue) : nullptr;
    auto backend =
        std::make_shared<ServiceBackend>(history, std::make_shared<FileSaver>(texts), backendSettings);
    auto service = std::make_shared<ServiceVRN>(backend, texts, tags, DeviceHistoryTime);
    // The lambda holds a reference to root, so root has to outlive the service.
    service->SetTagPathNames([&root](const TagValue* tag) { return root.GetTagPathName(tag); });
    // m_service is weak, so this factory does not keep the service alive; the returned pointer
    // does.
    m_service = service;
    return service;
}

std::shared_ptr<SystemMessageRecordsAbs> FactoryVRN::GetSystemMessageRecords() const
{
    return std::make_shared<SystemMessageEntries>(m_service);
}

std::shared_ptr<FileExportTargetAbs> FactoryVRN::GetFileExportTarget() const
{
    return std::make_shared<FileExportTarget>(m_service);
}

} // namespace Alarm
