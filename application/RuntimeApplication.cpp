#include "application/RuntimeApplication.h"

#include "project/AlarmServiceAbs.h"
#include "communication/DeserializationFactoryAbs.h"
#include "communication/TagModuleAbs.h"
#include "gui/RunnerGUI.h"
#include "shell/ShutdownCommand.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/hwservices/HwApi.h"
#include "project/ProjectFileLocator.h"
#include "project/ProjectReaderSteps.h"
#include "project/ProjectRoot.h"
#include "project/ProjectSectionReadersAbs.h"
#include "project/EventManagerAbs.h"
#include "project/UserManagementAbs.h"
#include "services/BootErrorLog.h"
#include "services/DeviceInfo.h"
#include "services/OsObserver.h"
#include "services/PanelServiceAbs.h"
#include "services/ProcessList.h"
#include "services/RemoteControl.h"
#include "services/RemoteControlAdapter.h"
#include "services/SystemMessageList.h"
#include "utility/SystemMessageDispatcher.h"
#include "services/Trace.h"
#include "shell/DisplayHost.h"
#include "shell/DisplaySplashCanvas.h"
#include "shell/FatalErrorBox.h"
#include "utility/Logging.h"
#include "shell/OsChecks.h"
#include "application/ProjectDeserializer.h"
#include "shell/RuntimeParameters.h"
#include "shell/ShutdownManager.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/SplashScreen.h"
#include "shell/SplashScreenModelWin.h"
#include "shell/WindowModule.h"
#include "shell/WindowWin.h"
#include "utility/DeferredCallList.h"
#include "utility/Exceptions.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/os/PathMapping.h"
#include "utility/Path.h"
#include "utility/RuntimeOwnFiles.h"
#include "utility/StringUtilities.h"
#include "utility/TemporaryFolder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <utility>

namespace KTN::Core {

namespace {

// The project folder as the file layer can open it. A device path that is absolute lies below the
// device root; a host folder given on the command line that lies elsewhere is taken relative to
// the working folder, which names the same folder without being moved below that root.
std::string AccessibleProjectFolder(const std::string& folder)
{
    if (Os::ClassifyDevicePath(folder) != Os::DevicePathKind::Rooted || folder.find('\\') != std::string::npos) {
        return folder;
    }
    const std::optional<std::string> mapped = Os::MapDevicePath(folder);
    if (mapped && std::filesystem::path(*mapped).lexically_normal() == std::filesystem::path(folder).lexically_normal()) {
        return folder;
    }
    std::error_code error;
    const std::filesystem::path relative = std::filesystem::path(folder).lexically_relative(std::filesystem::current_path(error));
    if (error || relative.empty()) {
        return folder;
    }
    return KTN::Utility::WithTrailingSlash(relative.string());
}

// The box shows the outermost text; the log keeps every cause below it.
void LogCauses(const std::exception& error, int depth = 0)
{
    if (depth > 0 && IsLogLineEnabled(lq::Logger::Log::Error, "Application")) {
        LogLine(lq::Logger::Log::Error, "Application") << "Caused by: " << error.what() << "\n";
    }
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& cause) {
        LogCauses(cause, depth + 1);
    } catch (...) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "Application")) {
            LogLine(lq::Logger::Log::Error, "Application") << "Caused by: an exception of unknown type\n";
        }
    }
}

void LogProbe(const char* probe)
{
    if (IsLogLineEnabled(lq::Logger::Log::Test, "Application")) {
        LogLine(lq::Logger::Log::Test, "Application") << probe << "ReadProject" << "\n";
    }
}

} // namespace

RuntimeApplication::ComGuard::ComGuard()
{
    HwApi::InitializeThread();
}

RuntimeApplication::ComGuard::~ComGuard()
{
    HwApi::UninitializeThread();
}

RuntimeApplication::RestartLockRelease::~RestartLockRelease()
{
    ShutdownManager::Destroy();
}

RuntimeApplication::ThreadReaper::~ThreadReaper()
{
    ProcessList::ListThreads();
}

RuntimeApplication::SplashRelease::~SplashRelease()
{
    SplashScreen::Destroy();
}

