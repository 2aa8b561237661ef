#pragma once
// The files and folders the runtime keeps for itself (the project and its settings, "AppState",
// user data and keys, recipe tables, graph-block and ring files, persistent memory, the user log
// and its ignore lists, the project lock, the debug log, the programs the project runs), known by
// what they are: the device and inode of each one, and its name in the folder it lies in (so that
// a file the runtime writes later, or replaces by a rename, is known too). A name from outside
// that would write or remove one of them, or make a folder in its place, is refused however it
// is spelled, in any letter case and through any link that stays inside its folder: the check is
// made on the descriptor of the folder the writer has already opened.
//
// The module factory installs the runtime's one set; without one nothing is refused.

#include "platform/os/Replaceable.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <tuple>
#include <utility>

namespace KTN::Utility {

class RuntimeOwnFiles {
public:
    // A file the runtime reads or writes (it need not exist yet; its folder should).
    void AddFile(const std::filesystem::path& linuxPath);
    // A folder that holds only the runtime's own files: everything below it is its own.
    void AddFolder(const std::filesystem::path& linuxPath);

    // Whether a write, a removal or a new folder `name` in the opened folder `folderFd` would
    // reach one of them: the folder lies in one of the own folders, `name` there is the place of
    // an own file (in any letter case), or it is an own file or folder by another name.
    bool Reaches(int folderFd, std::string_view name) const;

private:
    using Identity = std::pair<dev_t, ino_t>;

    bool InOwnFolder(int folderFd) const;

    mutable std::mutex m_lock;
    std::set<Identity> m_things;                          // own files and folders
    std::set<Identity> m_folders;                         // folders that hold only own files
    std::set<std::tuple<dev_t, ino_t, std::string>> m_places; // (folder, name in small letters)
};

using RuntimeOwnFilesSlot = Os::Replaceable<RuntimeOwnFiles>;

// Adds to the installed set; nothing without one.
void KeepAsRuntimeFile(const std::filesystem::path& linuxPath);
void KeepAsRuntimeFolder(const std::filesystem::path& linuxPath);
// The same for a path of the runtime ("\Flash\proj\data\x", "../proj/data/x"), placed as the
// file calls place it.
void KeepDevicePathAsRuntimeFile(const std::string& runtimePath);
void KeepDevicePathAsRuntimeFolder(const std::string& runtimePath);
// The installed set's answer; false without one.
bool ReachesRuntimeOwnFile(int folderFd, std::string_view name);

} // namespace KTN::Utility
