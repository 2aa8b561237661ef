#pragma once
// What is configured outside the project: the tuning values of "vrn.ini" (read once, never
// written), the runtime state "AppState" (read and rewritten) and where "comm.ini" lies. One
// object per run; every subsystem reaches it through the project root.

#include "shell/ProjectSectionHeader.h"

#include <cstdint>
#include <string>
#include <vector>

class ConfigAbs {
public:
    virtual ~ConfigAbs() = default;

    virtual bool SaveAppStateIfChanged() = 0;
    virtual bool Load(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag) = 0;
    virtual void SuspendAppStateWrites() = 0;
    virtual void ResumeAppStateWrites() = 0;
    virtual void SetAlarmPriority(int value) = 0;
    virtual void SetSummerTime(int value) = 0;
    virtual void Set12HourClock(int value) = 0;
    virtual void SetLanguage(int value) = 0;
    virtual void SetWindowFrameVisible(uint8_t value) = 0;
    virtual void SetWindowPos(int x, int y) = 0;
    virtual void SetUserLoggerActive(int value) = 0;
    virtual void SetAudioVolume(int value) = 0;
    virtual void SetCommunicationOff(int value) = 0;
    virtual void SetCommunicationQuiet(int value) = 0;
    virtual void SetCurrentConversionsEntry(uint16_t index, uint16_t value) = 0;
    virtual void SetCurrentConversions(uint16_t count) = 0;
    virtual void SetKeyboardPos(unsigned index, unsigned short x, unsigned short y) = 0;
    virtual void SetDialogPos(unsigned index, unsigned short x, unsigned short y) = 0;
    virtual void SetGraphsRunning(uint16_t index, bool running) = 0;
    virtual void SetGraphsArchiveNo(uint16_t index, uint16_t value) = 0;
    virtual void SetRecipes(uint16_t index, uint16_t value) = 0;
    virtual void SetOpenDefaultPrinter(const std::string& printer) = 0;
    virtual void SetSdoNodeOff(unsigned index, uint16_t value) = 0;
    virtual void SetPdoOff(uint8_t value) = 0;
    virtual const std::string& GetSimulatorDataFolder() const = 0;
    virtual const std::string& GetCommIniPath() const = 0;
    virtual bool GetAlarmPriority() const = 0;
    virtual bool GetSummerTime() const = 0;
    virtual bool Get12HourClock() const = 0;
    virtual uint16_t GetLanguage() const = 0;
    virtual uint8_t GetWindowFrameVisible() const = 0;
    virtual bool GetWindowPos(int& x, int& y) const = 0;
    virtual uint8_t GetUserLoggerActive() const = 0;
    virtual int GetAudioVolume() const = 0;
    virtual int GetCommunicationOff() const = 0;
    virtual int GetCommunicationQuiet() const = 0;
    virtual uint16_t GetCurrentConversionsEntry(uint16_t index) const = 0;
    virtual bool GetKeyboardPos(unsigned index, unsigned short& x, unsigned short& y) const = 0;
    virtual bool GetDialogPos(unsigned index, unsigned short& x, unsigned short& y) const = 0;
    virtual int GetSchedulerStrategy() const = 0;
    virtual int GetSchedulerQuantumVisualization() const = 0;
    virtual int GetSchedulerQuantumCommunication() const = 0;
    virtual int GetSchedulerQuantumSuspend() const = 0;
    virtual uint8_t GetTurnCommOffOnConnectFail() const = 0;
    virtual bool GetGraphsRunning(uint16_t index) const = 0;
    virtual uint16_t GetGraphsArchiveNo(uint16_t index) const = 0;
    virtual bool GetCreateGraphBufferOnDemand(uint16_t index) const = 0;
    virtual uint16_t GetRecipesEntry(uint16_t index) const = 0;
    virtual std::int64_t GetMinimumFreeMemory() const = 0;
    virtual int16_t GetScreenCacheMaxCount() const = 0;
    virtual int GetOverlapCheck() const = 0;
    virtual std::string GetOpenDefaultPrinter() const = 0;
    virtual int GetQ2QRpcResponseTimeout() const = 0;
    virtual int GetQWSMemoryThreshold() const = 0;
    virtual int GetWebcamTimeout() const = 0;
    virtual uint8_t GetPrefetchingAfterDataSync() const = 0;
    virtual uint8_t GetUseQ8StringHandling() const = 0;
    virtual uint8_t GetStreamButtonSecureWin32Touch() const = 0;
    virtual uint8_t GetAllowDataStoringOnBootDevice() const = 0;
    virtual bool GetSdoNodeOff(uint16_t index) const = 0;
    // Every node's entry at once, for those who go through all of them.
    virtual std::vector<bool> GetSdoNodesOff(uint16_t count) const
    {
        std::vector<bool> off(count);
        for (uint16_t node = 0; node < count; ++node) {
            off[node] = GetSdoNodeOff(node);
        }
        return off;
    }
    virtual uint8_t GetPdoOff() const = 0;
    virtual uint8_t GetShowProgressAnimationAtRecipe() const = 0;
    virtual uint8_t GetBacklightVolatile() const = 0;

    // While deferred (nested), a save of the runtime state only marks it changed; the periodic
    // save writes it once the last deferral has ended. Ending does not save.
    virtual void DeferAppStateSaving() {}
    virtual void EndDeferAppStateSaving() {}
    // "Performance.ScriptStepLimit": the commands one script run may execute.
    virtual uint32_t GetScriptStepLimit() const { return 1000000; }
};
