// The single-instance guard, the restart lock and the restart and custom-command starts.

#include "shell/ShutdownManager.h"
#include "shell/SingleInstanceGuard.h"

#include "shell/ShutdownCommand.h"
#include "tests/fixtures/TempDir.h"
#include "tests/services/RecordingObserver.h"
#include "utility/Exceptions.h"
#include "utility/FolderBeneath.h"
#include "utility/ProcessStart.h"
#include "utility/RuntimeOwnFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace KTN::Core;

namespace {

// Gives each test its own folder for named locks, a shutdown command that only counts, and an
// observer that keeps the system messages. The manager is a process-wide singleton, so the
// destructor has to remove it before the next test.
class ShutdownManagerTest : public testing::Test {
protected:
    ShutdownManagerTest()
    {
        // Set before a guard or manager is made, so that their locks are created in this test's
        // folder.
        Os::SetNamedObjectFolder(locks.Path());
        previousBody = ShutdownCommand::SetBody([this] { ++shutdowns; });
        SystemMessage::Dispatcher::AddObserver(observer);
    }
    ~ShutdownManagerTest() override
    {
        // The manager goes first: destroying it releases the restart lock and can run the device
        // restart, and this should happen while the replaced hooks and the lock folder are still
        // in place.
        ShutdownManager::Destroy();
        ShutdownCommand::SetBody(previousBody);
        SystemMessage::Dispatcher::RemoveAllObservers();
        // The member locks is destroyed only after this body, so the folder setting is cleared
        // while the folder still exists.
        Os::SetNamedObjectFolder({});
    }

    TestSupport::TempDir locks;
    int shutdowns = 0;
    ShutdownCommand::Body previousBody;
    std::shared_ptr<TestSupport::RecordingObserver> observer = std::make_shared<TestSupport::RecordingObserver>();
};

} // namespace

TEST_F(ShutdownManagerTest, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    // Held by pointer so that the first instance can be ended in the middle of the test.
    auto first = std::make_unique<SingleInstanceGuard>();
    EXPECT_TRUE(first->IsHeld());
    try {
        SingleInstanceGuard second;
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "a second guard was made";
    } catch (const ShutDownError& error) {
        EXPECT_STREQ(error.what(), "VRN already running");
        EXPECT_TRUE(error.showMessage);
    }
    first.reset();
    EXPECT_NO_THROW(SingleInstanceGuard again);
}

TEST_F(ShutdownManagerTest, RestartLockIsHeldUntilTheManagerIsDestroyed)
{
    ShutdownManager::Instance().AcquireRestartLock();
    EXPECT_TRUE(ShutdownManager::Instance().HoldsRestartLock());
    // A second mutex object on the same name. It is refused although it lives in the same process,
    // so the lock belongs to the object and not to the process.
    Os::NamedMutex other(ShutdownManager::kRestartMutexName);
    EXPECT_FALSE(other.TryAcquire());
    ShutdownManager::Destroy();
    // Exists is asked here because Instance() would make a new manager.
    EXPECT_FALSE(ShutdownManager::Exists());
    EXPECT_TRUE(other.TryAcquire());
}

TEST_F(ShutdownManagerTest, ShutdownRequestRunsTheShutdownCommandAndMarksTheReboot)
{
    bool restarted = false;
    // The restart of the device is replaced by a flag, so the test can see when it would happen
    // without causing it.
    auto previous = ShutdownManager::SetDeviceRestart([&] { restarted = true; });
    EXPECT_TRUE(ShutdownManager::Instance().RequestShutdown());
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(ShutdownManager::Instance().IsRebootRequested());
    // The request only marks the reboot; the restart itself runs when the manager is destroyed.
    EXPECT_FALSE(restarted);
    ShutdownManager::Destroy();
    EXPECT_TRUE(restarted);
    // Put back after Destroy, which is the call that uses the hook.
    ShutdownManager::SetDeviceRestart(previous);
}

