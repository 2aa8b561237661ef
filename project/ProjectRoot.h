#pragma once
// The project root: the project's settings, names, folders and services, reached by every
// subsystem. This is the part the application shell fills while it starts: the flags of the
// command line, the header settings, the name tables, the folders, the configuration and the
// services the module factory makes. The project model adds the rest.

#include "project/AlarmServiceAbs.h"
#include "communication/TagModuleAbs.h"
#include "project/PrinterAbs.h"
#include "project/ControlDefaults.h"
#include "tags/ProjectRootTagsAbs.h"
#include "project/RecipeManagerAbs.h"
#include "project/EventManagerAbs.h"
#include "services/PanelServiceAbs.h"
#include "shell/ConfigAbs.h"
#include "shell/ModuleFactory.h"
#include "shell/ProjectNameTable.h"
#include "project/GraphBlockManagerAbs.h"

#include "platform/os/PathMapping.h"
#include "utility/StringUtilities.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The per-message settings of the system messages, read from the project file.
struct SystemMessageSettings {
    uint16_t popupSeconds = 0;
    std::vector<std::array<uint8_t, 8>> entries;
};

class ProjectRoot : public ProjectRootTagsAbs {
public:
    ProjectRoot(bool commOff, bool simulation, bool atfTest, bool ungracefulCommShutdown,
                std::shared_ptr<Factory::ModuleFactoryAbs> factory,
                std::shared_ptr<Tag::CS::ServiceVRN> controlStatusService,
                std::shared_ptr<Tag::Gateway::ServiceAbs> gatewayService,
                std::shared_ptr<Tag::ConnectionStatus> connectionStatus, uint32_t* rtMode)
        : m_commOff(commOff),
          m_simulation(simulation),
          m_atfTest(atfTest),
          m_ungracefulCommShutdown(ungracefulCommShutdown),
          m_factory(std::move(factory)),
          m_controlStatusService(std::move(controlStatusService)),
          m_gatewayService(std::move(gatewayService)),
          m_connectionStatus(std::move(connectionStatus)),
          m_rtMode(rtMode)
    {
        m_recipeManager = m_factory->CreateRecipeManager(0);
        m_eventManager = m_factory->CreateEventManager(0);
        m_graphBlockManager = m_factory->CreateGraphBlockManager(0);
        m_printer = m_factory->CreatePrinter(0, 0);
    }

    // Stops the project's services; the configuration goes last, which writes "AppState".
    ~ProjectRoot() override
    {
        m_alarmService.reset();
        m_touchService.reset();
        m_printer.reset();
        m_graphBlockManager.reset();
        m_eventManager.reset();
        m_recipeManager.reset();
        m_configuration.reset();
    }

    ProjectRoot(const ProjectRoot&) = delete;
    ProjectRoot& operator=(const ProjectRoot&) = delete;

    // --- command-line flags ---
    bool IsCommOff() const { return m_commOff; }
    bool IsSimulation() const { return m_simulation; }
    bool IsAtfTest() const { return m_atfTest; }
    bool IsUngracefulCommShutdown() const { return m_ungracefulCommShutdown; }
    void SetImagePrefetch(bool on) { m_imagePrefetch = on; }
    bool IsImagePrefetch() const { return m_imagePrefetch; }
    void SetVisuName(const std::string& name) { m_visuName = name; }
    void SetVisuGroup(const std::string& group) { m_visuGroup = group; }
    const std::string& GetVisuName() const { return m_visuName; }
    const std::string& GetVisuGroup() const { return m_visuGroup; }

    // --- settings of the project header, kept by their header offset ---
    // Offset 214 keeps 650 for a 0 in the header.
    void SetHeaderSetting(uint32_t offset, uint32_t value)
    {
        m_headerSettings[offset] = (offset == 214 && value == 0) ? 650 : value;
        m_headerSettingOrder.push_back(offset);
    }
    uint32_t GetHeaderSetting(uint32_t offset) const
    {
        const auto it = m_headerSettings.find(offset);
        return it == m_headerSettings.end() ? 0 : it->second;
    }
    void SetHeaderSettingBit(uint32_t offset, unsigned bit, bool on)
    {
        SetHeaderSetting(offset * 8 + bit + kBitKeyBase, on ? 1 : 0);
    }
    bool GetHeaderSettingBit(uint32_t offset, unsigned bit) const
    {
        return GetHeaderSetting(offset * 8 + bit + kBitKeyBase) != 0;
    }
    // The offsets in the order they were set (bits as offset * 8 + bit + 0x10000).
    const std::vector<uint32_t>& HeaderSettingOrder() const { return m_headerSettingOrder; }
    static constexpr uint32_t kBitKeyBase = 0x10000;
    void SetSettingsBlock(const uint8_t* block) { std::copy(block, block + m_settingsBlock.size(), m_settingsBlock.begin()); }
    const std::array<uint8_t, 132>& GetSettingsBlock() const { return m_settingsBlock; }

