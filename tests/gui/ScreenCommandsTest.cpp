// The GUI-thread commands that open keyboards, switch their layout, show an alarm's help screen
// and export files: what reaches the screen manager or the export target, and when.

#include "GuiTestFactory.h"
#include "GuiTestSupport.h"

#include "gui/FileExportCommands.h"
#include "gui/KeyboardCompletion.h"
#include "gui/ScreenCommands.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Commands may post follow-up commands, so one pass is not enough: an export under the animation
// needs show, work and hide. The limit of four passes keeps a command that posts itself again from
// hanging the test.
void RunPostedCommands()
{
    CGUICommandHandler& handler = CGUICommandHandler::GetInstance();
    for (int step = 0; step < 4 && handler.HasPendingCommands(); ++step) {
        handler.Process();
    }
}

// Keyboard table: index 0 is keyboard screen 65001 with option record 1 (placement 3, bits 0, 2
// and 5), index 1 is keyboard 65002 without an option record of its own (the project's
// defaults), index 2 has no screen.
class ScreenCommandsTest : public ::testing::Test {
protected:
    ScreenCommandsTest()
        : factory(std::make_shared<GuiTest::ModuleFactory>()),
          root(false, true, false, false, factory, nullptr, nullptr, nullptr, nullptr),
          requester(nullptr, 0, 0, 10, 10),
          target(nullptr, 0, 0, 10, 10)
    {
        // The table is read from a plain path of the test's folder.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        // The command handler is shared by all tests of the process, so leftovers of an earlier
        // test are removed before this one posts.
        CGUICommandHandler::GetInstance().Clear();
        // These defaults differ from the option record of keyboard 65001, so a test can see which
        // of the two sources was used.
        root.SetKeyboardDefaultPlacement(7);
        root.SetKeyboardDefaultOption1(1);
        const std::vector<uint8_t> bytes = {
            0x00, 0, 0, 0, 0x25, 3, 0, 0,            // option records 0 and 1
            0xE9, 0xFD, 1, 0, 0xEA, 0xFD, 9, 0,      // keyboards 65001 (options 1), 65002 (options 9: none)
            0xFF, 0xFF, 0, 0,                        // no screen
        };
        const auto path = dir / "keyboards.bin";
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before it is opened for reading.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path.string()));
        // The numbers follow from the bytes above: two option records from offset 0 take 2 * 4 = 8
        // bytes, so the three keyboard entries begin at offset 8 and end at 8 + 3 * 4 = 20.
        EXPECT_TRUE(root.GetKeyboardTable().Read(stream, 0, 2, 8, 3));
    }
    ~ScreenCommandsTest() override
    {
        // A waiting command was made with the fixture's screens and table, so it must be gone
        // before those members are destroyed.
        CGUICommandHandler::GetInstance().Clear();
        // The device root is a process-wide setting; the override made by the constructor is taken
        // back for the tests that follow.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    // Posts and runs in one go, for tests where nothing changes in between. A test that needs a
    // change while the command waits posts it itself.
    void OpenKeyboard(const KeyboardCommandRequest& request)
    {
        PostGuiCommand(new OpenKeyboardCommand(screens, root.GetKeyboardTable(), request));
        RunPostedCommands();
    }

    TestSupport::TempDir dir;
    std::shared_ptr<GuiTest::ModuleFactory> factory;
    ProjectRoot root;
    GuiTest::RecordingScreens screens;
    CGUICompositeObject requester;
    CGUICompositeObject target;
};

