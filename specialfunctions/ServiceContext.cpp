/*
 * Gathers in one context the services through which the special functions reach the project, the
 * screens and the panel. WithNothing fills in defaults that need no project; FromProject starts
 * from those and replaces them with what the project, its subsystems and the screen manager offer.
 * The context borrows the registry, the project root and the screen manager, so these must outlive
 * it.
 */
#include "specialfunctions/ServiceContext.h"

#include "specialfunctions/SpecialFunctions.h"

#include "communication/ControlStatusService.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/GuiCommands.h"
#include "gui/RunnerGUIImpl.h"
#include "project/AlarmServiceAbs.h"
#include "utility/DateTime.h"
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

// The process's user action log, when it exists.
UserLogEvents& NoUserLog()
{
    // Not a silent default like its neighbours: a context built by WithNothing still reaches the
    // process's log through it.
    static UserLogEventsOfLogger log;
    return log;
}

constexpr std::uint16_t LoadingAnimationKind = 5;

// Runs the command in the caller's own thread before returning; the holder takes the raw pointer
// over for that time.
void RunAtOnce(CGUICommand* command)
{
    const CGUICommandPtr held(command);
    held->Do();
}

// Replaces a null subsystem by its default, so users of the context need no null test for it.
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
    context.postUnderAnimation = RunAtOnce;
    context.historyNow = [] { return KTN::Utility::DateTime().ToSortableSeconds(); };
    return context;
}

ServiceContext ServiceContext::FromProject(SpecialFunctions& registry, ProjectRoot& root,
                                           ScreenManagerAbs& screenManager, const Subsystems& subsystems)
{
    ServiceContext context = WithNothing(registry);
    // Three sources in order: the subsystem given, the screen manager itself if it also implements
    // ScreenOperations, and last the object that does nothing.
    ScreenOperations* screens = subsystems.screens;
    if (screens == nullptr) {
        screens = dynamic_cast<ScreenOperations*>(&screenManager);
    }
    context.screens = Either(screens, NoScreens());
    context.scripts = Either(subsystems.scripts, NoScripts());
    context.users = Either(subsystems.users, NoUsers());
    context.userLog = Either(subsystems.userLog, NoUserLog());
    context.root = &root;
    context.configuration = root.GetConfiguration();
    KTN::Touch::PanelServiceAbs* panel = root.GetPanelService();
    // One panel object may implement both interfaces, one or neither; each cast gives null where
    // the interface, or the panel itself, is missing.
    context.touchscreen = dynamic_cast<KTN::Touch::Touchscreen*>(panel);
    context.backlight = dynamic_cast<KTN::Touch::Backlight*>(panel);
    context.controlStatus = root.GetControlStatusService();
    context.printer = root.GetPrinter();
    context.backlightLevel = root.HasSystemValue(BacklightLevelValue) ? root.GetSystemValue(BacklightLevelValue) : nullptr;
    context.userLogState = root.GetUserLoggerState();
    context.canCommunication = root.GetProjectByteJ();
    context.communicationStates = root.GetConnectionStatus();
    context.graphBlocks = root.GetGraphBlockManager();
    context.recipes = root.GetRecipeManager();
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        context.requests = &runner->GetGuiRequestQueue();
    }
    context.windowFrame = root.GetWindowFrameState();
    context.alarms = root.GetAlarmService();
    context.dataFolder = root.GetDataDirectory();
    context.exportSeverityColumn = root.GetAlarmSettings().exportSeverityColumn != 0;
    // True for `YYYY-MM-DD`, false for `DD.MM.YYYY`; the test is case-sensitive.
    context.yearFirstDates = root.GetDateFormatText().starts_with("YY");
    context.alarmAutoScrollState = root.GetAlarmListStateC();
    context.alarmFilterState = root.GetAlarmListStateD();
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        context.fileExport = runner->GetFileExportTarget();
    }
    context.formats = root.GetFormatTable();
    // A screen manager without the GUI interface keeps RunAtOnce from WithNothing, so its commands
    // run without an animation. The lambda holds `gui` as a plain pointer.
    if (auto* gui = dynamic_cast<GuiScreenManagerAbs*>(&screenManager)) {
        context.guiScreens = gui;
        context.postUnderAnimation = [gui](CGUICommand* command) {
            PostWithLoadingAnimation(*gui, command, LoadingAnimationKind);
        };
    }
    return context;
}

} // namespace SF
