/*
 * Runs the remote-control link against a peer that plays the remote-access side: an object in this
 * process for most tests, a spawned program for the last one. The tests write and read the shared
 * block by byte offset, where word 0 is the connected state, word 12 the count of users, and words
 * 16 and 20 the counts of forbids for control and input. Changes come back through a registered
 * callback into one process-wide list, which the tests wait on with a time limit. In a reported
 * change, type 0 is connected, 1 is control and 2 is input.
 */
#include "FakeTagAccess.h"
#include "RecordingObserver.h"
#include "tests/fixtures/remote/RemoteAccessPeer.h"

#include "utility/GuiCallQueue.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/SharedEvent.h"
#include "platform/hwservices/SharedMemoryBlock.h"
#include "platform/kit/CGUICommand.h"
#include "services/RemoteControl.h"
#include "services/RemoteControlAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Change = std::pair<uint32_t, uint32_t>; // type, value

// What the link reported, for the tests to wait on.
struct Reports {
    // Guards the list, which the callback fills while a test may be waiting in one of the Take
    // methods.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Change> changes;

    // The callback is registered as a plain function address and carries no object, so the list
    // has to be reachable through a static instance.
    static Reports& Instance() {
        static Reports reports;
        return reports;
    }
    static void Record(uint32_t type, uint32_t value) {
        Reports& reports = Instance();
        std::lock_guard<std::mutex> guard(reports.lock);
        reports.changes.emplace_back(type, value);
        reports.changed.notify_all();
    }
    // Waits (bounded) until `count` changes came, and takes them.
    std::vector<Change> Take(size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        // The result of the wait is not looked at: after ten seconds whatever came is returned,
        // and the comparison in the test fails on the missing change. A count of 0 is met at once,
        // which makes Take(0) a way to empty the list.
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return changes.size() >= count; });
        return std::exchange(changes, {});
    }
    // Waits (bounded) until `last` came, and takes everything up to now.
    std::vector<Change> TakeUntil(Change last) {
        // For tests that cannot know how many changes come before the one they need. Changes
        // recorded behind `last` before the lock is taken again are returned too, so `last` need
        // not be the final element.
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10),
                         [&] { return std::find(changes.begin(), changes.end(), last) != changes.end(); });
        return std::exchange(changes, {});
    }
};

using Peer = TestSupport::RemoteAccessPeer;

// Gives each test its object names and a registered callback before it opens the link, and closes
// the link afterwards, so a test that stops at a failed ASSERT leaves no open link to the next
// one.
class RemoteControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteControl::SetObjectNames(m_names);
        RemoteControlRegisterCallback(&Reports::Record);
        // The list outlives a test, so changes left by an earlier one are dropped here.
        Reports::Instance().Take(0);
    }
    void TearDown() override {
        HwApi::FakeDevice::Reset();
        RemoteControlClose();
        RemoteControlUnregisterCallback(&Reports::Record);
        RemoteControl::SetObjectNames({});
    }

    RemoteControl::ObjectNames m_names = TestSupport::RemoteAccessTestNames();
};

TEST_F(RemoteControlTest, WithoutRemoteAccessProcessTheLinkStaysClosed) {
    // The 7 is a marker: a read that fails because the link is closed must leave the caller's
    // value as it was.
    uint8_t value = 7;
    EXPECT_EQ(RemoteControlOpen(), 1u);
    EXPECT_EQ(RemoteControlReadState(0, &value), 1u);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(RemoteControlSetControlFlag(1, false), 1u);
    // Closing succeeds also when nothing was opened, and may be repeated.
    EXPECT_EQ(RemoteControlClose(), 0u);
    EXPECT_EQ(RemoteControlClose(), 0u);
    // The runtime never makes the block itself.
    EXPECT_FALSE(HwApi::SharedMemoryBlock::OpenExisting(m_names.block, 24));
}

