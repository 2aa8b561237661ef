/*
 * Finds the calls of four function ids on the project's buttons and in the event manager's
 * scripts, and hands the texts of each call to the keeper for its id. Nothing is returned: the
 * effect lies in the keepers. The restart's keeper also runs once ahead of the calls, with an
 * empty command.
 */
#include "factory/ProjectProgramsKept.h"

#include "project/ProjectButtonCalls.h"
#include "project/ProjectRoot.h"
#include "scripting/EventManager.h"
#include "scripting/ScriptFunctionCalls.h"
#include "shell/ShutdownManager.h"
#include "specialfunctions/ScriptFunctions.h"
#include "specialfunctions/UserLogFunctions.h"

#include <cstdint>
#include <set>

namespace {

constexpr std::uint16_t kRestart = 0x0062;
constexpr std::uint16_t kExecuteExternal = 0x00C5;
constexpr std::uint16_t kCallLibrary = 0x00D5;
constexpr std::uint16_t kShowLog = 0x1005;

// Where the restart runs its custom command from.
std::string RestartFolder(const ProjectRoot& root)
{
    using KTN::Core::ShutdownManager;
    // Exists is asked first, so Instance is reached only when there is a manager; an empty folder
    // there also falls back to the project directory.
    return ShutdownManager::Exists() && !ShutdownManager::Instance().GetProjectFolder().empty()
               ? ShutdownManager::Instance().GetProjectFolder()
               : root.GetProjectDirectory();
}

void Keep(std::uint16_t id, const std::string& first, const std::string& second, const ProjectRoot& root)
{
    // An id added to the set below needs a case here too, or its calls are read and dropped.
    switch (id) {
    case kExecuteExternal:
        SF::ExternalExecute::KeepNamedFiles(first, second, root.GetProjectDirectory());
        break;
    case kCallLibrary:
        SF::CallDll::KeepLibrary(first, root.GetProjectDirectory());
        break;
    case kRestart:
        KTN::Core::KeepFilesOfRestart(first, RestartFolder(root));
        break;
    case kShowLog:
        SF::ShowCurrentLog::KeepViewer(first);
        break;
    default:
        break;
    }
}

} // namespace

void KeepProgramsTheProjectNames(const ProjectRoot& root)
{
    const std::set<std::uint16_t> ids{kRestart, kExecuteExternal, kCallLibrary, kShowLog};
    // A restart may come from the PLC too, without a command.
    KTN::Core::KeepFilesOfRestart({}, RestartFolder(root));
    for (const ButtonFunctionCall& call : ReadButtonFunctionCalls(root, ids)) {
        Keep(call.id, call.first, call.second, root);
    }
    // With no event manager, or one of another type, the cast gives null and only the buttons'
    // calls are kept.
    if (auto* events = dynamic_cast<EventManager*>(root.GetEventManager())) {
        for (const ScriptFunctionCall& call : ReadScriptFunctionCalls(events->Runtime(), ids)) {
            Keep(call.id, call.first, call.second, root);
        }
    }
}
