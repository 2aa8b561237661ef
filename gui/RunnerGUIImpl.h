#pragma once
// The GUI runner: owns the kit's root object and the GUI loop on the main thread, holds the screen
// manager, the special functions, the idle-timer worker, the GUI request queue and the clock, and
// installs the shut-down body. Reached by the rest of the GUI runtime through GetRunnerGUI.
//
// Creation fails with Exception("initializing runner's GUI failed") when the start language
// cannot be switched to; whatever was made until then is released, GetRunnerGUI included.
//
// The runner drives the subsystems around it through their interfaces: the user action log
// (its event table at creation, its write-out once a second, "<Runtime Closed>" when the runner
// goes), the graph blocks' threads (started at creation, stopped when the runner goes), the
// alarm service's refresh once a second when the project asks for it, the printer list, and
// the subsystems it is handed at creation (RunnerSubsystems).

#include "gui/GestureRouting.h"
#include "gui/GuiLoop.h"
#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"
#include "gui/FileExportCommands.h"
#include "gui/GuiScreenManagerAbs.h"
#include "gui/IdleTimerWorker.h"
#include "gui/ImageResourcesAbs.h"
#include "gui/RunnerTextsOfGui.h"
#include "gui/InputSuspension.h"
#include "gui/RunnerGUI.h"
#include "gui/RunnerProjectAbs.h"
#include "gui/UserSessionAbs.h"
#include "services/SystemMessageRecordsAbs.h"
#include "platform/kit/CGUI.h"
#include "project/SysKeyText.h"
#include "rendering/DefaultResources.h"
#include "rendering/FontRegistry.h"
#include "rendering/LanguageSwitch.h"
#include "rendering/ProjectImageList.h"
#include "services/SystemMessageList.h"
#include "shell/ShutdownCommand.h"
#include "utility/DateTime.h"
#include "userlog/UserLogClockChange.h"
#include "utility/PolledClock.h"

#include <cstdint>
#include <memory>

namespace SF {
class ModuleAbs;
class SpecialFunctionsAbs;
}
namespace Wnd {
class WindowWin;
}

// The subsystems above the GUI runtime that it reaches, as the module factory makes them; an
// empty one is replaced by its do-nothing variant.
struct RunnerSubsystems {
    // User management: the automatic logout of the idle timers.
    std::shared_ptr<UserSessionAbs> users;
    // What the special functions' file exports write through.
    std::shared_ptr<FileExportTargetAbs> fileExport;
    // The project's tags, which system messages set when the project asks for it.
    std::shared_ptr<TagAccessAbs> tags;
    // The alarm history entries and user-log lines of system messages.
    std::shared_ptr<Alarm::SystemMessageRecordsAbs> systemMessageRecords;
    // The maker of the message windows' picture and text keys; without one they make plain keys.
    std::shared_ptr<MessageWindowKeysAbs> messageKeys;
};

class RunnerGUIImpl : public RunnerGUI, public CGUI {
public:
    // `project` answers what the project root cannot answer yet (RunnerProjectFromRoot without).
    RunnerGUIImpl(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window,
                  std::unique_ptr<RunnerProjectAbs> project = {}, RunnerSubsystems subsystems = {});
    ~RunnerGUIImpl() override;
    RunnerGUIImpl(const RunnerGUIImpl&) = delete;
    RunnerGUIImpl& operator=(const RunnerGUIImpl&) = delete;

    // RunnerGUI
    void GuiLoop() override;
    void StartIdleTimers() override;
    ScreenManagerAbs& GetScreenManager() override { return *m_screenManager; }
    ProjectRoot& GetProject() override { return m_root; }

    // Sets the clock to the device time and polls the time triggers registered with it; the
    // screens' clock follows, so that the date-time texts on the shown screen move on.
    void UpdateClock()
    {
        m_clock.SetToNowAndPoll();
        m_clockModel.SetToNow();
    }
    KTN::Utility::PolledClock& GetClock() { return m_clock; }
    // The clock that date-time texts show and date-time entries set.
    KTN::Utility::DateTimeClockModel& GetClockModel() { return m_clockModel; }
    void InvalidateAll();
    bool SwitchLanguage(uint8_t language, bool userLanguage);
    // Posts a change to the language under the loading animation, the current screen reloaded in
    // it; a logged-in user who keeps his own language has it stored in his record.
    void ChangeLanguage(uint8_t language);
    uint8_t GetLanguageIndex() const { return m_languageIndex; }
    // Texts of the current language (standard, error, help), as copies: a language switch may
    // replace the tables at any time.
    std::string GetText(uint32_t id) const { return m_texts.GetText(id); }
    std::string GetText2(uint32_t id) const { return m_texts.GetText2(id); }
    std::string GetText3(uint32_t id) const { return m_texts.GetText3(id); }
    uint32_t GetAverageTextLength() const { return m_texts.GetAverageTextLength(); }
    const SysKeyText& GetSysKeyText() const { return m_keyTexts; }
    // The screen manager hooks in what must close before the texts change.
    Rnd::LanguageSwitch& GetLanguageSwitch() { return m_texts; }

    // Whether texts keep their natural size where it exceeds their area
    // ("General.UseQ8StringHandling"): read from the configuration once, at creation, for every
    // text object a screen makes.
    bool TextsKeepNaturalSize() const { return m_textsKeepNaturalSize; }

