/*
 * Builds the GUI runtime in dependency order, connects its parts and takes them down again. The
 * constructor sets up the kit root, switches to the start language, makes the screen manager, then
 * the special functions and idle timers that need it, and last installs the request handlers,
 * shutdown body and system message routing. Timers and language changes do not act directly but
 * post commands, which run later from the GUI loop. Many of those callbacks hold `this` or raw
 * pointers into the runner, so the destructor stops the sources and empties the queues before it
 * deletes the screens.
 */
#include "gui/RunnerGUIImpl.h"

#include "gui/GuiCommands.h"
#include "gui/GuiFault.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIFactoryManager.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/PrinterAbs.h"
#include "project/ProjectRoot.h"
#include "services/PanelServiceAbs.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessageToViewRouter.h"
#include "services/Touchscreen.h"
#include "services/Trace.h"
#include "shell/ConfigAbs.h"
#include "shell/SplashScreen.h"
#include "shell/WindowWin.h"
#include "tags/UserLoggerAbs.h"
#include "utility/Exceptions.h"
#include "utility/GuiCallQueue.h"
#include "utility/Logging.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemMessageToLogger.h"

#include <utility>

namespace {

// A non-owning pointer: SetUpKitRoot fills it, the destructor or the constructor's failure path
// empties it.
RunnerGUIImpl*& RunnerSlot()
{
    static RunnerGUIImpl* runner = nullptr;
    return runner;
}

// Pixels to 16.16 fixed point, the unit of the kit's rectangles: 800 becomes 52428800. The largest
// pixel count whose product still fits int32_t is 32767.
constexpr int32_t ToFixed(int32_t pixels)
{
    return pixels * 0x10000;
}

// Kind of the loading animation under which languages change.
constexpr uint16_t kLanguageAnimation = 5;
constexpr uint32_t kAlarmRefreshMs = 1000;

// Replaces a missing user session or export target, so IdleTimerSetup can call through `users`
// without a null check. The other members pass through as given and may stay null.
RunnerSubsystems WithDefaults(RunnerSubsystems subsystems)
{
    if (!subsystems.users) {
        subsystems.users = std::make_shared<UserSessionNull>();
    }
    if (!subsystems.fileExport) {
        subsystems.fileExport = std::make_shared<FileExportTargetNull>();
    }
    return subsystems;
}

// The project's permission table in the registry's form: the low 8 bits of each mode mask.
SF::PermissionMap ProjectPermissions(ProjectRoot& root)
{
    // Stays empty when the project has no table. A mask of 0x1234 is stored as 0x34.
    SF::PermissionMap permissions;
    if (const auto* table = root.GetFunctionPermissions()) {
        for (const auto& [id, mask] : *table) {
            permissions.emplace(id, static_cast<std::uint8_t>(mask & 0xFFu));
        }
    }
    return permissions;
}

} // namespace

RunnerGUIImpl* GetRunnerGUI()
{
    return RunnerSlot();
}