class RuntimeApplication::ShutdownBacklightHook {
public:
    explicit ShutdownBacklightHook(KTN::Touch::PanelServiceAbs& touch)
    {
        // The runner's body stops the touchscreen first; the light goes on after that.
        m_runnerBody = ShutdownCommand::SetBody([this, &touch] {
            if (m_runnerBody) {
                m_runnerBody();
            }
            touch.BacklightOn();
        });
    }
    ~ShutdownBacklightHook() { ShutdownCommand::SetBody(std::move(m_runnerBody)); }
    ShutdownBacklightHook(const ShutdownBacklightHook&) = delete;
    ShutdownBacklightHook& operator=(const ShutdownBacklightHook&) = delete;

private:
    ShutdownCommand::Body m_runnerBody;
};

RuntimeApplication::RuntimeApplication(std::vector<std::string> arguments, int showCommand,
                                       Factory::ModuleFactoryCreator createFactory)
    : m_arguments(std::move(arguments)), m_createFactory(std::move(createFactory)), m_showCommand(showCommand)
{
    // Kept for the life of the application and never shown.
    m_keepAliveWindow = std::make_shared<Wnd::WindowWin>(1, 1, "STATIC", "FtpKeepAlive", 0, nullptr, false, false);
    m_keepAliveWindow->MoveTo(-1, -1);
}

RuntimeApplication::~RuntimeApplication()
{
    // Reverse order of declaration, spelt out: each stage relies on what is released after it.
    m_tagFactory.reset();
    m_deserializationFactory.reset();
    m_q2qServiceStarter.reset();
    m_temporaryFolder.reset();
    // A start-up that ended before the GUI runner took over the system messages leaves this
    // observer registered; it must go with the application, not with the dispatcher at the
    // process's exit, when what its destructor hands its ids to is gone.
    if (const auto registered = m_registeredOsObserver.lock()) {
        SystemMessage::Dispatcher::RemoveObserver(registered.get());
    }
    m_osObserver.reset();
    m_projectFileLocator.reset();
    m_shutdownBacklight.reset();
    m_runner.reset();
    m_inputModel.reset();
    m_runtimeWindow.reset();
    SplashScreen::Destroy();
    SetSplashEnvironment({});
    Wnd::SetNativeWindowFactory({});
    Wnd::DisplayHost::Instance().Close();
    ReleaseRemoteControl();
    EndStartupRead();
    m_projectRoot.reset();
    m_deviceInfo.reset();
    m_renderModule.reset();
    m_windowModule.reset();
    m_tagModule.reset();
    m_q2qEmulationModule.reset();
    m_q2qModule.reset();
    m_coreModule.reset();
    m_factory.reset();
    m_logSetup.reset();
    if (m_logOpened) {
        // A level word that was rejected left the output open without its setup; the fatal error
        // of that start is in it. Closed here, it is written out before the process ends.
        CloseLogOutput();
    }
    m_threadSchedulerHandler.reset();
    // The thread reaper, the restart-lock release and the COM guard run as members go, then the
    // single-instance guard, the keep-alive window, the parameters and the arguments.
}

std::string RuntimeApplication::GetApplicationTitle() const
{
    return kApplicationTitle;
}

int RuntimeApplication::Run()
{
    try {
        return Execute();
    } catch (const ShutDownError& error) {
        if (error.showMessage) {
            FatalErrorBox(error.what());
        }
        return ExitCodeShutDown;
    } catch (const std::exception& error) {
        FatalErrorBox(error.what());
        LogCauses(error);
        throw;
    } catch (...) {
        GenericFatalErrorBox();
        throw;
    }
}

int RuntimeApplication::Execute()
{
    RegisterOsObserver();
    VerifyOsVersion();
    int exitCode = ExitCodeNormal;
    if (!ParseCommandLine(exitCode)) {
        return exitCode;
    }
    m_debugMode = m_parameters->IsDebug();
    if (!FindProjectFile()) {
        return ExitCodeNoProjectFile;
    }
    ApplyProjectWebMode();
    const int initialized = Initialize();
    if (initialized != 0) {
        return initialized;
    }
    if (m_runner) {
        m_runner->GuiLoop();
    }
    StopAfterLoop();
    return ExitCodeNormal;
}

