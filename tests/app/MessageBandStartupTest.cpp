// The band of informative system messages through the module factory's wiring: messages are shown
// one after the other, each for the project's display time; of a burst of 25, the 20 the queue
// holds are shown and the last 5 never, while all 25 set their tag, enter the history and are
// logged. A finger resting on the band keeps its message shown; lifting it moves on at once.

#include "gui/RunnerGUIImpl.h"
#include "platform/hwservices/FakeDevice.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/KitClock.h"
#include "platform/os/DeviceConfig.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ProjectRoot.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessagePopup.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/DemoInWindow.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemMessageTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace MessageBandStartup {

namespace fs = std::filesystem;

constexpr uint32_t DisplayMs = 5000; // the project's display time (the writer's default, 5 s)

// One frame step's commands and timers, and the calls queued for the GUI thread.
void Step()
{
    CGUICommandHandler::GetInstance().Process();
    CGUITimer::GetInstance().Process();
    CGUICommandHandler::GetInstance().Process();
    GuiCallQueue::Instance().RunAll();
}

// The bands of the test project's own start-up faults (no printer file, no screen) go first.
void ClearStartUpBands()
{
    SystemMessageList::Instance().Clear();
    Step();
}

std::string Shown()
{
    const SystemMessagePopup* band = SystemMessageList::Instance().GetPopup();
    return band != nullptr && !band->IsClosing() ? band->GetShownText() : std::string("<none>");
}

// The system entries of the history with the message id.
size_t HistoryEntriesOf(const Alarm::ServiceAbs& alarms, uint16_t id)
{
    size_t count = 0;
    for (const Alarm::HistoryEntry* entry = alarms.Begin(); entry != alarms.End(); ++entry) {
        count += entry->IsSystemEntry() && entry->GetSystemNumber() == id ? 1 : 0;
    }
    return count;
}

// A device root of the test's own, so that its history starts empty.
class MessageBandStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    MessageBandStartupTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(dir / "device");
        HwApi::FakeDevice::Reset();
    }
    ~MessageBandStartupTest() override
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        HwApi::FakeDevice::Reset();
    }
};

TEST_F(MessageBandStartupTest, ABurstOf25ShowsTheFirst20OneAfterTheOtherAndAll25LeaveTheirTraces)
{
    ProjectWriter::ProjectFolder project("Line1");
    const uint32_t lamp = ProjectWriter::AddDemoCommunication(project).tagIds.at("Motor running");
    // Messages 1 to 24 set the lamp, the 25th clears it; each enters the history.
    project.SystemMessages().At(SystemMessage::Id::Info) = {lamp, 0x03, 0};
    project.SystemMessages().At(SystemMessage::Id::UserCreated) = {lamp, 0x01, 0};
    ProjectWriter::ProjectFolder::UserLogSettings log;
    log.systemMessages = true;
    log.maxLines = 1000;
    log.fileCount = 10;
    log.directory = "userlog";
    project.SetUserLog(log);
    project.Write(dir / "p");

    std::vector<std::string> shown;
    bool lampAfter24 = false;
    bool lampAfter25 = true;
    size_t informativeEntries = 0;
    size_t lastEntries = 0;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            FakeKitClock clock(KitClock::NowMs());
            ClearStartUpBands();
            ASSERT_EQ(Shown(), "<none>");
            TagValue* lampTag = TagRegistry::Instance().Find(lamp);
            ASSERT_NE(lampTag, nullptr);
            for (int i = 1; i <= 24; ++i) {
                SystemMessage::PostInfo("burst " + std::to_string(i));
            }
            lampAfter24 = lampTag->AsBool();
            SystemMessage::PostUserCreated("burst 25");
            lampAfter25 = lampTag->AsBool();
            Step();
            for (int step = 0; step < 30 && Shown() != "<none>"; ++step) {
                shown.push_back(Shown());
                clock.Advance(DisplayMs - 1);
                Step();
                ASSERT_EQ(Shown(), shown.back()) << "shown for the whole display time";
                clock.Advance(1);
                Step();
            }
            const Alarm::ServiceAbs* alarms = runner.GetProject().GetAlarmService();
            ASSERT_NE(alarms, nullptr);
            informativeEntries = HistoryEntriesOf(*alarms, SystemMessage::Id::Info);
            lastEntries = HistoryEntriesOf(*alarms, SystemMessage::Id::UserCreated);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    std::vector<std::string> first20;
    for (int i = 1; i <= 20; ++i) {
        first20.push_back("<0> burst " + std::to_string(i)); // the band shows the message's number
    }
    EXPECT_EQ(shown, first20);
    EXPECT_TRUE(lampAfter24);
    EXPECT_FALSE(lampAfter25) << "the 25th, never shown, still set its tag";
    EXPECT_EQ(informativeEntries, 24u);
    EXPECT_EQ(lastEntries, 1u);
    const std::string logged = TestSupport::UserLogText(dir / "p" / "userlog");
    EXPECT_EQ(TestSupport::Occurrences(logged, "burst "), 25u) << logged;
}

TEST_F(MessageBandStartupTest, AFingerRestingOnTheBandKeepsItShownAndLiftingItMovesOnAtOnce)
{
    ProjectWriter::ProjectFolder("Line1").Write(dir / "p");
    std::string before;
    std::string held;
    std::string lifted;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            FakeKitClock clock(KitClock::NowMs());
            ClearStartUpBands();
            SystemMessage::PostInfo("first");
            SystemMessage::PostInfo("second");
            Step();
            before = Shown();
            const SystemMessagePopup* band = SystemMessageList::Instance().GetPopup();
            ASSERT_NE(band, nullptr);
            const CGUIRect box = band->GetAbsRect();
            const int32_t x = (box.GetX1() + box.GetX2()) / 2 >> 16;
            const int32_t y = (box.GetY1() + box.GetY2()) / 2 >> 16;
            CGUIEventHandler& events = CGUIEventHandler::GetInstance();
            events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonDown, x, y, true), runner);
            clock.Advance(3 * DisplayMs);
            Step();
            held = Shown();
            events.HandleEvent(CGUIMouseEvent(CGUIEventType::LeftButtonUp, x, y, false), runner);
            lifted = Shown();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_EQ(before, "<0> first") << "the band shows the messages in their order";
    EXPECT_EQ(held, "<0> first") << "past its display time under the finger";
    EXPECT_EQ(lifted, "<0> second");
}

} // namespace MessageBandStartup
