#pragma once
// What the tags-and-communications subsystem and the system values need of the project root:
// the system values by id, the services it keeps, the project's names, folders and header
// values, and the flags of the command line. ProjectRootProject adapts the project root to it;
// tests implement it directly.

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

class TagValue;
class ConfigAbs;

namespace Tag {
class ConnectionStatus;
namespace SystemValue {
class SourcesAbs;
}
namespace CS {
class ServiceVRN;
class PanelActionsAbs;
} // namespace CS
} // namespace Tag

// The error of GetSystemValue for an id nobody registered.
class UnkownSystemValueID : public std::logic_error {
public:
    explicit UnkownSystemValueID(std::uint32_t id) : std::logic_error("Unknown system value id " + std::to_string(id)) {}
};

class ProjectAbs {
public:
    virtual ~ProjectAbs() = default;

    // --- system values by id (the root does not own them) ---
    virtual void RegisterSystemValue(std::uint8_t id, TagValue* value) = 0;
    virtual const std::vector<TagValue*>& GetSystemValueList(std::uint8_t id) = 0;
    // The first value of the id; UnkownSystemValueID when there is none.
    TagValue* GetSystemValue(std::uint8_t id)
    {
        const auto& list = GetSystemValueList(id);
        if (list.empty()) {
            throw UnkownSystemValueID(id);
        }
        return list.front();
    }

    // --- services ---
    virtual Tag::CS::ServiceVRN* GetControlStatusService() = 0;
    virtual Tag::ConnectionStatus* GetConnectionStatus() = 0;
    // Null while the project has no configuration.
    virtual ConfigAbs* GetConfiguration() = 0;
    // Screen changes, special functions, recipes, touch and alarm refresh for the PLC's requests.
    virtual Tag::CS::PanelActionsAbs& GetPanelActions();
    // Remote control, power fail, device texts and backlight for the system values.
    virtual Tag::SystemValue::SourcesAbs& GetSystemValueSources();
    // The project root's own alarm-service state value (null when there is none).
    virtual TagValue* GetAlarmServiceStateValue() { return nullptr; }

    // --- project data ---
    virtual std::uint8_t GetCommunicationCount() const = 0;
    virtual std::string GetTagName(std::uint32_t nameId) const = 0;
    virtual bool IsCommOff() const { return false; }
    virtual bool IsUngracefulCommShutdown() const { return false; }
    virtual std::uint8_t GetCanCommunicationIndex() const { return 255; }
    virtual void SetManagerCommunicationIndex(std::uint8_t /*projectIndex*/, std::uint32_t /*managerIndex*/) {}
    virtual bool IsOneSecondTaskNeeded() const { return m_oneSecondTask; }
    virtual void SetOneSecondTaskNeeded(bool needed) { m_oneSecondTask = needed; }
    // Once set, stays set (the GUI runner publishes alarms periodically).
    virtual void SetPeriodicAlarmPublish(std::uint8_t /*flag*/) {}
    virtual std::string GetDataDirectory() const { return {}; }
    virtual std::string GetProjectDirectory() const { return {}; }

    // --- what the system values show (Refresh) ---
    virtual std::uint32_t GetProjectVersion() const { return 0; }
    virtual std::uint32_t GetHeaderValue16() const { return 0; }
    virtual std::uint16_t GetHeaderWord72() const { return 0; }
    virtual std::uint16_t GetHeaderWord74() const { return 0; }
    virtual std::uint32_t GetHeaderByte69Times100() const { return 0; }
    virtual std::uint32_t GetHeaderByte71Times100() const { return 0; }
    virtual std::uint8_t GetPlatformType() const { return 4; }
    virtual std::string GetProjectFileBaseName() const { return {}; }
    virtual std::string GetProjectName() const { return {}; }
    virtual std::string GetProjectInfoText() const { return {}; }
    virtual std::uint64_t GetApplicationFilesSize() const { return 0; }
    virtual std::string GetDateTimePattern() const { return "YYYY-MM-DD hh:mm:ss"; }
    virtual std::time_t GetProjectFileTime() const { return 0; }
    virtual std::time_t GetStartTime() const { return 0; }
    // The file of the current screen and of the current language's texts (empty when none).
    virtual std::string GetCurrentScreenFilePath() const { return {}; }
    virtual std::string GetCurrentLanguageTextFilePath() const { return {}; }
    virtual std::int32_t GetCurrentScreenId() const { return -1; }
    virtual std::uint8_t GetLanguageIndex() const { return 255; }
    virtual std::string GetDeviceTypeText() const { return {}; }
    virtual std::string GetPanelTypeText() const { return {}; }

private:
    bool m_oneSecondTask = false;
};
