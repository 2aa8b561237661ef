/*
 * Derives the runtime's folders from the running program's own path. IsInstalledProgram decides
 * between the two layouts by looking for the data folder relative to the program, and the other
 * lookups branch on it. Nothing is cached, so each call reads the path, the disk and the
 * environment afresh.
 */
#include "platform/os/InstallLayout.h"

#include "platform/os/InstallDirs.h"
#include "platform/os/Process.h"

#include <cstdlib>

namespace Os {

namespace {

// A set, non-empty environment variable as a path.
std::filesystem::path FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path UserDataFolder()
{
    std::filesystem::path folder = FromEnvironment("XDG_DATA_HOME");
    // A relative value counts as unset: XDG_DATA_HOME=data with HOME=/home/me gives
    // /home/me/.local/share.
    if (folder.is_absolute()) {
        return folder;
    }
    folder = FromEnvironment("HOME");
    return folder.is_absolute() ? folder / ".local" / "share" : std::filesystem::path();
}

} // namespace

std::filesystem::path ProgramFolder()
{
    const std::string program = GetExecutablePath();
    return program.empty() ? std::filesystem::path() : std::filesystem::path(program).parent_path();
}

bool IsInstalledProgram()
{
    const std::filesystem::path folder = ProgramFolder();
    // With an error code the check does not throw; a folder that cannot be examined counts as not
    // installed.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder / InstallDirs::kDataFromProgram, error);
}

std::filesystem::path ModuleFolder()
{
    const std::filesystem::path folder = ProgramFolder();
    if (folder.empty() || !IsInstalledProgram()) {
        return folder;
    }
    // Normalised as text only: the folder need not exist, and links are not resolved.
    return (folder / InstallDirs::kModulesFromProgram).lexically_normal();
}

std::filesystem::path DataFolder()
{
    if (!IsInstalledProgram()) {
        return {};
    }
    return (ProgramFolder() / InstallDirs::kDataFromProgram).lexically_normal();
}

std::filesystem::path DefaultDeviceConfigFile()
{
    if (IsInstalledProgram()) {
        return std::filesystem::path(InstallDirs::kConfigFolder) / "device.ini";
    }
    // A program at /work/build/bin/prog has the folder /work/build/bin, which gives
    // /work/build/device.ini.
    const std::filesystem::path folder = ProgramFolder();
    return folder.empty() ? std::filesystem::path() : folder.parent_path() / "device.ini";
}

std::filesystem::path DefaultDeviceRoot()
{
    if (IsInstalledProgram()) {
        const std::filesystem::path user = UserDataFolder();
        return user.empty() ? std::filesystem::path(InstallDirs::kStateFolder) / "device" : user / "vrn" / "device";
    }
    const std::filesystem::path folder = ProgramFolder();
    // Without a program path the result is relative, so it depends on the current directory.
    return folder.empty() ? std::filesystem::path("device") : folder.parent_path() / "device";
}

} // namespace Os
