#pragma once
// The module factory: every module, service and manager of the runtime is made through it, so
// that one place decides the concrete classes. Callers hold it through a shared pointer (the
// application, the project root, the boot error log window).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ConfigAbs;
class ProjectRoot;
class RunnerGUI;
class ScreenManagerAbs;
class EventManagerAbs;
class RecipeManagerAbs;
class GraphFactoryAbs;
class GraphBlockManagerAbs;
class TagAccessAbs;
struct ControlDefaults;

namespace Deserialization { class FactoryAbs; }
namespace JX { class ModelGUIAbs; }
namespace Rnd { class ModuleAbs; }
namespace SF { class ModuleAbs; }
namespace Tag { class ModuleAbs; class FactoryAbs; namespace Gateway { class ServiceAbs; } }
namespace CommEmulQ2Q { class ModuleAbs; }
namespace KTN::Core { class ModuleAbs; class SingleInstanceGuard; }
namespace KTN::Print { class PrinterAbs; }
namespace KTN::Touch { class FactoryAbs; }
namespace Alarm { class FactoryAbs; }
namespace Wnd { class Module; class WindowWin; }
namespace duvizud { class ThreadScheduler; }
namespace Factory::detail { class Q2QModuleVRN; }

#include "platform/scheduler/ThreadScheduler.h"
#include "shell/WindowWin.h"

namespace Factory {

class ModuleFactoryAbs {
public:
    virtual ~ModuleFactoryAbs() = default;

    virtual std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() = 0;
    virtual std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>* window, ProjectRoot& root) = 0;
    virtual std::shared_ptr<ConfigAbs> CreateConfiguration(ProjectRoot& root) = 0;
    virtual std::shared_ptr<Rnd::ModuleAbs> CreateRenderModule(std::shared_ptr<Wnd::WindowWin>* window,
                                                               ControlDefaults& defaults, ProjectRoot& root,
                                                               bool simulation) = 0;
    virtual std::shared_ptr<GraphFactoryAbs> CreateGraphFactory() = 0;
    virtual std::shared_ptr<SF::ModuleAbs> CreateSpecialFunctions() = 0;
    virtual bool CreateUserLogger(ProjectRoot& root) = 0;
    virtual std::unique_ptr<ScreenManagerAbs> CreateScreenManager(void* parent, ProjectRoot& root) = 0;
    virtual std::shared_ptr<detail::Q2QModuleVRN> CreateQ2QModule() = 0;
    virtual std::shared_ptr<Tag::ModuleAbs> CreateTagModule() = 0;
    virtual std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() = 0;
    virtual std::shared_ptr<CommEmulQ2Q::ModuleAbs> CreateQ2QEmulationModule() = 0;
    virtual std::shared_ptr<Wnd::Module> CreateWindowModule() = 0;
    virtual std::shared_ptr<Wnd::WindowWin> CreateRuntimeWindow(int width, int height, const std::string& className,
                                                                const std::string& title, ProjectRoot& root) = 0;
    virtual std::shared_ptr<Wnd::WindowWin> CreateHiddenWindow(int width, int height, const std::string& className,
                                                               const std::string& title, uint32_t extendedStyle) = 0;
    virtual std::shared_ptr<KTN::Print::PrinterAbs> CreatePrinter(uint32_t first, uint32_t second) = 0;
    virtual std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() = 0;
    virtual void ReservedNoOperation() = 0;
    virtual std::shared_ptr<RunnerGUI> CreateRunner(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window) = 0;
    virtual std::shared_ptr<EventManagerAbs> CreateEventManager(ProjectRoot& root) = 0;
    virtual std::shared_ptr<KTN::Touch::FactoryAbs> CreateTouchFactory() = 0;
    virtual std::shared_ptr<GraphBlockManagerAbs> CreateGraphBlockManager(uint32_t value) = 0;
    virtual std::shared_ptr<KTN::Core::ModuleAbs> CreateCoreModule() = 0;
    virtual std::shared_ptr<Wnd::WindowWin> CreateChildWindow(int width, int height, const std::string& className,
                                                              const std::string& title, Wnd::WindowHandle parent,
                                                              uint32_t extendedStyle) = 0;
    virtual std::shared_ptr<Tag::Gateway::ServiceAbs> CreateGatewayService() = 0;
    virtual std::unique_ptr<duvizud::ThreadScheduler::Handler> CreateThreadSchedulerHandler() = 0;
    virtual std::unique_ptr<KTN::Core::SingleInstanceGuard> CreateSingleInstanceGuard() = 0;
    virtual std::shared_ptr<RecipeManagerAbs> CreateRecipeManager(uint32_t value) = 0;

    // How the system services (panel service, remote-control link) reach the project's tags and
    // system values: the project root itself cannot be handed to them below the tag layer.
    virtual std::shared_ptr<TagAccessAbs> CreateTagAccess(ProjectRoot& root) = 0;
};

// Makes the concrete module factory for an RT mode. The shell cannot name the concrete factory
// (it lies above the shell's layer), so the process entry receives this from main.
using ModuleFactoryCreator = std::function<std::shared_ptr<ModuleFactoryAbs>(uint32_t rtMode)>;

} // namespace Factory