TEST_F(RemoteControlTest, OpenCountsTheUserAndReadsTheBlock) {
    Peer peer(m_names);
    peer.SetWord(0, 1);
    // Two forbids stand against control, so state 1 reads 0 below. Nothing was written to the
    // input word, so state 2 reads 1: a permission holds only while its count is 0.
    peer.SetWord(16, 2);
    ASSERT_EQ(RemoteControlOpen(), 0u);
    EXPECT_EQ(peer.Word(12), 1u);
    uint8_t value = 9;
    EXPECT_EQ(RemoteControlReadState(0, &value), 0u);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(RemoteControlReadState(1, &value), 0u);
    EXPECT_EQ(value, 0); // forbidden
    EXPECT_EQ(RemoteControlReadState(2, &value), 0u);
    EXPECT_EQ(value, 1);
    peer.SetWord(0, 0); // read from the block, not from the copy
    EXPECT_EQ(RemoteControlReadState(0, &value), 0u);
    EXPECT_EQ(value, 0);
    // There is no state 3, which gives result 1; a null pointer gives 3 even for a valid state.
    EXPECT_EQ(RemoteControlReadState(3, &value), 1u);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(RemoteControlReadState(0, nullptr), 3u);
    EXPECT_EQ(RemoteControlClose(), 0u);
    EXPECT_EQ(peer.Word(12), 0u);
}

TEST_F(RemoteControlTest, ChangesAreReportedInTheOrderConnectedControlInput) {
    Peer peer(m_names);
    ASSERT_EQ(RemoteControlOpen(), 0u);
    // The words are written in the reverse of the expected order, so the order of the reports must
    // come from the link and not from the writes. The raw 5 is reported as connected 1, and a
    // forbid count of 1 as permission 0. A single relay signal brings all three changes.
    peer.SetWord(20, 1);
    peer.SetWord(16, 1);
    peer.SetWord(0, 5);
    peer.relay->Set();
    EXPECT_EQ(Reports::Instance().Take(3), (std::vector<Change>{{0, 1}, {1, 0}, {2, 0}}));
    peer.SetWord(0, 0);
    peer.state->Pulse(); // a pulse of the state event itself is seen as well
    EXPECT_EQ(Reports::Instance().Take(1), (std::vector<Change>{{0, 0}}));
}

TEST_F(RemoteControlTest, ForbidsAreCountedAndOnlyThisRuntimesAreTakenBack) {
    Peer peer(m_names);
    ASSERT_EQ(RemoteControlOpen(), 0u);
    ASSERT_EQ(RemoteControlSetControlFlag(1, false), 0u);
    EXPECT_EQ(Reports::Instance().Take(1), (std::vector<Change>{{1, 0}}));
    ASSERT_EQ(RemoteControlSetControlFlag(1, false), 0u);
    // The word is a count, not a flag: two forbids make 2, the first allow leaves 1 and control is
    // still forbidden, and only the second allow brings it to 0.
    EXPECT_EQ(peer.Word(16), 2u);
    ASSERT_EQ(RemoteControlSetControlFlag(1, true), 0u);
    EXPECT_EQ(peer.Word(16), 1u);
    ASSERT_EQ(RemoteControlSetControlFlag(1, true), 0u);
    // Every change of the word is reported; control is allowed again only at the last one.
    const std::vector<Change> changes = Reports::Instance().TakeUntil({1, 1});
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (Change{1, 1}));
    // The step from 2 to 1 must not be reported as allowed, so the change to 1 may appear only
    // once.
    EXPECT_EQ(std::count(changes.begin(), changes.end(), Change{1, 1}), 1);
    ASSERT_EQ(RemoteControlSetControlFlag(1, true), 0u); // a third allow finds nothing to take back
    EXPECT_EQ(peer.Word(16), 0u);

    peer.SetWord(20, 1); // a forbid of the remote side
    ASSERT_EQ(RemoteControlSetControlFlag(2, true), 0u);
    // This runtime holds no forbid on input, so its allow must leave the peer's count of 1 alone.
    EXPECT_EQ(peer.Word(20), 1u);
    EXPECT_EQ(RemoteControlSetControlFlag(3, true), 1u);
}

