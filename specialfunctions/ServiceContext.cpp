#include "specialfunctions/ServiceContext.h"

#include "specialfunctions/SpecialFunctions.h"

#include "communication/ControlStatusService.h"
#include "project/ProjectRoot.h"
#include "services/ScreenManagerAbs.h"
#include "services/Backlight.h"
#include "services/Touchscreen.h"

namespace SF {

namespace {

constexpr std::uint8_t BacklightLevelValue = 25;

ScreenOperations& NoScreens()
{
    static ScreenOperationsNull none;
    return none;
}

ScriptRunner& NoScripts()
{
    static ScriptRunnerNull none;
    return none;
}

UserDialogs& NoUsers()
{
    static UserDialogsRefusing none;
    return none;
}

UserLogEvents& NoUserLog()
{
    static UserLogEventsNull none;
    return none;
}

template <class T>
T* Either(T* given, T& otherwise)
{
    return given != nullptr ? given : &otherwise;
}

} // namespace

ServiceContext ServiceContext::WithNothing(SpecialFunctions& registry)
{
    ServiceContext context;
    context.registry = &registry;
    context.screens = &NoScreens();
    context.scripts = &NoScripts();
    context.users = &NoUsers();
    context.userLog = &NoUserLog();
    context.pending = &registry.GetPendingConfirmation();
    return context;
}

ServiceContext ServiceContext::FromProject(SpecialFunctions& registry, ProjectRoot& root,
                                           ScreenManagerAbs& screenManager, const Subsystems& subsystems)
{
    ServiceContext context = WithNothing(registry);
    ScreenOperations* screens = subsystems.screens;
    if (screens == nullptr) {
        screens = dynamic_cast<ScreenOperations*>(&screenManager);
    }
    context.screens = Either(screens, NoScreens());
    context.scripts = Either(subsystems.scripts, NoScripts());
    context.users = Either(subsystems.users, NoUsers());
    context.userLog = Either(subsystems.userLog, NoUserLog());
    context.configuration = root.GetConfiguration();
    KTN::Touch::PanelServiceAbs* panel = root.GetPanelService();
    context.touchscreen = dynamic_cast<KTN::Touch::Touchscreen*>(panel);
    context.backlight = dynamic_cast<KTN::Touch::Backlight*>(panel);
    context.controlStatus = root.GetControlStatusService();
    context.printer = root.GetPrinter();
    context.backlightLevel = root.HasSystemValue(BacklightLevelValue) ? root.GetSystemValue(BacklightLevelValue) : nullptr;
    return context;
}

} // namespace SF
