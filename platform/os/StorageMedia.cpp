/*
 * Decides whether a storage medium is present by asking three sources in turn: a run-time switch,
 * the folder on disk and the "Storage" configuration section. A switch to absent ends the question
 * at once, while a switch to present still needs the folder to exist. Without a switch the
 * configured rule decides, and by default the folder must be a mount point. Switches and
 * configuration names are compared through the same normalised key, and the switch map is shared
 * between threads under its mutex.
 */
#include "platform/os/StorageMedia.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

#include "platform/os/DeviceConfig.h"
#include "platform/os/PathMapping.h"

namespace Os {

namespace {

// Media are named case-insensitively and without trailing separators.
std::string MediumKey(std::string_view folder)
{
    std::string key;
    for (char c : folder) {
        key += (c == '/') ? '\\' : ((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    // "/StorageCard/" becomes "\storagecard", while a lone "\" is kept so that the key does not
    // become empty.
    while (key.size() > 1 && key.back() == '\\') {
        key.pop_back();
    }
    return key;
}

struct Switches {
    std::mutex mutex;
    // A medium without an entry follows the configuration; false is a switch of its own, not the
    // same as no entry.
    std::map<std::string, bool> present;
};

Switches& TheSwitches()
{
    static Switches* switches = new Switches();
    return *switches;
}

enum class Rule { MountPoint, Folder, Absent };

// The first line naming the medium decides. An unlisted medium and an unknown value both fall back
// to the mount point rule.
Rule ConfiguredRule(const std::string& key)
{
    for (const auto& [name, value] : DeviceConfig::Instance().Section("Storage")) {
        if (MediumKey(name) == key) {
            if (EqualsIgnoreAsciiCase(value, "folder") || EqualsIgnoreAsciiCase(value, "present")) {
                return Rule::Folder;
            }
            if (EqualsIgnoreAsciiCase(value, "absent")) {
                return Rule::Absent;
            }
            return Rule::MountPoint;
        }
    }
    return Rule::MountPoint;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Unescapes the octal escapes (\040 for a space) of a mount table field.
std::string UnescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Needs three more characters after the backslash. "\040" adds up to 4 * 8 + 0 = 32, a
        // space; a backslash without three octal digits is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = field[i + k];
                if (c < '0' || c > '7') {
                    octal = false;
                    break;
                }
                value = value * 8 + (c - '0');
            }
            if (octal) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

bool IsMountPoint(const std::string& linuxFolder)
{
    struct stat self {};
    struct stat parent {};
    if (::stat(linuxFolder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) {
        return false;
    }
    // The parent of a mounted folder lies on the file system around it, so a differing device
    // number settles the matter without reading the table.
    std::string parentPath = linuxFolder + "/..";
    if (::stat(parentPath.c_str(), &parent) == 0 && parent.st_dev != self.st_dev) {
        return true;
    }
    // Bind mounts and mounts of the same device: look into the mount table.
    char* real = ::realpath(linuxFolder.c_str(), nullptr);
    if (real == nullptr) {
        return false;
    }
    // The mount table lists resolved paths, so links and ".." must be gone before comparing. The
    // buffer from realpath belongs to the caller and is freed once copied.
    std::string canonical(real);
    ::free(real);
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parentId, device, rootField, mountPoint;
        // The mount point is the fifth field. Splitting at blanks works because blanks inside a
        // path are escaped.
        fields >> id >> parentId >> device >> rootField >> mountPoint;
        if (UnescapeMountField(mountPoint) == canonical) {
            return true;
        }
    }
    return false;
}

bool IsMediumPresent(std::string_view mountFolder)
{
    const std::string key = MediumKey(mountFolder);
    // Three states: empty for no switch, else the switch's value. It is copied so that the lock is
    // released before the file system is touched.
    std::optional<bool> forced;
    {
        Switches& switches = TheSwitches();
        std::lock_guard lock(switches.mutex);
        auto it = switches.present.find(key);
        if (it != switches.present.end()) {
            forced = it->second;
        }
    }
    if (forced && !*forced) {
        return false;
    }
    std::optional<std::string> folder = ResolveDevicePath(std::string_view(mountFolder));
    // A path that cannot be resolved counts as an absent medium.
    if (!folder || !IsFolder(*folder)) {
        return false;
    }
    if (forced) {
        return true;
    }
    switch (ConfiguredRule(key)) {
    case Rule::Folder:
        return true;
    case Rule::Absent:
        return false;
    case Rule::MountPoint:
        break;
    }
    return IsMountPoint(*folder);
}

void SetMediumPresent(std::string_view mountFolder, std::optional<bool> present)
{
    Switches& switches = TheSwitches();
    std::lock_guard lock(switches.mutex);
    if (present) {
        switches.present[MediumKey(mountFolder)] = *present;
    } else {
        // Erasing hands the decision back to the configuration, and does nothing when no switch
        // was set.
        switches.present.erase(MediumKey(mountFolder));
    }
}

void ResetMediumSwitches()
{
    Switches& switches = TheSwitches();
    std::lock_guard lock(switches.mutex);
    switches.present.clear();
}

} // namespace Os
