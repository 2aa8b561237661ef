#pragma once
// The runtime as the process starts it, with the module factory's wiring, headless: once the
// project is read and the runner made, a test acts on the running runner in place of the main
// loop, and the runtime then shuts down as it would at a close request.

#include "application/RuntimeApplication.h"
#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tests/app/VrnProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class ActingRuntime : public KTN::Core::RuntimeApplication {
public:
    ActingRuntime(std::vector<std::string> arguments, std::function<void(RunnerGUIImpl&)> act);
    void ShowStartScreen() override;

    bool acted = false;

private:
    std::function<void(RunnerGUIImpl&)> m_act;
};

// Runs the runner's loop, pass after pass, until the condition holds (20 s at the most); false
// when it did not.
bool PumpUntil(GuiLoop& loop, const std::function<bool()>& condition);
// Runs the runner's loop for `time`.
void PumpFor(GuiLoop& loop, std::chrono::milliseconds time);

// The first object of type T in the tree below `object` (itself included).
template <class T>
T* FindInTree(CGUIObject* object)
{
    if (auto* found = dynamic_cast<T*>(object)) {
        return found;
    }
    if (auto* composite = dynamic_cast<CGUICompositeObject*>(object)) {
        for (CGUIObject* child : composite->GetChildren()) {
            if (T* found = FindInTree<T>(child)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The texts the operator's message list keeps to be confirmed, newest first.
std::vector<std::string> KeptMessages();

// A private lock folder, persistent memory (the alarm history's blocks) and the headless display
// for each test; nothing a run queued, observed or kept is left to the next test.
class ActingRuntimeTest : public testing::Test {
protected:
    ActingRuntimeTest();
    ~ActingRuntimeTest() override;

    TempDir dir;

private:
    std::filesystem::path m_memoryBefore;
};

// Gives the started runtime's alarm history one persistent entry (a system message at `time`),
// so that its exports have a line to write.
void AppendOneHistoryEntry(ProjectRoot& root, std::uint32_t time);

} // namespace TestSupport
