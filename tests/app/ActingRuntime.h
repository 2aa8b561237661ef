#pragma once
// The runtime as the process starts it, with the module factory's wiring, headless: once the
// project is read and the runner made, a test acts on the running runner in place of the main
// loop, and the runtime then shuts down as it would at a close request.

#include "application/RuntimeApplication.h"
#include "gui/RunnerGUIImpl.h"
#include "tests/app/VrnProcess.h"

#include <gtest/gtest.h>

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

// The texts the operator's message list keeps to be confirmed, newest first.
std::vector<std::string> KeptMessages();

// A private lock folder and the headless display for each test; nothing a run queued or observed
// is left to the next test.
class ActingRuntimeTest : public testing::Test {
protected:
    ActingRuntimeTest();
    ~ActingRuntimeTest() override;

    TempDir dir;
};

} // namespace TestSupport
