// The libFuzzer entry of one fuzzer executable: it runs the one target linked beside it.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (Fuzz::Registry::Targets().size() != 1) {
        std::fprintf(stderr, "a fuzzer links exactly one target (found %zu)\n", Fuzz::Registry::Targets().size());
        std::abort();
    }
    Fuzz::ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Fuzz::TargetFunction target = Fuzz::Registry::Targets().begin()->second;
    target(data, size);
    return 0;
}
