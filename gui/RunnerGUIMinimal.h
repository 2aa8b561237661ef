#pragma once
// The GUI runner of a runtime without the GUI runtime: it takes over the system messages from
// the start-up observer (log, and stderr in place of the message windows), installs the body of
// the shut-down command and runs the runtime window's message loop until the runtime is closed
// (its window's close button, SIGTERM or SIGINT, or a shutdown request).

#include "utility/GuiCallQueue.h"
#include "gui/RunnerGUI.h"
#include "shell/ShutdownCommand.h"
#include "project/ProjectRoot.h"
#include "services/PanelServiceAbs.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessageToLogger.h"
#include "shell/SplashScreen.h"
#include "shell/WindowModule.h"
#include "gui/SpecialFunctionsAbs.h"
#include "utility/TimerRegistry.h"

#include <atomic>
#include <cstdio>
#include <memory>

// Every system message once the GUI runs, as one line on stderr: the stand-in of the message
// windows.
class SystemMessageToStderr : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        std::fprintf(stderr, "System message %u: %s\n", id, text.c_str());
        std::fflush(stderr);
    }
};

class RunnerGUIMinimal : public RunnerGUI {
public:
    RunnerGUIMinimal(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window)
        : m_root(root), m_window(std::move(window))
    {
        // A project needs the texts of its start language: without a file for it the runtime
        // stops (system message 5) before anything else is set up.
        if (root.LoadLanguageTexts(root.GetStartLanguage(), false).empty()) {
            root.LoadLanguageTexts(root.GetStartLanguage(), true);
        }
        m_screenManager = root.GetModuleFactory()->CreateScreenManager(this, root);
        m_specialFunctions = root.GetModuleFactory()->CreateSpecialFunctions();
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessageToStderr>());
        SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessage::SystemMessageToLogger>());
        m_previousBody = ShutdownCommand::SetBody([this] { RunShutdownCommand(); });
        // Values stored by the communication threads reach their observers through this queue;
        // a call posted into an empty queue ends the loop's wait at once.
        GuiCallQueue::Instance().SetWakeUp([window = m_window] { window->Native().PostMessage(kWakeUpMessage, kWakeUpTimerId, 0); });
    }

    ~RunnerGUIMinimal() override
    {
        GuiCallQueue::Instance().SetWakeUp({});
        GuiCallQueue::Instance().Clear();
        ShutdownCommand::SetBody(m_previousBody);
    }

    void GuiLoop() override
    {
        KitWindow& native = m_window->Native();
        KTN::Utility::TimerRegistry& timers = KTN::Utility::TimerRegistry::Instance();
        while (!m_quit.load() && !Wnd::IsQuitPosted()) {
            Wnd::PollCloseRequest();
            timers.RunDue();
            GuiCallQueue::Instance().RunAll();
            uint32_t wait = kPollMs;
            if (const auto due = timers.NextDueIn(); due && *due < wait) {
                wait = *due;
            }
            KitMsg message;
            if (native.GetMessage(message, wait)) {
                native.DispatchMessage(message);
            }
        }
    }

    void StartIdleTimers() override {}
    ScreenManagerAbs& GetScreenManager() override { return *m_screenManager; }
    ProjectRoot& GetProject() override { return m_root; }
    bool IsQuitRequested() const { return m_quit.load(); }

private:
    // How often the loop looks for a close request of the process.
    static constexpr uint32_t kPollMs = 50;
    // The one-shot timer message that wakes the GUI thread for queued calls.
    static constexpr uint32_t kWakeUpMessage = 0x113;
    static constexpr uintptr_t kWakeUpTimerId = 10000;

    void RunShutdownCommand()
    {
        if (auto* touch = m_root.GetPanelService()) {
            touch->Stop();
        }
        SplashScreen::Recreate(true, true);
        SplashScreen::ShowMessage("Shutting down...");
        m_quit.store(true);
        m_window->Native().PostMessage(0, 0, 0);
    }

    ProjectRoot& m_root;
    std::shared_ptr<Wnd::WindowWin> m_window;
    std::unique_ptr<ScreenManagerAbs> m_screenManager;
    std::shared_ptr<SF::ModuleAbs> m_specialFunctions;
    ShutdownCommand::Body m_previousBody;
    std::atomic<bool> m_quit{false};
};
