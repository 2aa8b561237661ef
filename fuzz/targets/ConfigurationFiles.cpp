/*
 * Prepares a project folder on disk for a Configuration to load from, then drives the loaded
 * object's getters. A target takes its source from the first function, writes its input below that
 * folder, loads it, and passes the configuration to the second.
 */
#include "fuzz/targets/ConfigurationFiles.h"

#include "fuzz/FuzzSupport.h"

#include <filesystem>

namespace Fuzz {

ConfigurationSource ScratchProject(const std::string& name)
{
    const std::filesystem::path folder = ScratchFolder() / name;
    // Folders that already exist are no error here, so a later run can reuse the same scratch
    // project.
    std::filesystem::create_directories(folder / "appl");
    std::filesystem::create_directories(folder / "data");
    ConfigurationSource source;
    // The slash is added by hand because string() gives none after the last folder name.
    source.projectDirectory = folder.string() + "/";
    source.dataFolder = (folder / "data").string() + "/";
    source.simulatorDataFolder = source.dataFolder;
    source.projectNameWithoutExtension = "fuzz";
    return source;
}

void AskEverySetting(const Configuration& c)
{
    int x = 0;
    int y = 0;
    unsigned short ux = 0;
    unsigned short uy = 0;
    // The results are dropped: what counts is that each read runs on whatever the input left in
    // the configuration.
    c.GetAlarmPriority();
    c.GetSummerTime();
    c.Get12HourClock();
    c.GetLanguage();
    c.GetWindowFrameVisible();
    c.GetWindowPos(x, y);
    c.GetUserLoggerActive();
    c.GetAudioVolume();
    c.GetCommunicationOff();
    c.GetCommunicationQuiet();
    c.GetSchedulerStrategy();
    c.GetSchedulerQuantumVisualization();
    c.GetSchedulerQuantumCommunication();
    c.GetSchedulerQuantumSuspend();
    c.GetTurnCommOffOnConnectFail();
    c.GetMinimumFreeMemory();
    c.GetScreenCacheMaxCount();
    c.GetOverlapCheck();
    c.GetOpenDefaultPrinter();
    c.GetQ2QRpcResponseTimeout();
    c.GetQWSMemoryThreshold();
    c.GetWebcamTimeout();
    c.GetPrefetchingAfterDataSync();
    c.GetUseQ8StringHandling();
    c.GetStreamButtonSecureWin32Touch();
    c.GetAllowDataStoringOnBootDevice();
    c.GetPdoOff();
    c.GetShowProgressAnimationAtRecipe();
    c.GetBacklightVolatile();
    // A low index, a middle one and the largest a uint16_t holds, so lookups far past a short list
    // are tried too.
    for (uint16_t i : {uint16_t(1), uint16_t(127), uint16_t(0xFFFF)}) {
        c.GetCurrentConversionsEntry(i);
        c.GetKeyboardPos(i, ux, uy);
        c.GetDialogPos(i, ux, uy);
        c.GetGraphsRunning(i);
        c.GetGraphsArchiveNo(i);
        c.GetCreateGraphBufferOnDemand(i);
        c.GetRecipesEntry(i);
        c.GetSdoNodeOff(i);
    }
}

} // namespace Fuzz