// The base class reads the size from `window` before m_window takes the pointer by move, so the
// parameter must not be used in the body. The default project object receives the address of
// m_texts, which is declared earlier and therefore already constructed.
RunnerGUIImpl::RunnerGUIImpl(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window,
                             std::unique_ptr<RunnerProjectAbs> project, RunnerSubsystems subsystems)
    : CGUI(0, 0, ToFixed(window->GetWidth()), ToFixed(window->GetHeight())),
      m_root(root),
      m_window(std::move(window)),
      m_project(project ? std::move(project) : std::make_unique<RunnerProjectFromRoot>(root, &m_texts)),
      m_subsystems(WithDefaults(std::move(subsystems)))
{
    m_clock.SetToNow();
    m_clockModel.InitAccessorTable();
    const ConfigAbs* configuration = root.GetConfiguration();
    m_textsKeepNaturalSize = configuration != nullptr && configuration->GetUseQ8StringHandling() != 0;
    try {
        // Publishes this runner through GetRunnerGUI, so code called by the steps below can
        // already reach it while the screen manager, registry and idle timers are still null.
        SetUpKitRoot();
        if (!SwitchLanguage(m_project->GetStartLanguage(), false)) {
            throw Exception("initializing runner's GUI failed");
        }
        if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
            log->BuildEventTable();
        }
        if (KTN::Print::PrinterAbs* printer = root.GetPrinter()) {
            printer->SetProject(root);
            printer->ReadPrinterList();
        }
        m_screenManager = root.GetModuleFactory()->CreateScreenManager(this, root);
        // If the cast fails, m_guiScreens keeps pointing at the do-nothing m_noGuiScreens. It is
        // never null, which is why its users here don't check it.
        if (auto* screens = dynamic_cast<GuiScreenManagerAbs*>(m_screenManager.get())) {
            m_guiScreens = screens;
        }
        m_specialFunctions = root.GetModuleFactory()->CreateSpecialFunctions();
        if (m_specialFunctions) {
            m_registry = m_specialFunctions->Create(ProjectPermissions(root), root, *m_screenManager);
        }
        if (!m_registry) {
            // Buttons, keyboards and the PLC all run through the registry: the runtime stops.
            SystemMessage::PostOutOfMemory(" Load Special Functions", SystemMessage::Action::ShutDown);
        }
        // Must follow the choice of m_guiScreens, because the setup asks it for the screen saver
        // and captures the pointer. The worker is only made here; StartIdleTimers sets it going.
        m_idleTimers = std::make_unique<IdleTimerWorker>(IdleTimerSetup());
        if (GraphBlockManagerAbs* blocks = root.GetGraphBlockManager()) {
            blocks->StartAll();
        }
        if (Trace::IsStarted()) {
            Trace::MemoryMessage("After 1st screen load");
        }
    } catch (...) {
        // The screen manager is a kit child of the root that its owner deletes.
        m_screenManager.reset();
        // The destructor does not run for a constructor that throws, so the kit objects, the
        // factory and the published pointer are undone here before the exception goes on.
        DeleteAllObjects();
        CGUIFactoryManager::DeleteInstance();
        RunnerSlot() = nullptr;
        throw;
    }
    // The context is filled completely before MakeHandlers receives it.
    m_requestContext.screens = m_guiScreens;
    m_requestContext.updateClock = [this] { UpdateClock(); };
    m_requestContext.changeLanguage = [this](uint8_t language) { ChangeLanguage(language); };
    m_requests.SetHandlers(GuiRequest::MakeHandlers(m_requestContext));
    // The replaced body is kept so that the destructor can put it back.
    m_previousShutdownBody = ShutdownCommand::SetBody([this] { RunShutdown(); });
    RouteSystemMessages();
    AddAlarmRefresh();
}

// The image resources are chosen at each call, so a picture registered after SetImageResources
// goes through the new ones, and through the kit's after a reset to null.
int32_t RunnerGUIImpl::RegisterPicture(const std::string& path)
{
    return ImagesInUse().RequestImageByNameWithOption(path);
}

void RunnerGUIImpl::RequestPicture(int32_t kitId)
{
    ImagesInUse().RequestImage(kitId);
}

RunnerGUIImpl::~RunnerGUIImpl()
{
    // The installed body captures `this`, so the previous one returns before anything is torn
    // down.
    ShutdownCommand::SetBody(std::move(m_previousShutdownBody));
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->Close(true);
    }
    // The message windows are kit children of the screen manager: they go before it does, and the
    // dispatcher with its router before anything the router could still hand a message to.
    SystemMessageList::DestroyInstance();
    SystemMessage::Dispatcher::DestroyInstance();
    // The screen saver callbacks hold a raw pointer to the screen manager, so the worker goes
    // while that still exists.
    m_idleTimers.reset();
    // The graph blocks' threads hand work to the GUI thread until they stop.
    if (GraphBlockManagerAbs* blocks = m_root.GetGraphBlockManager()) {
        blocks->StopAll();
    }
    // Work still queued for the GUI thread refers to what goes now.
    GuiCallQueue::Instance().SetWakeUp({});
    GuiCallQueue::Instance().Clear();
    // Commands still waiting, such as a language change, refer to the screens and to this runner;
    // they are dropped before either is gone.
    CGUICommandHandler::GetInstance().Clear();
    // The screen manager is a kit child of the root that its owner deletes.
    m_screenManager.reset();
    DeleteAllObjects();
    m_registry.reset();
    CGUIFactoryManager::DeleteInstance();
    // Leaves the slot alone if it already points to another runner.
    if (RunnerSlot() == this) {
        RunnerSlot() = nullptr;
    }
}

