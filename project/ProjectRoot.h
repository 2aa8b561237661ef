#pragma once
// The project root: the one object that stands for the loaded project while the runtime runs.
// It keeps the settings of the project header, the project's folders and file names, its name
// tables, the language and runtime state values, the registry of system values and the
// project's long-lived services. Every subsystem reaches the project through it. The header
// readers fill it through the setters (ProjectHeaderSettings is the one place where a header
// field becomes a setting); afterwards it is only read, on the main thread.

#include "communication/TagModuleAbs.h"
#include "communication/TagNameTree.h"
#include "project/AlarmServiceAbs.h"
#include "project/ControlDefaults.h"
#include "project/CurrentRecipeListAbs.h"
#include "project/PanelSystemValueSources.h"
#include "project/RuntimePanelActions.h"
#include "project/EventManagerAbs.h"
#include "project/FormatTable.h"
#include "project/GraphBlockManagerAbs.h"
#include "project/HelpEntryTable.h"
#include "project/KeyboardTable.h"
#include "project/ParameterListModel.h"
#include "project/PrinterAbs.h"
#include "project/RecipeManagerAbs.h"
#include "project/ScreenNameTable.h"
#include "project/SystemValueRegistry.h"
#include "project/TempImageFolder.h"
#include "project/UserManagementRecords.h"
#include "project/UserManagementAbs.h"
#include "services/DeviceInfo.h"
#include "services/PanelServiceAbs.h"
#include "shell/ConfigAbs.h"
#include "shell/ModuleFactory.h"
#include "shell/ProjectNameTable.h"
#include "tags/NumericValue.h"
#include "tags/ProjectRootTagsAbs.h"
#include "tags/SelectionTable.h"
#include "utility/DateTime.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The per-message settings of the system messages, read from the project file.
struct SystemMessageSettings {
    uint16_t popupSeconds = 2;
    std::vector<std::array<uint8_t, 8>> entries;
};

// The id-to-text tables of the project (tags, images, videos).
using StringMap = ProjectNameTable;

// An animated project image: its base image index (extended to one index per frame later) and
// one value per frame.
struct ImageSequenceRecord {
    std::vector<uint32_t> images;
    std::vector<uint32_t> frames;
};

// The alarm settings of the project header.
struct AlarmSettings {
    static constexpr uint32_t DefaultHistoryCapacity = 1000;
    uint32_t historyCapacity = DefaultHistoryCapacity;
    uint8_t eraseHistoryAtStart = 0;
    uint8_t activeAcknowledgement = 0;
    uint8_t exportSeverityColumn = 0;
    uint32_t pendingTagId = 0xFFFFFFFF;
};

// The display format and number format kind of a tag shown outside a screen.
struct TagDisplayFormat {
    uint16_t formatIndex = 0xFFFF;
    uint8_t numberFormatKind = 0;
};
using TagDisplayFormatMap = std::map<const TagValue*, TagDisplayFormat>;

// The remembered file of a video player.
struct VideoState {
    std::string name;
    std::string path;
    uint32_t a = 0;
    uint32_t b = 0;
};

class ProjectRoot : public ProjectRootTagsAbs {
public:
    ProjectRoot(bool commOff, bool simulation, bool atfTest, bool ungracefulCommShutdown,
                std::shared_ptr<Factory::ModuleFactoryAbs> moduleFactory,
                std::shared_ptr<Tag::CS::ServiceVRN> controlStatusService,
                std::shared_ptr<Tag::Gateway::ServiceAbs> gatewayService,
                std::shared_ptr<Tag::ConnectionStatus> connectionStatus, uint32_t* applicationWord);
    ~ProjectRoot() override;

    ProjectRoot(const ProjectRoot&) = delete;
    ProjectRoot& operator=(const ProjectRoot&) = delete;

    // --- command line and simple queries ---
    uint32_t QueryReserved() const { return 0; }
    bool IsApplicationWordClear() const { return m_applicationWord == nullptr || *m_applicationWord == 0; }
    uint32_t* GetApplicationWord() const { return m_applicationWord; }
    bool IsSimulation() const { return m_simulation; }
    bool IsAtfTest() const { return m_atfTest; }
    bool IsUngracefulCommShutdown() const { return m_ungracefulCommShutdown; }
    bool IsCommunicationOff() const { return m_commOff; }
    std::shared_ptr<Factory::ModuleFactoryAbs> GetModuleFactory() const { return m_moduleFactory; }

