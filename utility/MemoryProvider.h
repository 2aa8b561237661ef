#pragma once
// The free memory as the caches ask for it, behind one interface: the system's figure in the
// runtime (GetAvailableMemory: MemAvailable of /proc/meminfo, bounded by the free address
// space), a figure set by hand in tests, so that memory pressure can be shown without having it.

#include <cstdint>

namespace KTN::Utility {

class MemoryProviderAbs {
public:
    virtual ~MemoryProviderAbs() = default;
    // Free bytes; 0 when the figure cannot be read.
    virtual uint64_t GetAvailableMemory() const = 0;
};

class SystemMemoryProvider final : public MemoryProviderAbs {
public:
    uint64_t GetAvailableMemory() const override;
};

// The system's provider; it holds no state.
const MemoryProviderAbs& SystemMemory();

} // namespace KTN::Utility
