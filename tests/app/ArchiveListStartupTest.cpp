// The trend archive list as the runtime's own start-up wires it: the archive-file function opens
// the block's list under the loading animation of kind 5, sorted by the project header's pair of
// archive-list settings, while the media lists follow the other pair.

#include "controls/lists/SelectionListCommand.h"
#include "gui/GuiCommands.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/kit/CGUICommand.h"
#include "platform/os/DeviceConfig.h"
#include "project/FileListOrder.h"
#include "project/ProjectRoot.h"
#include "screens/ScreenManager.h"
#include "shell/ProjectHeaderLayout.h"
#include "tests/app/ActingRuntime.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <fstream>

// A named namespace: the suite's files are compiled together.
namespace ArchiveListStartup {

using namespace ProjectWriter;

constexpr std::uint16_t kArchiveList = 0x0C0C;
constexpr std::uint16_t kBlock = 3;
constexpr std::uint16_t kAnimationKind = 5;

// Keeps the item sources of the lists the functions open, in place of the dialogs.
struct OpenedLists final : SelectionListScreensAbs {
    OpenedLists() { SelectionListScreensSlot::Install(this); }
    ~OpenedLists() override { SelectionListScreensSlot::Remove(this); }
    void OpenSelectionList(SelectionListRequest request) override { sources.push_back(std::move(request.source)); }

    // The items of each list, in the order they come.
    std::vector<std::vector<std::string>> Items() const
    {
        std::vector<std::vector<std::string>> lists;
        for (const auto& source : sources) {
            std::vector<std::string>& items = lists.emplace_back();
            for (int i = 0; source != nullptr && i < source->ItemCount(); ++i) {
                items.push_back(source->ItemText(i, 0));
            }
        }
        return lists;
    }

    std::vector<std::unique_ptr<ListItemSource>> sources;
};

class ArchiveListStartupTest : public TestSupport::ActingRuntimeTest {};

TEST_F(ArchiveListStartupTest, TheArchiveListFollowsItsOwnPairOfSettingsUnderTheLoadingAnimation)
{
    ProjectFolder project("Trends");
    const CommunicationProjectTags tags = AddDemoCommunication(project, false);
    SetArchivingBlock(project.File(), kBlock, tags.tagIds.at("Tank level"));
    auto permissions = std::make_shared<PermissionSection>();
    permissions->Add(kArchiveList, 7);
    project.File().SetSection(Slot::PairRecords, permissions);
    // Archive lists descending by name; media lists (the other pair) ascending by time.
    project.File().Set(ProjectHeaderLayout::ArchiveListFlagAOff, true);
    project.File().Set(ProjectHeaderLayout::FileSelectionFlagBOff, true);
    project.Write(dir / "p");
    std::filesystem::create_directories(dir / "p" / "data");
    for (const char* name : {"b-shift.gdb", "A-shift.gdb", "c-shift.gdb"}) {
        std::ofstream(dir / "p" / "data" / name) << "archive";
    }

    FileListOrder media;
    FileListOrder archives;
    int opened = -1;
    std::size_t listsInsideThePress = 0;
    std::vector<std::vector<std::string>> lists;
    bool shownBeforeTheListing = false;
    bool animationAfterwards = true;
    {
        TestSupport::ActingRuntime application({"/opt/vrn", "-project", (dir / "p").string()}, [&](RunnerGUIImpl& runner) {
            media = FileListOrder::Of(&runner.GetProject());
            archives = FileListOrder::OfArchives(&runner.GetProject());
            auto* screens = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
            ASSERT_NE(screens, nullptr);
            OpenedLists recorder;
            // The block's folder is a path of this machine: listed as it is, not as a device path
            // below the test build's device folder.
            const std::filesystem::path deviceRoot = Os::DeviceConfig::Instance().DeviceRoot();
            Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
            opened = runner.GetSpecialFunctions()->Execute(kArchiveList, SF::Argument::FromText(kBlock, {}), {},
                                                           nullptr, SF::ModeScript, 1);
            listsInsideThePress = recorder.sources.size();
            // Queued behind the function's step: it runs once the animation is up and before the
            // listing it stands for.
            PostGuiCommand(new GuiCallbackCommand([&] {
                shownBeforeTheListing = screens->GetLoadingAnimations().UseCount(kAnimationKind) > 0;
            }));
            for (int i = 0; i < 6; ++i) {
                CGUICommandHandler::GetInstance().Process();
                GuiCallQueue::Instance().RunAll();
            }
            lists = recorder.Items();
            animationAfterwards = screens->GetLoadingAnimations().UseCount(kAnimationKind) > 0;
            Os::DeviceConfig::Instance().SetDeviceRoot(deviceRoot);
        });
        EXPECT_EQ(application.Run(), 0);
        EXPECT_TRUE(application.acted);
    }
    EXPECT_TRUE(media.ascending);
    EXPECT_FALSE(media.byName);
    EXPECT_FALSE(archives.ascending);
    EXPECT_TRUE(archives.byName);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(listsInsideThePress, 0u) << "the list opens in a later frame step";
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"c-shift.gdb", "b-shift.gdb", "A-shift.gdb"}));
    EXPECT_TRUE(shownBeforeTheListing) << "the loading animation of kind 5 stands for the listing";
    EXPECT_FALSE(animationAfterwards) << "and goes after it";
}

} // namespace ArchiveListStartup
