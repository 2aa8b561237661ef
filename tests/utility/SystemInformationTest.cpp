/*
 * Checks the memory, process, host name and network figures. Where exact results matter, a test
 * installs its own source for memory or adapter data and puts the previous one back, since the
 * source is shared by all callers; the other figures come from the running machine and can only be
 * tested for being there.
 */
#include "utility/SystemInformation.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace KTN::Utility;

namespace {

uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

} // namespace

TEST(SystemInformationTest, AvailableMemoryIsTheSmallerFreeFigureUnlessOneIsZero)
{
    struct Case {
        uint64_t physical;
        uint64_t virtualFree;
        uint64_t available;
    };
    const uint64_t mb = 1024 * 1024;
    const Case cases[] = {{30 * mb, 25 * mb, 25 * mb}, {30 * mb, 0, 30 * mb}, {0, 12 * mb, 12 * mb}, {5 * mb, 9 * mb, 5 * mb}};
    for (const Case& c : cases) {
        auto previous = SetMemoryStatusSource([&](MemoryStatus& status) {
            // Order of the fields: total and free physical, then total and free virtual. A free
            // figure of 0 counts as unknown, so 30 MB and 0 give 30 MB, not 0.
            status = {100 * mb, c.physical, 200 * mb, c.virtualFree};
            return true;
        });
        EXPECT_EQ(GetAvailableMemory(), c.available);
        uint64_t totalPhysical = 0;
        uint64_t totalVirtual = 0;
        GetTotalMemory(totalPhysical, totalVirtual);
        EXPECT_EQ(totalPhysical, 100 * mb);
        EXPECT_EQ(totalVirtual, 200 * mb);
        // The source refers to this round's case by reference, so it must be gone before the round
        // ends.
        SetMemoryStatusSource(previous);
    }
    // A source that fails gives 0 bytes available.
    auto previous = SetMemoryStatusSource([](MemoryStatus&) { return false; });
    EXPECT_EQ(GetAvailableMemory(), 0u);
    SetMemoryStatusSource(previous);
}

TEST(SystemInformationTest, SystemFiguresAreReadFromThisMachine)
{
    uint64_t freePhysical = 0;
    uint64_t freeVirtual = 0;
    GetFreeMemoryValues(freePhysical, freeVirtual);
    EXPECT_GT(freePhysical, 0u);
    EXPECT_GT(freeVirtual, 0u);
    EXPECT_GT(GetCurrentProcessInfo(), 0u);
    EXPECT_EQ(QueryProcessSlotValue(0x7FFFFFF0u), 0u);
    EXPECT_FALSE(GetNetworkHostName().empty());
}

TEST(SystemInformationTest, AdapterAddressesSkipLoopbackAndInvalidFirstNumbers)
{
    // One address per adapter is kept, the first usable one in list order. First numbers 0, 127
    // and 255 are dropped, so eth3 falls out although it is not flagged as loopback.
    const std::vector<AdapterAddress> addresses = {
        {"lo", true, Ip(127, 0, 0, 1)},
        {"eth0", false, Ip(192, 168, 0, 10)},
        {"eth0", false, Ip(10, 0, 0, 1)},      // a second address of the same adapter
        {"eth1", false, Ip(0, 0, 0, 0)},       // no lease yet
        {"eth2", false, Ip(255, 1, 1, 1)},
        {"eth3", false, Ip(127, 1, 2, 3)},
        {"wlan0", false, Ip(172, 16, 5, 4)},
    };
    EXPECT_EQ(SelectAdapterAddresses(addresses), (std::vector<std::string>{"192.168.0.10", "172.16.5.4"}));

    auto previous = SetAdapterAddressSource([](std::vector<AdapterAddress>& out) {
        out = {{"lo", true, Ip(127, 0, 0, 1)}};
        return true;
    });
    // A machine with nothing but loopback has an empty list, not an error.
    EXPECT_TRUE(GetNetworkAdapters().empty());
    SetAdapterAddressSource(previous);
}
