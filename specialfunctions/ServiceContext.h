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

class ConfigAbs;
class GraphBlockManagerAbs;
class ProjectRoot;
class RecipeManagerAbs;
class ScreenManagerAbs;
class TagValue;

namespace KTN::Touch {
class Backlight;
class Touchscreen;
} // namespace KTN::Touch

namespace Tag::CS {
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
    // System value 25: the backlight level (0-100).
    TagValue* backlightLevel = nullptr;
    // The state value that shows whether the user action log runs.
    TagValue* userLogState = nullptr;
    // The index of the project's CAN communication; 255 when there is none.
    std::uint8_t canCommunication = 255;
    GraphBlockManagerAbs* graphBlocks = nullptr;
    RecipeManagerAbs* recipes = nullptr;

    // Every service absent or its do-nothing variant.
    static ServiceContext WithNothing(SpecialFunctions& registry);
    static ServiceContext FromProject(SpecialFunctions& registry, ProjectRoot& root, ScreenManagerAbs& screenManager,
                                      const Subsystems& subsystems);

    KeyboardClosing Closing() const { return {screens, users, scripts}; }
    ConfirmationHandle Confirmation() const { return {Closing(), pending}; }
};

} // namespace SF