TEST_F(RemoteControlTest, ClosingTakesBackThisRuntimesForbids) {
    Peer peer(m_names);
    ASSERT_EQ(RemoteControlOpen(), 0u);
    ASSERT_EQ(RemoteControlSetControlFlag(1, false), 0u);
    ASSERT_EQ(RemoteControlSetControlFlag(2, false), 0u);
    ASSERT_EQ(RemoteControlSetControlFlag(2, false), 0u);
    // Word 16 goes from 1 to 2 here, and closing subtracts only the one forbid this runtime made,
    // leaving 1. Both forbids in word 20 are its own, so that word returns to 0.
    peer.SetWord(16, peer.Word(16) + 1); // the remote side's own forbid stays
    EXPECT_EQ(RemoteControlClose(), 0u);
    EXPECT_EQ(peer.Word(16), 1u);
    EXPECT_EQ(peer.Word(20), 0u);
    EXPECT_EQ(peer.Word(12), 0u);
    peer.SetWord(12, 0);
    EXPECT_EQ(RemoteControlClose(), 0u); // closing twice never goes below 0
    EXPECT_EQ(peer.Word(12), 0u);
}

TEST_F(RemoteControlTest, CallbacksAreHeldOnce) {
    // SetUp has already registered this function, so a second registration is refused with 1. A
    // null function gives 3, and removing one that is not registered gives 1.
    EXPECT_EQ(RemoteControlRegisterCallback(&Reports::Record), 1u);
    EXPECT_EQ(RemoteControlRegisterCallback(nullptr), 3u);
    EXPECT_EQ(RemoteControlUnregisterCallback(nullptr), 3u);
    EXPECT_EQ(RemoteControlUnregisterCallback(&RemoteControlAdapter::OnStateChange), 1u);
}

