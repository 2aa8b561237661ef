#pragma once
// Folders where the runtime keeps data outside the project: the per-process folder and the
// simulation data folder below the system's temporary folder (a folder of this user only), and
// the project's data directory made sure of at start-up.

#include <cstdint>
#include <string>

namespace KTN::Utility {

struct TemporaryFolderName {
    // tmp + "VRN_TEMP_" + the process's number + "/", or tmp + "VRN_SIMULATOR_DATA/"; "/" as the
    // separator. Empty when the system has no temporary folder.
    explicit TemporaryFolderName(bool perProcess);

    std::string path;
    bool perProcess;
};

struct TemporaryFolder {
    // Creates the base path's last level (an existing folder, or a missing parent, is no error).
    TemporaryFolder(bool simulation, const std::string& basePath);

    std::string basePath;
    bool simulation;
    uint8_t created = 1;
    TemporaryFolderName name{true};
};

} // namespace KTN::Utility