    Rnd::FontRegistry& GetFontRegistry() { return m_fonts; }
    uint32_t FontRegistryLookup(const Rnd::FontRequest& request) { return m_fonts.GetFontId(request); }
    uint32_t FontRegistryDefault() { return m_fonts.GetDefaultFontId(); }
    // The kit image id of a project image (0 beyond the list); `request` loads the picture now.
    // Pictures are registered and requested through the image resources when they are set.
    int32_t GetImage(int32_t index, bool request) { return m_images.GetImage(index, request); }
    // The screen loading's image resources (borrowed; null: the kit's resource manager directly).
    void SetImageResources(ImageResourcesAbs* resources) { m_imageResources = resources; }
    ImageResourcesAbs* GetImageResources() const { return m_imageResources; }
    int32_t FindImageIndex(int32_t kitId) const { return m_images.FindImageIndex(kitId); }
    const ImageSequenceRecord* FindImageEntry(int32_t kitId) const { return m_images.FindImageEntry(kitId); }

    Wnd::WindowWin& GetWindow() { return *m_window; }
    GuiScreenManagerAbs& GetGuiScreens() { return *m_guiScreens; }
    IdleTimerWorker& GetIdleTimers() { return *m_idleTimers; }
    // A login restarts the timers so the automatic logout counts from the user's group; nothing
    // before the timers were started.
    void RestartIdleTimers()
    {
        if (m_idleTimers) {
            m_idleTimers->RestartAll();
        }
    }
    GuiRequestQueue& GetGuiRequestQueue() { return m_requests; }
    // The special functions of the running project; null when they could not be loaded.
    SF::SpecialFunctionsAbs* GetSpecialFunctions() { return m_registry.get(); }
    RunnerProjectAbs& GetRunnerProject() { return *m_project; }
    // Shared: an export command keeps its target until it ran.
    std::shared_ptr<FileExportTargetAbs> GetFileExportTarget() const { return m_subsystems.fileExport; }
    PeriodicTaskList& GetPeriodicTasks() { return m_loop.Tasks(); }

    // The input model, for the input suspension of the shut-down body.
    void SetInputSuspension(std::weak_ptr<JX::InputSuspension> input) { m_input = std::move(input); }
    // Null before the input model exists and after it went.
    std::shared_ptr<JX::InputSuspension> GetInputSuspension() const { return m_input.lock(); }
    // The shut-down body: runs once, however many requests reach it.
    void RunShutdown();
    bool IsShuttingDown() const { return m_shuttingDown; }

    // CGUI
    int32_t HandleUnknownMessage(const KitMsg&) override { return 0; }
    // A touch gesture nobody took arms the object under it.
    int32_t HandleUnusedEvent(const CGUIEvent& event) override
    {
        return GestureRouting::RouteUnclaimed(event, *this) ? 1 : 0;
    }

private:
    void SetUpKitRoot();
    void AddAlarmRefresh();
    IdleTimerWorker::Setup IdleTimerSetup();
    void RouteSystemMessages();
    SystemMessageList::Context SystemMessageContext();
    int32_t RegisterPicture(const std::string& path);
    void RequestPicture(int32_t kitId);
    ImageResourcesAbs& ImagesInUse() { return m_imageResources != nullptr ? *m_imageResources : m_kitImages; }

    ProjectRoot& m_root;
    std::shared_ptr<Wnd::WindowWin> m_window;
    // The built-in font and control pictures, before anything that draws.
    Rnd::DefaultResources m_defaultResources;
    Rnd::FontRegistry m_fonts{&m_root, false};
    SysKeyText m_keyTexts;
    Rnd::LanguageSwitch m_texts{m_root, m_fonts, m_keyTexts};
    ImageResourcesAbs* m_imageResources = nullptr;
    KitImageResources m_kitImages;
    Rnd::ProjectImageList m_images{m_root, [this](const std::string& path) { return RegisterPicture(path); },
                                   [this](int32_t kitId) { RequestPicture(kitId); }};
    RunnerTextsOfGui m_textsForObjects{m_texts, m_images};
    std::unique_ptr<RunnerProjectAbs> m_project;
    RunnerSubsystems m_subsystems;
    ::GuiLoop m_loop{*this};
    KTN::Utility::PolledClock m_clock;
    KTN::Utility::ClockTagRegistryNull m_clockTags;
    UserLogClockChange m_clockLog;
    KTN::Utility::DateTimeClockModel m_clockModel{m_clockTags, m_clockLog};
    uint8_t m_languageIndex = 0xFF;
    std::unique_ptr<ScreenManagerAbs> m_screenManager;
    GuiScreenManagerNull m_noGuiScreens;
    GuiScreenManagerAbs* m_guiScreens = &m_noGuiScreens;
    std::shared_ptr<SF::ModuleAbs> m_specialFunctions;
    std::shared_ptr<SF::SpecialFunctionsAbs> m_registry;
    GuiRequestContext m_requestContext;
    GuiRequestQueue m_requests;
    std::unique_ptr<IdleTimerWorker> m_idleTimers;
    std::weak_ptr<JX::InputSuspension> m_input;
    ShutdownCommand::Body m_previousShutdownBody;
    bool m_shuttingDown = false;
    bool m_textsKeepNaturalSize = false;
};

// The runner of the process; null before one was created and after it went.
RunnerGUIImpl* GetRunnerGUI();