    // --- project settings (the header readers set them once) ---
    void SetMarkerValue(int32_t value) { m_markerValue = value; }
    int32_t GetMarkerValue() const { return m_markerValue; }
    // The tag whose text names a printed document: the header's marker value, -1 for none.
    int32_t GetPrintDocumentTag() const { return m_markerValue; }
    void SetBuildNumber(uint32_t value) { m_buildNumber = value; }
    uint32_t GetBuildNumber() const { return m_buildNumber; }
    void SetDefaultAlarmPriority(uint8_t value) { m_defaultAlarmPriority = value; }
    uint8_t GetDefaultAlarmPriority() const { return m_defaultAlarmPriority; }
    void SetProjectVersion(uint32_t value) { m_projectVersion = value; }
    uint32_t GetProjectVersion() const { return m_projectVersion; }
    void SetAlarmSettings(const AlarmSettings& settings) { m_alarmSettings = settings; }
    const AlarmSettings& GetAlarmSettings() const { return m_alarmSettings; }
    void SetAlarmListBase(uint32_t value) { m_alarmListBase = value; }
    uint32_t GetAlarmListBase() const { return m_alarmListBase; }
    void SetKeyboardDefaultOption0(uint8_t value) { m_keyboardDefaultOption0 = value; }
    uint8_t GetKeyboardDefaultOption0() const { return m_keyboardDefaultOption0; }
    void SetKeyboardDefaultOption1(uint8_t value) { m_keyboardDefaultOption1 = value; }
    uint8_t GetKeyboardDefaultOption1() const { return m_keyboardDefaultOption1; }
    void SetProjectFlagBit3(uint8_t value) { m_projectFlagBit3 = value; }
    uint8_t GetProjectFlagBit3() const { return m_projectFlagBit3; }
    void SetKeyboardDefaultOption2(uint8_t value) { m_keyboardDefaultOption2 = value; }
    uint8_t GetKeyboardDefaultOption2() const { return m_keyboardDefaultOption2; }
    void SetKeyboardDefaultPlacement(uint8_t value) { m_keyboardDefaultPlacement = value; }
    uint8_t GetKeyboardDefaultPlacement() const { return m_keyboardDefaultPlacement; }
    void SetImageCount(uint32_t value) { m_imageCount = value; }
    uint32_t GetImageCount() const { return m_imageCount; }
    void SetDisplayWordA(uint16_t value) { m_displayWordA = value; }
    uint16_t GetDisplayWordA() const { return m_displayWordA; }
    void SetDisplayWordB(uint16_t value) { m_displayWordB = value; }
    uint16_t GetDisplayWordB() const { return m_displayWordB; }
    void SetDisplayFlagA(uint8_t value) { m_displayFlagA = value; }
    uint8_t GetDisplayFlagA() const { return m_displayFlagA; }
    void SetDisplayFlagB(uint8_t value) { m_displayFlagB = value; }
    uint8_t GetDisplayFlagB() const { return m_displayFlagB; }
    void SetDisplayWordC(uint32_t value) { m_displayWordC = value; }
    uint32_t GetDisplayWordC() const { return m_displayWordC; }
    void SetDisplayWordD(uint16_t value) { m_displayWordD = value; }
    uint16_t GetDisplayWordD() const { return m_displayWordD; }
    void SetDisplayWidth(uint32_t value) { m_displayWidth = value; }
    uint32_t GetDisplayWidth() const { return m_displayWidth; }
    void SetDisplayHeight(uint32_t value) { m_displayHeight = value; }
    uint32_t GetDisplayHeight() const { return m_displayHeight; }
    // 0 stands for the default of 650 ms.
    void SetTransitionTime(uint16_t value) { m_transitionTime = value == 0 ? kDefaultTransitionTime : value; }
    uint16_t GetTransitionTime() const { return m_transitionTime; }
    void SetOpenScriptDeferred(uint8_t value) { m_openScriptDeferred = value != 0; }
    uint8_t IsOpenScriptDeferred() const { return m_openScriptDeferred; }
    void SetStartScreenId(uint32_t value) { m_startScreenId = value; }
    uint32_t GetStartScreenId() const { return m_startScreenId; }
    void SetUserLogEnabled(uint8_t value) { m_userLogEnabled = value; }
    uint8_t IsUserLogEnabled() const { return m_userLogEnabled; }
    void SetUserLogNewFileDaily(uint8_t value) { m_userLogNewFileDaily = value; }
    uint8_t IsUserLogNewFileDaily() const { return m_userLogNewFileDaily; }
    void SetUserLogSystemMessages(uint8_t value) { m_userLogSystemMessages = value; }
    uint8_t IsUserLogSystemMessages() const { return m_userLogSystemMessages; }
    void SetUserLogMaxLines(uint16_t value) { m_userLogMaxLines = value; }
    uint16_t GetUserLogMaxLines() const { return m_userLogMaxLines; }
    void SetUserLogFileCount(uint16_t value) { m_userLogFileCount = value; }
    uint16_t GetUserLogFileCount() const { return m_userLogFileCount; }
    void SetUserLogMinFreeSpace(uint16_t value) { m_userLogMinFreeSpace = value; }
    uint16_t GetUserLogMinFreeSpace() const { return m_userLogMinFreeSpace; }
    void SetUserLogDirectoryId(uint32_t value) { m_userLogDirectoryId = value; }
    uint32_t GetUserLogDirectoryId() const { return m_userLogDirectoryId; }
    void SetFontSmoothing(uint8_t value) { m_fontSmoothing = value; }
    uint8_t GetFontSmoothing() const { return m_fontSmoothing; }
    void SetTargetPlatform(uint32_t value) { m_targetPlatform = value; }
    uint32_t GetTargetPlatform() const { return m_targetPlatform; }
    void SetProjectByteC(uint8_t value) { m_projectByteC = value; }
    uint8_t GetProjectByteC() const { return m_projectByteC; }
    void SetProjectWordE(uint16_t value) { m_projectWordE = value; }
    uint16_t GetProjectWordE() const { return m_projectWordE; }
    void SetProjectByteF(uint8_t value) { m_projectByteF = value; }
    uint8_t GetProjectByteF() const { return m_projectByteF; }
    void SetColourA(uint32_t value) { m_colourA = value; }
    uint32_t GetColourA() const { return m_colourA; }
    void SetColourB(uint32_t value) { m_colourB = value; }
    uint32_t GetColourB() const { return m_colourB; }
    void SetColourC(uint32_t value) { m_colourC = value; }
    uint32_t GetColourC() const { return m_colourC; }
    // Touch times are kept in units of 100 ms and answered in milliseconds.
    void SetTouchTimeA(uint8_t value) { m_touchTimeA = value; }
    uint32_t GetTouchTimeAMs() const { return m_touchTimeA * 100u; }
    void SetTouchTimeB(uint8_t value) { m_touchTimeB = value; }
    uint32_t GetTouchTimeBMs() const { return m_touchTimeB * 100u; }
    // How long a tap waits for a second one: the double-tap time of the touch input.
    uint32_t GetClickIntervalMs() const { return GetTouchTimeAMs(); }
    // Only exactly 1 switches the relative mode on.
    void SetDynamicSizeRelative(uint8_t value) { m_dynamicSizeRelative = value; }
    uint8_t IsDynamicSizeRelative() const { return m_dynamicSizeRelative == 1; }
    void SetDynamicPositionRelative(uint8_t value) { m_dynamicPositionRelative = value; }
    uint8_t IsDynamicPositionRelative() const { return m_dynamicPositionRelative == 1; }
    void SetProjectFlagBit0(uint8_t value) { m_projectFlagBit0 = value; }
    uint8_t GetProjectFlagBit0() const { return m_projectFlagBit0; }
    void SetStateReset(uint8_t value) { m_stateReset = value; }
    uint8_t IsStateReset() const { return m_stateReset; }
    void SetProjectOptionA(uint8_t value) { m_projectOptionA = value; }
    uint8_t GetProjectOptionA() const { return m_projectOptionA; }
    void SetProjectOptionB(uint8_t value) { m_projectOptionB = value; }
    uint8_t GetProjectOptionB() const { return m_projectOptionB; }
    void SetProjectOptionC(uint8_t value) { m_projectOptionC = value; }
    uint8_t GetProjectOptionC() const { return m_projectOptionC; }
    void SetProjectCommunicationCount(uint8_t value) { m_projectCommunicationCount = value; }
    uint8_t GetProjectCommunicationCount() const { return m_projectCommunicationCount; }
    void SetCommunicationNumber(uint8_t index, uint32_t number) { m_communicationNumbers[index] = number; }
    const std::map<uint8_t, uint32_t>& GetCommunicationNumbers() const { return m_communicationNumbers; }
    // Copies 23 entries (92 bytes, little-endian).
    void SetImageIdTable(const uint8_t* entries);
    uint32_t GetImageIdTableEntry(uint32_t index) const { return index < m_imageIds.size() ? m_imageIds[index] : 0; }
    // The project image the runtime shows for its own purpose n (5: a camera starting or
    // stopping); 0 for none.
    uint32_t GetSystemImageId(uint32_t index) const { return GetImageIdTableEntry(index); }
    void SetProjectByteJ(uint8_t value) { m_projectByteJ = value; }
    uint8_t GetProjectByteJ() const { return m_projectByteJ; }
    void SetScreenSaverDims(uint8_t value) { m_screenSaverDims = value; }
    uint8_t GetScreenSaverDims() const { return m_screenSaverDims; }
    void SetArchiveListFlags(uint8_t a, uint8_t b) { m_archiveListFlagA = a; m_archiveListFlagB = b; }
    uint8_t GetArchiveListFlagA() const { return m_archiveListFlagA; }
    uint8_t GetArchiveListFlagB() const { return m_archiveListFlagB; }
    void SetFileSelectionFlags(uint8_t a, uint8_t b) { m_fileSelectionFlagA = a; m_fileSelectionFlagB = b; }
    uint8_t GetFileSelectionFlagA() const { return m_fileSelectionFlagA; }
    uint8_t GetFileSelectionFlagB() const { return m_fileSelectionFlagB; }
    void SetUserListFlag(uint8_t value) { m_userListFlag = value; }
    uint8_t GetUserListFlag() const { return m_userListFlag; }
    // The recipe list and the recipe number that are current for the keyboards (null, 0xFFFF: none).
    void SetActiveRecipeList(CurrentRecipeListAbs* list) { m_activeRecipeList = list; }
    CurrentRecipeListAbs* GetActiveRecipeList() const { return m_activeRecipeList; }
    void SetActiveRecipeNumber(uint16_t value) { m_activeRecipeNumber = value; }
    uint16_t GetActiveRecipeNumber() const { return m_activeRecipeNumber; }
    void SetProjectByteL(uint8_t value) { m_projectByteL = value; }
    uint8_t GetProjectByteL() const { return m_projectByteL; }
    void SetNoImagePrefetch(uint8_t value) { m_noImagePrefetch = value; }
    uint8_t IsNoImagePrefetch() const { return m_noImagePrefetch; }
    void SetTransitionsEnabled(uint8_t value) { m_transitionsEnabled = value; }
    uint8_t AreTransitionsEnabled() const { return m_transitionsEnabled; }
    // Pop-ups and keyboards open and close with animations.
    void SetPopupAnimationFlag(uint8_t value) { m_popupAnimationFlag = value; }
    uint8_t GetPopupAnimationFlag() const { return m_popupAnimationFlag; }
    void SetRecipeModeByte(uint8_t value) { m_recipeModeByte = value; }
    uint8_t GetRecipeModeByte() const { return m_recipeModeByte; }

