// The start-up observer of system messages and the boot error log window.

#include "services/OsObserver.h"

#include "services/BootErrorLog.h"
#include "utility/SystemMessageDispatcher.h"
#include "services/SystemMessageHistoryAbs.h"
#include "utility/SystemMessagePosters.h"
#include "factory/FactoryVRN.h"
#include "utility/Exceptions.h"
#include "utility/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// Keeps the ids in the order they arrive, duplicates included, so a test can compare the sequence.
class RecordingHistory : public SystemMessageHistoryAbs {
public:
    void EnterInHistory(uint16_t id) override { ids.push_back(id); }
    std::vector<uint16_t> ids;
};

class OsObserverTest : public testing::Test {
protected:
    OsObserverTest()
    {
        // The history is installed before the observer and removed after it, because the observer
        // hands its kept ids to the installed history when it goes.
        SystemMessageHistorySlot::Install(&history);
        SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessage::ObserverOS>());
        // KeptIds is static and can already hold ids from earlier tests, so only the growth since
        // this point is compared.
        idsBefore = SystemMessage::ObserverOS::KeptIds().size();
    }
    ~OsObserverTest() override
    {
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessagesErrorWindow::ReleaseCurrent();
        SystemMessageHistorySlot::Remove(&history);
    }

    RecordingHistory history;
    std::size_t idsBefore = 0;
};

} // namespace

// Takes the same observer through both stages: a recorded box while no log window is current, then
// a line in the window.
TEST_F(OsObserverTest, MessagesShowBoxesUntilTheBootLogExistsThenLines)
{
    MessageBoxRecorder boxes;
    SystemMessage::PostFileNotReadable("a.txt", SystemMessage::Action::None);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].style, 17u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Can't find or read from file 'a.txt' !");

    auto factory = Factory::VRN::Create(0);
    auto window = std::make_shared<SystemMessagesErrorWindow>(*factory);
    SystemMessagesErrorWindow::SetCurrent(window);
    // Making the window current does not show it; the first message does.
    EXPECT_FALSE(window->IsShown());
    SystemMessage::PostInfo("first");
    SystemMessage::PostError("second", SystemMessage::Action::None);
    // Still the one box from before: both new messages became lines.
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->Lines(),
              (std::vector<std::string>{"VRN v10.6.8 (46693)  - Bootup Error Log", "first", "second"}));

    // A message whose action stops the runtime is a "Fatal Error" box even now.
    EXPECT_THROW(SystemMessage::PostError("stop", SystemMessage::Action::ShutDown), ShutDownError);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].caption, "Fatal Error");
    EXPECT_EQ(boxes.Boxes()[1].style, 33u);
    // The heading and two messages; the fatal one added no line.
    EXPECT_EQ(window->Lines().size(), 3u);
}

TEST_F(OsObserverTest, KeptIdsGoToTheHistoryWhenTheObserverGoes)
{
    MessageBoxRecorder boxes;
    SystemMessage::PostFileNotReadable("x", SystemMessage::Action::None);
    SystemMessage::PostFileNotReadable("y", SystemMessage::Action::None);
    SystemMessage::PostAccessFailed("z", "1", SystemMessage::Action::None);
    SystemMessage::Dispatcher::RemoveAllObservers();
    // Earlier tests' ids may come first, so only the last three are compared. The repeated 2 shows
    // that equal ids are not merged.
    ASSERT_GE(history.ids.size(), 3u);
    const std::vector<uint16_t> last(history.ids.end() - 3, history.ids.end());
    EXPECT_EQ(last, (std::vector<uint16_t>{2, 2, 8}));
    // Handing the ids over does not empty the kept list.
    EXPECT_EQ(SystemMessage::ObserverOS::KeptIds().size(), idsBefore + 3);
}