// Whatever the factory throws is logged and turned into an Exception with a fixed text. The runner
// is published only once the factory exists.
void RunnerGUIImpl::SetUpKitRoot()
{
    try {
        CGUIFactoryManager::CreateInstance();
    } catch (...) {
        const char* text = "RunnerGUIImpl::Init: GUIFactory could not be created.";
        if (IsLogLineEnabled(lq::Logger::Log::Error, "RunnerGUIImpl")) {
            LogLine(lq::Logger::Log::Error, "RunnerGUIImpl") << text << "\n";
        }
        throw Exception(text);
    }
    InvalidateAll();
    RunnerSlot() = this;
}

// Marks the whole window area for redrawing; does nothing while there is no graphics instance.
void RunnerGUIImpl::InvalidateAll()
{
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        gfx->InvalidateRect(CGUIRect::FromSize(0, 0, ToFixed(m_window->GetWidth()), ToFixed(m_window->GetHeight())));
    }
}

// Returns before the language has changed: the posted command calls SwitchLanguage later, so
// GetLanguageIndex still gives the old value right after this call.
void RunnerGUIImpl::ChangeLanguage(uint8_t language)
{
    // Asked when the change runs: the user logged in then is the one whose language it is.
    ProjectRoot* root = &m_root;
    // Without user management the answer is false and no handler is called.
    auto userLanguage = [root](uint8_t l) {
        UserManagementAbs* users = root->GetUserManagement();
        return users != nullptr && users->CallHandlerLanguageChanged(l);
    };
    PostWithLoadingAnimation(*m_guiScreens,
                             new LanguageChangeCommand(
                                 *m_guiScreens, [this](uint8_t l, bool user) { return SwitchLanguage(l, user); },
                                 language, true, std::move(userLanguage)),
                             kLanguageAnimation);
}

// A failed switch leaves m_languageIndex as it was, 0xFF before the first success. After a success
// the index reported by m_texts wins: if 2 was asked for and m_texts ended on 0, 0 is stored. The
// requested number serves only when m_texts reports no language.
bool RunnerGUIImpl::SwitchLanguage(uint8_t language, bool userLanguage)
{
    if (!m_project->SwitchLanguage(language, userLanguage)) {
        return false;
    }
    // The first switch may have fallen back to the start language.
    m_languageIndex =
        m_texts.GetLanguageIndex() != Rnd::LanguageSwitch::kNoLanguage ? m_texts.GetLanguageIndex() : language;
    return true;
}

IdleTimerWorker::Setup RunnerGUIImpl::IdleTimerSetup()
{
    IdleTimerWorker::Setup setup;
    GuiScreenManagerAbs* screens = m_guiScreens;
    // Without a screen saver request the slot keeps its default and posts nothing.
    if (screens->HasScreenSaverRequest()) {
        setup.slots[IdleTimerWorker::ScreenSaver] = {[screens] { ScreenSaverStartCommand::Post(*screens); },
                                                     [screens] { ScreenSaverEndCommand::Post(*screens); }};
    }
    ProjectRoot& root = m_root;
    // Two stages: the expiry posts a command, and the inner function looks up the panel service
    // when that command runs. A service that is missing or is not a Touchscreen is skipped.
    setup.slots[IdleTimerWorker::TouchLock].expiry = [&root] {
        TouchLockCommand::Post([&root] {
            if (auto* touch = dynamic_cast<KTN::Touch::Touchscreen*>(root.GetPanelService())) {
                touch->Lock();
            }
        });
    };
    // Slot 0 counts from the logged-in user's logout time at every restart; its expiry logs the
    // user out on the GUI thread, to the logout screen, as an automatic logout.
    std::shared_ptr<UserSessionAbs> users = m_subsystems.users;
    // The callbacks share ownership of the session, so it lives at least as long as they do.
    setup.logoutSeconds = [users] { return users->GetLogoutTimeSeconds(); };
    setup.slots[IdleTimerWorker::AutoLogout].expiry = [users] { UserLogoutCommand::PostAutomatic(users); };
    return setup;
}

