/*
 * Measures elapsed time and memory between points of a run and writes the results as log lines.
 * All state sits in one process-wide TraceState, which the public methods reach under its lock.
 * Time sections nest: ElapsedSinceLast opens one, and Message writes the times and closes the
 * innermost. Memory readings have their own stack, where PopMemorySize subtracts the matching push
 * from the current usage. Memory reports also go out through Message, so they too close an open
 * time section, and they are dropped before Start.
 */
#include "services/Trace.h"

#include "platform/os/Tick.h"
#include "utility/Logging.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/sysinfo.h>
#include <vector>

namespace {

struct MemoryRecord {
    uint64_t physical = 0;
    uint64_t virtualMemory = 0;
};

// Memory in use, in bytes: the process's own figures, so that a section's usage is what the
// runtime took and not what other processes did meanwhile.
struct UsageRecord {
    int64_t physical = 0;
    int64_t virtualMemory = 0;
};

// The trace is meant for the main thread; the lock only keeps a stray caller from another
// thread from corrupting the stacks.
struct TraceState {
    // Recursive because methods holding it call others that lock again, as PopMemorySize does with
    // Message.
    std::recursive_mutex lock;
    bool started = false;
    uint32_t startTick = 0;
    // Start tick of the innermost open section, empty when none is open. The enclosing sections'
    // ticks wait in sectionStack, the nearest one last.
    std::optional<uint32_t> sectionStart;
    std::vector<uint32_t> sectionStack;
    // Totals captured by Start and reported later by LogTotalMemory; they are not refreshed in
    // between.
    MemoryRecord total;
    std::vector<UsageRecord> memoryStack;
    Trace::MemoryStatusSource source;
};

TraceState& State()
{
    static TraceState state;
    return state;
}

Trace::MemoryStatus CurrentStatus(TraceState& state)
{
    // An installed source replaces the system figures entirely. It runs while the caller holds the
    // lock.
    return state.source ? state.source() : Trace::ReadSystemMemoryStatus();
}

uint32_t Percent(uint64_t available, uint64_t total)
{
    // A failed system reading leaves the totals at zero; this avoids dividing by them and reports
    // 0%.
    if (total == 0) {
        return 0;
    }
    // The cast cuts off the fraction: 2 of 3 gives 66, not 67.
    return static_cast<uint32_t>(static_cast<float>(available) / static_cast<float>(total) * 100.0f);
}

// "MemAvailable" counts what can be had without swapping, which is what an operator means by
// free memory; kernels without it fall back to the free counter.
std::optional<uint64_t> ReadMemAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kiloBytes = 0;
    std::string unit;
    // Reads name, number and unit as a triple, so it stops at the first entry that does not fit,
    // such as a count without a unit. The wanted entry stands near the top of the file, ahead of
    // those.
    while (meminfo >> key >> kiloBytes >> unit) {
        if (key == "MemAvailable:") {
            return kiloBytes * 1024;
        }
    }
    return std::nullopt;
}

// VmRSS and VmSize of /proc/self/status; nothing where they cannot be read.
std::optional<UsageRecord> ReadProcessUsage()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    std::optional<int64_t> resident;
    std::optional<int64_t> size;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        int64_t kiloBytes = 0;
        // Many lines carry text instead of a number after the name, such as the process name; they
        // are skipped and the reading goes on.
        if (!(fields >> key >> kiloBytes)) {
            continue;
        }
        if (key == "VmRSS:") {
            resident = kiloBytes * 1024;
        } else if (key == "VmSize:") {
            size = kiloBytes * 1024;
        }
    }
    // Both figures or none: a half-filled record would make one of the differences meaningless.
    if (!resident || !size) {
        return std::nullopt;
    }
    return UsageRecord{*resident, *size};
}

// A figure source set by hand (tests) gives usage as what is no longer available.
UsageRecord CurrentUsage(TraceState& state)
{
    if (!state.source) {
        if (const std::optional<UsageRecord> process = ReadProcessUsage()) {
            return *process;
        }
    }
    const Trace::MemoryStatus status = CurrentStatus(state);
    // With 1000 bytes in total and 400 available, the usage is 600. The casts to signed let
    // PopMemorySize subtract two readings in either direction.
    return {static_cast<int64_t>(status.totalPhysical - status.availablePhysical),
            static_cast<int64_t>(status.totalVirtual - status.availableVirtual)};
}

} // namespace

