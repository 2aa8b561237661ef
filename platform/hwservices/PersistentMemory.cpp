// Persistent memory blocks of the fake device: one image file of fixed size per memory type and
// block name, below the device's persistent-memory folder ("type<N>/{GUID}.blk"). A block is
// created complete (written aside, synced, then linked into place) and every write goes to the
// medium (pwrite + fdatasync) before it reports success, so a process killed at any moment
// leaves every block readable with all writes that had returned.

#include "platform/hwservices/HwApi.h"

#include "platform/hwservices/DeviceModel.h"
#include "platform/os/SystemCall.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace HwApi {

struct PersistentBlock {
    int fd = -1;
    uint32_t size = 0;
    bool eraseInterface = false;

    PersistentBlock() = default;
    PersistentBlock(const PersistentBlock&) = delete;
    PersistentBlock& operator=(const PersistentBlock&) = delete;
    ~PersistentBlock() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

namespace {

using detail::DeviceModel;

constexpr uint32_t MemoryTypeCount = 3;

std::filesystem::path BlockFile(const Guid& name, uint32_t type) {
    return DeviceModel::Instance().PersistentFolder() / ("type" + std::to_string(type)) / (name.ToString() + ".blk");
}

// True when the memory type has a server on this device.
bool HasMemoryType(uint32_t type, Fault fault) {
    return type < MemoryTypeCount && fault != Fault::NoService && DeviceModel::Instance().IsMemoryTypeAvailable(type);
}

// 0, or the errno that stopped the write (EIO when the medium took nothing).
int WriteAll(int fd, uint64_t offset, const uint8_t* data, size_t size) {
    while (size > 0) {
        const auto written = Os::SystemCall([&] { return ::pwrite(fd, data, size, static_cast<off_t>(offset)); });
        if (!written) {
            return written.error;
        }
        if (written.value == 0) {
            return EIO;
        }
        data += written.value;
        offset += static_cast<uint64_t>(written.value);
        size -= static_cast<size_t>(written.value);
    }
    return 0;
}

// False also when the block file ends before `size` bytes.
bool ReadAll(int fd, uint64_t offset, uint8_t* data, size_t size) {
    while (size > 0) {
        const auto read = Os::SystemCall([&] { return ::pread(fd, data, size, static_cast<off_t>(offset)); });
        if (!read || read.value == 0) {
            return false;
        }
        data += read.value;
        offset += static_cast<uint64_t>(read.value);
        size -= static_cast<size_t>(read.value);
    }
    return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool InRange(const PersistentBlock& block, uint32_t offset, uint32_t size) {
    return static_cast<uint64_t>(offset) + size <= block.size;
}

// The folders of the persistent memory, each made with its mode (what the umask leaves of 0755).
void MakeFolders(const std::filesystem::path& folder) {
    if (folder.empty() || ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) {
        return;
    }
    if (errno == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
        MakeFolders(folder.parent_path());
        static_cast<void>(::mkdir(folder.c_str(), 0755));
    }
}

// Puts the complete temporary at the block's name unless a block lies there. A hard link is
// the plain way; FAT and exFAT have no hard links (EPERM), so there the rename that refuses to
// replace is taken, and where the driver cannot refuse either (FUSE drivers answer EINVAL) a
// plain rename once nothing lies at the name: the project lock keeps a second runtime away.
bool PublishWithoutReplacing(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    if (::link(temporary.c_str(), file.c_str()) == 0) {
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
        return false; // also EEXIST: the block exists already
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    struct stat existing {};
    return ::lstat(file.c_str(), &existing) != 0 && errno == ENOENT && ::rename(temporary.c_str(), file.c_str()) == 0;
}

// Makes the block file complete aside and puts it into place; never replaces an existing
// block. 0, 19 (no room) or 9.
Result CreateBlockFile(const std::filesystem::path& file, uint32_t size) {
    MakeFolders(file.parent_path());
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    // Whatever lies at the temporary name (a left-over, or a link planted there) is removed, never
    // opened: the block is made as a new file of its own, and nothing else is written.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return HWAPI_AllocationFailure;
    }
    const std::vector<uint8_t> erased(size, 0xFF);
    const int writeError = WriteAll(fd, 0, erased.data(), erased.size());
    bool complete = writeError == 0;
    const bool noRoom = writeError == ENOSPC || writeError == EDQUOT;
    complete = complete && ::fsync(fd) == 0;
    ::close(fd);
    Result result = HWAPI_Success;
    if (!complete) {
        result = noRoom ? HWAPI_OutOfMemory : HWAPI_AllocationFailure;
    } else if (!PublishWithoutReplacing(temporary, file)) {
        result = HWAPI_AllocationFailure; // also when the block exists already
    }
    ::unlink(temporary.c_str());
    if (result == HWAPI_Success) {
        SyncFolder(file.parent_path());
    }
    return result;
}

// The shared end of open and create: a handle on the block file.
Result OpenHandle(const std::filesystem::path& file, Fault fault, PersistentBlock** handle) {
    if (fault == Fault::NoInterface) {
        return HWAPI_COMNotCompatible;
    }
    // Never through a link, and never a file with a second name: the writes go to the block's
    // own file and nowhere else.
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return errno == ELOOP ? HWAPI_Incompatible : HWAPI_Failure;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        ::close(fd);
        return HWAPI_Incompatible;
    }
    if (status.st_size <= 0 || status.st_size > 0xFFFFFFFFll) {
        ::close(fd);
        return HWAPI_COMNotCompatible;
    }
    if (fault == Fault::OutOfMemory) {
        ::close(fd);
        return HWAPI_AllocationFailure;
    }
    auto* block = new PersistentBlock;
    block->fd = fd;
    block->size = static_cast<uint32_t>(status.st_size);
    block->eraseInterface = DeviceModel::Instance().HasEraseInterface();
    *handle = block;
    return HWAPI_Success;
}

Result FillErased(PersistentBlock& block, Result failure) {
    const std::vector<uint8_t> erased(block.size, 0xFF);
    if (WriteAll(block.fd, 0, erased.data(), erased.size()) != 0 || ::fdatasync(block.fd) != 0) {
        return failure;
    }
    return HWAPI_Success;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    uint8_t bytes[16] = {};
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[count++] = static_cast<uint8_t>(high * 16 + low);
        ++i;
    }
    Guid guid;
    guid.data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    guid.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (size_t i = 0; i < 8; ++i) {
        guid.data4[i] = bytes[8 + i];
    }
    return guid;
}

std::string Guid::ToString() const {
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                  data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return text;
}

Result OpenPersistentBlock(const Guid* name, uint32_t type, PersistentBlock** handle) {
    if (name == nullptr || handle == nullptr) {
        return HWAPI_InvalidArgument;
    }
    const Fault fault = DeviceModel::Instance().Answer(Operation::OpenPersistentBlock);
    if (!HasMemoryType(type, fault)) {
        return HWAPI_COMNotPresent;
    }
    if (fault == Fault::Failed) {
        return HWAPI_Failure;
    }
    return OpenHandle(BlockFile(*name, type), fault, handle);
}

Result CreatePersistentBlock(const Guid* name, uint32_t type, uint32_t size, const char16_t* description,
                             PersistentBlock** handle) {
    if (name == nullptr || description == nullptr || handle == nullptr) {
        return HWAPI_InvalidArgument;
    }
    const Fault fault = DeviceModel::Instance().Answer(Operation::CreatePersistentBlock);
    if (!HasMemoryType(type, fault)) {
        return HWAPI_COMNotPresent;
    }
    if (fault == Fault::OutOfMemory) {
        return HWAPI_OutOfMemory;
    }
    if (fault == Fault::Failed || size == 0) {
        return HWAPI_AllocationFailure;
    }
    const std::filesystem::path file = BlockFile(*name, type);
    const Result created = CreateBlockFile(file, size);
    if (created != HWAPI_Success) {
        return created;
    }
    return OpenHandle(file, fault, handle);
}

Result ClosePersistentBlock(PersistentBlock** handle) {
    if (handle == nullptr) {
        return HWAPI_InvalidArgument;
    }
    delete *handle;
    *handle = nullptr;
    return HWAPI_Success;
}

Result GetPersistentBlockSize(PersistentBlock* handle, uint32_t* size) {
    if (handle == nullptr || size == nullptr) {
        return HWAPI_InvalidArgument;
    }
    if (DeviceModel::Instance().Answer(Operation::GetPersistentBlockSize) == Fault::Failed) {
        return HWAPI_Failure;
    }
    *size = handle->size;
    return HWAPI_Success;
}

Result ReadPersistentBlock(PersistentBlock* handle, uint32_t offset, void* buffer, uint32_t size) {
    if (handle == nullptr || buffer == nullptr) {
        return HWAPI_InvalidArgument;
    }
    if (DeviceModel::Instance().Answer(Operation::ReadPersistentBlock) == Fault::Failed ||
        !InRange(*handle, offset, size)) {
        return HWAPI_Failure;
    }
    return ReadAll(handle->fd, offset, static_cast<uint8_t*>(buffer), size) ? HWAPI_Success : HWAPI_Failure;
}

Result WritePersistentBlock(PersistentBlock* handle, uint32_t offset, const void* buffer, uint32_t size) {
    if (handle == nullptr || buffer == nullptr) {
        return HWAPI_InvalidArgument;
    }
    DeviceModel& device = DeviceModel::Instance();
    if (device.Answer(Operation::WritePersistentBlock) == Fault::Failed || !InRange(*handle, offset, size)) {
        return HWAPI_Failure;
    }
    const auto* data = static_cast<const uint8_t*>(buffer);
    if (const std::optional<uint32_t> cut = device.TakePowerCut()) {
        WriteAll(handle->fd, offset, data, std::min(*cut, size));
        ::fdatasync(handle->fd);
        return HWAPI_Failure;
    }
    if (WriteAll(handle->fd, offset, data, size) != 0 || ::fdatasync(handle->fd) != 0) {
        return HWAPI_Failure;
    }
    return HWAPI_Success;
}

Result ErasePersistentBlock(PersistentBlock* handle) {
    if (handle == nullptr) {
        return HWAPI_InvalidArgument;
    }
    const Fault fault = DeviceModel::Instance().Answer(Operation::ErasePersistentBlock);
    if (fault == Fault::NoInterface) {
        return HWAPI_NotSupported;
    }
    if (handle->eraseInterface) {
        return fault == Fault::Failed ? HWAPI_Failure : FillErased(*handle, HWAPI_Failure);
    }
    // Without an erase of its own the block is erased by writing 0xFF through it.
    return fault == Fault::Failed ? HWAPI_SystemCallFailed : FillErased(*handle, HWAPI_SystemCallFailed);
}

} // namespace HwApi
