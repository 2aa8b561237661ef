/*
 * Builds the parts of the runtime for one project and hands them out behind abstract interfaces,
 * with null objects where a part has no function here or its window or runner is absent. Some
 * modules are made at the first request and then shared, others are new on each call. CreateRunner
 * is the centre: it makes user management, the user dialogs and the GUI runner, and takes the
 * export target from the alarm factory if that was made before. The special functions and the
 * screen manager get the user dialogs and lists only when they are created after that, while
 * script user commands can be attached in either order.
 */
#include "factory/FactoryVRN.h"

#include "userlog/UserLogClockChange.h"
#include "userlog/UserLogger.h"

#include "alarms/AlarmFactoryVRN.h"
#include "project/AlarmServiceAbs.h"
#include "tags/RunnerTextsAbs.h"
#include "project/ParameterListModel.h"
#include "project/CoreModule.h"
#include "communication/DeserializationFactoryAbs.h"
#include "project/DeserializationFactoryVRN.h"
#include "communication/CommunicationDirectory.h"
#include "communication/TagServices.h"
#include "communication/TagModuleAbs.h"
#include "gui/RunnerGUI.h"
#include "gui/InputModel.h"
#include "media/MediaControlFactory.h"
#include "gui/RunnerGUIImpl.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureMessageKeys.h"
#include "rendering/ModuleVRN.h"
#include "project/PrinterAbs.h"
#include "printing/CupsQueue.h"
#include "printing/ParamListSource.h"
#include "printing/PrinterCE.h"
#include "printing/ReportPage.h"
#include "gui/GuiCommands.h"
#include "rendering/BmpWriter.h"
#include "project/ProjectRoot.h"
#include "screens/ScreenManager.h"
#include "screens/ScreenProjectFromRoot.h"
#include "services/ScreenManagerAbs.h"
#include "project/RecipeManagerAbs.h"
#include "recipes/RecipeManager.h"
#include "project/EventManagerAbs.h"
#include "project/UserCommandsAbs.h"
#include "scripting/EventManager.h"
#include "scripting/ScriptHostOfProject.h"
#include "project/ProjectTagAccess.h"
#include "factory/ProjectProgramsKept.h"
#include "factory/TouchFactoryVRN.h"
#include "shell/Configuration.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/WindowModule.h"
#include "project/GraphBlockManagerAbs.h"
#include "trends/GraphBlockManager.h"
#include "trends/TrendControlFactory.h"
#include "specialfunctions/ModuleVRN.h"
#include "utility/DateTime.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/TemporaryFolder.h"
#include "users/UserManagement.h"
#include "factory/UserDialogsOfHost.h"
#include "factory/UserLogSwitchOff.h"
#include "users/UserDialogHost.h"
#include "users/UserLists.h"
#include "screens/ScreenHistoryChangeCommand.h"

#include <ctime>
#include <cstdlib>
#include <stdexcept>