    // --- folders, screen files and temporary files ---
    void SetProjectDirectory(const std::string& folder);
    const std::string& GetProjectDirectory() const { return m_projectDirectory; }
    void SetProjectFileName(const std::string& name) { m_projectFileName = name; }
    const std::string& GetProjectFileName() const { return m_projectFileName; }
    // The project file name before its last ".".
    std::string GetProjectBaseName() const;
    void SetProjectFilePath(const std::string& path) { m_projectFilePath = path; }
    const std::string& GetProjectFilePath() const { return m_projectFilePath; }
    void SetCompanionFilePath(const std::string& path) { m_companionFilePath = path; }
    const std::string& GetCompanionFilePath() const { return m_companionFilePath; }
    void SetExtraPath(const std::string& path) { m_extraPath = path; }
    const std::string& GetExtraPath() const { return m_extraPath; }
    void SetVisualizationGroup(const std::string& group) { m_visualizationGroup = group; }
    std::string GetVisualizationGroup() const { return m_visualizationGroup; }
    void SetVisualizationName(const std::string& name) { m_visualizationName = name; }
    std::string GetVisualizationName() const { return m_visualizationName; }
    // projectDir + "appl/mgf/" + visualisation name + "/".
    std::string GetVisualizationDirectory() const;
    bool CreatePathForTagName(uint32_t textId);
    // Makes the data directory; false (after system message 1) when it cannot be created. The
    // path is stored either way.
    bool CreateDirectoryPath(const std::string& path);
    const std::string& GetDataDirectory() const { return m_dataDirectory; }
    std::string GetScreenFilePath(uint32_t screenId) const;
    std::string GetScreenFilePathVariant(uint32_t screenId, int32_t variant) const;
    void SetSystemScreenFolder(const std::string& folder) { m_systemScreenFolder = folder; }
    std::string GetSystemScreenFilePath(uint32_t screenId) const;
    // False for a screen or keyboard path whose name leaves the visualization folder: such a
    // file is never opened.
    bool HoldsScreenFile(const std::string& path) const;
    // A "<CUSTOM>" path below the project's "custom/" folder; any other path unchanged. A
    // remainder that would leave the folder gives an empty path.
    std::string ResolveCustomPath(const std::string& path) const;
    bool IsOnBootDevice(const std::string& path) const;
    bool IsProtectedPath(const std::string& path) const;
    void SetBootDevicePrefix(const std::string& prefix) { m_bootDevicePrefix = prefix; }
    void SetTempImage(uint32_t number, uint32_t value);
    uint32_t GetTempImage(uint32_t number) const;
    std::string GetTempImageFileName(uint32_t number) const;
    // Creates the temporary image file of that number in the runtime's private folder; only
    // files made here are deleted with the root.
    bool CreateTempImageFile(uint32_t number, const std::vector<uint8_t>& bytes);
    // Creates it, or replaces the one made here before.
    bool WriteTempImageFile(uint32_t number, const std::vector<uint8_t>& bytes);
    void SetVideoState(uint32_t key, const std::string& name, const std::string& path, uint32_t a, uint32_t b);
    bool GetVideoState(uint32_t key, std::string& name, std::string& path, uint32_t& a, uint32_t& b) const;
    // A video player's state under its object id: its selection folder (kept as the name), its
    // video, its position and its play mode. Saving the video the id already has changes nothing.
    void SaveVideoState(uint32_t objectId, const std::string& folder, const std::string& path, int32_t position,
                        int32_t mode);
    bool LoadVideoState(uint32_t objectId, std::string& folder, std::string& path, int32_t& position,
                        int32_t& mode) const;

