// A screen file as the screen loader reads it: the header with its text lists and name, then the
// object records with their containers, into the inert objects that stand in for the screen
// objects; read whole, then again one record per step, and its buttons' special-function calls
// as the project's load reads them. The input is the whole screen file.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "project/InertScreenFactory.h"
#include "project/ProjectButtonCalls.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"

namespace {

ScreenReadContext Context()
{
    ScreenReadContext context;
    context.text = [](std::uint32_t id) { return id % 3 == 0 ? std::string() : "t<%" + std::to_string(id % 5) + ">x"; };
    return context;
}

} // namespace

HMI_FUZZ_TARGET(screen_file)
{
    const std::string path = Fuzz::WriteScratchFile("screens/Screen.mgf", data, size);
    InertScreenFactory factory;
    {
        ProjectStream stream;
        if (!stream.Open(path)) {
            return;
        }
        ScreenDeserializer whole(factory, Context(), nullptr, 1, ScreenDeserializer::kAnyKind);
        if (whole.Read(stream)) {
            Fuzz::Check(!whole.Damaged() && whole.RecordsLeft() == 0, "a screen read whole has no records left");
        }
    }
    ProjectStream stream;
    if (!stream.Open(path)) {
        return;
    }
    // The buttons' calls read without making objects, as at the project's load.
    std::vector<ButtonFunctionCall> calls;
    ReadScreenButtonCalls(stream, {0x00C5, 0x00D5}, [](std::uint32_t id) { return std::to_string(id); }, calls);
    Fuzz::Check(calls.size() <= 0xFFFF, "no more calls than the header's record count");
    ScreenDeserializer stepwise(factory, Context(), nullptr, 1, ScreenDeserializer::kAnyKind);
    // One record per step: the header's count bounds the steps.
    std::uint32_t steps = 0;
    while (stepwise.ReadStep(stream) && stepwise.RecordsLeft() != 0) {
        ++steps;
        Fuzz::Check(steps <= 0xFFFF, "step-wise reading ends within the header's record count");
    }
}
