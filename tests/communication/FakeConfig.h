/*
 * Answers configuration queries from public fields while a test runs. A test assigns those fields
 * directly, and the getters backed by one hand its value to the code that asks. Two setters, for
 * the audio volume and the recipe entries, write such a field too, so what the program stores
 * there can be read back; the other setters drop their arguments. The remaining getters return a
 * value-initialised result: false, 0 or an empty string. Nothing is loaded from or saved to disk.
 */
#pragma once
// A configuration whose communication settings tests choose and that keeps the recipes' current
// entries ("General.Recipes") and the audio volume; everything else answers defaults.

#include "shell/ConfigAbs.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace CommTest {

class FakeConfig final : public ConfigAbs {
public:
    bool SaveAppStateIfChanged() override { return {}; }
    // Returns false and leaves the bool reference as the caller set it.
    bool Load(const std::string&, const ProjectSectionHeader&, bool&) override { return {}; }
    void SuspendAppStateWrites() override {}
    void ResumeAppStateWrites() override {}
    void SetAlarmPriority(int) override {}
    void SetSummerTime(int) override {}
    void Set12HourClock(int) override {}
    void SetLanguage(int) override {}
    void SetWindowFrameVisible(uint8_t) override {}
    void SetWindowPos(int, int) override {}
    void SetUserLoggerActive(int) override {}
    void SetAudioVolume(int value) override { audioVolume = value; }
    // Ignored although GetCommunicationOff reads a field: a test that wants another answer assigns
    // communicationOff itself. SetSdoNodeOff with sdoNodeOff and SetPdoOff with pdoOff are split
    // in the same way.
    void SetCommunicationOff(int) override {}
    void SetCommunicationQuiet(int) override {}
    void SetCurrentConversionsEntry(uint16_t, uint16_t) override {}
    void SetCurrentConversions(uint16_t) override {}
    void SetKeyboardPos(unsigned, unsigned short, unsigned short) override {}
    void SetDialogPos(unsigned, unsigned short, unsigned short) override {}
    void SetGraphsRunning(uint16_t, bool) override {}
    void SetGraphsArchiveNo(uint16_t, uint16_t) override {}
    // operator[] creates a missing entry and overwrites an existing one, so the last value set for
    // an index wins.
    void SetRecipes(uint16_t index, uint16_t value) override { recipes[index] = value; }
    void SetOpenDefaultPrinter(const std::string&) override {}
    void SetSdoNodeOff(unsigned, uint16_t) override {}
    void SetPdoOff(uint8_t) override {}
    const std::string& GetSimulatorDataFolder() const override { return simulatorFolder; }
    // Hands out a reference to the field, so a path assigned later shows through it, and the
    // reference is valid only as long as this object lives.
    const std::string& GetCommIniPath() const override { return commIniPath; }
    bool GetAlarmPriority() const override { return {}; }
    bool GetSummerTime() const override { return {}; }
    bool Get12HourClock() const override { return {}; }
    uint16_t GetLanguage() const override { return {}; }
    uint8_t GetWindowFrameVisible() const override { return {}; }
    // Returns false with both coordinates untouched, so callers keep what they initialised them
    // to.
    bool GetWindowPos(int&, int&) const override { return {}; }
    uint8_t GetUserLoggerActive() const override { return {}; }
    int GetAudioVolume() const override { return audioVolume; }
    int GetCommunicationOff() const override { return communicationOff; }
    int GetCommunicationQuiet() const override { return {}; }
    uint16_t GetCurrentConversionsEntry(uint16_t) const override { return {}; }
    bool GetKeyboardPos(unsigned, unsigned short&, unsigned short&) const override { return {}; }
    bool GetDialogPos(unsigned, unsigned short&, unsigned short&) const override { return {}; }
    int GetSchedulerStrategy() const override { return {}; }
    int GetSchedulerQuantumVisualization() const override { return {}; }
    int GetSchedulerQuantumCommunication() const override { return {}; }
    int GetSchedulerQuantumSuspend() const override { return {}; }
    uint8_t GetTurnCommOffOnConnectFail() const override { return turnCommOffOnConnectFail; }
    bool GetGraphsRunning(uint16_t) const override { return {}; }
    uint16_t GetGraphsArchiveNo(uint16_t) const override { return {}; }
    bool GetCreateGraphBufferOnDemand(uint16_t) const override { return {}; }
    uint16_t GetRecipesEntry(uint16_t index) const override
    {
        // Looks up with find because operator[] is not available in a const method and would
        // insert the missing index. An index that was not set reads as 0, just like one that was
        // set to 0.
        const auto found = recipes.find(index);
        return found != recipes.end() ? found->second : 0;
    }
    std::int64_t GetMinimumFreeMemory() const override { return {}; }
    int16_t GetScreenCacheMaxCount() const override { return {}; }
    int GetOverlapCheck() const override { return {}; }
    std::string GetOpenDefaultPrinter() const override { return {}; }
    int GetQ2QRpcResponseTimeout() const override { return {}; }
    int GetQWSMemoryThreshold() const override { return {}; }
    int GetWebcamTimeout() const override { return {}; }
    uint8_t GetPrefetchingAfterDataSync() const override { return prefetchingAfterDataSync; }
    uint8_t GetUseQ8StringHandling() const override
    {
        // Counts the question itself, so a test can tell whether and how often the setting was
        // consulted, whatever the answer was.
        ++useQ8StringHandlingAsked;
        return useQ8StringHandling;
    }
    uint8_t GetStreamButtonSecureWin32Touch() const override { return {}; }
    uint8_t GetAllowDataStoringOnBootDevice() const override { return {}; }
    // Membership is the whole answer: with {5} in sdoNodeOff, index 5 gives true and index 6 gives
    // false.
    bool GetSdoNodeOff(uint16_t index) const override { return sdoNodeOff.count(index) != 0; }
    uint8_t GetPdoOff() const override { return pdoOff; }
    uint8_t GetShowProgressAnimationAtRecipe() const override { return {}; }
    uint8_t GetBacklightVolatile() const override { return {}; }

    std::string commIniPath;
    std::map<uint16_t, uint16_t> recipes;
    int audioVolume = 0;
    std::string simulatorFolder;
    std::string empty;
    std::uint8_t turnCommOffOnConnectFail = 0;
    int communicationOff = 0;
    std::set<std::uint16_t> sdoNodeOff;
    std::uint8_t pdoOff = 0;
    std::uint8_t prefetchingAfterDataSync = 0;
    std::uint8_t useQ8StringHandling = 0;
    // Mutable because the const getter increments it.
    mutable int useQ8StringHandlingAsked = 0;
};

} // namespace CommTest
