/*
 * Answers what the message pump and the gesture detector ask, by turning to the runner, its
 * project and screens, or a process-wide service. The pump decides when a step runs and the code
 * here what it does; the steps run inside the pump's pass, so a slow one holds up input.
 * InputModel ties the pump to the window and the runner, and lends the call queue a window timer
 * as its wake-up.
 */
#include "gui/InputModel.h"

#include "gui/RunnerGUIImpl.h"
#include "platform/hwservices/HwApi.h"
#include "platform/kit/KitWindow.h"
#include "project/EventManagerAbs.h"
#include "project/ProjectRoot.h"
#include "services/Backlight.h"
#include "shell/ShutdownCommand.h"
#include "shell/WindowModule.h"
#include "tags/UserLoggerAbs.h"
#include "utility/GuiCallQueue.h"
#include "utility/TimerRegistry.h"

namespace JX {

void RunnerInputHost::PollShutdownRequest()
{
    Wnd::PollCloseRequest();
    uint8_t request = 0;
    if (HwApi::WaitAndReadStatusByte(&request) == HwApi::HWAPI_Success && request != 0) {
        ShutdownCommand::Do();
    }
    // Read last, so that a quit posted during the steps above takes effect in this same call.
    if (Wnd::IsQuitPosted()) {
        m_runner.Quit();
    }
}

void RunnerInputHost::OneSecondStep()
{
    m_runner.UpdateClock();
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        log->Flush(false);
    }
    m_runner.GetRunnerProject().RefreshUptimeValue();
}

void RunnerInputHost::FiveSecondStep()
{
    m_runner.GetRunnerProject().RefreshResourceValues();
}

void RunnerInputHost::TenSecondStep()
{
    m_runner.GetRunnerProject().SaveAppStateIfChanged();
}

bool RunnerInputHost::RunHandedOverWork()
{
    m_runner.GetGuiRequestQueue().RunPending(m_runner.GetGuiScreens().HasCurrentMainScreen());
    GuiCallQueue::Instance().RunAll();
    // The one-shot timers of this thread: among them the end of a communication's start-up
    // silence, without which a lost PLC would never be reported, and the check that a returned
    // connection holds.
    KTN::Utility::TimerRegistry::Instance().RunDue();
    // Asked after the timers have run, so that calls they posted count too; true makes the pump
    // fetch without waiting.
    return GuiCallQueue::Instance().Pending() != 0;
}

uint32_t RunnerInputHost::ScriptCycleMs()
{
    EventManagerAbs* events = m_runner.GetProject().GetEventManager();
    const uint32_t cycle = events != nullptr ? events->GetCycleTime() : 0;
    // A cycle of 0 would make the pump run the script on every pass and never wait, hence the
    // default.
    return cycle != 0 ? cycle : kDefaultScriptCycleMs;
}

void RunnerInputHost::RunScriptCycle()
{
    if (EventManagerAbs* events = m_runner.GetProject().GetEventManager()) {
        events->Process();
    }
}

void RunnerInputHost::OnSynchronised()
{
    if (EventManagerAbs* events = m_runner.GetProject().GetEventManager()) {
        events->RaiseEvent(false, EventManagerAbs::kSynchronisedEvent, EventManagerAbs::kNoEventValue);
    }
}

uint32_t RunnerInputHost::ReadSyncState()
{
    return m_runner.GetRunnerProject().GetSyncState();
}

bool RunnerInputHost::ProcessLoadQueue()
{
    return m_runner.GetGuiScreens().ProcessLoadQueue();
}

bool RunnerInputHost::BacklightSwallowsInput()
{
    auto* backlight = dynamic_cast<KTN::Touch::Backlight*>(m_runner.GetProject().GetPanelService());
    // Without a panel service of the backlight type the input passes. Otherwise, when Notify
    // answers true, the touch is used up by switching the light on.
    if (backlight == nullptr || !backlight->Notify()) {
        return false;
    }
    backlight->On();
    return true;
}

void RunnerInputHost::SetTouchPosition(int32_t x, int32_t y)
{
    m_runner.GetRunnerProject().SetTouchPosition(x, y);
}

void RunnerInputHost::UserActivity()
{
    m_runner.GetIdleTimers().RestartAll();
}

InputModel::InputModel(RunnerGUIImpl& runner, KitWindow& window) : m_host(runner)
{
    RunnerProjectAbs& project = runner.GetRunnerProject();
    ModelGUI::Settings settings;
    settings.prefetchAfterSync = project.GetPrefetchAfterSync();
    settings.gestures = {project.GetTouchTimeAMs(), project.GetTouchTimeBMs()};
    m_model = std::make_shared<ModelGUI>(&window, m_host, m_host, settings);
    runner.SetInputSuspension(m_model);
    GuiCallQueue::Instance().SetWakeUp([&window] {
        // The timer kills itself when it first fires, so one wake-up does not keep repeating.
        window.SetTimer(kWakeUpTimerId, 0, [&window](uint32_t id) { window.KillTimer(id); });
    });
}

InputModel::~InputModel()
{
    // The wake-up holds a reference to the window while the queue is a process-wide instance, so
    // it is taken back here.
    GuiCallQueue::Instance().SetWakeUp({});
}

} // namespace JX
