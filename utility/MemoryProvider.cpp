/*
 * Forwards to the free function and hands out one shared provider, built at the first call.
 */
#include "utility/MemoryProvider.h"

#include "utility/SystemInformation.h"

namespace KTN::Utility {

uint64_t SystemMemoryProvider::GetAvailableMemory() const
{
    // Qualified, because the plain name would find this method and recurse without end.
    return KTN::Utility::GetAvailableMemory();
}

const MemoryProviderAbs& SystemMemory()
{
    static const SystemMemoryProvider provider;
    return provider;
}

} // namespace KTN::Utility
