/*
 * Numbers each serialized snapshot and writes them under a lock, so that an older one reaching
 * Write late cannot replace newer files.
 */
#include "users/UserFileWriter.h"

namespace Users {

UserFileWriter::Snapshot UserFileWriter::Take(const DataFileContents& contents, bool touchMarker)
{
    return {UserDataFile::Serialize(contents), touchMarker, ++m_taken};
}

bool UserFileWriter::Write(const Snapshot& snapshot, const std::function<void()>& betweenFiles)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // If snapshot 2 was stored first, snapshot 1 is skipped and still reports success.
    if (snapshot.number < m_stored) {
        // The later contents are on the medium; the marker still tells of this change.
        if (snapshot.touchMarker) {
            m_file.TouchMarker();
        }
        return true;
    }
    if (!m_file.Write(snapshot.bytes, snapshot.touchMarker, betweenFiles)) {
        return false;
    }
    // Advances only after a successful write, so a failed snapshot can be written again.
    m_stored = snapshot.number;
    return true;
}

bool UserFileWriter::Stored(const Snapshot& snapshot)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // An older snapshot counts as stored once a later one is.
    return snapshot.number <= m_stored;
}

} // namespace Users
