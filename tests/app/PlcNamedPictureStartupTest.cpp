// A picture whose file name the PLC holds, through the runtime's own start-up: the image
// function's tag variant reads the name tag from the PLC before it uses the tag's text, so the
// picture shows the file the PLC names even though nothing on the screen keeps that tag read.

#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "platform/kit/CGUICommand.h"
#include "platform/lq/SimPlc.h"
#include "screens/ScreenManager.h"
#include "shell/ProjectHeaderLayout.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tests/app/ActingRuntime.h"
#include "tests/fixtures/TinyBitmap.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>


// A named namespace: the suite's files are compiled together.
namespace PlcNamedPictureStartup {

using namespace ProjectWriter;

// The permission record and the call both take this id, so the function that is permitted is the
// one that is run.
constexpr std::uint16_t kLoadImageFromTag = 0x1501;
// Written into the picture's record below and used again to find the object and to address it in
// the call; all three have to agree.
constexpr std::int32_t kPictureObject = 31;
// Where the demo communication keeps its text tag "Batch name" (20 bytes).
constexpr std::uint32_t kNameOffset = 24;

class PlcNamedPictureStartupTest : public TestSupport::ActingRuntimeTest {};

// The picture's state and the tag's text are taken right before and right after one Execute call,
// with no pass of the command or GUI queues in between. The read from the PLC and the change of
// the picture therefore have to be finished when the call returns.
TEST_F(PlcNamedPictureStartupTest, ThePictureShowsTheFileWhoseNameThePlcHolds)
{
    ProjectFolder project("Pictures");
    const CommunicationProjectTags tags = AddDemoCommunication(project, false);
    ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.SetName("Pictures");
    ObjectRecord picture = ScreenRecords::AnimatedPicture({100, 100, 200, 200}, 0, ControlStyle{});
    picture.Header().objectNumber = kPictureObject;
    screen.Add(std::move(picture));
    project.AddScreen(1, "Pictures.scr", std::move(screen));
    // The start screen is the id the screen was added under, so the picture is on the top screen
    // once the runtime is up.
    project.File().Set(Layout::StartScreenId, std::uint16_t{1});
    auto permissions = std::make_shared<PermissionSection>();
    permissions->Add(kLoadImageFromTag, 7);
    project.File().SetSection(Slot::PairRecords, permissions);
    project.Write(dir / "p");
    std::filesystem::create_directories(dir / "p" / "custom");
    // The file that "<CUSTOM>plan.bmp" leads to. It has to be there before the runtime is asked to
    // show it.
    TestSupport::WriteTinyBitmap(dir / "p" / "custom" / "plan.bmp");

    const std::uint32_t nameTag = tags.tagIds.at("Batch name");
    // Each start value is the opposite of what is expected at the end, or at least different from
    // it: "?" against an empty text, true against false, -1 against 1. If the callback leaves
    // early, the checks after the run fail instead of passing on untouched values.
    std::string cachedBefore = "?";
    std::string cachedAfter;
    bool foundPicture = false;
    bool shownBefore = true;
    bool shownAfter = false;
    int answer = -1;
    {
        // An ASSERT in the callback leaves only the callback, not the test, so the findings go out
        // through the captured variables and are checked after the run.
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            // Lets work queued by the start-up run before the state is taken, so that it is not
            // mistaken for an effect of the call.
            for (int i = 0; i < 4; ++i) {
                CGUICommandHandler::GetInstance().Process();
                GuiCallQueue::Instance().RunAll();
            }
            const std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
            ASSERT_NE(plc, nullptr);
            const std::string name = "<CUSTOM>plan.bmp";
            std::vector<std::uint8_t> bytes(name.begin(), name.end());
            // The closing zero ends the text inside the tag's 20 bytes: 16 characters and the zero
            // make 17, at offsets 24 to 40.
            bytes.push_back(0);
            // The name goes straight into the simulated PLC and not through the tag, so the
            // runtime learns of it only by reading.
            ASSERT_TRUE(plc->Write("M", kNameOffset, bytes));
            TagValue* tag = TagRegistry::Instance().Find(nameTag);
            ASSERT_NE(tag, nullptr);
            cachedBefore = tag->ToString();
            auto* manager = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
            ASSERT_NE(manager, nullptr);
            SubscribedControl* shown = manager->GetTopDialogOrScreen();
            ScreenObjectInterface* found = shown != nullptr ? shown->FindAnimatedPicture(kPictureObject) : nullptr;
            auto* object = found != nullptr ? dynamic_cast<AnimatedPictureObject*>(found->GetKitObject()) : nullptr;
            // Set before the assertion, so a missing picture also shows in the check after the
            // run.
            foundPicture = object != nullptr;
            ASSERT_NE(object, nullptr);
            shownBefore = object->IsFileImageActive();
            // The second argument carries the id of the name tag, not the name; the text has to
            // come from the tag itself.
            answer = runner.GetSpecialFunctions()->Execute(kLoadImageFromTag,
                                                           SF::Argument::FromValue(0, kPictureObject),
                                                           SF::Argument::FromValue(0, nameTag), nullptr,
                                                           SF::ModeScript, 1);
            shownAfter = object->IsFileImageActive();
            cachedAfter = tag->ToString();
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_TRUE(foundPicture);
    EXPECT_EQ(cachedBefore, "") << "no screen keeps the name tag read";
    EXPECT_FALSE(shownBefore);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(cachedAfter, "<CUSTOM>plan.bmp");
    EXPECT_TRUE(shownAfter) << "the picture shows the file the PLC names";
}

} // namespace PlcNamedPictureStartup