void RuntimeApplication::RegisterOsObserver()
{
    m_osObserver = std::make_shared<SystemMessage::ObserverOS>();
    m_registeredOsObserver = m_osObserver;
    SystemMessage::Dispatcher::AddObserver(m_osObserver);
}

bool RuntimeApplication::ParseCommandLine(int& exitCode)
{
    exitCode = ExitCodeNormal;
    m_parameters = std::make_unique<RuntimeParameters>();
    if (m_parameters->ParseAndCheck(m_arguments) != 0) {
        exitCode = ExitCodeOptionsRejected;
        return false;
    }
    if (m_parameters->IsHelp()) {
        return false;
    }
    if (m_parameters->IsQuit()) {
        // Only the runtime of this runtime folder (the one the single-instance rule counts), never
        // every program of the same name on the machine.
        if (!SingleInstanceGuard::AskHolderToClose()) {
            std::fprintf(stderr, "No running VRN instance to terminate\n");
        }
        return false;
    }
    ShutdownManager& manager = ShutdownManager::Instance();
    manager.SetCommandLineText(m_parameters->GetCommandLineText());
    if (!m_arguments.empty()) {
        manager.SetArguments(std::vector<std::string>(m_arguments.begin() + 1, m_arguments.end()));
    }
    return true;
}

bool RuntimeApplication::FindProjectFile()
{
    m_projectFileLocator = std::make_unique<ProjectFileLocator>(ProjectFolder(), m_parameters->GetVisuName());
    if (!m_projectFileLocator->Open()) {
        return false;
    }
    // On a desktop the runtime's screen is a window of the project's display size.
    const ProjectSectionHeader& header = m_projectFileLocator->Header();
    if (header.DisplayWidth() != 0 && header.DisplayHeight() != 0) {
        Wnd::SetScreenSize({header.DisplayWidth(), header.DisplayHeight()});
    }
    return true;
}

void RuntimeApplication::ApplyProjectWebMode()
{
    if (m_parameters->IsQWS() || m_parameters->IsWebDaemon()) {
        return;
    }
    switch (m_projectFileLocator->Header().WebServerMode()) {
    case 1:
        m_parameters->SetGuiEnabled(false);
        m_parameters->SetWebDaemon(true);
        break;
    case 2:
        m_parameters->SetGuiEnabled(true);
        m_parameters->SetWebDaemon(true);
        break;
    default:
        break;
    }
}

std::string RuntimeApplication::ProjectFolder() const
{
    return AccessibleProjectFolder(m_parameters->GetProjectFolder());
}

std::shared_ptr<Factory::ModuleFactoryAbs> RuntimeApplication::CreateFactory()
{
    if (!m_createFactory) {
        throw std::logic_error("No module factory was given to the application");
    }
    return m_createFactory(m_rtMode);
}

void RuntimeApplication::ShowBootMessage()
{
    // The splash screen and then the runtime window go to the one window of the display.
    const Wnd::ScreenSize screen = Wnd::GetScreenSize();
    SplashEnvironment environment;
    environment.screenWidth = screen.width;
    environment.screenHeight = screen.height;
    // The runtime's screen memory is made ready on another thread while the display opens and the
    // project is read; the window the screen is created for takes it.
    auto frame =
        std::make_shared<std::future<PixelMemory>>(eGML_Screen::PrepareBlackAhead(screen.width, screen.height));
    if (auto display = Wnd::DisplayHost::Instance().Open(screen.width, screen.height, GetApplicationTitle())) {
        display->SetPreparedFrame(std::move(*frame), screen.width, screen.height);
        environment.makeCanvas = [display] { return std::make_unique<DisplaySplashCanvas>(display); };
        Wnd::SetNativeWindowFactory([display](int, int, const std::string&) { return display; });
    } else {
        // Without a display the runtime's window is a record.
        Wnd::SetNativeWindowFactory(
            [frame, screen](int width, int height, const std::string&) -> std::shared_ptr<KitWindow> {
                if (width <= 0 || height <= 0) {
                    return nullptr;
                }
                auto window = std::make_shared<Wnd::RecordWindow>(width, height);
                window->SetPreparedFrame(std::move(*frame), screen.width, screen.height);
                return window;
            });
    }
    SetSplashEnvironment(environment);
    SplashScreen::Create(std::make_shared<SplashScreenModelWin>(nullptr));
    SplashScreen::ShowMessage("Booting runtime...");
}