    // --- name tables and texts ---
    void SetProjectTextId(uint32_t id) { m_projectText = GetTagName(id); }
    const std::string& GetProjectText() const { return m_projectText; }
    void SetDisplayTextA(const std::string& text) { m_displayTextA = text; }
    const std::string& GetDisplayTextA() const { return m_displayTextA; }
    // The printer the project names (its printer file without ".pcl"): the first display text;
    // empty for none.
    const std::string& GetPrinterName() const { return m_displayTextA; }
    void SetDisplayTextB(const std::string& text) { m_displayTextB = text; }
    const std::string& GetDisplayTextB() const { return m_displayTextB; }
    void SetDateFormatTextId(uint32_t id) { m_dateFormatTextId = id; }
    const std::string& GetDateFormatText() const { return GetTagNameOf(m_dateFormatTextId); }
    const std::string& GetTagNameOf(uint32_t id) const { return GetTagName(id); }
    StringMap* GetTagNameTable() const { return m_tagNames.get(); }
    std::shared_ptr<StringMap> GetTagNameTableShared() const { return m_tagNames; }
    StringMap& GetImageNameTable() { return m_imageNames; }
    ScreenNameTable& GetScreenNameTable() { return m_screenNames; }
    const ScreenNameTable& GetScreenNameTable() const { return m_screenNames; }
    StringMap& GetVideoNameTable() { return m_videoNames; }
    TagNameTree& GetTagNameTree() { return m_tagNameTree; }
    const std::string& GetTagName(uint32_t id) const { return m_tagNames->Find(id); }
    // (null, 0) when the id has no text or an empty one.
    std::pair<const char*, std::size_t> GetTagNameView(uint32_t id) const;
    const std::string& GetImageName(uint32_t id) const { return m_imageNames.Find(id); }
    const std::string& GetVideoName(uint32_t id) const { return m_videoNames.Find(id); }
    // The screen's file name, or "Invalid Screen Id<id>".
    std::string GetScreenName(uint32_t id) const;
    std::string GetTagPathName(const TagValue* value) const;
    uint16_t GetTagIndex(const TagValue* value) const { return value ? value->GetIndex() : 0xFFFF; }
    bool IsTagFlagBit4(const TagValue* value) const { return value && value->HasFlag(TagValue::FlagLogChanges); }

