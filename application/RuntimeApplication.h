#pragma once
// The application object: built once by the process entry on the main thread, run once inside
// the top-level exception policy, destroyed before the process ends. Its members are released
// in the reverse order of their declaration; the order matters (each stage relies on the
// objects released after it still being alive).

#include "platform/scheduler/ThreadScheduler.h"
#include "shell/CommandLine.h"
#include "shell/ModuleFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ConfigAbs;
class ProjectFileLocator;
class ProjectRoot;
class RunnerGUI;
class RuntimeParametersAbs;
class LogSetup;
class DeviceInfo;

namespace Factory {
class ModuleFactoryAbs;
namespace detail {
class Q2QModuleVRN;
}
} // namespace Factory
namespace KTN::Core {
class ModuleAbs;
class SingleInstanceGuard;
} // namespace KTN::Core
namespace KTN::DeSer::Tag {
class Q2QServiceStarter;
}
namespace KTN::Utility {
struct TemporaryFolder;
}
namespace Tag {
class ModuleAbs;
class FactoryAbs;
} // namespace Tag
namespace CommEmulQ2Q {
class ModuleAbs;
}
namespace Deserialization {
class FactoryAbs;
}
namespace Wnd {
class Module;
class WindowWin;
} // namespace Wnd
namespace JX {
class ModelGUIAbs;
}
namespace Rnd {
class ModuleAbs;
}
namespace SystemMessage {
class ObserverOS;
}
namespace KTN::Core {

// Exit codes of the process.
inline constexpr int ExitCodeNormal = 0;
inline constexpr int ExitCodeProjectReadFailed = 2;
// Any exception other than ShutDownError reached the entry. It is reported in the
// "Fatal Application Error" box and the process ends with this code (never with an abort, which
// would skip the destruction of the application object).
inline constexpr int ExitCodeUnexpectedError = 3;
inline constexpr int ExitCodeOptionsRejected = 4;
inline constexpr int ExitCodeShutDown = 5;
inline constexpr int ExitCodeNoProjectFile = 6;
// 1000 (a system message with Action::Terminate) is SystemMessage::TerminateExitCode.

class RuntimeApplication {
public:
    static constexpr const char* kApplicationTitle = "Quendal Runtime";

    // `createFactory` makes the module factory (CreateFactory); the shell cannot name the concrete
    // one. Without it, CreateFactory throws unless a derived application overrides it.
    explicit RuntimeApplication(std::vector<std::string> arguments, int showCommand = 1,
                                Factory::ModuleFactoryCreator createFactory = {});
    virtual ~RuntimeApplication();
    RuntimeApplication(const RuntimeApplication&) = delete;
    RuntimeApplication& operator=(const RuntimeApplication&) = delete;

    // Execute inside the top-level exception policy:
    //  - ShutDownError: its text in the fatal-error box when it carries one; result 5.
    //  - any other std::exception: the fatal-error box with its text, then thrown on;
    //  - anything else: the generic fatal-error box, then thrown on.
    int Run();

    // The run itself; the result is the exit code.
    virtual int Execute();

    virtual bool ParseCommandLine(int& exitCode);
    virtual void ApplyProjectWebMode();
    virtual void ShowBootMessage();
    virtual std::shared_ptr<Factory::ModuleFactoryAbs> CreateFactory();
    virtual void AfterProjectRead();
    virtual void ShowStartScreen();
    virtual bool ReadProject();
    virtual std::string GetApplicationTitle() const;

    const std::vector<std::string>& Arguments() const { return m_arguments; }

protected:
    void RegisterOsObserver();
    bool FindProjectFile();
    // 0, or the exit code of a failed or read-only project read.
    int Initialize();
    void StopAfterLoop();

