#pragma once
// Whole-file writes that survive a crash or a power cut: the bytes go to a temporary file in the
// same folder, are flushed to the medium, and only then replace the old file by a rename. A reader
// (or the next start after a kill) sees either the complete old file or the complete new one.

#include "utility/FolderBeneath.h"
#include "utility/OperatorFileName.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace KTN::Utility {

// The mode a written file gets, set on the temporary file before the rename. The process's umask
// is never changed for it (that would change the mode of every file another thread creates
// meanwhile).
enum class AtomicFileMode {
    Usual,     // a replaced file keeps its mode, a new one gets what the umask leaves of 0666
    OwnerOnly, // always 0600 (passwords, user data, keys)
};

// Replaces `path` with `bytes`. Throws KTN::Utility::SystemError with the errno of the failing call;
// on any failure the old file is left as it was and the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         AtomicFileMode mode = AtomicFileMode::Usual);

// The same for a FileDestination. A path of the runtime ("\Flash\proj\data\x.dat", "data\x.dat")
// is placed on the device's file system as every file call places it (device root,
// case-insensitive names); a path that is not valid UTF-8, a network path or a drive path throws
// SystemError(EINVAL). A name from outside (PlacedFile) is written beneath its placed folder: the
// folders it asks for are made one by one, the temporary file and the rename both happen in its
// folder opened beneath the placed one (FolderBeneath). A way out of that folder throws
// SystemError(EXDEV or ELOOP), and so does a place that is one of the runtime's own files
// (RuntimeOwnFiles), whatever the mode bits of what lies there, and a program's place that the
// bytes would make code (they begin as an executable image or a "#!" script); nothing is created,
// replaced or removed outside it.
void WriteDeviceFileAtomically(const FileDestination& destination, std::string_view bytes,
                               AtomicFileMode mode = AtomicFileMode::Usual);
// The Linux path a runtime path stands for (the placement above); throws like the above.
std::filesystem::path DeviceFileLocation(const std::string& runtimePath);
// A destination as the file calls place it: a runtime path through DeviceFileLocation, a placed
// file as it is.
FileDestination OnDevice(const FileDestination& destination);

// The name of a temporary file a write of `target` makes: ".<target>.tmp-" and six letters or
// digits picked at random. Writers that fill a new file in place of their own (StreamFile) take
// theirs from here too, so that one clean-up knows them all.
std::string AtomicWriteTemporaryName(std::string_view target);
// The target a temporary name of that form stands for; nothing for any other name (a name of
// another length or with other letters after ".tmp-" is no temporary of ours).
std::optional<std::string> AtomicWriteTarget(std::string_view name);

// Removes the temporary files that writes of `path` left when they were killed before their
// rename (".<name>.tmp-XXXXXX" beside it); what cannot be removed stays. A temporary of a write
// under way in this process stays; a second runtime on the same data is kept out by the
// project's lock.
void RemoveAtomicWriteLeftovers(const std::filesystem::path& path) noexcept;
// The same for every file of `folder` whose name `isOwnFile` accepts (a writer whose file names
// change: the user log's days, the trend archives). Each is removed by its name in the folder's
// descriptor, never through a link and never a folder.
void RemoveAtomicWriteLeftovers(const FolderBeneath& folder,
                                const std::function<bool(const std::string& target)>& isOwnFile) noexcept;

// A temporary's name counted among this process's writes under way from before its file is made
// until the claim ends: no clean-up of this process takes a file of that name meanwhile. A writer
// that makes its temporary itself (StreamFile's new files) holds one for as long as it writes.
class TemporaryNameClaim {
public:
    // A new temporary name for `target` (".<target>.tmp-" and six letters or digits) in the
    // folder of that device and inode, unused by any other write of this process.
    TemporaryNameClaim(dev_t folderDevice, ino_t folderInode, std::string_view target);
    // The same in the folder that holds `target` (a Linux path); nothing when that folder cannot
    // be looked at.
    static std::optional<TemporaryNameClaim> Beside(const std::filesystem::path& target);
    ~TemporaryNameClaim();
    TemporaryNameClaim(TemporaryNameClaim&& other) noexcept;
    TemporaryNameClaim& operator=(TemporaryNameClaim&& other) noexcept;
    TemporaryNameClaim(const TemporaryNameClaim&) = delete;
    TemporaryNameClaim& operator=(const TemporaryNameClaim&) = delete;

    const std::string& Name() const { return m_name; }

private:
    void Release() noexcept;

    dev_t m_folderDevice = 0;
    ino_t m_folderInode = 0;
    std::string m_name;
};

// The same, for writers that produce their output in pieces (CSV exports, trend files). Nothing is
// visible at `path` until Commit(); an object destroyed without Commit() removes its temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path, AtomicFileMode mode = AtomicFileMode::Usual);
    // A FileDestination: a runtime path as the Linux path it is (see OnDevice), a placed file
    // beneath its folder as WriteDeviceFileAtomically writes it.
    explicit AtomicFileWriter(const FileDestination& destination, AtomicFileMode mode = AtomicFileMode::Usual);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends bytes to the temporary file. Throws SystemError.
    void Write(std::string_view bytes);
    // Flushes, renames over the target and flushes the folder. Throws SystemError; after a failure
    // the old file is intact and the writer is finished.
    void Commit();
    // Drops the temporary file; the old file stays. Called by the destructor.
    void Discard() noexcept;
    // Removes what killed writes of this target left in its folder (see RemoveAtomicWriteLeftovers);
    // this write's own temporary stays. Only a writer that was let write at the name cleans there.
    void RemoveLeftovers() const noexcept;

    const std::filesystem::path& Path() const { return m_path; }
    const std::filesystem::path& TemporaryPath() const { return m_tempPath; }

private:
    // The folder of a placed file, opened beneath its placed folder (made where missing).
    void StartBeneath(const PlacedFile& placed, AtomicFileMode mode);
    // The folder of a plain path, opened as it is.
    void StartAt(AtomicFileMode mode);
    // Opens the temporary file in `folder` and gives it its mode.
    void Start(FolderBeneath folder, std::string name, AtomicFileMode mode);
    // Forgets the temporary name (and its place among the writes under way).
    void ForgetTemporary() noexcept;

    std::filesystem::path m_path;
    std::filesystem::path m_tempPath;
    std::unique_ptr<FolderBeneath> m_folder;
    std::string m_name;
    std::string m_tempName;
    // Keeps the temporary from every clean-up while it is written.
    std::optional<TemporaryNameClaim> m_claim;
    int m_fd = -1;
    bool m_leavesNoCode = false; // a program's place: refused at Commit when the bytes are code
};

// Flushes a folder's entry table so that a rename or a new file in it is durable. Throws SystemError.
void SyncDirectory(const std::filesystem::path& folder);

} // namespace KTN::Utility