namespace Factory {

namespace {

// Each call makes a new access object, but they share the one tag registry. The runner, the touch
// factory and CreateTagAccess get theirs from here.
std::shared_ptr<TagAccessAbs> CreateProjectTagAccess(ProjectRoot& root)
{
    return std::make_shared<ProjectTagAccess>(root, TagRegistry::Instance());
}

// The alarm history as the printout lists it: state, number, time and text of each entry. An
// alarm's entry is numbered by its running number in the history, a system entry by its message.
std::vector<KTN::Print::HistoryLine> HistoryLinesOf(Alarm::ServiceAbs* alarms)
{
    std::vector<KTN::Print::HistoryLine> lines;
    // A missing alarm service and a history without a first entry both give an empty list, so the
    // printout needs no special case.
    if (alarms == nullptr || alarms->Begin() == nullptr) {
        return lines;
    }
    for (const Alarm::HistoryEntry* entry = alarms->Begin(); entry != alarms->End(); ++entry) {
        KTN::Print::HistoryLine line;
        line.state = entry->GetStateText();
        line.systemEntry = entry->IsSystemEntry();
        line.number = entry->IsSystemEntry() ? entry->GetSystemNumber() : entry->GetSequenceNumber();
        // The entry's seconds are split into calendar parts and put together again as a time_t by
        // mktime, which reads them as local time. The tm structure counts months from 0 and years
        // from 1900, so March 2024 becomes 2 and 124. With tm_isdst at -1, mktime itself finds out
        // whether summer time applies.
        const auto when = KTN::Utility::DateTime::ConstructFromSeconds(entry->GetTime());
        std::tm parts{};
        parts.tm_sec = when.Second();
        parts.tm_min = when.Minute();
        parts.tm_hour = when.Hour();
        parts.tm_mday = when.Day();
        parts.tm_mon = when.Month() - 1;
        parts.tm_year = when.Year() - 1900;
        parts.tm_isdst = -1;
        line.time = std::mktime(&parts);
        // A system entry's text is its system message's, not an alarm text of the same number.
        line.message =
            entry->IsSystemEntry() ? SystemMessage::GetText(entry->GetSystemNumber()) : alarms->GetText(*entry);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The printer's view of the running program: the project's folders, the GUI thread's command
// handler and the display's image as a 16-bit BMP file.
KTN::Print::PrinterHost MakePrinterHost(ProjectRoot& root)
{
    // The folders and names are copied now, but the callbacks below keep a reference to the root
    // and ask it at each call, so the root must outlive the host. They also fetch the GUI runner
    // afresh each time and have an answer ready for when there is none.
    KTN::Print::PrinterHost host;
    host.projectDirectory = root.GetProjectDirectory();
    host.dataFolder = root.GetDataDirectory();
    host.projectName = root.GetProjectBaseName();
    host.configuredPrinter = root.GetPrinterName();
    host.documentTag = root.GetPrintDocumentTag();
    host.post = [](std::function<void()> call) { PostGuiCommand(new GuiCallbackCommand(std::move(call))); };
    host.dumpScreen = [](const std::string& path) {
        Rnd::BmpWriter writer(16);
        writer.Write(path);
        // The writer's size tells whether an image was made: a width or height of 0 is reported as
        // a failed dump.
        return writer.width > 0 && writer.height > 0;
    };
    host.dumpReportPage = [&root](uint16_t screenId, int32_t page, const std::string& path) {
        RunnerGUIImpl* runner = GetRunnerGUI();
        // The runner's screen manager can be of another class, such as the null one from
        // CreateScreenManager. The cast then gives null and the dump reports false.
        auto* screens = runner != nullptr ? dynamic_cast<ScreenManager*>(&runner->GetScreenManager()) : nullptr;
        return screens != nullptr && KTN::Print::ReportPage::Dump(*screens, root, screenId, page, path);
    };
    // Report pages reach the document through the drawing calls: sharp, with their texts.
    host.recordReportPage = [&root](uint16_t screenId, int32_t page) {
        RunnerGUIImpl* runner = GetRunnerGUI();
        auto* screens = runner != nullptr ? dynamic_cast<ScreenManager*>(&runner->GetScreenManager()) : nullptr;
        return screens != nullptr ? KTN::Print::ReportPage::Record(*screens, root, screenId, page)
                                  : KTN::Print::RecordedPage{};
    };
    host.systemValues = [&root](uint32_t id) {
        // The id is checked first, so an unknown system value gives an empty list.
        return root.HasSystemValue(id) ? root.GetSystemValueList(id) : std::vector<TagValue*>();
    };
    host.historyLines = [&root] { return HistoryLinesOf(root.GetAlarmService()); };
    host.historyCharacterLimit = [] {
        RunnerGUIImpl* runner = GetRunnerGUI();
        // Without a runner there is no text length to ask for, and the limit is 0.
        return runner != nullptr ? runner->GetAverageTextLength() : 0u;
    };
    host.paramListSpec = [](uint32_t controlId) -> std::optional<KTN::Print::ParamListPrintSpec> {
        RunnerGUIImpl* runner = GetRunnerGUI();
        auto* screens = runner != nullptr ? dynamic_cast<ScreenManager*>(&runner->GetScreenManager()) : nullptr;
        // The control is searched on the screen shown at the time of the call. Without a real
        // screen manager the result is empty, as no layout can be found.
        return screens != nullptr ? KTN::Print::ParamListSource::FindOnScreen(screens->GetCurrentScreen(), controlId)
                                  : std::nullopt;
    };
    host.paramListLines = [&root](const KTN::Print::ParamListPrintSpec& layout) {
        return KTN::Print::ParamListSource::LinesOf(*root.GetParameterListModel(), layout);
    };
    host.opener = KTN::Print::PrinterDC::ProfileOpener(KTN::Print::DeviceProfile::FromDeviceConfig());
    host.queueOf = &KTN::Print::QueueOfPort;
    return host;
}

// The idle timers' view of user management.
class UserSessionOfManagement : public UserSessionAbs {
public:
    // The pointer must not be null, as both calls below go straight to it. Shared ownership keeps
    // user management alive for as long as the idle timers can ask for it.
    explicit UserSessionOfManagement(std::shared_ptr<UserManagementAbs> users) : m_users(std::move(users)) {}
    uint32_t GetLogoutTimeSeconds() const override { return m_users->GetLogoutTimeSeconds(); }
    void Logout(bool keepScreen, bool automatic) override { m_users->Logout(keepScreen, automatic); }

private:
    std::shared_ptr<UserManagementAbs> m_users;
};

// The two fixed texts of the old password verifiers are device settings ("vrn.ini", section
// "Users"): no text is built in, and without them old verifiers match nothing.
Users::VerifierTexts VerifierTextsOf(ProjectRoot& root)
{
    Users::VerifierTexts texts;
    // The setting texts can be read only from the full Configuration class. With no configuration
    // or one of another class the cast gives null, and the texts keep their initial state.
    if (auto* configuration = dynamic_cast<Configuration*>(root.GetConfiguration())) {
        texts.texts[0] = configuration->GetSettingText("Users", "VerifierText0");
        texts.texts[1] = configuration->GetSettingText("Users", "VerifierText1");
    }
    return texts;
}

// Fills the environment through which user management reaches the rest of the program. The runner
// does not exist yet at this point, so its callbacks look it up at the time of each call and do
// nothing, or return 0, until CreateRunner has stored it.
std::shared_ptr<Users::UserManagement> CreateUserManagement(ProjectRoot& root, std::weak_ptr<RunnerGUIImpl>& runner)
{
    Users::UserEnvironment env;
    env.verifierTexts = VerifierTextsOf(root);
    if (auto* configuration = dynamic_cast<Configuration*>(root.GetConfiguration())) {
        const auto number = [configuration](const char* key, uint32_t otherwise) {
            const std::string text = configuration->GetSettingText("Users", key);
            // An empty setting keeps the default. Text that does not start with a number gives 0,
            // as strtoul reports no error here.
            return text.empty() ? otherwise : static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
        };
        env.throttleAttempts = number("FailedLoginAttempts", env.throttleAttempts);
        // The setting is in seconds and the field in milliseconds, so the default is divided
        // before the call and the result multiplied after it: a setting of "30" gives 30000.
        env.throttleMs = number("FailedLoginPauseSeconds", env.throttleMs / 1000) * 1000;
    }
    // The date is taken at each call, so a program that runs past midnight gets the new day.
    env.today = [] {
        KTN::Utility::DateTime now;
        now.SetToNow();
        return now.DaysSince1997();
    };
    // The address of the factory's weak pointer is captured, not a copy: a copy taken now would
    // stay empty after CreateRunner assigns the runner. The factory must therefore outlive these
    // callbacks. The pointer is weak because the runner itself holds user management through its
    // session, and a shared pointer back would keep both alive forever.
    std::weak_ptr<RunnerGUIImpl>* slot = &runner;
    env.restartIdleTimers = [slot] {
        if (const auto gui = slot->lock()) {
            gui->RestartIdleTimers();
        }
    };
    env.changeScreen = [slot](uint16_t screen) {
        if (const auto gui = slot->lock()) {
            // The change is made on the full screen manager; with one of another class the request
            // is dropped.
            if (auto* manager = dynamic_cast<ScreenManager*>(&gui->GetScreenManager())) {
                ScreenChangeCall(*manager, screen, 0).Invoke();
            }
        }
    };
    env.changeLanguage = [slot](uint8_t language) {
        if (const auto gui = slot->lock()) {
            gui->ChangeLanguage(language);
        }
    };
    env.currentLanguage = [slot] {
        const auto gui = slot->lock();
        return gui ? gui->GetLanguageIndex() : uint8_t{0};
    };
    ProjectRoot* owner = &root;
    env.configuredLanguage = [owner] {
        const ConfigAbs* configuration = owner->GetConfiguration();
        return configuration != nullptr ? configuration->GetLanguage() : uint16_t{0};
    };
    // The dynamic passwords and the groups' logout times are read fresh from their PLC.
    env.readTagSync = [](TagValue& tag) { return CommunicationDirectory::Instance().ReadTagSync(&tag); };
    env.writeTagSync = [](TagValue& tag) { return CommunicationDirectory::Instance().WriteTagSync(&tag); };
    ProjectRoot* project = &root;
    env.runScript = [project](uint16_t script) {
        // The event manager and its runtime are asked for at the time of the call, and if either
        // is absent the script is not run.
        EventManagerAbs* events = project->GetEventManager();
        if (ScriptRuntimeAbs* runtime = events != nullptr ? events->GetRuntime() : nullptr) {
            runtime->RunEventScript(script, false);
        }
    };
    return std::make_shared<Users::UserManagement>(Users::UserProject::FromRoot(root), std::move(env));
}

} // namespace

std::shared_ptr<VRN> VRN::Create(uint32_t rtMode)
{
    // Mode 0 is the one mode accepted; another value throws before an object is made.
    if (rtMode != 0) {
        throw std::runtime_error("Invalid RTMode");
    }
    return std::make_shared<VRN>();
}

VRN::VRN()
{
    // The slot receives the address of a member, so the destructor has to take it out again before
    // the members are gone.
    KTN::Utility::RuntimeOwnFilesSlot::Install(&m_ownFiles);
}

VRN::~VRN()
{
    // The files slot is cleared first, while m_ownFiles still exists. The resets then fix the
    // order in which this factory lets go of its modules, with the core module last, instead of
    // leaving it to the order of the members. A module that someone else still holds lives on
    // after its reset.
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&m_ownFiles);
    m_q2qEmulationModule.reset();
    m_specialFunctionFactory.reset();
    m_tagModule.reset();
    m_q2qModule.reset();
    m_coreModule.reset();
}

std::shared_ptr<Deserialization::FactoryAbs> VRN::CreateDeserializationFactory()
{
    return std::make_shared<Deserialization::FactoryVRN>();
}

// The input model needs both the runner and a window. Before CreateRunner has been called, after
// the runner is gone, or without a window, the caller gets a model of the null class.
std::shared_ptr<JX::ModelGUIAbs> VRN::CreateModelGUI(std::shared_ptr<Wnd::WindowWin>* window, ProjectRoot&)
{
    const std::shared_ptr<RunnerGUIImpl> runner = m_runner.lock();
    if (!runner || window == nullptr || !*window) {
        return std::make_shared<JX::ModelGUINull>();
    }
    return std::make_shared<JX::InputModel>(*runner, (*window)->Native());
}

std::shared_ptr<ConfigAbs> VRN::CreateConfiguration(ProjectRoot& root)
{
    ConfigurationSource source;
    source.projectDirectory = root.GetProjectDirectory();
    source.simulation = root.IsSimulation();
    source.projectNameWithoutExtension = root.GetProjectBaseName();
    source.dataFolder = root.GetDataDirectory();
    source.simulatorDataFolder = KTN::Utility::TemporaryFolderName(false).path;
    // The class made here is the one that CreateUserManagement and VerifierTextsOf cast to. With
    // another class the login settings would keep their defaults.
    return std::make_shared<Configuration>(source);
}

std::shared_ptr<Rnd::ModuleAbs> VRN::CreateRenderModule(std::shared_ptr<Wnd::WindowWin>* window,
                                                        ControlDefaults& defaults, ProjectRoot& root, bool)
{
    // Both a null pointer and an empty shared pointer count as no window, and nothing is drawn
    // through the null module.
    if (window == nullptr || !*window) {
        return std::make_shared<Rnd::ModuleNull>();
    }
    return std::make_shared<Rnd::ModuleVRN>(*window, defaults, root.GetFontSmoothing() != 0);
}

std::shared_ptr<GraphFactoryAbs> VRN::CreateGraphFactory()
{
    return std::make_shared<GraphFactoryDefault>();
}

// The special function module and the user log's switch-off both use this factory, so whichever is
// asked for first creates it and the other gets the same one.
std::shared_ptr<SF::FactoryVRN> VRN::SpecialFunctionFactory()
{
    if (!m_specialFunctionFactory) {
        m_specialFunctionFactory = std::make_shared<SF::FactoryVRN>();
    }
    return m_specialFunctionFactory;
}

std::shared_ptr<SF::ModuleAbs> VRN::CreateSpecialFunctions()
{
    SF::Subsystems subsystems;
    // The dialogs are known only after CreateRunner; a module made earlier has no user dialogs.
    // The pointer does not own them, so m_userInterfaces must stay in place for as long as the
    // module is used.
    if (m_userInterfaces) {
        subsystems.users = m_userInterfaces->dialogs.get();
    }
    return std::make_shared<SF::ModuleVRN>(SpecialFunctionFactory(), subsystems);
}

bool VRN::CreateUserLogger(ProjectRoot& root)
{
    // The clock setters without a clock model (scripts, the PLC's date and time) report a set
    // clock to the user action log; the report holds nothing and asks for the log on each call.
    static UserLogClockChange clockReport;
    // The report is static because Install gets its address, which has to stay valid after this
    // method returns.
    KTN::Utility::ClockChangeReport::Install(&clockReport);
    // A log file that fails switches the log off through the log's on/off function.
    return UserLogger::Start(root, std::make_shared<UserLogSwitchOff>(SpecialFunctionFactory()));
}

std::unique_ptr<ScreenManagerAbs> VRN::CreateScreenManager(void* parent, ProjectRoot& root)
{
    // The GUI runner hands itself: the screen manager covers the display under its kit root.
    // Another runner has no kit root to show screens on.
    RunnerGUIImpl* runner = GetRunnerGUI();
    // The parent comes as a plain address, so it can only be compared with the current runner.
    // That runner must already be registered when the screen manager is requested.
    if (runner == nullptr || parent != static_cast<void*>(runner)) {
        return std::make_unique<ScreenManagerNull>();
    }
    // The media controls and user lists are set before the project is moved into the screen
    // manager, since this pointer is empty afterwards. The user lists are borrowed from
    // m_userInterfaces, which keeps them.
    auto project = std::make_unique<ScreenProjectFromRoot>(root, runner);
    project->SetMediaControls(std::make_shared<KTN::Controls::Webcam::MediaControlFactory>(&root));
    if (m_userInterfaces) {
        project->SetUserLists(m_userInterfaces->lists.get());
    }
    return std::make_unique<ScreenManager>(runner, std::move(project), static_cast<std::int32_t>(root.GetStartScreenId()));
}

std::shared_ptr<detail::Q2QModuleVRN> VRN::CreateQ2QModule()
{
    if (!m_q2qModule) {
        m_q2qModule = std::make_shared<detail::Q2QModuleVRN>();
    }
    return m_q2qModule;
}

std::shared_ptr<Tag::ModuleAbs> VRN::CreateTagModule()
{
    // The tag factory is needed just for this step; the module is kept so that later calls return
    // the same one.
    if (!m_tagModule) {
        m_tagModule = CreateTagFactory()->CreateModule();
    }
    return m_tagModule;
}

std::shared_ptr<Tag::FactoryAbs> VRN::CreateTagFactory()
{
    return std::make_shared<Tag::FactoryVRN>();
}

std::shared_ptr<CommEmulQ2Q::ModuleAbs> VRN::CreateQ2QEmulationModule()
{
    // The emulation is a null module, but it is still kept so that repeated calls return the same
    // object.
    if (!m_q2qEmulationModule) {
        m_q2qEmulationModule = std::make_shared<CommEmulQ2Q::ModuleNull>();
    }
    return m_q2qEmulationModule;
}

std::shared_ptr<Wnd::Module> VRN::CreateWindowModule()
{
    return std::make_shared<Wnd::Module>();
}

std::shared_ptr<Wnd::WindowWin> VRN::CreateRuntimeWindow(int width, int height, const std::string& className,
                                                         const std::string& title, ProjectRoot& root)
{
    return Wnd::Module::CreateRuntimeWindow(width, height, className, title, root);
}

std::shared_ptr<Wnd::WindowWin> VRN::CreateHiddenWindow(int width, int height, const std::string& className,
                                                        const std::string& title, uint32_t extendedStyle)
{
    return Wnd::Module::CreateHiddenWindow(width, height, className, title, extendedStyle);
}

std::shared_ptr<KTN::Print::PrinterAbs> VRN::CreatePrinter(uint32_t, uint32_t)
{
    // The printer is given the function and not a finished host, because no project root is at
    // hand here. Both parameters are ignored.
    return std::make_shared<KTN::Print::PrinterCE>(&MakePrinterHost);
}

std::shared_ptr<Alarm::FactoryAbs> VRN::CreateAlarmFactory()
{
    // The factory is kept because CreateRunner takes the export target and the system message
    // records from it. It does not create one itself, so this method has to be called first for
    // the runner to get them.
    if (!m_alarmFactory) {
        m_alarmFactory = std::make_shared<Alarm::FactoryVRN>();
    }
    return m_alarmFactory;
}

// Builds user management first, then the dialogs that work on it, and the runner last, because its
// constructor takes the finished subsystems. The factory keeps only a weak pointer to the runner,
// so the caller owns it.
std::shared_ptr<RunnerGUI> VRN::CreateRunner(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window)
{
    // The project is read and nothing of it has run yet.
    KeepProgramsTheProjectNames(root);
    // The alarm service writes the exports and takes the marked system messages.
    RunnerSubsystems subsystems;
    std::shared_ptr<Users::UserManagement> users = CreateUserManagement(root, m_runner);
    root.SetUserManagement(users);
    // The project header's user-list flag is the lists' sort byte (0 descending, 1 ascending).
    m_userInterfaces = std::make_shared<UserInterfaces>(*users, m_runner, root.GetUserListFlag());
    // A project can come without a user settings record, and the keyboard options are then left as
    // they are. The function passed on answers bit 3 from GetOption3 and any other bit from
    // GetOption4.
    if (const UserSettingsRecord* settings = users->Project().settings) {
        const KeyboardTable& keyboards = root.GetKeyboardTable();
        m_userInterfaces->host->Values().ApplyKeyboardOptions(
            [&keyboards](std::uint16_t n, unsigned bit) { return bit == 3 ? keyboards.GetOption3(n) : keyboards.GetOption4(n); },
            *settings);
    }
    // If the event manager was made before, its scripts hold a command object that had nothing to
    // forward to. Attaching it here connects them; otherwise CreateEventManager does it.
    if (m_userCommands) {
        m_userCommands->Attach(m_userInterfaces->commands.get());
    }
    subsystems.users = std::make_shared<UserSessionOfManagement>(users);
    // The null target stands in for the export, so the runner has one even when no alarm factory
    // was made. The alarm factory's target replaces it below.
    subsystems.fileExport = std::make_shared<FileExportTargetNull>();
    subsystems.tags = CreateProjectTagAccess(root);
    if (m_alarmFactory) {
        subsystems.fileExport = m_alarmFactory->GetFileExportTarget();
        subsystems.systemMessageRecords = m_alarmFactory->GetSystemMessageRecords();
    }
    subsystems.messageKeys = CreateMessageWindowKeys(root);
    auto runner = std::make_shared<RunnerGUIImpl>(root, std::move(window), nullptr, std::move(subsystems));
    // From here on the user management callbacks and CreateModelGUI find the runner. While its
    // constructor runs they still see an empty pointer.
    m_runner = runner;
    return runner;
}

std::shared_ptr<MessageWindowKeysAbs> VRN::CreateMessageWindowKeys(ProjectRoot& root)
{
    return std::make_shared<PictureMessageKeys>(root, DefaultPictureImages());
}

// Each call makes a new command object, and CreateRunner attaches the one made last. If the user
// interfaces already exist, it is attached at once, so either order of the two calls works.
std::shared_ptr<EventManagerAbs> VRN::CreateEventManager(ProjectRoot& root)
{
    // The scripts are read before user management is made: their user commands reach it once it is.
    m_userCommands = std::make_shared<UserCommandsLater>();
    if (m_userInterfaces) {
        m_userCommands->Attach(m_userInterfaces->commands.get());
    }
    return std::make_shared<EventManager>(std::make_shared<ScriptHostOfProject>(root, m_userCommands));
}

std::shared_ptr<KTN::Touch::FactoryAbs> VRN::CreateTouchFactory()
{
    // The panel services reach the project's tags and system values through the project root.
    return std::make_shared<KTN::Touch::FactoryVRN>([](ProjectRoot& root) { return CreateProjectTagAccess(root); });
}

std::shared_ptr<GraphBlockManagerAbs> VRN::CreateGraphBlockManager(uint32_t)
{
    // This runtime is never a remote-access instance: its blocks sample.
    return std::make_shared<GraphBlockManager>(false);
}

std::shared_ptr<KTN::Core::ModuleAbs> VRN::CreateCoreModule()
{
    // Made at the first request and then shared; the destructor releases it after the other
    // modules.
    if (!m_coreModule) {
        m_coreModule = std::make_shared<KTN::Core::Module>();
    }
    return m_coreModule;
}

std::shared_ptr<Wnd::WindowWin> VRN::CreateChildWindow(int width, int height, const std::string& className,
                                                       const std::string& title, Wnd::WindowHandle parent,
                                                       uint32_t extendedStyle)
{
    return Wnd::Module::CreateChildWindow(width, height, className, title, parent, extendedStyle);
}

std::shared_ptr<Tag::Gateway::ServiceAbs> VRN::CreateGatewayService()
{
    // The gateway has no function in this runtime, so callers get a null service and need no check
    // for a missing one.
    return std::make_shared<Tag::Gateway::ServiceNull>();
}

std::unique_ptr<duvizud::ThreadScheduler::Handler> VRN::CreateThreadSchedulerHandler()
{
    return std::make_unique<duvizud::ThreadScheduler::Handler>(0);
}

std::unique_ptr<KTN::Core::SingleInstanceGuard> VRN::CreateSingleInstanceGuard()
{
    return std::make_unique<KTN::Core::SingleInstanceGuard>();
}

std::shared_ptr<RecipeManagerAbs> VRN::CreateRecipeManager(uint32_t)
{
    // Its environment comes with the project root, which attaches itself right after.
    return std::make_shared<Recipes::RecipeManager>(Recipes::RecipeEnvironment{});
}

std::shared_ptr<TagAccessAbs> VRN::CreateTagAccess(ProjectRoot& root)
{
    // Gives callers outside this factory the same kind of access that the runner and the touch
    // services use.
    return CreateProjectTagAccess(root);
}

} // namespace Factory
