#pragma once
// The files and folders the runtime keeps for itself (the project and its settings, "AppState",
// user data and keys, recipe tables, graph-block and ring files, persistent memory, the user log
// and its ignore lists, the project lock, the debug log, the programs the project runs), known by
// their places: the folder each one lies in and its name there. What they are is read at every
// check from what lies at those places now (device and inode, through the folder as the
// runtime's own path reaches it), so a file the runtime writes later, or replaces by a rename, is
// known as it is now, and an identity a replaced file once had is nobody's. Registering a place
// again adds nothing: the set holds one entry per place however often a file is saved.
//
// A name from outside that would write or remove one of them, or make a folder in its place, is
// refused however it is spelled, in any letter case and through any link that stays inside its
// folder: the check is made on the descriptor of the folder the writer has already opened.
//
// The module factory installs the runtime's one set; without one nothing is refused.

#include "platform/os/Replaceable.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace KTN::Utility {

class RuntimeOwnFiles {
public:
    // A file the runtime reads or writes (it need not exist yet, nor its folder).
    void AddFile(const std::filesystem::path& linuxPath);
    // A folder that holds only the runtime's own files: everything below it is its own.
    void AddFolder(const std::filesystem::path& linuxPath);

    // Whether a write, a removal or a new folder `name` in the opened folder `folderFd` would
    // reach one of them: the folder lies in one of the own folders, `name` there is the place of
    // an own file (in any letter case), or what lies at `name` is an own file or folder now,
    // by another name or through a link.
    bool Reaches(int folderFd, std::string_view name) const;

    // The places kept (files and folders).
    std::size_t Count() const;

private:
    using Identity = std::pair<dev_t, ino_t>;

    struct Place {
        std::string name; // as registered, to find it in its folder
        bool ownFolder = false;
    };
    // What the places hold now, as far as a check needs it.
    struct Now {
        bool reached = false;
        std::vector<Identity> folders; // own folders
    };

    void Add(const std::filesystem::path& linuxPath, bool ownFolder);
    Now Resolve(const Identity& folder, const std::string& lowered, const std::vector<Identity>& entry) const;
    static bool InOwnFolder(int folderFd, const std::vector<Identity>& ownFolders);

    mutable std::mutex m_lock;
    // Folder path (as the runtime names it, absolute) -> name in small letters -> place.
    std::map<std::string, std::map<std::string, Place>> m_places;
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
