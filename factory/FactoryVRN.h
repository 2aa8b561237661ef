#pragma once
// The runtime's module factory. Four modules (core, runtime-to-runtime, tag and emulation) and
// the special-function factory are made once per factory and handed out again; every other
// operation makes a new object. Modules of subsystems that are not part of this build yet are
// their do-nothing variants. It lives above every layer whose modules it makes; the process
// entry hands its creation to the application (RuntimeApplication's factory creator).

#include "shell/ModuleFactory.h"
#include "utility/RuntimeOwnFiles.h"

#include <memory>

namespace SF { class FactoryVRN; }
namespace Alarm { class FactoryVRN; }
class RunnerGUIImpl;
class MessageWindowKeysAbs;

namespace Factory {

struct UserInterfaces;
class UserCommandsLater;

namespace detail {
// The runtime-to-runtime module of this runtime: inert.
class Q2QModuleVRN {
public:
    void Accept(uint32_t) {}
    uint32_t Second() const { return 0; }
    uint32_t Third() const { return 0; }
};
} // namespace detail

class VRN : public ModuleFactoryAbs {
public:
    // Only RT mode 0 exists; anything else throws std::runtime_error("Invalid RTMode").
    static std::shared_ptr<VRN> Create(uint32_t rtMode);

    // Installs the runtime's set of its own files for the process (utility/RuntimeOwnFiles.h).
    VRN();
    ~VRN() override;

    std::shared_ptr<Deserialization::FactoryAbs> CreateDeserializationFactory() override;
    std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>* window, ProjectRoot& root) override;
    std::shared_ptr<ConfigAbs> CreateConfiguration(ProjectRoot& root) override;
    std::shared_ptr<Rnd::ModuleAbs> CreateRenderModule(std::shared_ptr<Wnd::WindowWin>* window, ControlDefaults& defaults,
                                                       ProjectRoot& root, bool simulation) override;
    std::shared_ptr<GraphFactoryAbs> CreateGraphFactory() override;
    std::shared_ptr<SF::ModuleAbs> CreateSpecialFunctions() override;
    bool CreateUserLogger(ProjectRoot& root) override;
    std::unique_ptr<ScreenManagerAbs> CreateScreenManager(void* parent, ProjectRoot& root) override;
    std::shared_ptr<detail::Q2QModuleVRN> CreateQ2QModule() override;
    std::shared_ptr<Tag::ModuleAbs> CreateTagModule() override;
    std::shared_ptr<Tag::FactoryAbs> CreateTagFactory() override;
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> CreateQ2QEmulationModule() override;
    std::shared_ptr<Wnd::Module> CreateWindowModule() override;
    std::shared_ptr<Wnd::WindowWin> CreateRuntimeWindow(int width, int height, const std::string& className,
                                                        const std::string& title, ProjectRoot& root) override;
    std::shared_ptr<Wnd::WindowWin> CreateHiddenWindow(int width, int height, const std::string& className,
                                                       const std::string& title, uint32_t extendedStyle) override;
    std::shared_ptr<KTN::Print::PrinterAbs> CreatePrinter(uint32_t first, uint32_t second) override;
    std::shared_ptr<Alarm::FactoryAbs> CreateAlarmFactory() override;
    void ReservedNoOperation() override {}
    std::shared_ptr<RunnerGUI> CreateRunner(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window) override;
    std::shared_ptr<EventManagerAbs> CreateEventManager(ProjectRoot& root) override;
    std::shared_ptr<KTN::Touch::FactoryAbs> CreateTouchFactory() override;
    std::shared_ptr<GraphBlockManagerAbs> CreateGraphBlockManager(uint32_t value) override;
    std::shared_ptr<KTN::Core::ModuleAbs> CreateCoreModule() override;
    std::shared_ptr<Wnd::WindowWin> CreateChildWindow(int width, int height, const std::string& className,
                                                      const std::string& title, Wnd::WindowHandle parent,
                                                      uint32_t extendedStyle) override;
    std::shared_ptr<Tag::Gateway::ServiceAbs> CreateGatewayService() override;
    std::unique_ptr<duvizud::ThreadScheduler::Handler> CreateThreadSchedulerHandler() override;
    std::unique_ptr<KTN::Core::SingleInstanceGuard> CreateSingleInstanceGuard() override;
    std::shared_ptr<RecipeManagerAbs> CreateRecipeManager(uint32_t value) override;
    // A new ProjectTagAccess over the root and the tag registry.
    std::shared_ptr<TagAccessAbs> CreateTagAccess(ProjectRoot& root) override;
    // The message windows' keys as picture objects of the root's standard pictures; the runner
    // hands the maker to the message list.
    static std::shared_ptr<MessageWindowKeysAbs> CreateMessageWindowKeys(ProjectRoot& root);

private:
    // The runner the input model is made for.
    std::weak_ptr<RunnerGUIImpl> m_runner;
    std::shared_ptr<KTN::Core::ModuleAbs> m_coreModule;
    std::shared_ptr<detail::Q2QModuleVRN> m_q2qModule;
    std::shared_ptr<Tag::ModuleAbs> m_tagModule;
    // Made on first use (the user action log's failure reaches the registry through it).
    std::shared_ptr<SF::FactoryVRN> SpecialFunctionFactory();
    std::shared_ptr<SF::FactoryVRN> m_specialFunctionFactory;
    // User management's pop-ups, lists and script commands, made with the runner.
    std::shared_ptr<UserInterfaces> m_userInterfaces;
    std::shared_ptr<UserCommandsLater> m_userCommands;
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> m_q2qEmulationModule;
    // The one alarm factory; the runner takes the service's message and export adapters from it.
    std::shared_ptr<Alarm::FactoryVRN> m_alarmFactory;
    // The files the runtime keeps for itself, filled by the modules that read and write them.
    KTN::Utility::RuntimeOwnFiles m_ownFiles;
};

} // namespace Factory