    // --- language text files ---
    void SetStartLanguage(uint32_t value) { m_startLanguage = value; }
    uint8_t GetStartLanguage() const { return static_cast<uint8_t>(m_startLanguage); }
    // The project's text file of the language; "" after a system message when there is none or
    // more than one. With `fatal`, a missing file stops the runtime.
    std::string LoadLanguageTexts(uint32_t language, bool fatal) const;
    // The language's second text file in the data directory; "" when there is not exactly one.
    std::string GetLanguageTextFile(uint32_t language) const;

    // --- owned services and tables ---
    // What the PLC's control words ask of the panel (screen changes once the screen manager offers them).
    RuntimePanelActions& GetPanelActions() { return m_panelActions; }
    // What the system values read from and write to the device (the remote-control link).
    Tag::SystemValue::SourcesAbs& GetSystemValueSources() { return m_systemValueSources; }
    ControlDefaults& GetControlDefaults() { return m_controlDefaults; }
    const ControlDefaults& GetControlDefaults() const { return m_controlDefaults; }
    SystemMessageSettings& GetSystemMessageTagTable() { return m_systemMessageTagTable; }
    std::map<uint16_t, uint16_t>* GetFunctionPermissions() { return &m_functionPermissions; }
    ParameterListModel* GetParameterListModel() { return &m_parameterListModel; }
    const ParameterListModel* GetParameterListModel() const { return &m_parameterListModel; }
    SelectionTableSet* GetSelectionTables() { return &m_selectionTables; }
    RecipeManagerAbs* GetRecipeManager() const { return m_recipeManager.get(); }
    // User management, handed in by the module factory once the project was read; null before.
    UserManagementAbs* GetUserManagement() const { return m_userManagement.get(); }
    void SetUserManagement(std::shared_ptr<UserManagementAbs> users) { m_userManagement = std::move(users); }
    EventManagerAbs* GetEventManager() const { return m_eventManager.get(); }
    HelpEntryTable& GetHelpEntryTable() { return m_helpEntries; }
    FormatTable* GetFormatTable() { return &m_formatTable; }
    GraphBlockManagerAbs* GetGraphBlockManager() const { return m_graphBlockManager.get(); }
    // Null when the module factory has none.
    GraphFactoryAbs* GetGraphFactory() const { return m_graphFactory.get(); }
    KTN::Print::PrinterAbs* GetPrinter() const { return m_printer.get(); }
    void SetConfiguration(std::shared_ptr<ConfigAbs> configuration) { m_configuration = std::move(configuration); }
    ConfigAbs* GetConfiguration() const { return m_configuration.get(); }
    std::shared_ptr<ConfigAbs> GetConfigurationShared() const { return m_configuration; }
    TagDisplayFormatMap& GetTagDisplayFormats() { return m_tagDisplayFormats; }
    std::vector<ImageSequenceRecord>& GetImageSequences() { return m_imageSequences; }
    KeyboardTable& GetKeyboardTable() { return m_keyboardTable; }
    const KeyboardTable& GetKeyboardTable() const { return m_keyboardTable; }
    // What the project file holds for the user management, for the user management to take.
    UserSettingsRecord& GetUserSettings() { return m_userSettings; }
    const UserSettingsRecord& GetUserSettings() const { return m_userSettings; }
    UserGroupRecords& GetUserGroups() { return m_userGroups; }
    const UserGroupRecords& GetUserGroups() const { return m_userGroups; }
    DynamicPasswordList& GetDynamicPasswords() { return m_dynamicPasswords; }
    const DynamicPasswordList& GetDynamicPasswords() const { return m_dynamicPasswords; }
    bool FindTagDisplayFormat(const TagValue* value, uint16_t& formatIndex, uint8_t& numberFormatKind) const;
    Tag::CS::ServiceVRN* GetControlStatusService() const { return m_controlStatusService.get(); }
    std::shared_ptr<Tag::CS::ServiceVRN> GetControlStatusServiceShared() const { return m_controlStatusService; }
    Tag::Gateway::ServiceAbs* GetGatewayService() const { return m_gatewayService.get(); }
    void SetPanelService(std::shared_ptr<KTN::Touch::PanelServiceAbs> service);
    KTN::Touch::PanelServiceAbs* GetPanelService() const { return m_panelService.get(); }
    // The touch service's tag: the flag and the tag id of the header.
    // Kept, and handed to the touch service (installed before the project is read).
    void SetTouchBinding(uint8_t flag, uint32_t tagId);
    std::pair<uint8_t, uint32_t> GetTouchBinding() const { return m_touchBinding; }
    // The PLC's error refresh then makes the service publish its indicators.
    void SetAlarmService(std::shared_ptr<Alarm::ServiceAbs> service)
    {
        m_alarmService = std::move(service);
        std::weak_ptr<Alarm::ServiceAbs> alarms = m_alarmService;
        m_panelActions.OfferAlarmRefresh([alarms] {
            if (const std::shared_ptr<Alarm::ServiceAbs> alive = alarms.lock()) {
                alive->Publish();
            }
        });
    }
    Alarm::ServiceAbs* GetAlarmService() const { return m_alarmService.get(); }
    Tag::ConnectionStatus* GetConnectionStatus() const { return m_connectionStatus.get(); }
    std::shared_ptr<Tag::ConnectionStatus> GetConnectionStatusShared() const { return m_connectionStatus; }
    DeviceInfo* GetDeviceInfo() const { return m_deviceInfo.get(); }
    void SetTagModule(std::shared_ptr<Tag::ModuleAbs> module) { m_tagModule = std::move(module); }
    Tag::ModuleAbs* GetTagModule() const { return m_tagModule.get(); }