TEST_F(ScreenCommandsTest, AKeyboardOpensFromTheTableOrByItsScreenIdWithTheProjectsDefaults)
{
    struct Case {
        const char* name;
        uint16_t number;
        bool useTable;
        std::vector<std::string> calls;
        // Empty in two situations: no keyboard opens, or it opens without options being passed,
        // which the call text then shows as "with defaults".
        std::optional<GuiKeyboardOptions> options;
    };
    const Case cases[] = {
        {"a table entry with its own options", 0, true, {"keyboard 65001"},
         GuiKeyboardOptions{3, true, true, false, false, true}},
        {"a table entry without options takes the project's", 1, true, {"keyboard 65002"},
         GuiKeyboardOptions{7, false, false, true, false, false}},
        {"a table entry without a screen", 2, true, {}, std::nullopt},
        {"an index beyond the table", 40, true, {}, std::nullopt},
        {"a keyboard screen given directly", 65200, false, {"keyboard 65200 with defaults"}, std::nullopt},
        {"no keyboard", 0xFFFF, false, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder belongs to the fixture and is shared by all cases, so its lists are emptied
        // or they would carry over.
        screens.calls.clear();
        screens.keyboards.clear();
        OpenKeyboard({&target, nullptr, nullptr, c.number, c.useTable});
        EXPECT_EQ(screens.calls, c.calls);
        // A case that opens nothing is fully checked by its empty call list; there is no keyboard
        // entry to look at.
        if (!c.calls.empty()) {
            ASSERT_EQ(screens.keyboards.size(), 1u);
            EXPECT_EQ(screens.keyboards[0].options, c.options);
            EXPECT_EQ(screens.keyboards[0].target, &target);
        }
    }
}

TEST_F(ScreenCommandsTest, TheRequesterIsHandedOnOnlyWhileItIsInsideTheShownScreens)
{
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "gone since the command was posted");
        screens.keyboards.clear();
        // The request names the requester in both rounds. What differs is whether the screens
        // still contain it when the command runs.
        screens.insideObject = inside ? &requester : nullptr;
        OpenKeyboard({&target, &requester, nullptr, 0, true});
        // Both ways of opening are tried, by table index and by screen id, as each has to make the
        // check of the requester.
        OpenKeyboard({&target, &requester, nullptr, 65200, false});
        ASSERT_EQ(screens.keyboards.size(), 2u);
        for (const auto& opening : screens.keyboards) {
            EXPECT_EQ(opening.requester, inside ? &requester : nullptr);
        }
    }
}

// An opener that goes while its keyboard command waits takes its value and completion with it.
TEST_F(ScreenCommandsTest, AnOwnedOpeningOpensWithItsCompletionOnlyWhileItsOwnerLives)
{
    struct Opener final : KeyboardCompletion {
        void Accepted() override {}
        void Cancelled() override {}
    } opener;
    for (const bool alive : {true, false}) {
        SCOPED_TRACE(alive ? "owner alive" : "owner gone since the command was posted");
        screens.keyboards.clear();
        // The test holds the one strong reference, so resetting it below ends the owner's life
        // although the request was given it too.
        auto owner = std::make_shared<const int>(0);
        KeyboardCommandRequest request{&target, nullptr, nullptr, 65200, false};
        request.completion = &opener;
        request.owner = owner;
        // Tells a request whose owner has gone from one that never had an owner. The requests of
        // the other tests set no owner and still open their keyboards.
        request.hasOwner = true;
        PostGuiCommand(new OpenKeyboardCommand(screens, root.GetKeyboardTable(), request));
        // The owner goes after the posting and before the run: the check has to be made when the
        // command runs, since at posting time the owner was still alive.
        if (!alive) {
            owner.reset();
        }
        RunPostedCommands();
        ASSERT_EQ(screens.keyboards.size(), alive ? 1u : 0u);
        if (alive) {
            EXPECT_EQ(screens.keyboards[0].completion, &opener);
        }
    }
}

TEST_F(ScreenCommandsTest, TheLayoutAndHelpCommandsIgnoreTheNoScreenId)
{
    PostGuiCommand(new ScreenIdCommand(screens, 65003));
    // 0xFFFF is the id for no screen. One valid command before it shows that the recorder works,
    // so the missing entries are really due to the id.
    PostGuiCommand(new ScreenIdCommand(screens, 0xFFFF));
    PostGuiCommand(new HelpScreenCommand(screens, GuiHelpEntryRecord{}, 0xFFFF));
    RunPostedCommands();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"layout 65003"});
}

