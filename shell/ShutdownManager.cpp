/*
 * Ends the runtime, restarts the device or starts the runtime again, and runs a project's own
 * command on the way out. RequestShutdown and StartRestartCoordinator record what is wanted in the
 * single manager and then run ShutdownCommand; what was recorded is carried out later, in Destroy.
 * A named mutex links successive runtimes: AcquireRestartLock takes it, and ReleaseRestartLock
 * gives it up after the custom command has finished. The device restart handler has a lock of its
 * own.
 */
#include "shell/ShutdownManager.h"

#include "shell/ShutdownCommand.h"
#include "platform/os/InstallLayout.h"
#include "platform/os/KernelObject.h"
#include "platform/os/LastError.h"
#include "platform/os/Process.h"
#include "utility/SystemMessagePosters.h"
#include "utility/Logging.h"
#include "utility/ProcessStart.h"
#include "utility/SystemErrorText.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace KTN::Core {

namespace {

constexpr const char* kCategory = "VrnShutdownManager";

std::unique_ptr<ShutdownManager>& Slot()
{
    static std::unique_ptr<ShutdownManager> manager;
    return manager;
}

std::mutex g_restartLock;
ShutdownManager::DeviceRestart g_deviceRestart;

void LogError(const std::string& text)
{
    if (IsLogLineEnabled(lq::Logger::Log::Error, kCategory)) {
        LogLine(lq::Logger::Log::Error, kCategory) << text;
    }
}

// A program name that stays inside the folder it is joined to.
bool IsSafeRelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
        return false;
    }
    // Whole path parts are compared: "tools/run..sh" passes, while "a/../b" is refused even though
    // it would end inside the folder.
    for (const auto& part : std::filesystem::path(name)) {
        if (part == "..") {
            return false;
        }
    }
    return name.find('\\') == std::string::npos;
}

} // namespace

ShutdownManager& ShutdownManager::Instance()
{
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new ShutdownManager());
    }
    return *slot;
}

bool ShutdownManager::Exists()
{
    return Slot() != nullptr;
}

ShutdownManager::DeviceRestart ShutdownManager::SetDeviceRestart(DeviceRestart handler)
{
    std::lock_guard<std::mutex> lock(g_restartLock);
    return std::exchange(g_deviceRestart, std::move(handler));
}

void ShutdownManager::Destroy()
{
    auto& slot = Slot();
    if (!slot) {
        return;
    }
    // Has to precede the device restart: the custom command runs in here and is waited for, so it
    // is over before the handler is called.
    slot->ReleaseRestartLock();
    if (slot->m_rebootRequested) {
        DeviceRestart handler;
        {
            std::lock_guard<std::mutex> lock(g_restartLock);
            // Copied under the lock and called outside it, so a handler that calls
            // SetDeviceRestart does not block on itself.
            handler = g_deviceRestart;
        }
        if (handler) {
            handler();
        } else if (IsLogLineEnabled(lq::Logger::Log::Info, kCategory)) {
            LogLine(lq::Logger::Log::Info, kCategory) << "Device restart requested\n";
        }
    }
    slot.reset();
}

bool ShutdownManager::AcquireRestartLock()
{
    auto mutex = std::make_unique<Os::NamedMutex>(kRestartMutexName);
    // Without a usable mutex the start goes on unlocked; m_restartLock stays as it was, and when
    // it is empty ReleaseRestartLock returns at once.
    if (!mutex->IsValid()) {
        return true;
    }
    // Blocks while a restarting runtime or its coordinator holds the lock.
    mutex->Wait(Os::Infinite);
    m_restartLock = std::move(mutex);
    return true;
}

bool ShutdownManager::RequestShutdown()
{
    m_rebootRequested = true;
    ShutdownCommand::Do();
    return true;
}

std::string ShutdownManager::CoordinatorPath()
{
    return (Os::ModuleFolder() / kCoordinatorFileName).string();
}

bool ShutdownManager::StartRestartCoordinator(const std::string& customCommand)
{
    const std::string coordinator = CoordinatorPath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(coordinator, error)) {
        LogError("Error: restartcoordinator.exe not deployed!");
        SystemMessage::PostFileNotReadable(coordinator, SystemMessage::Action::None);
        return false;
    }
    // With process id 412 the coordinator gets "412", the path of this executable and then the
    // runtime's stored arguments, in that order.
    std::vector<std::string> arguments{std::to_string(Os::GetCurrentProcessId()), Os::GetExecutablePath()};
    arguments.insert(arguments.end(), m_arguments.begin(), m_arguments.end());
    ProcessInformation information;
    if (!StartProcess(coordinator, arguments, "", &information)) {
        const std::string reason = GetLastErrorText();
        LogError("Error: " + std::to_string(Os::GetLastError()) + "\n");
        SystemMessage::PostFunctionFailed("Restart", reason, SystemMessage::Action::None);
        return false;
    }
    // Stored only once the coordinator has started, so a failed start does not change what
    // ReleaseRestartLock will run.
    m_customCommand = customCommand;
    // Only a coordinator that runs ends this runtime: it starts the runtime again.
    ShutdownCommand::Do();
    return true;
}

void ShutdownManager::ReleaseRestartLock()
{
    if (!m_restartLock) {
        return;
    }
    // The lock is still held here, so a runtime waiting in AcquireRestartLock goes on only after
    // the command has ended. A command that fails to start does not stop the release.
    if (!m_customCommand.empty()) {
        RunCustomCommand(m_customCommand, m_projectFolder);
    }
    m_restartLock->ReleaseOwnership();
    m_restartLock.reset();
}

namespace {

struct CustomCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// The program of the project's "custom/" folder a command names, with its arguments; none for an
// empty command or a name that leaves the folder.
std::optional<CustomCommand> CustomCommandOf(const std::string& command, const std::string& projectFolder)
{
    std::vector<std::string> words = SplitCommandLine(command);
    if (words.empty()) {
        return std::nullopt;
    }
    if (!IsSafeRelativeName(words.front())) {
        LogError("Error: custom command outside the project's custom folder: " + words.front() + "\n");
        return std::nullopt;
    }
    // The program is started from the project folder: a project folder given relative to the
    // runtime's working folder would be joined to itself there.
    CustomCommand found{std::filesystem::absolute(projectFolder + "custom/" + words.front()).string(), {}};
    found.arguments.assign(words.begin() + 1, words.end());
    return found;
}

} // namespace

bool RunCustomCommand(const std::string& command, const std::string& projectFolder)
{
    const std::optional<CustomCommand> custom = CustomCommandOf(command, projectFolder);
    if (!custom) {
        return false;
    }
    ProcessInformation information;
    if (!StartProcess(custom->program, custom->arguments, projectFolder, &information)) {
        LogError("Error: " + std::to_string(Os::GetLastError()) + "\n");
        return false;
    }
    if (information.process) {
        Os::WaitForSingleObject(information.process.Get(), Os::Infinite);
    }
    return true;
}

// Goes through the same CoordinatorPath and CustomCommandOf as the real starts, so the programs
// named here are the ones started later.
void KeepFilesOfRestart(const std::string& command, const std::string& projectFolder)
{
    KeepFilesOfStart(ShutdownManager::CoordinatorPath(), {}, "");
    if (const std::optional<CustomCommand> custom = CustomCommandOf(command, projectFolder)) {
        KeepFilesOfStart(custom->program, custom->arguments, projectFolder);
    }
}

} // namespace KTN::Core