    uint16_t GetDisplayWidth() const { return static_cast<uint16_t>(GetHeaderSetting(72)); }
    uint16_t GetDisplayHeight() const { return static_cast<uint16_t>(GetHeaderSetting(74)); }
    // Whether header byte 37 equals 1: the display flag of the rendering module.
    bool GetDisplayFlag() const { return GetHeaderSetting(37) == 1; }
    uint32_t GetProjectVersion() const { return GetHeaderSetting(12); }
    uint32_t GetBuildCount() const { return GetHeaderSetting(16); }
    uint8_t GetDefaultAlarmPriority() const { return static_cast<uint8_t>(GetHeaderSetting(132)); }
    ControlDefaults& GetControlDefaults() { return m_controlDefaults; }
    SystemMessageSettings& GetSystemMessageSettings() { return m_systemMessageSettings; }

    // --- names ---
    void SetProjectName(const std::string& name) { m_projectName = name; }
    const std::string& GetProjectName() const { return m_projectName; }
    std::string GetProjectNameWithoutExtension() const
    {
        const auto dot = m_projectName.rfind('.');
        return dot == std::string::npos ? m_projectName : m_projectName.substr(0, dot);
    }
    ProjectNameTable& GetTagNameTable() { return *m_tagNames; }
    std::shared_ptr<ProjectNameTable> GetTagNameTableShared() { return m_tagNames; }
    ProjectNameTable& GetNameTableA() { return m_nameTableA; }
    ProjectNameTable& GetNameTableB() { return m_nameTableB; }
    std::string GetTagName(uint32_t id) const { return m_tagNames->Find(id); }
    std::string GetImageFileName(uint32_t number) const { return m_nameTableA.Find(number); }
    void SetHeaderText(uint32_t offset, const std::string& text) { m_headerTexts[offset] = text; }
    std::string GetHeaderText(uint32_t offset) const
    {
        const auto it = m_headerTexts.find(offset);
        return it == m_headerTexts.end() ? std::string() : it->second;
    }

    // --- folders and files ---
    void SetProjectDirectory(const std::string& folder) { m_projectDirectory = KTN::Utility::WithTrailingSlash(folder); }
    const std::string& GetProjectDirectory() const { return m_projectDirectory; }
    void SetProjectFilePath(const std::string& path) { m_projectFilePath = path; }
    const std::string& GetProjectFilePath() const { return m_projectFilePath; }
    void SetCompanionFilePath(const std::string& path) { m_companionFilePath = path; }
    const std::string& GetCompanionFilePath() const { return m_companionFilePath; }
    const std::string& GetDataFolder() const { return m_dataFolder; }
    const std::string& GetDataDirectory() const { return m_dataFolder; }

