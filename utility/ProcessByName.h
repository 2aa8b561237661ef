#pragma once
// Finding the runtime's other processes by program name, for "-quit". Only processes of the
// same user are considered, and the calling process never: at the time of "-quit" it has no
// window that the close request could reach.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Os {
struct ProcessEntry;
}

// Walks the processes. For each whose program file name matches `name` (byte for byte when
// `exact`, else without regard to ASCII case): when `terminate`, ends it (SIGKILL); otherwise
// delivers `message` to it, where the close message 16 becomes SIGTERM (the only message
// the runtime sends). True when the walk found at least one process. Throws
// ProcessSnapshotFailed when the processes cannot be listed.
bool FindProcessByName(const std::string& name, uint32_t message, bool terminate, bool exact);

// FindProcessByName without terminating.
bool KillProcessesByName(const std::string& name, uint32_t message, bool exact);

inline constexpr uint32_t CloseWindowMessage = 16;

// Tests replace where the processes come from (false: the snapshot failed); an empty function
// restores /proc. Returns the previous source.
using ProcessSnapshotSource = std::function<bool(std::vector<Os::ProcessEntry>& processes)>;
ProcessSnapshotSource SetProcessSnapshotSource(ProcessSnapshotSource source);
