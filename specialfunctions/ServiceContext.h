#pragma once
// The services the special functions reach, gathered once while the registry is filled; each
// functor copies the pointers it needs. Everything pointed to outlives the registry: the project
// root's services, the screen manager and the do-nothing variants (static, stateless).

#include "specialfunctions/CloseKeyboardCommand.h"
#include "specialfunctions/PendingConfirmation.h"
#include "specialfunctions/ScreenOperations.h"
#include "specialfunctions/ScriptRunner.h"
#include "specialfunctions/UserDialogs.h"
#include "specialfunctions/UserLogEvents.h"

#include <functional>
#include <memory>
#include <string>

class CGUICommand;
class ConfigAbs;
class DisplayFormatTable;
class GuiScreenManagerAbs;
class GraphBlockManagerAbs;
class GuiRequestQueue;
class FileExportTargetAbs;
class ProjectRoot;
class RecipeManagerAbs;
class ScreenManagerAbs;
class TagValue;

namespace KTN::Touch {
class Backlight;
class Touchscreen;
} // namespace KTN::Touch

namespace KTN::Print {
class PrinterAbs;
}

namespace Tag {
class ConnectionStatus;
}

namespace Tag::CS {
class ServiceAbs;
}

namespace Alarm {
class ServiceAbs;
}

namespace SF {

class SpecialFunctions;

// The subsystems that are not part of this build yet, as whoever makes the module hands them
// in; a null one is the do-nothing variant (the screen operations are also found on the screen
// manager itself when it offers them).
struct Subsystems {
    ScreenOperations* screens = nullptr;
    ScriptRunner* scripts = nullptr;
    UserDialogs* users = nullptr;
    UserLogEvents* userLog = nullptr;
};

struct ServiceContext {
    SpecialFunctions* registry = nullptr;
    ScreenOperations* screens = nullptr;
    ScriptRunner* scripts = nullptr;
    UserDialogs* users = nullptr;
    UserLogEvents* userLog = nullptr;
    PendingConfirmation* pending = nullptr;
    // The services below may be absent (null); the functions that need them then do nothing.
    // The project root also keeps the recipe last addressed, for the keyboards' recipe texts.
    ProjectRoot* root = nullptr;
    ConfigAbs* configuration = nullptr;
    KTN::Touch::Touchscreen* touchscreen = nullptr;
    KTN::Touch::Backlight* backlight = nullptr;
    Tag::CS::ServiceAbs* controlStatus = nullptr;
    KTN::Print::PrinterAbs* printer = nullptr;
    // System value 25: the backlight level (0-100).
    TagValue* backlightLevel = nullptr;
    // The state value that shows whether the user action log runs.
    TagValue* userLogState = nullptr;
    // The index of the project's CAN communication; 255 when there is none. The connection
    // state of each communication.
    std::uint8_t canCommunication = 255;
    Tag::ConnectionStatus* communicationStates = nullptr;
    GraphBlockManagerAbs* graphBlocks = nullptr;
    RecipeManagerAbs* recipes = nullptr;
    // The runner's queue of work for the GUI thread's next pass; the window-frame state.
    GuiRequestQueue* requests = nullptr;
    TagValue* windowFrame = nullptr;
    // The alarm service and what its functions need of the project: the data folder, the
    // export's severity column, whether dates put the year first, the alarm list's auto-scroll
    // and filter states.
    Alarm::ServiceAbs* alarms = nullptr;
    std::shared_ptr<FileExportTargetAbs> fileExport;
    std::string dataFolder;
    bool exportSeverityColumn = false;
    bool yearFirstDates = false;
    TagValue* alarmAutoScrollState = nullptr;
    TagValue* alarmFilterState = nullptr;
    // Runs a command on the GUI thread in a later frame step under the loading animation; without
    // a GUI it runs at once.
    std::function<void(CGUICommand*)> postUnderAnimation;
    // The current history time.
    std::function<std::uint32_t()> historyNow;
    // The project's display formats (values shown in other units; the conversion functions
    // switch their groups), and the screen manager that has the shown screens format their
    // values anew.
    DisplayFormatTable* formats = nullptr;
    GuiScreenManagerAbs* guiScreens = nullptr;

    // Every service absent or its do-nothing variant.
    static ServiceContext WithNothing(SpecialFunctions& registry);
    static ServiceContext FromProject(SpecialFunctions& registry, ProjectRoot& root, ScreenManagerAbs& screenManager,
                                      const Subsystems& subsystems);

    KeyboardClosing Closing() const { return {screens, users, scripts}; }
    ConfirmationHandle Confirmation() const { return {Closing(), pending}; }
};

} // namespace SF