    // Creates the folder and keeps it as the project's data folder. A relative path lies below
    // the project folder and may not leave it; a device-rooted one is placed on the device.
    bool CreateDirectoryPath(const std::string& path)
    {
        std::string folder;
        const std::string slashes = KTN::Utility::StringReplaceAll(path, "\\", "/");
        if (Os::ClassifyDevicePath(path) == Os::DevicePathKind::Rooted) {
            const auto mapped = Os::MapDevicePath(path);
            if (!mapped) {
                return false;
            }
            folder = *mapped;
        } else {
            const std::filesystem::path relative = std::filesystem::path(slashes).lexically_normal();
            if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..")) {
                return false;
            }
            folder = (std::filesystem::path(m_projectDirectory) / relative).lexically_normal().string();
        }
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        m_dataFolder = KTN::Utility::WithTrailingSlash(folder);
        return std::filesystem::is_directory(folder, error);
    }
    bool CreatePathForTagName(uint32_t id) { return CreateDirectoryPath(m_tagNames->Find(id)); }

    // --- configuration ---
    void SetConfiguration(std::shared_ptr<ConfigAbs> configuration) { m_configuration = std::move(configuration); }
    std::shared_ptr<ConfigAbs> GetConfiguration() const { return m_configuration; }
    void SetAppStateReset(bool reset) { m_appStateReset = reset; }
    bool IsStateReset() const { return m_appStateReset; }

    // --- services ---
    std::shared_ptr<Factory::ModuleFactoryAbs> GetFactory() const { return m_factory; }
    void SetTagModule(std::shared_ptr<Tag::ModuleAbs> module) { m_tagModule = std::move(module); }
    Tag::ModuleAbs* GetTagModule() const { return m_tagModule.get(); }
    std::shared_ptr<Tag::CS::ServiceVRN> GetControlStatusService() const { return m_controlStatusService; }
    std::shared_ptr<Tag::ConnectionStatus> GetConnectionStatus() const { return m_connectionStatus; }
    std::shared_ptr<Tag::Gateway::ServiceAbs> GetGatewayService() const { return m_gatewayService; }
    void SetTouchService(std::shared_ptr<KTN::Touch::PanelServiceAbs> service) { m_touchService = std::move(service); }
    KTN::Touch::PanelServiceAbs* GetTouchService() const { return m_touchService.get(); }
    void SetAlarmService(std::shared_ptr<Alarm::ServiceAbs> service) { m_alarmService = std::move(service); }
    Alarm::ServiceAbs* GetAlarmService() const { return m_alarmService.get(); }
    EventManagerAbs& GetEventManager() { return *m_eventManager; }
    RecipeManagerAbs& GetRecipeManager() { return *m_recipeManager; }
    GraphBlockManagerAbs& GetGraphBlockManager() { return *m_graphBlockManager; }
    // The panel family of the device (1: panels without a switchable backlight).
    uint32_t GetDeviceFamily() const { return 0; }
    uint32_t* GetRtMode() const { return m_rtMode; }

    // --- what the tag definition reader records ---
    void NoteFirstTagOfType(uint8_t type, uint32_t index) override
    {
        if (!m_firstTagOfType.count(type)) {
            m_firstTagOfType[type] = index;
        }
    }
    void CountTagType(uint8_t type) override
    {
        if (type < 255) {
            ++m_tagTypeCounts[type];
            ++m_tagCount;
        }
    }
    uint32_t GetFirstTagOfType(uint8_t type) const override
    {
        const auto it = m_firstTagOfType.find(type);
        return it == m_firstTagOfType.end() ? 0 : it->second;
    }
    void RegisterSystemValue(uint8_t id, TagValue* value) override { m_systemValues[id].push_back(value); }
    std::string NameTableLookupForward(uint32_t textId) const override { return GetTagName(textId); }
    const std::vector<TagValue*>& GetSystemValueList(uint8_t id) { return m_systemValues[id]; }

private:
    bool m_commOff;
    bool m_simulation;
    bool m_atfTest;
    bool m_ungracefulCommShutdown;
    std::shared_ptr<Factory::ModuleFactoryAbs> m_factory;
    std::shared_ptr<Tag::CS::ServiceVRN> m_controlStatusService;
    std::shared_ptr<Tag::Gateway::ServiceAbs> m_gatewayService;
    std::shared_ptr<Tag::ConnectionStatus> m_connectionStatus;
    uint32_t* m_rtMode;

    bool m_imagePrefetch = true;
    std::string m_visuName;
    std::string m_visuGroup;
    std::map<uint32_t, uint32_t> m_headerSettings;
    std::vector<uint32_t> m_headerSettingOrder;
    std::map<uint32_t, std::string> m_headerTexts;
    std::array<uint8_t, 132> m_settingsBlock{};
    ControlDefaults m_controlDefaults;
    SystemMessageSettings m_systemMessageSettings;

    std::string m_projectName;
    std::shared_ptr<ProjectNameTable> m_tagNames = std::make_shared<ProjectNameTable>();
    ProjectNameTable m_nameTableA;
    ProjectNameTable m_nameTableB;

    std::string m_projectDirectory;
    std::string m_projectFilePath;
    std::string m_companionFilePath;
    std::string m_dataFolder;

    std::shared_ptr<ConfigAbs> m_configuration;
    bool m_appStateReset = false;

    std::shared_ptr<Tag::ModuleAbs> m_tagModule;
    std::shared_ptr<KTN::Touch::PanelServiceAbs> m_touchService;
    std::shared_ptr<Alarm::ServiceAbs> m_alarmService;
    std::shared_ptr<RecipeManagerAbs> m_recipeManager;
    std::shared_ptr<EventManagerAbs> m_eventManager;
    std::shared_ptr<GraphBlockManagerAbs> m_graphBlockManager;
    std::shared_ptr<KTN::Print::PrinterAbs> m_printer;

    std::map<uint8_t, uint32_t> m_firstTagOfType;
    std::map<uint8_t, uint32_t> m_tagTypeCounts;
    uint32_t m_tagCount = 0;
    std::map<uint8_t, std::vector<TagValue*>> m_systemValues;
};