void RuntimeApplication::SetUpLogging()
{
    m_logSetup.reset();
    m_logOpened = true;
    m_logSetup = std::make_unique<LogSetup>(m_parameters->GetDebugLogPath(), m_parameters->GetLogLevelText(),
                                            m_parameters->GetLogFilter());
    if (IsLogLineEnabled(lq::Logger::Log::Info, "Setup")) {
        LogLine(lq::Logger::Log::Info, "Setup") << "CommandLine: " << m_parameters->GetCommandLineText() << "\n";
    }
    Trace::Start();
}

void RuntimeApplication::CreateBootErrorWindow()
{
    SystemMessagesErrorWindow::SetCurrent(std::make_shared<SystemMessagesErrorWindow>(*m_factory));
    m_osObserver.reset();
}

void RuntimeApplication::CreateProjectRoot()
{
    m_projectRoot.reset();
    m_projectRoot = std::make_unique<ProjectRoot>(
        m_parameters->IsCommOff(), m_parameters->IsSimulation(), m_parameters->IsAtfTest(),
        m_parameters->IsUngracefulCommShutdown(), m_factory, m_tagModule->GetControlStatusService(),
        m_factory->CreateGatewayService(), m_tagModule->GetConnectionStatus(), &m_rtMode);
    m_projectRoot->SetPanelService(m_factory->CreateTouchFactory()->Create(*m_projectRoot));
    m_deviceInfo = std::make_unique<DeviceInfo>();
    m_projectRoot->SetVisualizationGroup(m_parameters->GetVisuGroup());
    m_projectRoot->SetVisualizationName(m_parameters->GetVisuName());
    m_projectRoot->SetTagModule(m_tagModule);
}

int RuntimeApplication::Initialize()
{
    m_rtMode = 0;
    m_factory = CreateFactory();
    m_singleInstanceGuard = m_factory->CreateSingleInstanceGuard();
    m_threadSchedulerHandler = m_factory->CreateThreadSchedulerHandler();
    if (m_debugMode) {
        SetUpLogging();
    }
    if (!m_parameters->IsQWS()) {
        ShutdownManager::Instance().AcquireRestartLock();
    }
    ShutdownManager::Instance().SetProjectFolder(ProjectFolder());
    // The original reopened stdout and stderr here on device names; on this platform they stay
    // open, since the boot error log and the message boxes write to stderr.
    VerifyColorDepth();
    ShowBootMessage();
    CreateBootErrorWindow();
    m_coreModule = m_factory->CreateCoreModule();
    m_q2qModule = m_factory->CreateQ2QModule();
    m_tagModule = m_factory->CreateTagModule();
    m_q2qEmulationModule = m_factory->CreateQ2QEmulationModule();
    m_windowModule = m_factory->CreateWindowModule();
    CreateProjectRoot();
    Trace::LogTotalMemory();
    Trace::MemoryMessage("Before reading project");
    m_factory->ReservedNoOperation();

    int exitCode = ExitCodeProjectReadFailed;
    if (!LoadProject(exitCode)) {
        return exitCode;
    }
    m_temporaryFolder = std::make_unique<KTN::Utility::TemporaryFolder>(m_projectRoot->IsSimulation(),
                                                                        m_projectRoot->GetDataDirectory());
    CreateAlarmService();
    CreateRuntimeWindow();
    m_renderModule = m_factory->CreateRenderModule(&m_runtimeWindow, m_projectRoot->GetControlDefaults(),
                                                   *m_projectRoot, m_parameters->IsSimulation());
    // The runner makes the user management, which binds the users' dynamic-password tags as it
    // loads them: their section is read before.
    ProjectSectionReadersAbs& readers = ProjectSectionReadersAbs::Current();
    readers.ReadDynamicPasswordTags(*m_projectRoot, m_projectFileLocator->Stream(),
                                    m_projectFileLocator->Header().Position(ProjectHeaderLayout::Slot::DynamicPassword));
    m_runner = m_factory->CreateRunner(*m_projectRoot, m_runtimeWindow);
    AfterProjectRead();
    if (Alarm::ServiceAbs* alarms = m_projectRoot->GetAlarmService()) {
        alarms->StartObserving();
    }
    readers.LoadUsersIfGroups();
    m_projectFileLocator.reset();
    ConstructEventClasses();
    RemoteControlSetCallback(m_factory->CreateTagAccess(*m_projectRoot));
    AttachTouchscreen();
    m_projectRoot->GetEventManager()->ActivateTriggers();
    RunStartupEvents();
    ShowStartScreen();
    m_runtimeWindow->ShowAndActivate(m_showCommand);
    SplashScreen::Close();
    NotifyDeviceService();
    return 0;
}