void RunnerGUIImpl::AddAlarmRefresh()
{
    if (!m_project->GetAlarmRefresh()) {
        return;
    }
    ProjectRoot& root = m_root;
    // Whether to refresh is decided once, at creation, but the alarm service is looked up on every
    // run, so one that is absent at first is picked up when it appears.
    m_loop.Tasks().Add(
        [&root] {
            if (Alarm::ServiceAbs* alarms = root.GetAlarmService()) {
                alarms->Publish();
            }
        },
        kAlarmRefreshMs);
}

// The list gets its context and configuration before the observers are added, so no message
// reaches it through the new router half set up. Observers from before are removed first,
// otherwise they would go on receiving messages beside the new ones.
void RunnerGUIImpl::RouteSystemMessages()
{
    SystemMessageList& list = SystemMessageList::Instance();
    list.SetContext(SystemMessageContext());
    // The parent is null when the screen manager is not a composite object. The last argument
    // keeps the two lowest bits: 0x06 gives 2.
    list.Configure(dynamic_cast<CGUICompositeObject*>(m_screenManager.get()), m_root.GetProjectByteC(),
                   m_root.GetProjectWordE(), m_root.GetProjectByteF() & 0x3u);
    SystemMessage::Dispatcher::RemoveAllObservers();
    SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessageToViewRouter>());
    SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessage::SystemMessageToLogger>());
}

// The font and image lookups capture `this`, so the list that holds them must not outlive the
// runner; the destructor destroys it early for that reason.
SystemMessageList::Context RunnerGUIImpl::SystemMessageContext()
{
    SystemMessageList::Context context;
    context.tags = m_subsystems.tags;
    context.records = m_subsystems.systemMessageRecords;
    context.settings.popupSeconds = m_root.GetSystemMessageTagTable().popupSeconds;
    context.settings.entries = m_root.GetSystemMessageTagTable().entries;
    // Asked on the reporting thread: the device clock, not the GUI thread's clock record.
    context.sortableNow = [] {
        KTN::Utility::DateTime now;
        now.SetToNow();
        return now.ToSortableSeconds();
    };
    context.fontLookup = [this](const SystemMessageFontKey& key) {
        Rnd::FontRequest request;
        request.fontIndex = static_cast<uint32_t>(key.fontId);
        request.italic = key.italic;
        request.bold = key.bold;
        request.thirdStyle = key.third;
        request.size = static_cast<uint16_t>(key.size);
        return static_cast<FontResource_t>(m_fonts.GetFontId(request));
    };
    // Passing true loads the picture at the lookup instead of only registering it.
    context.imageLookup = [this](uint32_t resourceId) {
        return static_cast<ImageResource_t>(m_images.GetImage(static_cast<int32_t>(resourceId), true));
    };
    context.keys = m_subsystems.messageKeys;
    return context;
}

void RunnerGUIImpl::StartIdleTimers()
{
    m_idleTimers->Start();
}

void RunnerGUIImpl::GuiLoop()
{
    m_loop.Run();
}

// The order matters: touch and input stop first so that no operator action interferes, the splash
// screen then covers the window, and the current screen's close script runs while its screen still
// exists. The quit command is posted, not executed, so this body finishes before the loop ends.
void RunnerGUIImpl::RunShutdown()
{
    if (m_shuttingDown) {
        return;
    }
    // Set before the work begins, so a request arriving while the steps below still run returns at
    // once.
    m_shuttingDown = true;
    if (KTN::Touch::PanelServiceAbs* touch = m_root.GetPanelService()) {
        touch->Stop();
    }
    // The input model may not exist yet or may be gone already. The suspension is not ended here,
    // so input stays off for the rest of the run.
    if (const auto input = m_input.lock()) {
        input->BeginInputSuspend();
    }
    m_window->BringToTop();
    SplashScreen::Recreate(true, true);
    SplashScreen::ShowMessage("Shutting down...");
    if (m_guiScreens->HasCurrentMainScreen()) {
        m_guiScreens->RunCloseScriptOfCurrentScreen();
    }
    PostGuiCommand(new CGUIQuitCmd());
}
