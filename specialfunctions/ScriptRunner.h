#pragma once
// The script runtime as the special functions use it: running script n after a keyboard or a
// confirmation dialog closed. The script runtime implements it; the do-nothing variant runs
// nothing.

#include <cstdint>

namespace SF {

class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual void RunEventScript(std::uint16_t script, std::uint32_t argument) = 0;
};

class ScriptRunnerNull : public ScriptRunner {
public:
    void RunEventScript(std::uint16_t, std::uint32_t) override {}
};

} // namespace SF
