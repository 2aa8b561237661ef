/*
 * Lets a test act on a started headless runtime and look at what it leaves behind. The fixture
 * must exist before the runtime, since it redirects the process-wide lock folder, persistent
 * memory and display. Start-up then reaches ShowStartScreen, which hands the runner to the test's
 * callback and shuts it down. The pump functions let that callback wait while the loop keeps
 * running.
 */
#include "tests/app/ActingRuntime.h"

#include "factory/FactoryVRN.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/os/NamedMutex.h"
#include "services/SystemMessageList.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <cstdlib>
#include <utility>

namespace TestSupport {

ActingRuntime::ActingRuntime(std::vector<std::string> arguments, std::function<void(RunnerGUIImpl&)> act)
    : RuntimeApplication(std::move(arguments), 1, [](std::uint32_t rtMode) { return Factory::VRN::Create(rtMode); }),
      m_act(std::move(act))
{
}

void ActingRuntime::ShowStartScreen()
{
    RuntimeApplication::ShowStartScreen();
    // Without a runner the callback is skipped and acted stays false, which is how a test notices.
    // A failed ASSERT inside the callback only leaves the callback, so acted is still set and the
    // shutdown still runs.
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        m_act(*runner);
        acted = true;
        runner->RunShutdown();
    }
}

bool PumpUntil(GuiLoop& loop, const std::function<bool()>& condition)
{
    // The time limit is checked only between passes, so one long pass can overrun it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline || !loop.Pass()) {
            return false;
        }
    }
    return true;
}

void PumpFor(GuiLoop& loop, std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until && loop.Pass()) {
    }
}

std::vector<std::string> KeptMessages()
{
    const SystemMessageList& list = SystemMessageList::Instance();
    std::vector<std::string> kept;
    for (size_t i = 0; i < list.GetConfirmCount(); ++i) {
        std::string entry;
        int32_t level = 0;
        if (list.GetConfirmEntry(i, entry, level)) {
            kept.push_back(entry);
        }
    }
    return kept;
}

ActingRuntimeTest::ActingRuntimeTest() : m_memoryBefore(HwApi::FakeDevice::PersistentFolder())
{
    Os::SetNamedObjectFolder(dir / "locks");
    HwApi::FakeDevice::SetPersistentFolder(dir / "PersistentMemory");
    ::setenv("HMI_DISPLAY", "headless", 1);
}

ActingRuntimeTest::~ActingRuntimeTest()
{
    // Runs before the member dir is destroyed.
    SystemMessage::Dispatcher::RemoveAllObservers();
    GuiCallQueue::Instance().Clear();
    HwApi::FakeDevice::SetPersistentFolder(m_memoryBefore);
    Os::SetNamedObjectFolder({});
}

void AppendOneHistoryEntry(ProjectRoot& root, std::uint32_t time)
{
    ASSERT_NE(root.GetAlarmService(), nullptr);
    Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, time);
    entry.SetPersistent();
    root.GetAlarmService()->AppendEntry(entry);
}

} // namespace TestSupport
