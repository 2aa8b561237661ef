/*
 * Serves settings through the ConfigAbs interface from two places held side by side: a property
 * tree for the settings file and a replaceable store for the AppState. ReadSettingsFile and
 * LoadAppState address them separately, while Load takes the same arguments as LoadAppState and is
 * what users of the interface call. The calls that suspend, resume and defer AppState writes
 * belong in pairs around a group of changes. Folders and file paths are kept as strings in the
 * object, so the references handed out last only as long as it does.
 */
#pragma once
// The runtime's one configuration object: "vrn.ini" settings with their defaults, the AppState
// store, and the places of "vrn.ini", "comm.ini" and "AppState".

#include "shell/AppStateStore.h"
#include "shell/ConfigAbs.h"

#include <boost/property_tree/ptree.hpp>

#include <memory>
#include <string>

// What the configuration takes from the project root when it is made.
struct ConfigurationSource {
    // With the separator in place a file name can be appended directly: "/p/" and "vrn.ini" give
    // "/p/vrn.ini".
    std::string projectDirectory;       // ends with a separator
    // Needs its initialiser: unlike the strings, which start empty, a plain bool would start with
    // an indeterminate value.
    bool simulation = false;
    std::string projectNameWithoutExtension;
    std::string dataFolder;             // ends with a separator
    std::string simulatorDataFolder;    // the shared (not per-process) temporary data folder
};

class Configuration : public ConfigAbs {
public:
    // The object becomes the sole owner of the store, and each call that omits the argument builds
    // a new AppStateFile. A store passed in must not be null, because GetAppStatePath calls
    // through it.
    explicit Configuration(const ConfigurationSource& source,
                           std::unique_ptr<AppStateStore> store = std::make_unique<AppStateFile>());
    ~Configuration() override;

    bool SaveAppStateIfChanged() override;
    bool Load(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag) override;
    void SuspendAppStateWrites() override;
    void ResumeAppStateWrites() override;
    void DeferAppStateSaving() override;
    void EndDeferAppStateSaving() override;
    uint32_t GetScriptStepLimit() const override;
    // Takes an int, but GetAlarmPriority answers with a bool, so 1 and 2 cannot be told apart when
    // read back.
    void SetAlarmPriority(int value) override;
    void SetSummerTime(int value) override;
    void Set12HourClock(int value) override;
    // GetLanguage returns 16 bits, so only 0 to 65535 can come back unchanged; 65536 does not fit.
    void SetLanguage(int value) override;
    void SetWindowFrameVisible(uint8_t value) override;
    void SetWindowPos(int x, int y) override;
    void SetUserLoggerActive(int value) override;
    void SetAudioVolume(int value) override;
    void SetCommunicationOff(int value) override;
    void SetCommunicationQuiet(int value) override;
    void SetCurrentConversionsEntry(uint16_t index, uint16_t value) override;
    void SetCurrentConversions(uint16_t count) override;
    void SetKeyboardPos(unsigned index, unsigned short x, unsigned short y) override;
    void SetDialogPos(unsigned index, unsigned short x, unsigned short y) override;
    void SetGraphsRunning(uint16_t index, bool running) override;
    void SetGraphsArchiveNo(uint16_t index, uint16_t value) override;
    void SetRecipes(uint16_t index, uint16_t value) override;
    void SetOpenDefaultPrinter(const std::string& printer) override;
    // The index is wider here than in GetSdoNodeOff, where 65536 would arrive as 0; keep it within
    // 16 bits.
    void SetSdoNodeOff(unsigned index, uint16_t value) override;
    void SetPdoOff(uint8_t value) override;
    const std::string& GetSimulatorDataFolder() const override { return m_simulatorDataFolder; }
    const std::string& GetCommIniPath() const override { return m_commIniPath; }
    bool GetAlarmPriority() const override;
    bool GetSummerTime() const override;
    bool Get12HourClock() const override;
    uint16_t GetLanguage() const override;
    uint8_t GetWindowFrameVisible() const override;
    bool GetWindowPos(int& x, int& y) const override;
    uint8_t GetUserLoggerActive() const override;
    int GetAudioVolume() const override;
    int GetCommunicationOff() const override;
    int GetCommunicationQuiet() const override;
    uint16_t GetCurrentConversionsEntry(uint16_t index) const override;
    bool GetKeyboardPos(unsigned index, unsigned short& x, unsigned short& y) const override;
    bool GetDialogPos(unsigned index, unsigned short& x, unsigned short& y) const override;
    int GetSchedulerStrategy() const override;
    int GetSchedulerQuantumVisualization() const override;
    int GetSchedulerQuantumCommunication() const override;
    int GetSchedulerQuantumSuspend() const override;
    uint8_t GetTurnCommOffOnConnectFail() const override;
    bool GetGraphsRunning(uint16_t index) const override;
    uint16_t GetGraphsArchiveNo(uint16_t index) const override;
    bool GetCreateGraphBufferOnDemand(uint16_t index) const override;
    uint16_t GetRecipesEntry(uint16_t index) const override;
    std::int64_t GetMinimumFreeMemory() const override;
    int16_t GetScreenCacheMaxCount() const override;
    int GetOverlapCheck() const override;
    std::string GetOpenDefaultPrinter() const override;
    int GetQ2QRpcResponseTimeout() const override;
    int GetQWSMemoryThreshold() const override;
    int GetWebcamTimeout() const override;
    uint8_t GetPrefetchingAfterDataSync() const override;
    uint8_t GetUseQ8StringHandling() const override;
    uint8_t GetStreamButtonSecureWin32Touch() const override;
    uint8_t GetAllowDataStoringOnBootDevice() const override;
    bool GetSdoNodeOff(uint16_t index) const override;
    // Returns a separate copy, so later changes to the nodes do not show in a vector already
    // fetched.
    std::vector<bool> GetSdoNodesOff(uint16_t count) const override;
    uint8_t GetPdoOff() const override;
    uint8_t GetShowProgressAnimationAtRecipe() const override;
    uint8_t GetBacklightVolatile() const override;

    // The files and folders the object was made for.
    const std::string& GetVrnIniPath() const { return m_vrnIniPath; }
    const std::string& GetApplFolder() const { return m_applFolder; }
    const std::string& GetAppStateFolder() const { return m_appStateFolder; }
    // Asks the store on each call instead of keeping a copy, so the path cannot drift from the one
    // the store uses.
    std::string GetAppStatePath() const { return m_store->Path(); }
    // A "vrn.ini" value as text ("" when the key is unknown).
    std::string GetSettingText(const std::string& category, const std::string& property) const;

    bool LoadAppState(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag);
    bool ReadSettingsFile();

private:
    void SettingsFileDefaults();
    // The type of the default fixes the type of the result: 5 gives an int, 5u an unsigned. Text
    // needs a std::string default, since a bare literal would make T a const char pointer.
    template <typename T>
    T Setting(const char* category, const char* property, T defaultValue) const;
    // Works in int, while the keyboard and dialog getters hand out unsigned short, so a value from
    // here must be narrowed for them and -1 would become 65535.
    bool GetPosition(const std::string& key, int& x, int& y) const;

    std::string m_commIniPath;
    std::string m_vrnIniPath;
    boost::property_tree::ptree m_settings;
    std::unique_ptr<AppStateStore> m_store;
    std::string m_simulatorDataFolder;
    std::string m_appStateFolder;
    std::string m_applFolder;
    // Unsigned, so it must not be decremented at 0: it would wrap to the largest value instead of
    // going negative.
    unsigned m_deferrals = 0;
    bool m_deferOwnsHold = false;
};
