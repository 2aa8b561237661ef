#pragma once
// One call of a registered function as the registry hands it over, and the functor type it
// stores per id. A functor answers 1 when it ran or had nothing to do and 0 when it could not
// act; the registry passes only the PLC path's answer on.

#include "gui/SpecialFunctionsAbs.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace SF {

struct Call {
    // The id the functor was called under: one class may serve several ids.
    std::uint16_t id;
    const Argument& first;
    const Argument& second;
    // The screen object that started the call (a button); null for every other caller.
    ScreenObject* caller;
    // -1 for the operator; the script's parameter byte; 0 or 1 from the PLC.
    std::int16_t parameter;
    int mode;
    // Never null; empty unless the PLC waits. A function that finishes later (in a posted
    // command) takes it over and runs it then; otherwise the registry runs it on return.
    Completion* completion;

    Completion TakeCompletion() const { return std::exchange(*completion, Completion{}); }
};

using Functor = std::function<std::int32_t(const Call&)>;

} // namespace SF
