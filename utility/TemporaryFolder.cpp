/*
 * Builds the names of the runtime's temporary folders and creates the base directory it is given.
 * Building a name touches no disk.
 */
#include "utility/TemporaryFolder.h"

#include <unistd.h>

#include "platform/os/FileCalls.h"
#include "utility/FileUtf8.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"

namespace KTN::Utility {

// The folder names are appended directly, so the temporary path has to bring its own trailing
// separator. Without an executable path, the per-process name carries no number.
TemporaryFolderName::TemporaryFolderName(bool perProcess_) : path(TmpDirPathUtf8()), perProcess(perProcess_)
{
    if (path.empty()) {
        return;
    }
    if (perProcess) {
        path += "VRN_TEMP_";
        if (!GetExecutablePath().empty()) {
            // The module handle on the device; the process id tells processes apart here.
            path += std::to_string(static_cast<uint32_t>(::getpid()));
        }
        path += "/";
    } else {
        path += "VRN_SIMULATOR_DATA/";
    }
    path = StringReplaceAll(path, "\\", "/");
}

TemporaryFolder::TemporaryFolder(bool simulation_, const std::string& basePath_)
    : basePath(basePath_), simulation(simulation_)
{
    // A path that cannot be converted creates nothing, and the creation result is not reported.
    if (std::optional<std::u16string> wide = PathForSystemCall(basePath)) {
        Os::CreateDirectory(*wide);
    }
}

} // namespace KTN::Utility
