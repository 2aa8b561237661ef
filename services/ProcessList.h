#pragma once
// The last step of shut-down: no thread of the runtime may outlive the main thread. Linux can
// end a single thread of a process only from inside that thread, so the threads that are still
// running are listed and logged, and the process entry then ends the process at once (without
// static destructors that those threads might still use) instead of ending them one by one.

#include <cstdint>
#include <string>
#include <vector>

namespace ProcessList {

// The number of threads of the own process; -1 when it cannot be read.
int32_t CountOwnThreads();

// The ids of the own process's threads other than the calling one.
std::vector<uint32_t> OtherThreadIds();

// A single thread of a running process cannot be ended from outside on this platform: false.
bool EndThread(uint32_t threadId);

// When the own process has more threads than the calling one: logs each left-over thread and
// marks that the process must end without running static destructors.
void ListThreads();

// Whether ListThreads found left-over threads.
bool LeftOverThreadsFound();

} // namespace ProcessList