    // --- system values and runtime state ---
    void SetProjectFileTime(const KTN::Utility::DateTime& time) { m_projectFileTime = time; }
    const KTN::Utility::DateTime* GetProjectFileTime() const { return &m_projectFileTime; }
    void SetStartTime(const KTN::Utility::DateTime& time) { m_startTime = time; }
    const KTN::Utility::DateTime* GetStartTime() const { return &m_startTime; }
    void SetApplicationSize(uint64_t bytes) { m_applicationSize = bytes; }
    uint64_t GetApplicationSize() const { return m_applicationSize; }
    TagValue* GetLanguageState() const { return m_states[kLanguageState].get(); }
    TagValue* GetWindowFrameState() const { return m_states[kWindowFrameState].get(); }
    TagValue* GetAlarmPriorityState() const { return m_states[kAlarmPriorityState].get(); }
    TagValue* GetAlarmListStateD() const { return m_states[kAlarmListStateD].get(); }
    TagValue* GetUserLoggerState() const { return m_states[kUserLoggerState].get(); }
    TagValue* GetAlarmListStateA() const { return m_states[kAlarmListStateA].get(); }
    TagValue* GetAlarmListStateB() const { return m_states[kAlarmListStateB].get(); }
    TagValue* GetAlarmListStateC() const { return m_states[kAlarmListStateC].get(); }
    TagValue* GetAlarmState() const { return m_states[kAlarmState].get(); }
    TagValue* GetSystemValue112() const { return GetSystemValue(112); }
    void CountTagDefinition(uint8_t type);
    uint32_t GetTagDefinitionTotal() const { return m_tagDefinitionTotal; }
    uint32_t GetTagDefinitionCount(uint8_t type) const { return type < 255 ? m_tagDefinitionCounts[type] : 0; }
    void SetFirstTagDefinition(uint8_t type, int32_t index);
    int32_t GetFirstTagDefinition(uint8_t type) const;
    void RegisterSystemValue(uint32_t id, TagValue* value) { m_systemValues.Register(id, value); }
    TagValue* GetSystemValue(uint32_t id) const { return m_systemValues.Get(id); }
    const std::vector<TagValue*>& GetSystemValueList(uint32_t id) const { return m_systemValues.List(id); }
    bool HasSystemValue(uint32_t id) const { return m_systemValues.Has(id); }
    void RefreshResourceValues() const;
    // System value 148: whole seconds since the root was built, counted on the monotonic tick.
    void RefreshUptimeValue();
    void SetLoadingState(bool loading) const;
    // System values 133 and 134, each when the project has it.
    void SetTouchPosition(uint32_t x, uint32_t y);
    // Refreshes every value of the id; nothing when the project has none.
    void RefreshSystemValue(uint32_t id) const;
    // The values that show the project itself (version, names, sizes, device texts), each that
    // the project has.
    void RefreshProjectValues() const;