TEST_F(ScreenCommandsTest, TheHelpActionsCommandShowsTheSameEntryAtEveryRun)
{
    GuiHelpEntryRecord entry{};
    // A recognisable value in one place of the record; finding it in both openings shows that the
    // entry arrived unchanged.
    entry[0] = 0x2A;
    // The help action keeps its command; each run posts it again.
    const CGUICommandPtr command(new HelpScreenCommand(screens, entry, 300));
    entry[0] = 0; // the command carries a copy
    // Posted by its shared pointer, so the handler's release after the run leaves the command
    // alive for the second posting.
    HelpScreenCommand::Repost(command);
    RunPostedCommands();
    HelpScreenCommand::Repost(command);
    RunPostedCommands();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"help screen 300", "help screen 300"}));
    ASSERT_EQ(screens.helpEntries.size(), 2u);
    EXPECT_EQ(screens.helpEntries[0], screens.helpEntries[1]);
    // The first check only proves both entries equal; this one proves that they hold the value
    // from before the caller's record was cleared.
    EXPECT_EQ((*screens.helpEntries[0])[0], 0x2A);
}

class RecordingExports : public FileExportTargetAbs {
public:
    // Given the screens' own call list, so exports and animation calls stand in one sequence and
    // their order can be compared.
    explicit RecordingExports(std::vector<std::string>& calls) : m_calls(calls) {}
    void ExportWindowEntries(const KTN::Utility::FileDestination& path, int8_t separator, int32_t day, bool withoutTextFilter,
                             bool severityColumn) override
    {
        // The separator is written as a number, because to_string takes the int8_t as an int: ';'
        // appears as 59 and a tab as 9.
        m_calls.push_back("window entries " + path.Shown() + " sep " + std::to_string(separator) + " day " +
                          std::to_string(day) + (withoutTextFilter ? " unfiltered" : " filtered") +
                          (severityColumn ? " severity" : ""));
    }
    void ExportHistory(bool system, const KTN::Utility::FileDestination& path, int8_t separator, int32_t day,
                       bool severityColumn) override
    {
        m_calls.push_back(std::string(system ? "system" : "alarm") + " history " + path.Shown() + " sep " +
                          std::to_string(separator) + " day " + std::to_string(day) +
                          (severityColumn ? " severity" : ""));
    }

private:
    std::vector<std::string>& m_calls;
};

TEST_F(ScreenCommandsTest, FileExportsRunUnderTheLoadingAnimationWithTheirValuesInOrder)
{
    auto exports = std::make_shared<RecordingExports>(screens.calls);
    // The day is left unset and the expected text says "day 0", so the default of the request is
    // checked as well.
    FileExportRequest window;
    window.withoutTextFilter = true;
    window.path = "/data/alarms.csv";
    window.separator = ';';
    window.severityColumn = true;
    FileExportRequest history;
    history.system = true;
    history.path = "/data/system.txt";
    history.separator = '\t';
    history.day = 19000;
    PostWithLoadingAnimation(screens, new CallbackCommandB(exports, window), 5);
    // Each export is run to its end before the next is posted, so the show, export and hide
    // entries of two exports cannot mix.
    RunPostedCommands();
    PostWithLoadingAnimation(screens, new CallbackCommandC(exports, history), 5);
    RunPostedCommands();
    // Without a target the animation still comes and goes.
    PostWithLoadingAnimation(screens, new CallbackCommandC(nullptr, history), 5);
    RunPostedCommands();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{
                                 "show 5 modal", "window entries /data/alarms.csv sep 59 day 0 unfiltered severity",
                                 "hide 5", "show 5 modal", "system history /data/system.txt sep 9 day 19000",
                                 "hide 5", "show 5 modal", "hide 5"}));
}

} // namespace