Trace::MemoryStatus Trace::ReadSystemMemoryStatus()
{
    MemoryStatus status;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        // All figures are still zero here, which callers see as a total of 0.
        return status;
    }
    // The kernel counts memory in blocks of mem_unit bytes; 0 is taken as single bytes.
    const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    status.totalPhysical = static_cast<uint64_t>(info.totalram) * unit;
    // ReadMemAvailable already returns bytes, so only the fallback counter is multiplied by the
    // unit.
    status.availablePhysical = ReadMemAvailable().value_or(static_cast<uint64_t>(info.freeram) * unit);
    status.totalVirtual = status.totalPhysical + static_cast<uint64_t>(info.totalswap) * unit;
    status.availableVirtual = status.availablePhysical + static_cast<uint64_t>(info.freeswap) * unit;
    return status;
}

void Trace::Start()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    if (state.started) {
        return;
    }
    state.started = true;
    const MemoryStatus status = CurrentStatus(state);
    state.total = {status.totalPhysical, status.totalVirtual};
    state.startTick = GetMillisecondTicks();
}

bool Trace::IsStarted()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    return state.started;
}

void Trace::ElapsedSinceLast()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    // The running section is saved before its start is overwritten, so the new one nests inside
    // it.
    if (state.sectionStart) {
        state.sectionStack.push_back(*state.sectionStart);
    }
    state.sectionStart = GetMillisecondTicks();
}

void Trace::Message(const std::string& text)
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    if (!state.started) {
        return;
    }
    const uint32_t now = GetMillisecondTicks();
    // Asked once and kept apart from the section handling: with the log level off nothing is
    // written, but the section below is still closed, so the nesting stays in step.
    const bool write = IsLogLineEnabled(lq::Logger::Log::Info, "Trace");
    // Sections opened at ticks 100 and 150: a message at 180 reports 30 and makes 100 current
    // again, and the next at 200 reports 100. The unsigned subtraction stays correct when the tick
    // counter wraps between the two readings.
    if (state.sectionStart) {
        if (write) {
            LogLine(lq::Logger::Log::Info, "Trace")
                << "[" << (now - state.startTick) << "] [" << (now - *state.sectionStart) << "] " << text << "\n";
        }
        if (state.sectionStack.empty()) {
            state.sectionStart.reset();
        } else {
            state.sectionStart = state.sectionStack.back();
            state.sectionStack.pop_back();
        }
    } else if (write) {
        LogLine(lq::Logger::Log::Info, "Trace") << "[" << (now - state.startTick) << "] " << text << "\n";
    }
}

void Trace::PushMemorySize()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    state.memoryStack.push_back(CurrentUsage(state));
}

void Trace::PopMemorySize(const std::string& name)
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    // A pop without a push leaves a line in the log instead of reading an empty stack.
    if (state.memoryStack.empty()) {
        Message("No memory size trace started");
        return;
    }
    const UsageRecord pushed = state.memoryStack.back();
    state.memoryStack.pop_back();
    const UsageRecord now = CurrentUsage(state);
    // Signed: memory given back since the push shows as a negative usage.
    const int64_t physical = now.physical - pushed.physical;
    const int64_t virtualMemory = now.virtualMemory - pushed.virtualMemory;
    std::ostringstream text;
    text << "<" << name << "> Memory usage (phys/virt): " << physical << " / " << virtualMemory;
    Message(text.str());
}

void Trace::MemoryMessage(const std::string& name)
{
    // Takes no lock of its own; the text and the message each lock for themselves.
    Message("<" + name + "> " + AvailableMemoryText());
}

void Trace::LogTotalMemory()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    std::ostringstream text;
    text << "Total Memory (phys/virt): " << state.total.physical << " / " << state.total.virtualMemory;
    Message(text.str());
}

std::string Trace::AvailableMemoryText()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    // One reading serves both the byte figures and the percentages, so they agree with each other.
    const MemoryStatus status = CurrentStatus(state);
    std::ostringstream text;
    text << "Available Memory (phys/virt): " << status.availablePhysical << " / " << status.availableVirtual
         << " - (" << Percent(status.availablePhysical, status.totalPhysical) << "% / "
         << Percent(status.availableVirtual, status.totalVirtual) << "%)";
    return text.str();
}

void Trace::SetMemoryStatusSource(MemoryStatusSource source)
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    // Usage already pushed keeps the figures of the former source, so a change between push and
    // pop mixes two bases in the difference.
    state.source = std::move(source);
}

void Trace::ResetForTest()
{
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    // An installed figure source survives the reset; only SetMemoryStatusSource changes it.
    state.started = false;
    state.startTick = 0;
    state.sectionStart.reset();
    state.sectionStack.clear();
    state.memoryStack.clear();
    state.total = {};
}