    // --- what the tag definition reader records (ProjectRootTagsAbs) ---
    void NoteFirstTagOfType(uint8_t type, uint32_t index) override { SetFirstTagDefinition(type, static_cast<int32_t>(index)); }
    void CountTagType(uint8_t type) override { CountTagDefinition(type); }
    uint32_t GetFirstTagOfType(uint8_t type) const override { return static_cast<uint32_t>(GetFirstTagDefinition(type)); }
    void RegisterSystemValue(uint8_t id, TagValue* value) override { m_systemValues.Register(id, value); }
    std::string NameTableLookupForward(uint32_t textId) const override { return GetTagName(textId); }

    static constexpr uint16_t kDefaultTransitionTime = 650;

private:
    enum StateIndex { kLanguageState, kWindowFrameState, kAlarmPriorityState, kAlarmListStateD, kUserLoggerState,
                      kAlarmListStateA, kAlarmListStateB, kAlarmListStateC, kAlarmState, kStateCount };

    void ReadBootDevicePrefix();

    // Strings and paths.
    std::string m_projectDirectory;
    std::string m_projectFileName;
    std::string m_systemScreenFolder;
    std::string m_projectFilePath;
    std::string m_companionFilePath;
    std::string m_extraPath;
    std::string m_dataDirectory;
    std::string m_projectText;
    std::string m_bootDevicePrefix;

    // Settings.
    uint32_t m_displayWidth = 0;
    uint32_t m_displayHeight = 0;
    uint16_t m_transitionTime = kDefaultTransitionTime;
    uint32_t m_startScreenId = 0;
    uint32_t m_startLanguage = 0;
    uint8_t m_defaultAlarmPriority = 0;
    uint8_t m_fontSmoothing = 0;
    uint32_t m_targetPlatform = 0;
    uint8_t m_projectByteC = 0;
    uint16_t m_projectWordE = 12;
    uint32_t m_dateFormatTextId = 0;
    uint8_t m_projectByteF = 0;
    uint32_t m_buildNumber = 0;
    uint32_t m_projectVersion = 0;
    uint32_t m_alarmListBase = 0;
    AlarmSettings m_alarmSettings;
    uint64_t m_applicationSize = 0;
    uint32_t m_imageCount = 0;
    std::string m_visualizationGroup;
    std::string m_visualizationName;
    uint16_t m_displayWordA = 0;
    uint16_t m_displayWordB = 0;
    uint8_t m_displayFlagA = 0;
    uint8_t m_displayFlagB = 0;
    std::string m_displayTextA;
    std::string m_displayTextB;
    uint32_t m_displayWordC = 0;
    uint16_t m_displayWordD = 30;
    uint32_t m_colourA = 0xffc0c0c0;
    uint32_t m_colourB = 0xff000000;
    uint32_t m_colourC = 0xff000080;
    uint8_t m_projectOptionA = 0;
    uint8_t m_projectOptionC = 0;
    uint8_t m_projectOptionB = 0;
    uint8_t m_projectByteL = 0;
    uint8_t m_screenSaverDims = 1;
    uint8_t m_userLogEnabled = 0;
    uint8_t m_userLogNewFileDaily = 0;
    uint8_t m_userLogSystemMessages = 0;
    uint16_t m_userLogMaxLines = 0;
    uint16_t m_userLogFileCount = 0;
    uint16_t m_userLogMinFreeSpace = 0;
    uint32_t m_userLogDirectoryId = 0;
    uint8_t m_touchTimeA = 5;
    uint8_t m_touchTimeB = 5;
    uint8_t m_dynamicSizeRelative = 0;
    uint8_t m_dynamicPositionRelative = 0;
    uint8_t m_keyboardDefaultPlacement = 0;
    std::map<uint8_t, uint32_t> m_communicationNumbers;
    uint8_t m_projectFlagBit0 = 0;
    uint8_t m_keyboardDefaultOption0 = 0;
    uint8_t m_keyboardDefaultOption1 = 0;
    uint8_t m_projectFlagBit3 = 0;
    uint8_t m_keyboardDefaultOption2 = 0;
    uint8_t m_stateReset = 0;
    bool m_simulation;
    bool m_atfTest;
    bool m_ungracefulCommShutdown;
    std::shared_ptr<Factory::ModuleFactoryAbs> m_moduleFactory;
    bool m_commOff;
    uint8_t m_openScriptDeferred = 0;
    uint8_t m_transitionsEnabled = 1;
    uint8_t m_popupAnimationFlag = 0;
    uint8_t m_projectByteJ = 0xFF;
    uint8_t m_projectCommunicationCount = 0;