bool RuntimeApplication::LoadProject(int& exitCode)
{
    LogProbe("[MTSTART]: ");
    exitCode = ExitCodeProjectReadFailed;
    SplashScreen::ShowMessage("Reading project file...");
    if (!ReadProject()) {
        return false;
    }
    LogProbe("[MTSTOP]: ");
    m_projectRoot->SetNoImagePrefetch(m_parameters->IsNoImagePrefetch());
    if (m_parameters->IsReadOnly()) {
        exitCode = ExitCodeNormal;
        return false;
    }
    if (m_parameters->IsQWS()) {
        m_displayWidth = m_projectRoot->GetDisplayWidth();
        m_displayHeight = m_projectRoot->GetDisplayHeight();
    } else {
        const Wnd::ScreenSize screen = Wnd::GetScreenSize();
        m_displayWidth = screen.width;
        m_displayHeight = screen.height;
    }
    m_tagModule->SetTagNameTable(m_projectRoot->GetTagNameTableShared());
    return true;
}

bool RuntimeApplication::ReadProject()
{
    m_deserializationFactory = m_factory->CreateDeserializationFactory();
    m_tagFactory = m_factory->CreateTagFactory();
    ProjectRoot& root = *m_projectRoot;
    root.SetProjectDirectory(ProjectFolder());
    // The project file, its screens, languages and settings: the runtime's own.
    KTN::Utility::KeepDevicePathAsRuntimeFolder(KTN::Utility::JoinPath(ProjectFolder(), "appl"));
    if (Trace::IsStarted()) {
        Trace::PushMemorySize();
        Trace::ElapsedSinceLast();
    }
    // Without a remote-access process the start goes on; the failure is reported.
    m_remoteControlInitialized = true;
    RemoteControlInitialize();

    ProjectDeserializer reader(root, m_projectFileLocator->Stream(), m_projectFileLocator->Header(), *m_factory,
                               m_deserializationFactory, m_tagFactory);
    reader.OnDataFolder([this](const std::string& folder) { HoldDataFolder(folder); });
    if (!reader.Deserialize(m_projectFileLocator->Path())) {
        return false;
    }
    ProjectReaderSteps::ApplyTouchSettings(root);
    ProjectReaderSteps::StartGraphBlocks(root);
    ProjectReaderSteps::ApplyProjectServiceSettings(root);
    ProjectReaderSteps::SetProjectFileDate(root);
    ProjectReaderSteps::ScanApplicationFiles(root);
    if (Trace::IsStarted()) {
        Trace::MemoryMessage("Finished reading project " + root.GetProjectBaseName());
    }
    m_q2qServiceStarter = reader.TakeQ2QServiceStarter();
    return true;
}

void RuntimeApplication::HoldDataFolder(const std::string& folder)
{
    // Two runtimes on one project would write the same files (the user action log, "AppState",
    // recipes, trend files) over each other, whatever runtime folder each counts itself in.
    const std::optional<std::string> place = Os::MapDevicePath(folder);
    if (m_singleInstanceGuard && place) {
        m_singleInstanceGuard->HoldDataFolder(*place);
    }
}