TEST_F(RemoteControlTest, ABlockThatIsTooSmallOrOpenToOthersIsRefused) {
    {
        // The input word starts at offset 20 and ends at 24, so a block of 20 bytes cannot hold
        // it. The scope ends this peer before the next one uses the same names.
        Peer small(m_names, 20);
        EXPECT_EQ(RemoteControlOpen(), 1u);
    }
    Peer open(m_names);
    const int fd = ::shm_open(HwApi::SharedMemoryBlock::SystemName(m_names.block).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // Mode 0622 lets group and others write to the block. The mode belongs to the shared object,
    // not to this descriptor, so it stays in force after the descriptor is closed.
    ASSERT_EQ(::fchmod(fd, 0622), 0);
    ::close(fd);
    HwApi::SharedMemoryBlock::OpenError why = HwApi::SharedMemoryBlock::OpenError::None;
    EXPECT_FALSE(HwApi::SharedMemoryBlock::OpenExisting(m_names.block, 24, &why));
    EXPECT_EQ(why, HwApi::SharedMemoryBlock::OpenError::WritableByOthers);
    EXPECT_EQ(RemoteControlOpen(), 1u);
}

// The start opens the link on every device, and a running remote-access side is linked also where
// the configuration says there is none. A link that does not open is reported, unless the device
// has no remote-access side (a desktop): then there is nothing to report.
TEST_F(RemoteControlTest, StartOpensTheLinkAndReportsAFailureUnlessTheDeviceHasNoRemoteAccessSide) {
    const struct {
        bool service;
        bool peer;
        bool opened;
        size_t messages;
    } cases[] = {{true, false, false, 1}, {false, false, false, 0}, {false, true, true, 0}, {true, true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "remote-access side " << c.service << ", peer " << c.peer);
        HwApi::FakeDevice::SetRemoteAccessService(c.service);
        // Made before the link is initialised and only in the rows that want a peer; it goes at
        // the end of the pass, after the link was closed.
        std::optional<Peer> peer;
        if (c.peer) {
            peer.emplace(m_names);
        }
        auto observer = std::make_shared<TestSupport::RecordingObserver>();
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(observer);
        EXPECT_EQ(RemoteControlInitialize(), c.opened);
        // Taken off before the close, so that the recorded list holds only what the initialisation
        // posted.
        SystemMessage::Dispatcher::RemoveAllObservers();
        RemoteControlClose();
        const auto messages = observer->Messages();
        ASSERT_EQ(messages.size(), c.messages);
        if (c.messages != 0) {
            EXPECT_EQ(messages[0].id, 8u);
            // The 1 in the text is the same code that RemoteControlOpen returns when there is no
            // peer.
            EXPECT_EQ(messages[0].text, "Accessing 'Initialize RemoteControl' failed with error '1' !");
        }
    }
}

TEST_F(RemoteControlTest, FlagObserversWriteThePermissionAndReportFailures) {
    auto observer = std::make_shared<TestSupport::RecordingObserver>();
    SystemMessage::Dispatcher::RemoveAllObservers();
    SystemMessage::Dispatcher::AddObserver(observer);
    // Calls left in the shared queue by another test would otherwise run in the first RunAll
    // below.
    GuiCallQueue::Instance().Clear();
    DataModel::Data<bool> control(true);
    DataModel::Data<bool> input(true);
    auto* controlFlag = new RemoteControlFlagCommand(control, RemoteControlFlagCommand::Control);
    auto* inputFlag = new RemoteControlFlagCommand(input, RemoteControlFlagCommand::Input);
    // Ownership passes to the data object with the observer word, so the test must not delete the
    // commands itself.
    control.AddObserver(DataModel::ObserverWord::Owned(std::unique_ptr<DataModel::ObserverAbs>(controlFlag)));
    input.AddObserver(DataModel::ObserverWord::Owned(std::unique_ptr<DataModel::ObserverAbs>(inputFlag)));

    control.Store(false); // the link is not open yet
    // The queue is run by hand after each store, so that work the observer put there is done
    // before the result is checked.
    GuiCallQueue::Instance().RunAll();
    ASSERT_EQ(observer->Messages().size(), 1u);
    EXPECT_EQ(observer->Messages()[0].text, "Accessing 'RemoteControl Set Control Enabled' failed with error '1' !");

    Peer peer(m_names);
    ASSERT_EQ(RemoteControlOpen(), 0u);
    input.Store(false);
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(peer.Word(20), 1u);
    input.Store(true);
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(peer.Word(20), 0u);
    // Still the one message from the closed link: the two writes that succeeded reported nothing.
    EXPECT_EQ(observer->Messages().size(), 1u);
    SystemMessage::Dispatcher::RemoveAllObservers();
}

// With rcsim, a process of its own, as the remote-access process.
class RemoteAccessProcess {
public:
    // Starts the program with its standard input and output on two pipes. Element 0 of a pipe is
    // the end to read from and element 1 the end to write to, so this process keeps input[1] for
    // commands and output[0] for answers.
    explicit RemoteAccessProcess(const RemoteControl::ObjectNames& names) {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // The child must not inherit the ends kept here: with its own copy of input[1] open, it
        // would not see the end of its input when this process closes the pipe.
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        // The list must end with a null pointer. The cast is needed because posix_spawn takes
        // pointers to non-const characters.
        const char* argv[] = {HMI_RCSIM_PATH, "--block", names.block.c_str(), "--state", names.stateEvent.c_str(),
                              "--relay", names.relayEvent.c_str(), nullptr};
        if (posix_spawn(&m_pid, HMI_RCSIM_PATH, &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            // 0 marks that no child runs, so the destructor does not wait for one.
            m_pid = 0;
        }
        // The child's two ends are closed on this side next. If output[1] stayed open here, a read
        // would block instead of reporting the end once the child is gone.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_commands = ::fdopen(input[1], "w");
        m_answers = ::fdopen(output[0], "r");
    }
    // The command and the closed pipes come before the wait: waitpid blocks until the child has
    // ended, and also collects it so that no zombie remains.
    ~RemoteAccessProcess() {
        Send("quit");
        std::fclose(m_commands);
        std::fclose(m_answers);
        if (m_pid != 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    void Send(const std::string& command) {
        std::fputs((command + "\n").c_str(), m_commands);
        // A stream on a pipe is buffered, so without the flush the command could stay here while
        // the test waits for its answer.
        std::fflush(m_commands);
    }
    std::string Answer() {
        // The newline stays in the returned line, which is why the test compares with "ready\n".
        // The end of the stream gives an empty string.
        char line[256] = {};
        return std::fgets(line, sizeof line, m_answers) != nullptr ? std::string(line) : std::string();
    }
    uint32_t Word(size_t offset) {
        Send("get " + std::to_string(offset));
        unsigned long at = 0;
        unsigned long value = 0;
        // For offset 12 an answer of "word 12 1" gives 1. An answer of another form leaves the
        // value at 0. Each request reads exactly one line, so an unread earlier answer would be
        // taken for this one.
        std::sscanf(Answer().c_str(), "word %lu %lu", &at, &value);
        return static_cast<uint32_t>(value);
    }

private:
    pid_t m_pid = 0;
    FILE* m_commands = nullptr;
    FILE* m_answers = nullptr;
};

TEST_F(RemoteControlTest, SystemValuesFollowTheRemoteAccessProcess) {
    RemoteAccessProcess peer(m_names);
    ASSERT_EQ(peer.Answer(), "ready\n");
    auto tags = std::make_shared<TestSupport::FakeTagAccess>();
    // Bool objects are passed in because the default would be an unsigned number. Value 18 follows
    // the connected state and 21 the input permission.
    tags->AddSystemValue(18, std::make_unique<DataModel::Data<bool>>(false));
    tags->AddSystemValue(19, std::make_unique<DataModel::Data<bool>>(true));
    tags->AddSystemValue(21, std::make_unique<DataModel::Data<bool>>(true));
    CGUICommandHandler::GetInstance().Clear();
    // The adapter's callback comes first, so a recorded change has its command queued.
    RemoteControlUnregisterCallback(&Reports::Record);
    RemoteControlSetCallback(tags);
    RemoteControlRegisterCallback(&Reports::Record);
    ASSERT_TRUE(RemoteControlInitialize());
    EXPECT_EQ(peer.Word(12), 1u);

    peer.Send("connected 1");
    ASSERT_EQ(Reports::Instance().Take(1), (std::vector<Change>{{0, 1}}));
    EXPECT_EQ(tags->GetSystemValue(18), 0u); // set on the GUI thread, in its next frame step
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(tags->GetSystemValue(18), 1u);

    // A forbid made by this runtime itself is reported back like one of the peer, and so reaches
    // value 21.
    ASSERT_EQ(RemoteControlSetControlFlag(2, false), 0u);
    ASSERT_EQ(Reports::Instance().Take(1), (std::vector<Change>{{2, 0}}));
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(tags->GetSystemValue(21), 0u);
    EXPECT_EQ(peer.Word(20), 1u);

    peer.Send("connected 0");
    ASSERT_EQ(Reports::Instance().Take(1), (std::vector<Change>{{0, 0}}));
    CGUICommandHandler::GetInstance().Process();
    EXPECT_EQ(tags->GetSystemValue(18), 0u);

    RemoteControlRemoveCallback();
    EXPECT_EQ(RemoteControlClose(), 0u);
    EXPECT_EQ(peer.Word(12), 0u);
    // The input forbid from above was still standing; closing took it back.
    EXPECT_EQ(peer.Word(20), 0u);
}

} // namespace