    // Owned and shared parts.
    ControlDefaults m_controlDefaults;
    RuntimePanelActions m_panelActions;
    PanelSystemValueSources m_systemValueSources{[this] { return m_panelService.get(); }};
    SystemMessageSettings m_systemMessageTagTable;
    std::map<uint16_t, uint16_t> m_functionPermissions;
    std::shared_ptr<RecipeManagerAbs> m_recipeManager;
    std::shared_ptr<UserManagementAbs> m_userManagement;
    std::shared_ptr<EventManagerAbs> m_eventManager;
    HelpEntryTable m_helpEntries;
    std::unordered_map<uint32_t, uint32_t> m_tempImages;
    std::unordered_map<uint32_t, VideoState> m_videoStates;
    KeyboardTable m_keyboardTable;
    ParameterListModel m_parameterListModel;
    SelectionTableSet m_selectionTables;
    FormatTable m_formatTable;
    std::shared_ptr<StringMap> m_tagNames = std::make_shared<StringMap>();
    StringMap m_imageNames;
    ScreenNameTable m_screenNames;
    StringMap m_videoNames;
    std::array<uint32_t, 255> m_tagDefinitionCounts{};
    uint32_t m_tagDefinitionTotal = 0;
    std::array<int32_t, 256> m_firstTagDefinitions{};
    std::array<uint32_t, 23> m_imageIds{};
    KTN::Utility::DateTime m_projectFileTime;
    KTN::Utility::DateTime m_startTime;
    TagNameTree m_tagNameTree;
    TagDisplayFormatMap m_tagDisplayFormats;
    std::array<std::unique_ptr<NumericValue<uint8_t>>, kStateCount> m_states;
    TagValue* m_touchX = nullptr;
    TagValue* m_touchY = nullptr;
    bool m_touchValuesLooked = false;
    std::shared_ptr<Tag::CS::ServiceVRN> m_controlStatusService;
    std::shared_ptr<Tag::Gateway::ServiceAbs> m_gatewayService;
    std::shared_ptr<GraphBlockManagerAbs> m_graphBlockManager;
    std::shared_ptr<GraphFactoryAbs> m_graphFactory;
    SystemValueRegistry m_systemValues;
    int32_t m_markerValue = -1;
    std::shared_ptr<KTN::Print::PrinterAbs> m_printer;
    std::shared_ptr<KTN::Touch::PanelServiceAbs> m_panelService;
    std::pair<uint8_t, uint32_t> m_touchBinding{0, 0};
    CurrentRecipeListAbs* m_activeRecipeList = nullptr;
    uint16_t m_activeRecipeNumber = 0xFFFF;
    std::shared_ptr<Alarm::ServiceAbs> m_alarmService;
    std::shared_ptr<Tag::ModuleAbs> m_tagModule;
    std::shared_ptr<ConfigAbs> m_configuration;
    std::shared_ptr<Tag::ConnectionStatus> m_connectionStatus;
    std::unique_ptr<DeviceInfo> m_deviceInfo;
    std::vector<ImageSequenceRecord> m_imageSequences;
    uint8_t m_noImagePrefetch = 0;
    uint8_t m_archiveListFlagA = 0;
    uint8_t m_archiveListFlagB = 0;
    uint8_t m_fileSelectionFlagA = 1;
    uint8_t m_fileSelectionFlagB = 0;
    uint8_t m_userListFlag = 0;
    uint32_t* m_applicationWord;
    uint8_t m_recipeModeByte = 0;
    // Uptime: the tick at the last refresh and the milliseconds counted since construction.
    uint32_t m_uptimeLastTick = 0;
    uint64_t m_uptimeMs = 0;
    TempImageFolder m_tempImageFolder;
    UserSettingsRecord m_userSettings;
    UserGroupRecords m_userGroups;
    DynamicPasswordList m_dynamicPasswords;
};
