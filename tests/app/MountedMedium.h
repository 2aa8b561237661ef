#pragma once
// A removable medium for the tests: an image of a FAT or exFAT file system mounted at a folder
// through a loop device and a file system in user space, as a panel's desktop mounts a stick.
// Unmounted and detached again however the test ends. A machine that cannot mount one (no root,
// no loop device, no /dev/fuse, no tools) says why, and the test is skipped with that reason.
//
// They differ where it matters here: every file on each shows the execute bits, the FAT driver
// cannot set a mode at all (fchmod answers ENOSYS), and on FAT32, the format sticks normally come
// in, it reports no size (0 total and 0 free blocks).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

enum class MediumKind { Exfat, Fat, Fat32 };

class MountedMedium {
public:
    MountedMedium(MediumKind kind, const std::filesystem::path& image, const std::filesystem::path& at);
    ~MountedMedium();
    MountedMedium(const MountedMedium&) = delete;
    MountedMedium& operator=(const MountedMedium&) = delete;

    // Empty once the medium is there.
    const std::string& Reason() const { return m_reason; }

    static const char* Name(MediumKind kind)
    {
        return kind == MediumKind::Fat ? "FAT" : kind == MediumKind::Fat32 ? "FAT32" : "exFAT";
    }

private:
    std::string Mount(MediumKind kind, const std::filesystem::path& image);

    std::filesystem::path m_at;
    std::string m_device;
    bool m_mounted = false;
    std::string m_reason;
};

// Runs a program (no shell) with its standard files on /dev/null, so that a daemon it leaves
// behind (the medium's file system) holds nothing of ours open; true when it ended with 0.
bool RunQuietly(const std::vector<std::string>& argv);

} // namespace TestSupport
