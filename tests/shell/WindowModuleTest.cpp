// The runtime window, its procedure and the close request of the process.

#include "shell/WindowModule.h"

#include "shell/ShutdownCommand.h"
#include "project/ProjectRoot.h"
#include "factory/FactoryVRN.h"
#include "utility/Exceptions.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Replaces the shutdown command with a counter, so that closing a window can be observed without
// shutting anything down.
class WindowModuleTest : public testing::Test {
protected:
    WindowModuleTest() { previous = ShutdownCommand::SetBody([this] { ++shutdowns; }); }
    ~WindowModuleTest() override
    {
        ShutdownCommand::SetBody(previous);
        // The posted quit is global and would still be seen by the next test.
        Wnd::ClearQuitMessage();
    }

    ShutdownCommand::Body previous;
    int shutdowns = 0;
};

// Pumps the runtime window's queue once.
void Pump(Wnd::WindowWin& window)
{
    KitMsg message;
    // The last argument takes each message off the queue. The loop runs until the queue is empty,
    // so messages posted while dispatching are handled too.
    while (window.Native().PeekMessage(message, 0, 0, true)) {
        window.Native().DispatchMessage(message);
    }
}

// A project root as start-up has it when the runtime window is made.
struct Root {
    // Members are initialised in the order they are declared, so rtMode and factory must stay
    // above root, which is built from them.
    uint32_t rtMode = 0;
    std::shared_ptr<Factory::VRN> factory = Factory::VRN::Create(0);
    ProjectRoot root{false, false, false, false, factory, nullptr, nullptr, nullptr, &rtMode};
};

} // namespace

TEST_F(WindowModuleTest, CloseRunsTheShutdownCommandAndDestroyPostsQuit)
{
    Root project;
    auto module = std::make_shared<Wnd::Module>();
    auto window = Wnd::Module::CreateRuntimeWindow(640, 480, "Quendal Runtime", "Quendal Runtime", project.root);
    EXPECT_EQ(Wnd::Module::RuntimeWindow(), window);
    EXPECT_EQ(window->GetWidth(), 640);
    EXPECT_EQ(window->Title(), "Quendal Runtime");
    EXPECT_NE(Wnd::Module::TouchLockMessageId(), 0u);

    window->Native().PostMessage(Wnd::Message::Close, 0, 0);
    Pump(*window);
    EXPECT_EQ(shutdowns, 1);
    // Close only asks for the shutdown; the quit is posted by the Destroy message further down.
    EXPECT_FALSE(Wnd::IsQuitPosted());

    window->Native().PostMessage(Wnd::Message::Destroy, 0, 0);
    Pump(*window);
    EXPECT_TRUE(Wnd::IsQuitPosted());

    // The test still holds the window, yet the module no longer hands it out once it has ended.
    module.reset();
    EXPECT_EQ(Wnd::Module::RuntimeWindow(), nullptr);
}

TEST_F(WindowModuleTest, AdditionalWindowsAreHiddenOrChildRecords)
{
    auto hidden = Wnd::Module::CreateHiddenWindow(800, 480, "SysMsgErrWnd", "VRNBootErrLog", 8);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(hidden->ExtendedStyle(), 8u);
    hidden->ShowAndActivate(5);
    EXPECT_TRUE(hidden->IsVisible());
    // The child is attached through its parent's handle and is visible at once, while the hidden
    // window needed ShowAndActivate.
    auto child = Wnd::Module::CreateChildWindow(80, 20, "LoadingAnimWindow", "", hidden->GetHandle(), 0);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_THROW(Wnd::WindowWin(0, 0, "X", "X", 0, nullptr, false, false), Exception);
}

TEST_F(WindowModuleTest, TerminationSignalBecomesTheCloseMessage)
{
    Root project;
    auto module = std::make_shared<Wnd::Module>();
    auto window = Wnd::Module::CreateRuntimeWindow(320, 240, "Quendal Runtime", "Quendal Runtime", project.root);
    // Must come before raise, because an unblocked SIGTERM would by default end the test process.
    Wnd::BlockCloseSignals();
    EXPECT_FALSE(Wnd::PollCloseRequest());
    ::raise(SIGTERM);
    // The poll turns the pending signal into a message in the window's queue; the shutdown command
    // runs only when Pump dispatches it.
    EXPECT_TRUE(Wnd::PollCloseRequest());
    Pump(*window);
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(WindowModuleTest, ATerminationSignalBeforeTheWindowExistsClosesItOnceItDoes)
{
    Root project;
    auto module = std::make_shared<Wnd::Module>();
    Wnd::BlockCloseSignals();
    ::raise(SIGTERM);
    // With no window to receive it the request is not delivered, but it is not lost either: the
    // same signal is reported by the poll after the window is made.
    EXPECT_FALSE(Wnd::PollCloseRequest());
    auto window = Wnd::Module::CreateRuntimeWindow(320, 240, "Quendal Runtime", "Quendal Runtime", project.root);
    EXPECT_TRUE(Wnd::PollCloseRequest());
    Pump(*window);
    EXPECT_EQ(shutdowns, 1);
}