TEST_F(ShutdownManagerTest, MissingCoordinatorIsReportedAndTheRuntimeKeepsRunning)
{
    ProcessStartRecorder starts;
    // The coordinator is not found, so the call fails before anything changes: no shutdown, no
    // process start, and "tool.sh" is not stored as the custom command.
    EXPECT_FALSE(ShutdownManager::Instance().StartRestartCoordinator("tool.sh"));
    EXPECT_EQ(shutdowns, 0);
    EXPECT_TRUE(starts.Requests().empty());
    EXPECT_TRUE(ShutdownManager::Instance().GetCustomCommand().empty());
    const auto messages = observer->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, SystemMessage::Id::FileNotReadable);
    EXPECT_NE(messages[0].text.find("restartcoordinator"), std::string::npos);
}

TEST_F(ShutdownManagerTest, CustomCommandRunsFromTheProjectsCustomFolderWithAnArgumentVector)
{
    ProcessStartRecorder starts;
    // The quotes keep "two words" together as one argument and are themselves removed.
    EXPECT_TRUE(RunCustomCommand("backup.sh \"two words\" x", "/proj/"));
    // The refused commands climb out of the custom folder, name an absolute program or are empty.
    // "sub/../../x" goes down one level and up two, so it ends in /proj/ and not in /proj/custom/.
    EXPECT_FALSE(RunCustomCommand("../escape.sh", "/proj/"));
    EXPECT_FALSE(RunCustomCommand("/bin/sh -c reboot", "/proj/"));
    EXPECT_FALSE(RunCustomCommand("sub/../../x", "/proj/"));
    EXPECT_FALSE(RunCustomCommand("", "/proj/"));
    const auto requests = starts.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, LaunchRequest::Kind::Process);
    EXPECT_EQ(requests[0].program, "/proj/custom/backup.sh");
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"two words", "x"}));
    // The program comes from the custom folder, but it runs in the project folder above it.
    EXPECT_EQ(requests[0].workingFolder, "/proj/");
}

// A project folder named relative to the runtime's working folder, as "-project" may give it: the
// command is found from the project folder it runs in, and it is kept at that place.
TEST_F(ShutdownManagerTest, CustomCommandOfAProjectNamedRelativelyRunsAndIsKept)
{
    const TestSupport::TempDir dir;
    const std::filesystem::path project = dir / "work" / "proj";
    std::filesystem::create_directories(project / "custom");
    const std::filesystem::path marker = dir / "ran";
    {
        std::ofstream script(project / "custom" / "mark.sh");
        // The marker's path is quoted for the shell, so a blank in the temporary folder's name
        // does not split it.
        script << "#!/bin/sh\necho ran > '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(project / "custom" / "mark.sh", std::filesystem::perms(0755));
    const std::filesystem::path before = std::filesystem::current_path();
    // "proj/" only resolves from this folder, so the calls that use it must come before the
    // working folder is set back.
    std::filesystem::current_path(dir / "work");
    KTN::Utility::RuntimeOwnFiles own;
    // Installed before KeepFilesOfRestart, which has no parameter for it and so reaches it through
    // the slot. It is removed again before own goes out of scope.
    KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    KeepFilesOfRestart("mark.sh now", "proj/");
    const std::optional<KTN::Utility::FolderBeneath> custom = KTN::Utility::FolderBeneath::Open("proj/custom");
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&own);
    // No ProcessStartRecorder is alive here, so the script really runs.
    const bool ran = RunCustomCommand("mark.sh", "proj/");
    // Restored before the first ASSERT, which may leave the test early and would otherwise leave
    // later tests in a folder that is about to be deleted.
    std::filesystem::current_path(before);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(own.Reaches(custom->Fd(), "mark.sh"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(ShutdownManagerTest, CustomCommandRunsOnlyWhenTheLockIsReleased)
{
    ProcessStartRecorder starts;
    ShutdownManager& manager = ShutdownManager::Instance();
    manager.SetProjectFolder("/proj/");
    manager.ReleaseRestartLock();   // no lock held: nothing runs
    manager.AcquireRestartLock();
    // This time a lock is held and released, but without a stored command there is still nothing
    // to start. The reference manager must not be used after this.
    ShutdownManager::Destroy();
    EXPECT_TRUE(starts.Requests().empty());   // no custom command stored
}
