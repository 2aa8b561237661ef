#pragma once
// Elapsed times and memory figures of the long start-up steps, written to the log in category
// "Trace" at level "Info". Does nothing until Start, which the start-up calls only when the log
// was switched on with "-debug".
//
//     Trace::ElapsedSinceLast();          // opens a section
//     ...
//     Trace::Message("ReadProject");      // "[since start] [since section] ReadProject"

#include <cstdint>
#include <functional>
#include <string>

class Trace {
public:
    struct MemoryStatus {
        uint64_t totalPhysical = 0;
        uint64_t availablePhysical = 0;
        uint64_t totalVirtual = 0;
        uint64_t availableVirtual = 0;
    };
    using MemoryStatusSource = std::function<MemoryStatus()>;

    // First call only: marks the trace started, keeps the start tick and the total memory.
    static void Start();
    static bool IsStarted();

    // Opens a section; an open section is pushed and becomes the enclosing one.
    static void ElapsedSinceLast();
    // Writes one line and closes the innermost section.
    static void Message(const std::string& text);

    static void PushMemorySize();
    static void PopMemorySize(const std::string& name);
    static void MemoryMessage(const std::string& name);
    static void LogTotalMemory();
    static std::string AvailableMemoryText();

    // The system's memory figures; tests install their own. An empty source restores the system.
    static void SetMemoryStatusSource(MemoryStatusSource source);
    // Tests only: back to "not started" with empty stacks.
    static void ResetForTest();

    // The system's figures: physical from the kernel's memory counters, virtual as physical plus
    // swap (what the process can commit).
    static MemoryStatus ReadSystemMemoryStatus();
};
