#include "factory/ProjectProgramsKept.h"

#include "project/ProjectButtonCalls.h"
#include "project/ProjectRoot.h"
#include "scripting/EventManager.h"
#include "scripting/ScriptFunctionCalls.h"
#include "specialfunctions/ScriptFunctions.h"

#include <cstdint>
#include <set>

namespace {

constexpr std::uint16_t kExecuteExternal = 0x00C5;
constexpr std::uint16_t kCallLibrary = 0x00D5;

void Keep(std::uint16_t id, const std::string& first, const std::string& second, const std::string& projectFolder)
{
    if (id == kExecuteExternal) {
        SF::ExternalExecute::KeepNamedFiles(first, second, projectFolder);
    } else {
        SF::CallDll::KeepLibrary(first, projectFolder);
    }
}

} // namespace

void KeepProgramsTheProjectNames(const ProjectRoot& root)
{
    const std::set<std::uint16_t> ids{kExecuteExternal, kCallLibrary};
    const std::string& folder = root.GetProjectDirectory();
    for (const ButtonFunctionCall& call : ReadButtonFunctionCalls(root, ids)) {
        Keep(call.id, call.first, call.second, folder);
    }
    if (auto* events = dynamic_cast<EventManager*>(root.GetEventManager())) {
        for (const ScriptFunctionCall& call : ReadScriptFunctionCalls(events->Runtime(), ids)) {
            Keep(call.id, call.first, call.second, folder);
        }
    }
}
