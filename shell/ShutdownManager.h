#pragma once
// The process-wide object through which the runtime ends itself on request: a plain shut-down,
// a shut-down followed by a device restart, or a restart of the runtime by the restart
// coordinator, a companion program that waits for this process to end and starts the runtime
// again with the same arguments. The restart lock (a named mutex) is held from start-up to
// shut-down, so a runtime started during a restart waits until the old one is gone.

#include "platform/os/NamedMutex.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Core {

class ShutdownManager {
public:
    static constexpr const char* kRestartMutexName = "VrnRestartingMutex";
    static constexpr const char* kCoordinatorFileName = "restartcoordinator";

    static ShutdownManager& Instance();
    static bool Exists();
    // Releases the restart lock (after running a pending custom command), asks the device for a
    // restart when one was requested, and deletes the manager. Nothing when none exists.
    static void Destroy();

    // Waits while another process holds the restart lock, then keeps it. True.
    bool AcquireRestartLock();
    bool HoldsRestartLock() const { return m_restartLock != nullptr; }

    // Marks a device restart for the end of the run and starts the shut-down at once.
    bool RequestShutdown();

    // Starts the restart coordinator and, when it runs, the shut-down. A missing coordinator or
    // one that cannot be started is reported and the runtime keeps running. `customCommand` is
    // run from the project's "custom/" folder when the restart lock is released.
    bool StartRestartCoordinator(const std::string& customCommand);

    void ReleaseRestartLock();

    void SetCommandLineText(std::string text) { m_commandLineText = std::move(text); }
    const std::string& GetCommandLineText() const { return m_commandLineText; }
    // The arguments the runtime was started with (after the program), for the restart.
    void SetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    void SetProjectFolder(std::string folder) { m_projectFolder = std::move(folder); }
    const std::string& GetProjectFolder() const { return m_projectFolder; }
    const std::string& GetCustomCommand() const { return m_customCommand; }
    bool IsRebootRequested() const { return m_rebootRequested; }

    // The coordinator's full path: "restartcoordinator" in the module folder (beside the program
    // in the build tree; platform/os/InstallLayout.h).
    static std::string CoordinatorPath();

    // What a device restart does; by default it is only logged (a desktop is never rebooted by
    // the runtime). Returns the previous handler.
    using DeviceRestart = std::function<void()>;
    static DeviceRestart SetDeviceRestart(DeviceRestart handler);

private:
    ShutdownManager() = default;

    std::unique_ptr<Os::NamedMutex> m_restartLock;
    std::string m_customCommand;
    std::string m_commandLineText;
    std::vector<std::string> m_arguments;
    std::string m_projectFolder;
    bool m_rebootRequested = false;
};

// Runs the first word of `command` as a program of the project's "custom/" folder with the rest
// of the words as its arguments (an argument vector, never a shell), from the project folder, and
// waits for it. A program name that leaves "custom/" is refused. False when it did not run.
bool RunCustomCommand(const std::string& command, const std::string& projectFolder);
// Keeps what the restart runs as the runtime's own files from the project's load on: the
// coordinator, and the program of `command` with the script it runs (utility/ProcessStart.h), so
// that no name from outside replaces them before the restart starts them.
void KeepFilesOfRestart(const std::string& command, const std::string& projectFolder);

} // namespace KTN::Core