    RuntimeParametersAbs* Parameters() const { return m_parameters.get(); }
    // The project folder of the command line, in the form the file layer opens.
    std::string ProjectFolder() const;
    ProjectRoot* Root() const { return m_projectRoot.get(); }

private:
    // Guards that run a release step when the application object goes.
    struct ComGuard {
        ComGuard();
        ~ComGuard();
    };
    struct RestartLockRelease {
        ~RestartLockRelease();
    };
    struct ThreadReaper {
        ~ThreadReaper();
    };
    struct SplashRelease {
        ~SplashRelease();
    };
    // Wraps the shut-down command body that the runner installed: after it, the backlight is
    // switched on. Restores the runner's body when it goes, which must be before the runner.
    class ShutdownBacklightHook;

    void SetUpLogging();
    void CreateBootErrorWindow();
    void CreateProjectRoot();
    bool LoadProject(int& exitCode);
    // The single-instance rule per project: throws ShutDownError when another runtime holds the
    // data folder.
    void HoldDataFolder(const std::string& folder);
    void CreateAlarmService();
    void CreateRuntimeWindow();
    void ConstructEventClasses();
    void AttachTouchscreen();
    void RunStartupEvents();
    // Unregisters the remote-control callback (whose target uses the project root) and closes
    // the link; called right before the project root goes.
    void ReleaseRemoteControl();
    // Ends the threads of the communications' start-up read, which use the project root;
    // called right before the project root goes.
    void EndStartupRead();

    std::vector<std::string> m_arguments;
    Factory::ModuleFactoryCreator m_createFactory;
    std::unique_ptr<RuntimeParametersAbs> m_parameters;
    uint32_t m_rtMode = 0;
    int m_showCommand = 0;
    std::shared_ptr<Wnd::WindowWin> m_keepAliveWindow;
    std::unique_ptr<SingleInstanceGuard> m_singleInstanceGuard;
    ComGuard m_comGuard;
    RestartLockRelease m_restartLockRelease;
    ThreadReaper m_threadReaper;
    std::unique_ptr<duvizud::ThreadScheduler::Handler> m_threadSchedulerHandler;
    std::unique_ptr<LogSetup> m_logSetup;
    // Set before the log is set up: the setup opens the output before it checks the level word.
    bool m_logOpened = false;
    std::shared_ptr<Factory::ModuleFactoryAbs> m_factory;
    std::shared_ptr<ModuleAbs> m_coreModule;
    std::shared_ptr<Factory::detail::Q2QModuleVRN> m_q2qModule;
    std::shared_ptr<CommEmulQ2Q::ModuleAbs> m_q2qEmulationModule;
    std::shared_ptr<Tag::ModuleAbs> m_tagModule;
    std::shared_ptr<Wnd::Module> m_windowModule;
    std::shared_ptr<Rnd::ModuleAbs> m_renderModule;
    std::unique_ptr<ProjectRoot> m_projectRoot;
    std::unique_ptr<DeviceInfo> m_deviceInfo;
    bool m_remoteControlInitialized = false;
    SplashRelease m_splashRelease;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    std::shared_ptr<Wnd::WindowWin> m_runtimeWindow;
    std::shared_ptr<JX::ModelGUIAbs> m_inputModel;
    std::shared_ptr<RunnerGUI> m_runner;
    std::unique_ptr<ShutdownBacklightHook> m_shutdownBacklight;
    std::unique_ptr<ProjectFileLocator> m_projectFileLocator;
    std::shared_ptr<SystemMessage::ObserverOS> m_osObserver;
    // The dispatcher holds it after the application let go; gone once the GUI runner routed the
    // messages.
    std::weak_ptr<SystemMessage::ObserverOS> m_registeredOsObserver;
    std::unique_ptr<KTN::Utility::TemporaryFolder> m_temporaryFolder;
    bool m_debugMode = false;
    std::shared_ptr<KTN::DeSer::Tag::Q2QServiceStarter> m_q2qServiceStarter;
    std::shared_ptr<Deserialization::FactoryAbs> m_deserializationFactory;
    std::shared_ptr<Tag::FactoryAbs> m_tagFactory;
};

} // namespace KTN::Core
