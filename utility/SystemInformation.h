#pragma once
// The runtime's queries of the operating system for the figures it shows and logs: free and
// total memory, the memory of a process, the host name and the IPv4 addresses of the network
// adapters. Every query reports failure as 0 or an empty result and never throws (but for an
// exhausted heap). The sources behind the memory and network queries can be replaced by tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KTN::Utility {

struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t freePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t freeVirtual = 0;
};

// Free memory: the smaller of free physical and free virtual memory; when one is 0, the other.
uint64_t GetAvailableMemory();
void GetFreeMemoryValues(uint64_t& freePhysical, uint64_t& freeVirtual);
void GetTotalMemory(uint64_t& totalPhysical, uint64_t& totalVirtual);

// The memory in use by a process (its resident set, bytes, saturated to 32 bits); 0 when the
// process is not found.
uint32_t QueryProcessSlotValue(uint32_t processId);
uint32_t GetCurrentProcessInfo();

// The host name; "" when it cannot be read.
std::string GetNetworkHostName();

// One dotted IPv4 address per network adapter, in the system's order: the first address of each
// adapter, leaving out loopback adapters and addresses whose first number is 0, 127 or above 254.
std::vector<std::string> GetNetworkAdapters();

// What the adapter query looks at, one entry per address the system lists.
struct AdapterAddress {
    std::string adapter;     // adapter name
    bool loopback = false;
    uint32_t ipv4 = 0;       // host byte order; the first number is the top byte
};
std::vector<std::string> SelectAdapterAddresses(const std::vector<AdapterAddress>& addresses);

// Replaceable sources; each setter returns the previous one and an empty function restores the
// system's own. The memory source answers false when the status cannot be read.
using MemoryStatusSource = std::function<bool(MemoryStatus& status)>;
MemoryStatusSource SetMemoryStatusSource(MemoryStatusSource source);
using AdapterAddressSource = std::function<bool(std::vector<AdapterAddress>& addresses)>;
AdapterAddressSource SetAdapterAddressSource(AdapterAddressSource source);

} // namespace KTN::Utility
