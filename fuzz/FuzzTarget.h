#pragma once
// One fuzz target: a function that feeds arbitrary bytes through a reader of outside data the
// way the runtime does. Every target file registers itself by name; a fuzzer executable links
// exactly one target file beside FuzzMain.cpp, and the regression suite links them all and
// replays the inputs kept in tests/fixtures/fuzz/<name>/.
//
// A target returns normally for every input the reader refuses in its documented way (a false
// result, a system message, the reader's own exception type). Anything else (a crash, a
// sanitizer report, an exception the runtime does not expect from that reader, a broken
// invariant through Fuzz::Check) is a finding.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Fuzz {

using TargetFunction = void (*)(const uint8_t* data, size_t size);

class Registry {
public:
    static std::map<std::string, TargetFunction>& Targets()
    {
        static std::map<std::string, TargetFunction> targets;
        return targets;
    }
    static bool Add(const char* name, TargetFunction function)
    {
        Targets()[name] = function;
        return true;
    }
    static TargetFunction Find(const std::string& name)
    {
        const auto it = Targets().find(name);
        return it == Targets().end() ? nullptr : it->second;
    }
};

// A broken invariant: reported with its text and ended like a crash, so that the fuzzer keeps
// the input.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool condition, const char* what)
{
    if (!condition) {
        Fail(what);
    }
}

} // namespace Fuzz

#define HMI_FUZZ_TARGET(name)                                                                      \
    static void FuzzTarget_##name(const uint8_t* data, size_t size);                               \
    [[maybe_unused]] static const bool fuzzTargetRegistered_##name =                               \
        ::Fuzz::Registry::Add(#name, &FuzzTarget_##name);                                          \
    static void FuzzTarget_##name(const uint8_t* data, size_t size)
