#pragma once
// The input model as the module factory makes it: JX::ModelGUI over the runtime window, with the
// runner as the host of its pump and its gesture detector. It hands the call queue's wake-up
// (window timer 10000) to the window and the input suspension to the runner.

#include "gui/ModelGUI.h"
#include "gui/RunnerGUI.h"

#include <memory>

class RunnerGUIImpl;
class KitWindow;

namespace JX {

// What the pump runs and the gestures report, answered by the GUI runner.
class RunnerInputHost : public PumpHostAbs, public GestureDetector::HostAbs {
public:
    explicit RunnerInputHost(RunnerGUIImpl& runner) : m_runner(runner) {}

    void PollShutdownRequest() override;
    uint32_t ScriptCycleMs() override;
    void RunScriptCycle() override;
    void OneSecondStep() override;
    void FiveSecondStep() override;
    void TenSecondStep() override;
    bool RunHandedOverWork() override;
    uint32_t ReadSyncState() override;
    void OnSynchronised() override;
    bool ProcessLoadQueue() override;
    bool BacklightSwallowsInput() override;

    void SetTouchPosition(int32_t x, int32_t y) override;
    void UserActivity() override;

    static constexpr uint32_t kDefaultScriptCycleMs = 100;

private:
    RunnerGUIImpl& m_runner;
};

class InputModel : public ModelGUIAbs {
public:
    InputModel(RunnerGUIImpl& runner, KitWindow& window);
    ~InputModel() override;
    InputModel(const InputModel&) = delete;
    InputModel& operator=(const InputModel&) = delete;

    std::shared_ptr<ModelGUI> Model() const { return m_model; }

    // The call queue's one-shot wake-up timer on the runtime window.
    static constexpr uint32_t kWakeUpTimerId = 10000;

private:
    RunnerInputHost m_host;
    std::shared_ptr<ModelGUI> m_model;
};

} // namespace JX