void RuntimeApplication::CreateAlarmService()
{
    std::shared_ptr<Alarm::ServiceAbs> service = m_factory->CreateAlarmFactory()->CreateService(*m_projectRoot);
    if (!service) {
        throw ShutDownError();
    }
    // The alarm history's blocks, and every other block of the persistent memory.
    KTN::Utility::KeepAsRuntimeFolder(HwApi::FakeDevice::PersistentFolder());
    m_projectRoot->SetAlarmService(std::move(service));
}

void RuntimeApplication::CreateRuntimeWindow()
{
    SplashScreen::ShowMessage("Create runtime window...");
    m_runtimeWindow = m_factory->CreateRuntimeWindow(m_displayWidth, m_displayHeight, GetApplicationTitle(),
                                                     GetApplicationTitle(), *m_projectRoot);
}

void RuntimeApplication::AfterProjectRead()
{
    m_deserializationFactory->Start(m_q2qServiceStarter, m_tagFactory, *m_projectRoot);
    m_tagFactory->CreateBacklightLevelValue(*m_projectRoot);
}

void RuntimeApplication::ConstructEventClasses()
{
    try {
        m_inputModel = m_factory->CreateModelGUI(&m_runtimeWindow, *m_projectRoot);
        m_runner->StartIdleTimers();
    } catch (...) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "Application")) {
            LogLine(lq::Logger::Log::Error, "Application") << "ConstructEventClasses: Could not create input media."
                                                           << "\n";
        }
        // The failure that stopped the input media travels along inside.
        std::throw_with_nested(Exception("ConstructEventClasses: Could not create input media."));
    }
}

void RuntimeApplication::AttachTouchscreen()
{
    KTN::Touch::PanelServiceAbs* touch = m_projectRoot->GetPanelService();
    if (touch == nullptr) {
        return;
    }
    touch->Attach(m_runner->GetScreenManager());
    if (m_deviceInfo && m_deviceInfo->SwitchesBacklightOn()) {
        touch->BacklightOn();
        m_shutdownBacklight = std::make_unique<ShutdownBacklightHook>(*touch);
    }
}

void RuntimeApplication::ReleaseRemoteControl()
{
    if (!m_remoteControlInitialized) {
        return;
    }
    m_remoteControlInitialized = false;
    RemoteControlRemoveCallback();
    RemoteControlFinalize();
}

void RuntimeApplication::RunStartupEvents()
{
    EventManagerAbs& events = *m_projectRoot->GetEventManager();
    ScriptRuntimeAbs* scripts = events.GetRuntime();
    if (scripts == nullptr) {
        return;
    }
    scripts->SetStartupEventFlag(true);
    if (events.HasTriggerOfKind(EventManagerAbs::kStartupEvent)) {
        events.RaiseEvent(true, EventManagerAbs::kStartupEvent, EventManagerAbs::kNoEventValue);
    }
    scripts->SetStartupEventFlag(false);
    ScreenManagerAbs& screens = m_runner->GetScreenManager();
    if (scripts->IsScreenChangeRequested() && screens.HasPendingStartScreen()) {
        screens.DropPendingStartScreen();
    }
}

void RuntimeApplication::ShowStartScreen()
{
    m_runner->GetScreenManager().ShowStartScreen();
    // Over the first screen, not under the boot: faults the start-up kept would otherwise wait
    // unseen until someone opens the message list.
    SystemMessageList::Instance().AnnounceStartUpMessages();
}

void RuntimeApplication::StopAfterLoop()
{
    if (m_projectRoot) {
        // A password change confirmed just before the close needs the user log, the scripts and
        // the PLC, which go with the runner and the project.
        if (UserManagementAbs* users = m_projectRoot->GetUserManagement()) {
            users->FinishConfirmedChanges();
        }
        m_projectRoot->GetEventManager()->DeactivateTriggers();
    }
    m_shutdownBacklight.reset();
    m_runner.reset();
    ReleaseRemoteControl();
    EndStartupRead();
    m_projectRoot.reset();
}

void RuntimeApplication::EndStartupRead()
{
    // The start-up read of the communications sets the project root's system values from its
    // own thread; the deferred calls end it (and the system timers), which must happen before
    // the root goes, not only when the tag module is torn down after it.
    if (m_projectRoot) {
        DeferredCallList::Instance().RunAll();
    }
}

} // namespace KTN::Core
