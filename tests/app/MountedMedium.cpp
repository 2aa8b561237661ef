/*
 * Makes a file system inside an image file and mounts it at a folder, for tests that need a real
 * FAT or exFAT medium. The constructor runs the whole chain: find the tools, create and format the
 * image, attach it to a loop device, mount that device. The first step that fails ends the chain,
 * and its reason is kept as text; an empty reason means mounted. The destructor undoes the chain
 * in reverse, going by what was reached.
 */
#include "tests/app/MountedMedium.h"

#include "tests/app/XDisplay.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace fs = std::filesystem;

namespace {

// Looks in fixed folders, not in PATH, and returns the full path that RunQuietly needs; the first
// executable match wins.
std::optional<fs::path> Tool(const char* name)
{
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const fs::path path = fs::path(folder) / name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

// How each kind is made and mounted.
struct KindTools {
    const char* make;
    const char* mount;
    const char* packages;
    std::vector<std::string> makeOptions;
    std::vector<std::string> mountOptions;
    // 32 MiB (33,554,432 bytes) for each kind whose initializer in ToolsOf leaves the size out.
    std::uintmax_t imageBytes = 32 << 20;
};

KindTools ToolsOf(MediumKind kind)
{
    switch (kind) {
    case MediumKind::Fat:
        return {"mkfs.vfat", "fusefat", "dosfstools, fusefat", {}, {"-o", "rw+"}};
    case MediumKind::Fat32:
        // FAT32 wants at least 65,525 clusters: 64 MiB of 512-byte sectors (a sparse file).
        return {"mkfs.vfat", "fusefat", "dosfstools, fusefat", {"-F", "32"}, {"-o", "rw+"}, 64 << 20};
    default:
        return {"mkfs.exfat", "mount.exfat-fuse", "exfatprogs, exfat-fuse", {}, {}};
    }
}

} // namespace

// Blocks until the program ends; true only for a normal exit with status 0, so death by a signal
// counts as failure. posix_spawn does not search PATH, so argv must start with a full path.
bool RunQuietly(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

MountedMedium::MountedMedium(MediumKind kind, const fs::path& image, const fs::path& at) : m_at(at)
{
    m_reason = Mount(kind, image);
}

MountedMedium::~MountedMedium()
{
    // A busy mount refuses the plain unmount; the lazy one then takes it out of the tree at once.
    if (m_mounted && ::umount2(m_at.c_str(), 0) != 0) {
        ::umount2(m_at.c_str(), MNT_DETACH);
    }
    // Also reached when the mount was refused, since Mount sets m_device before it tries to mount.
    if (!m_device.empty()) {
        if (const std::optional<fs::path> loop = Tool("losetup")) {
            RunQuietly({loop->string(), "-d", m_device});
        }
    }
}

std::string MountedMedium::Mount(MediumKind kind, const fs::path& image)
{
    const KindTools tools = ToolsOf(kind);
    const std::optional<fs::path> make = Tool(tools.make);
    const std::optional<fs::path> mount = Tool(tools.mount);
    const std::optional<fs::path> loop = Tool("losetup");
    if (::geteuid() != 0) {
        return "mounting a medium needs root";
    }
    if (!make || !mount || !loop) {
        return std::string("no ") + tools.make + ", " + tools.mount + " or losetup (packages " + tools.packages + ")";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "no /dev/fuse";
    }
    // resize_file needs an existing file, so an empty one is made first; an older image is
    // truncated.
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, tools.imageBytes);
    std::vector<std::string> making{make->string()};
    making.insert(making.end(), tools.makeOptions.begin(), tools.makeOptions.end());
    making.push_back(image.string());
    if (!RunQuietly(making)) {
        return std::string(tools.make) + " failed";
    }
    const std::optional<std::string> device = RunAndRead({loop->string(), "--find", "--show", image.string()});
    if (!device || device->empty()) {
        return "no loop device";
    }
    // losetup ends its answer with a newline: "/dev/loop0\n" becomes "/dev/loop0".
    m_device = device->substr(0, device->find_last_not_of("\n ") + 1);
    fs::create_directories(m_at);
    std::vector<std::string> command{mount->string()};
    command.insert(command.end(), tools.mountOptions.begin(), tools.mountOptions.end());
    command.push_back(m_device);
    command.push_back(m_at.string());
    m_mounted = RunQuietly(command);
    return m_mounted ? std::string() : std::string("the ") + Name(kind) + " mount was refused";
}

} // namespace TestSupport
