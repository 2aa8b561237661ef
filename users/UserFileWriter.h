#pragma once
// The writes of the user files, from the GUI thread (a sync commit) and from the password worker
// (a password change's files, so that their flushes do not hold the screens). Each write carries
// the contents as they were when it was taken, and the changes in memory are made before that:
// a later snapshot holds everything an earlier one holds. The writes happen one at a time, and
// one whose snapshot is older than what the files hold already is not made again (it would put
// older contents over newer ones); it counts as stored.

#include "users/UserDataFile.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace Users {

class UserFileWriter {
public:
    struct Snapshot {
        UserDataFile::Bytes bytes;
        bool touchMarker = false;
        uint64_t number = 0;
    };

    explicit UserFileWriter(const UserDataFile& file) : m_file(file) {}

    // GUI thread: the contents' bytes, numbered after every snapshot taken before.
    Snapshot Take(const DataFileContents& contents, bool touchMarker);
    // Any thread: writes the snapshot unless the files hold a later one; false when it was
    // written and failed. `betweenFiles` as for UserDataFile::Write.
    bool Write(const Snapshot& snapshot, const std::function<void()>& betweenFiles = {});
    // Whether the files hold the snapshot's contents or later ones.
    bool Stored(const Snapshot& snapshot);

private:
    const UserDataFile& m_file;
    // GUI thread.
    uint64_t m_taken = 0;
    std::mutex m_mutex;
    // Under the mutex: the number of the latest snapshot the files hold.
    uint64_t m_stored = 0;
};

} // namespace Users
