/*
 * Signals processes of the same user picked by program name from one snapshot of the process list.
 * TakeSnapshot gets the list from an installed source or, without one, from Os::ListProcesses.
 * FindProcessByName then filters it and either kills each match or asks it to close.
 */
#include "utility/ProcessByName.h"

#include "platform/os/Process.h"
#include "utility/Exceptions.h"

#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace {

struct SourceHolder {
    std::mutex lock;
    ProcessSnapshotSource source;
};

SourceHolder& TheSource() {
    static SourceHolder holder;
    return holder;
}

bool TakeSnapshot(std::vector<Os::ProcessEntry>& processes) {
    // The source is copied under the lock and called after its release, so a source may itself
    // call SetProcessSnapshotSource without a deadlock.
    ProcessSnapshotSource source;
    {
        SourceHolder& holder = TheSource();
        std::lock_guard<std::mutex> guard(holder.lock);
        source = holder.source;
    }
    return source ? source(processes) : Os::ListProcesses(processes);
}

// Changes A to Z whatever the locale is; bytes of multi-byte UTF-8 characters pass unchanged.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool NameMatches(const std::string& candidate, const std::string& name, bool exact) {
    if (candidate.size() != name.size()) {
        return false;
    }
    if (exact) {
        return candidate == name;
    }
    // The sizes are equal here, so i is in range for both strings.
    for (size_t i = 0; i < name.size(); ++i) {
        if (AsciiLower(candidate[i]) != AsciiLower(name[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool FindProcessByName(const std::string& name, uint32_t message, bool terminate, bool exact) {
    std::vector<Os::ProcessEntry> processes;
    if (!TakeSnapshot(processes)) {
        throw ProcessSnapshotFailed();
    }
    const uint32_t self = Os::GetCurrentProcessId();
    const uint32_t user = static_cast<uint32_t>(::getuid());
    for (const Os::ProcessEntry& process : processes) {
        if (process.pid == self || process.uid != user || !NameMatches(process.exeName, name, exact)) {
            continue;
        }
        // A process that ended meanwhile simply does not answer.
        if (terminate) {
            ::kill(static_cast<pid_t>(process.pid), SIGKILL);
        } else if (message == CloseWindowMessage) {
            Os::RequestProcessClose(process.pid);
        }
    }
    // Tells about the snapshot, not the matches: ten processes listed and none matching still
    // gives true.
    return !processes.empty();
}

bool KillProcessesByName(const std::string& name, uint32_t message, bool exact) {
    return FindProcessByName(name, message, false, exact);
}

ProcessSnapshotSource SetProcessSnapshotSource(ProcessSnapshotSource source) {
    SourceHolder& holder = TheSource();
    std::lock_guard<std::mutex> guard(holder.lock);
    ProcessSnapshotSource previous = std::move(holder.source);
    holder.source = std::move(source);
    return previous;
}
