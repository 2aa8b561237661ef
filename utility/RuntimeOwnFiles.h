#pragma once
// The files and folders the runtime keeps for itself (the project and its settings, "AppState",
// user data and keys, recipe tables, graph-block and ring files, persistent memory, the user log
// and its ignore lists, the project lock, the debug log, the programs the project runs), known by
// their places: the folder each one lies in and its name there. What they are is read at every
// check from what lies at those places now (device and inode, through the folder as the
// runtime's own path reaches it), so a file the runtime writes later, or replaces by a rename, is
// known as it is now, and an identity a replaced file once had is nobody's. Registering a place
// again adds nothing: the set holds one entry per place however often a file is saved, and a file
// directly in one of the own folders adds none (the folder covers it).
//
// A name from outside that would write or remove one of them, or make a folder in its place, is
// refused however it is spelled, in any letter case and through any link that stays inside its
// folder: the check is made on the descriptor of the folder the writer has already opened. A
// place's folder is registered spelled as its medium lists it (Os::StoredLinuxPath), as a name from
// outside is placed (utility/OperatorFileName.h): a driver of a medium that ignores case gives each
// spelling of a folder an identity of its own, and the folders are compared by identity.
//
// A check costs what the name needs, not what the set holds: the folders that have a place of
// that name, the own folders and the folders above the opened one are looked at; the other places
// only when what lies at the name is a link, a folder or a file with a second name. A regular file
// with one name at a place that is none of the runtime's is no own file by another name, unless a
// link at one of the places leads to it: the places that held a link when registered or seen at a
// check are looked at through it every time.
//
// A program's place is kept while code lies there (an executable image or a "#!" script,
// utility/CodeOfStart.h: what the launcher starts): what the runtime runs by that name is what
// must not change. A document there, or nothing, is the operator's, free to a write that leaves
// no code (a project that opens an export by naming the file itself names a program's place), so
// a writer asks whether its first bytes would make code (PlaceRule::NoCode).
//
// The module factory installs the runtime's one set; without one nothing is refused.

#include "platform/os/Replaceable.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace KTN::Utility {

// What a name from outside may do at a place.
enum class PlaceRule {
    Free,   // none of the runtime's own files
    Kept,   // one of them: no write, removal or folder there
    NoCode, // a program's place with no code in it: free to a change that leaves no code there
};

class RuntimeOwnFiles {
public:
    // A file the runtime reads or writes (it need not exist yet, nor its folder).
    void AddFile(const std::filesystem::path& linuxPath);
    // A folder that holds only the runtime's own files: everything below it is its own. The
    // files registered directly in it are left to it.
    void AddFolder(const std::filesystem::path& linuxPath);
    // A program's place: kept while code lies there (see above). A place kept as a file stays
    // kept whatever it holds (an interpreter's script is text).
    void AddProgram(const std::filesystem::path& linuxPath);
    // A file the runtime removed and no longer keeps (an own folder stays).
    void DropFile(const std::filesystem::path& linuxPath);

    // Whether a write, a removal or a new folder `name` in the opened folder `folderFd` would
    // reach one of them: the folder lies in one of the own folders, `name` there is the place of
    // an own file (in any letter case), or what lies at `name` is an own file or folder now,
    // by another name or through a link.
    bool Reaches(int folderFd, std::string_view name) const { return RuleAt(folderFd, name) == PlaceRule::Kept; }
    // The same, told apart for a program's place that holds no code now.
    PlaceRule RuleAt(int folderFd, std::string_view name) const;

    // The places kept (files and folders).
    std::size_t Count() const;

private:
    using Identity = std::pair<dev_t, ino_t>;

    enum class Kind { File, Folder, Program };

    struct Place {
        std::string name; // as registered, to find it in its folder
        bool ownFolder = false;
        bool program = false; // kept only while code lies there
    };

    void Add(const std::filesystem::path& linuxPath, Kind kind);
    // The place as its medium stores it: its folder, and an own folder's name too, spelled as the
    // folders above list them. A file's own name is compared in small letters and kept as given:
    // spelling it would read its folder at every save.
    std::filesystem::path Stored(const std::filesystem::path& place, bool withName);
    // Forgets a place (an own folder only when not `fileOnly`) with what the indexes hold of it.
    void Erase(const std::string& folder, const std::string& lowered, bool fileOnly);
    // Kept, NoCode for a program's place alone, Free for no place of that name in the folder.
    PlaceRule NamedIn(const Identity& folder, const std::string& lowered) const;
    bool InOwnFolder(int folderFd, const Identity& folder) const;
    bool LinkLeadsTo(const Identity& file) const;
    const Place* PlaceAt(const std::string& folder, const std::string& name) const;
    bool AnyPlaceHolds(const std::vector<Identity>& entry) const;

    mutable std::mutex m_lock;
    // Folder path (as the runtime names it, absolute) -> name in small letters -> place.
    std::map<std::string, std::map<std::string, Place>> m_places;
    // Name in small letters -> the folders that have a place of that name.
    std::map<std::string, std::set<std::string>> m_foldersByName;
    // The own folders' paths.
    std::set<std::string> m_ownFolders;
    // A registered folder as given -> as its medium lists it, once it exists: a recipe's files,
    // registered at every load and save, read no folder again.
    std::map<std::string, std::string> m_storedFolders;
    // The paths of the places a link was found at; kept while the place is.
    mutable std::set<std::string> m_links;
};

using RuntimeOwnFilesSlot = Os::Replaceable<RuntimeOwnFiles>;

// Adds to the installed set; nothing without one.
void KeepAsRuntimeFile(const std::filesystem::path& linuxPath);
void KeepAsRuntimeFolder(const std::filesystem::path& linuxPath);
void KeepAsRuntimeProgram(const std::filesystem::path& linuxPath);
// The same for a path of the runtime ("\Flash\proj\data\x", "../proj/data/x"), placed as the
// file calls place it.
void KeepDevicePathAsRuntimeFile(const std::string& runtimePath);
void KeepDevicePathAsRuntimeFolder(const std::string& runtimePath);
// Drops a file from the installed set (see RuntimeOwnFiles::DropFile); nothing without one.
void ForgetDevicePathAsRuntimeFile(const std::string& runtimePath);
// The installed set's answer; false (Free) without one.
bool ReachesRuntimeOwnFile(int folderFd, std::string_view name);
PlaceRule RuntimeOwnPlaceRule(int folderFd, std::string_view name);

} // namespace KTN::Utility
