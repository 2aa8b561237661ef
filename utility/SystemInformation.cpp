/*
 * Answers questions about memory, a process's resident size, the host name and IPv4 addresses from
 * procfs and POSIX calls. The memory queries each take one fresh snapshot through
 * ReadMemoryStatus, while the adapter query collects a list that SelectAdapterAddresses then
 * filters. Both paths first copy a replaceable source under one shared mutex and fall back to the
 * system's own reader when none is set. No figure is cached, so two calls in a row can differ.
 */
#include "utility/SystemInformation.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fstream>
#include <ifaddrs.h>
#include <limits>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace KTN::Utility {

namespace {

// The address space a process of this machine can use when no limit is set (47 bits).
constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

std::mutex g_sourceLock;
MemoryStatusSource g_memorySource;
AdapterAddressSource g_adapterSource;

// A "Name:   1234 kB" line of a procfs status file, in bytes.
bool ReadKiBField(const std::string& file, const std::string& name, uint64_t& bytes)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Matching at position 0 with the colon included keeps a longer name with the same
        // beginning from being taken for this one.
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            uint64_t kib = 0;
            if (fields >> kib) {
                // The extraction stops at the blank before the unit, so "1234 kB" gives 1234 and
                // then 1263616 bytes.
                bytes = kib * 1024;
                return true;
            }
            return false;
        }
    }
    return false;
}

bool SystemMemoryStatus(MemoryStatus& status)
{
    bool ok = ReadKiBField("/proc/meminfo", "MemTotal", status.totalPhysical);
    // The read stands before && ok so that it runs even when MemTotal was not found.
    ok = ReadKiBField("/proc/meminfo", "MemAvailable", status.freePhysical) && ok;

    rlimit limit{};
    uint64_t total = kUserAddressSpace;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        total = limit.rlim_cur;
    }
    uint64_t used = 0;
    // The result is not checked: when VmSize cannot be read, used stays 0 and the whole total
    // counts as free.
    ReadKiBField("/proc/self/status", "VmSize", used);
    status.totalVirtual = total;
    // The comparison keeps the unsigned difference from wrapping round when used exceeds the
    // limit.
    status.freeVirtual = total > used ? total - used : 0;
    return ok;
}

bool SystemAdapterAddresses(std::vector<AdapterAddress>& addresses)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs can list an interface without an address, so the null test must come before
        // the family test.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        AdapterAddress address;
        address.adapter = entry->ifa_name ? entry->ifa_name : "";
        address.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        address.ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        addresses.push_back(address);
    }
    ::freeifaddrs(list);
    return true;
}

MemoryStatus ReadMemoryStatus()
{
    MemoryStatusSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceLock);
        // Running a copy outside the lock lets a source call the setters itself; the mutex is not
        // recursive.
        source = g_memorySource;
    }
    MemoryStatus status;
    const bool ok = source ? source(status) : SystemMemoryStatus(status);
    // A failed read may have filled some fields, so these are dropped and all four figures are 0.
    return ok ? status : MemoryStatus{};
}

std::string DottedQuad(uint32_t ipv4)
{
    return std::to_string(ipv4 >> 24) + "." + std::to_string((ipv4 >> 16) & 0xFF) + "." +
           std::to_string((ipv4 >> 8) & 0xFF) + "." + std::to_string(ipv4 & 0xFF);
}

} // namespace

MemoryStatusSource SetMemoryStatusSource(MemoryStatusSource source)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    return std::exchange(g_memorySource, std::move(source));
}

AdapterAddressSource SetAdapterAddressSource(AdapterAddressSource source)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    return std::exchange(g_adapterSource, std::move(source));
}

uint64_t GetAvailableMemory()
{
    const MemoryStatus status = ReadMemoryStatus();
    // A 0 counts as not known rather than as used up; with both at 0 the result is still 0.
    if (status.freePhysical == 0) {
        return status.freeVirtual;
    }
    if (status.freeVirtual == 0) {
        return status.freePhysical;
    }
    return std::min(status.freePhysical, status.freeVirtual);
}

void GetFreeMemoryValues(uint64_t& freePhysical, uint64_t& freeVirtual)
{
    const MemoryStatus status = ReadMemoryStatus();
    freePhysical = status.freePhysical;
    freeVirtual = status.freeVirtual;
}

void GetTotalMemory(uint64_t& totalPhysical, uint64_t& totalVirtual)
{
    const MemoryStatus status = ReadMemoryStatus();
    totalPhysical = status.totalPhysical;
    totalVirtual = status.totalVirtual;
}

uint32_t QueryProcessSlotValue(uint32_t processId)
{
    uint64_t bytes = 0;
    if (!ReadKiBField("/proc/" + std::to_string(processId) + "/status", "VmRSS", bytes)) {
        return 0;
    }
    // 5 GiB would become 1 GiB in a plain cast; here it becomes 4294967295.
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

uint32_t GetCurrentProcessInfo()
{
    return QueryProcessSlotValue(static_cast<uint32_t>(::getpid()));
}

std::string GetNetworkHostName()
{
    char name[256] = {};
    // The last byte is kept out of the call and stays 0, so the name is terminated at any length.
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return "";
    }
    return name;
}

std::vector<std::string> SelectAdapterAddresses(const std::vector<AdapterAddress>& addresses)
{
    std::vector<std::string> result;
    std::vector<std::string> seen;
    for (const AdapterAddress& address : addresses) {
        if (std::find(seen.begin(), seen.end(), address.adapter) != seen.end()) {
            continue; // only the first address of an adapter counts
        }
        seen.push_back(address.adapter);
        if (address.loopback) {
            continue;
        }
        const uint32_t first = address.ipv4 >> 24;
        if (first < 1 || first == 127 || first > 254) {
            continue;
        }
        result.push_back(DottedQuad(address.ipv4));
    }
    return result;
}

std::vector<std::string> GetNetworkAdapters()
{
    AdapterAddressSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceLock);
        source = g_adapterSource;
    }
    std::vector<AdapterAddress> addresses;
    const bool ok = source ? source(addresses) : SystemAdapterAddresses(addresses);
    return ok ? SelectAdapterAddresses(addresses) : std::vector<std::string>{};
}

} // namespace KTN::Utility
