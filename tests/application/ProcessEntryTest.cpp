/*
 * Checks how the process entry turns the outcome of an application into an exit code and message
 * boxes. Most of the work runs inside the test process: a scripted application is handed to
 * RunProcess through a factory, and its body returns a code, throws, or posts a message from a
 * worker thread. Recorders for boxes, log lines and messages are set up before the run and read
 * after it. The last test forks and executes the built program instead, reading its output through
 * a pipe.
 */
#include "application/ProcessEntry.h"
#include "application/RuntimeApplication.h"

#include "platform/logger/LogCapture.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemMessageToLogger.h"
#include "utility/Logging.h"
#include "utility/Exceptions.h"
#include "utility/MessageBox.h"

#include "tests/fixtures/LogLineMatch.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using KTN::Core::RuntimeApplication;

// An application whose run is given by the test; it records its own destruction.
class ScriptedApplication : public RuntimeApplication {
public:
    // The flag is only pointed to, so it must outlive the application; null means nobody asks.
    ScriptedApplication(std::vector<std::string> arguments, std::function<int()> body, bool* destroyed)
        : RuntimeApplication(std::move(arguments)), m_body(std::move(body)), m_destroyed(destroyed)
    {
    }
    ~ScriptedApplication() override
    {
        if (m_destroyed != nullptr) {
            *m_destroyed = true;
        }
    }
    int Execute() override { return m_body(); }

private:
    std::function<int()> m_body;
    bool* m_destroyed;
};

// The factory copies the body into the application it makes. The flag is set when that application
// is destroyed, which lets a test see the clean-up even after the body threw.
int RunScripted(std::function<int()> body, bool* destroyed = nullptr)
{
    return KTN::Core::RunProcess({"vrn"}, [&](std::vector<std::string> arguments) {
        return std::make_unique<ScriptedApplication>(std::move(arguments), body, destroyed);
    });
}

// One row of the policy table: what the body does, the exit code expected for it, and the text of
// each box in order. An empty list demands that no box appears.
struct PolicyCase {
    const char* name;
    std::function<int()> body;
    int exitCode;
    std::vector<std::string> boxTexts;
};

TEST(ProcessEntryTest, TopLevelExceptionPolicy)
{
    // The texts are compared character by character, spelling included. A ShutDownError gives 5
    // with or without a text, but only the one with a text opens a box.
    const PolicyCase cases[] = {
        {"normal end", [] { return 0; }, 0, {}},
        {"exit code passes through", [] { return 6; }, 6, {}},
        {"silent shut-down", []() -> int { throw ShutDownError(); }, 5, {}},
        {"shut-down with text", []() -> int { throw ShutDownError("VRN already running"); }, 5,
         {"An unrecoverable error occurred 'VRN already running'. Executing clean shutdown."}},
        {"standard exception", []() -> int { throw std::runtime_error("boom"); }, KTN::Core::ExitCodeUnexpectedError,
         {"An unrecoverable error occurred 'boom'. Executing clean shutdown."}},
        {"foreign exception", []() -> int { throw 42; }, KTN::Core::ExitCodeUnexpectedError,
         {"An unrecoverable error occured. Executing clean shutdown."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so the boxes of one case are not counted in the next.
        MessageBoxRecorder boxes;
        bool destroyed = false;
        EXPECT_EQ(RunScripted(c.body, &destroyed), c.exitCode);
        EXPECT_TRUE(destroyed);
        const auto shown = boxes.Boxes();
        // Stops the test on a different count, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(shown.size(), c.boxTexts.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].caption, "Fatal Application Error");
            EXPECT_EQ(shown[i].text, c.boxTexts[i]);
            EXPECT_EQ(shown[i].style, 9u);
        }
    }
}

// A message from a worker thread reaches the observers with its placeholder filled, is written to
// the log in the line layout, and its ShutDown action ends the process with exit code 5.
TEST(ProcessEntryTest, ShutDownMessageFromWorkerThreadEndsWithExitCode5)
{
    struct Recorder : SystemMessage::Observer {
        void OnMessage(uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
        {
            texts.push_back(text);
        }
        std::vector<std::string> texts;
    };
    lq::Logger::LogCapture log;
    lq::Logger::Filter::ClearForTest();
    MessageBoxRecorder boxes;
    // The dispatcher is shared by the whole process. It is destroyed before and after the run so
    // that the observers added here neither join earlier ones nor stay for later tests.
    SystemMessage::Dispatcher::DestroyInstance();
    auto recorder = std::make_shared<Recorder>();

    const int exitCode = RunScripted([&] {
        LogSetup logSetup("VrnDebug.log", "Error", "");
        SystemMessage::Dispatcher::AddObserver(recorder);
        SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessage::SystemMessageToLogger>());
        // An exception that leaves a thread function calls std::terminate, so the worker parks it
        // here and the main thread throws it again.
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                SystemMessage::PostFileNotReadable("/appl/demo.vpj", SystemMessage::Action::ShutDown);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        // Joining first makes the worker's write to failure visible here. The rethrow needs a
        // non-null pointer, so the body relies on the ShutDown action having thrown.
        worker.join();
        // Workers hand what stops the runtime to the main thread.
        std::rethrow_exception(failure);
        // Not reached, but it gives the lambda the int result that std::function<int()> requires.
        return 0;
    });
    SystemMessage::Dispatcher::DestroyInstance();

    EXPECT_EQ(exitCode, 5);
    EXPECT_EQ(boxes.Count(), 0u); // the message was shown already; the error carries no text
    ASSERT_EQ(recorder->texts.size(), 1u);
    EXPECT_EQ(recorder->texts[0], "Can't find or read from file '/appl/demo.vpj' !");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u); // banner, then the message
    EXPECT_TRUE(TestSupport::IsLogLine(lines[1], "Error[SysMsg]: Can't find or read from file '/appl/demo.vpj' !\n"))
        << lines[1];
}

TEST(ProcessEntryTest, ArgumentListStartsWithTheProgramPath)
{
    // The relative "vrn" must come back as an absolute path, while the options pass through
    // unchanged. With a count of 0 the null array is not an obstacle: the list is empty.
    const char* argv[] = {"vrn", "-debug", "Info"};
    const auto arguments = KTN::Core::SplitCommandLine(3, argv);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0].front(), '/'); // the full path of the running program
    EXPECT_EQ(arguments[1], "-debug");
    EXPECT_EQ(arguments[2], "Info");
    EXPECT_TRUE(KTN::Core::SplitCommandLine(0, nullptr).empty());
}

// The built program: "-help" prints the syntax and ends with code 0.
TEST(ProcessEntryTest, HelpRunsAsProcessAndEndsWithCodeZero)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        const char* argv[] = {HMI_VRN_PATH, "-help", nullptr};
        ::execv(HMI_VRN_PATH, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    // Reads to the end of the output before waiting, so that a long text cannot fill the pipe and
    // block the child. The end is seen only because the parent closed its own write end.
    while ((got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that could not execute the program leaves with 127 and fails the check for 0 below.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find("Syntax: "), std::string::npos) << output;
}

} // namespace
