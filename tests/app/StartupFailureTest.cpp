// A start-up step that fails inside a module: the fatal-error box shows the step's text, and
// the failure that stopped the step travels up inside it. A GUI runner that cannot be made ends
// the process with the unexpected-error code after a clean unwinding.

#include "application/ProcessEntry.h"
#include "factory/FactoryVRN.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/kit/CGUI.h"
#include "platform/kit/CGUIFactoryManager.h"
#include "platform/os/NamedMutex.h"
#include "application/RuntimeApplication.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/Exceptions.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

class NoInputFactory : public Factory::VRN {
public:
    std::shared_ptr<JX::ModelGUIAbs> CreateModelGUI(std::shared_ptr<Wnd::WindowWin>*, ProjectRoot&) override
    {
        throw std::runtime_error("no input device");
    }
};

class NoInputApplication : public KTN::Core::RuntimeApplication {
public:
    using RuntimeApplication::RuntimeApplication;
    std::shared_ptr<Factory::ModuleFactoryAbs> CreateFactory() override { return std::make_shared<NoInputFactory>(); }
};

TEST(StartupFailureTest, TheFailedStepKeepsItsCause)
{
    TestSupport::TempDir dir;
    Os::SetNamedObjectFolder(dir / "locks");
    ::setenv("HMI_DISPLAY", "headless", 1);
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    MessageBoxRecorder boxes;

    std::string cause;
    {
        NoInputApplication application({"/opt/vrn", "-project", (dir / "p").string()});
        try {
            application.Run();
            ADD_FAILURE() << "the start-up went through";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), "ConstructEventClasses: Could not create input media.");
            try {
                std::rethrow_if_nested(error);
            } catch (const std::runtime_error& inner) {
                cause = inner.what();
            }
        }
    }
    Os::SetNamedObjectFolder({});
    EXPECT_EQ(cause, "no input device");
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes().back().text.find("Could not create input media."), std::string::npos);
}

// The runner's project whose start language cannot be switched to.
class NoLanguageProject : public RunnerProjectFromRoot {
public:
    using RunnerProjectFromRoot::RunnerProjectFromRoot;
    bool SwitchLanguage(uint8_t, bool) override { return false; }
};

class NoLanguageFactory : public Factory::VRN {
public:
    std::shared_ptr<RunnerGUI> CreateRunner(ProjectRoot& root, std::shared_ptr<Wnd::WindowWin> window) override
    {
        return std::make_shared<RunnerGUIImpl>(root, std::move(window), std::make_unique<NoLanguageProject>(root));
    }
};

class NoLanguageApplication : public KTN::Core::RuntimeApplication {
public:
    using RuntimeApplication::RuntimeApplication;
    std::shared_ptr<Factory::ModuleFactoryAbs> CreateFactory() override
    {
        return std::make_shared<NoLanguageFactory>();
    }
};

TEST(StartupFailureTest, AFailedRunnerCreationEndsTheProcessWithTheUnexpectedErrorCode)
{
    TestSupport::TempDir dir;
    Os::SetNamedObjectFolder(dir / "locks");
    ::setenv("HMI_DISPLAY", "headless", 1);
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    MessageBoxRecorder boxes;
    // What runs before may have left its routing behind.
    SystemMessage::Dispatcher::RemoveAllObservers();

    const int exitCode = KTN::Core::RunProcess(
        {"/opt/vrn", "-project", (dir / "p").string()}, [](std::vector<std::string> arguments) {
            return std::make_unique<NoLanguageApplication>(std::move(arguments));
        });
    Os::SetNamedObjectFolder({});
    EXPECT_EQ(exitCode, KTN::Core::ExitCodeUnexpectedError);
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes().back().text.find("initializing runner's GUI failed"), std::string::npos);
    // Nothing of the half-made runner is left behind, and the observer that showed the box went
    // with the application (at the process's exit its destructor would reach freed ids).
    EXPECT_EQ(SystemMessage::Dispatcher::ObserverCount(), 0u);
    EXPECT_EQ(GetRunnerGUI(), nullptr);
    EXPECT_EQ(CGUI::GetInstance(), nullptr);
    EXPECT_FALSE(CGUIFactoryManager::HasInstance());
}

} // namespace
