// The recipe manager as the runtime's module factory makes it and the project root attaches it:
// what it does must reach the user action log installed in the process, one recipe's broken
// files must not spoil the next recipe's preparation, the loaded mark must be readable, and with
// the busy indication asked for the button that started a transfer is released after it and the
// indication is drawn while a slow PLC keeps the transfer waiting.

#include "tests/recipes/RecipeFixture.h"
#include "tests/rendering/RenderTestSupport.h"

#include "factory/FactoryVRN.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIObject.h"
#include "shell/AppStateStore.h"
#include "shell/Configuration.h"
#include "project/ProjectRoot.h"
#include "rendering/LoadingAnimation.h"
#include "shell/ProjectNameTable.h"
#include "tags/UserLoggerAbs.h"
#include "utility/RuntimeOwnFiles.h"

#include <chrono>
#include <thread>

namespace {

using namespace RecipeTest;

class RecordingUserLog final : public UserLoggerAbs {
public:
    RecordingUserLog() { Install(this); }
    ~RecordingUserLog() override { Install(nullptr); }
    bool IsLoggingTagChanges() const override { return false; }
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    void LogLoadRecipeStart(const std::string& text) override { lines.push_back("<Load Recipe Start> " + text); }
    void LogLoadRecipeEnd(const std::string& text) override { lines.push_back("<Load Recipe End> " + text); }
    void LogSaveRecipe(const std::string& text) override { lines.push_back("<Save Recipe> " + text); }
    void LogRenameRecipe(const std::string& from, const std::string& to) override
    {
        lines.push_back("<Rename Recipe> " + from + " " + to);
    }
    void LogProtectRecipe(const std::string& text) override { lines.push_back("<Protect Recipe> " + text); }
    void LogCopyRecipeEntry(const std::string& text) override { lines.push_back("<Copy Recipe Entry> " + text); }
    std::vector<std::string> lines;
};

class RecipeWiring : public RecipeFixture {
protected:
    RecipeWiring()
    {
        root = std::make_unique<ProjectRoot>(false, false, false, false, Factory::VRN::Create(0), nullptr, nullptr,
                                             nullptr, &rtMode);
        root->SetProjectDirectory(dir.Path().string());
        for (const auto& [id, text] : names) {
            root->GetTagNameTable()->Insert(id, text);
        }
    }
    ~RecipeWiring() override { root.reset(); }

    // The root's manager over the definitions, prepared as the project read prepares them.
    Recipes::RecipeManager& Manager(const std::vector<ProjectWriter::RecipeDefinitionRecord>& records)
    {
        ProjectWriter::RecipeSection section;
        for (const auto& record : records) {
            section.Add(record);
        }
        const std::vector<std::uint8_t> bytes = section.Bytes(0);
        auto* manager = dynamic_cast<Recipes::RecipeManager*>(root->GetRecipeManager());
        EXPECT_NE(manager, nullptr);
        manager->ParseDefinitions(bytes.data(), bytes.size(), static_cast<std::uint16_t>(records.size()));
        manager->CheckReference();
        return *manager;
    }

    std::uint32_t rtMode = 0;
    std::unique_ptr<ProjectRoot> root;
};

TEST_F(RecipeWiring, EntryOperationsReachTheUserActionLog)
{
    RecordingUserLog userLog;
    WriteRecipe(BatchReference(), BatchRows());
    Recipes::RecipeManager& manager = Manager({BatchDefinition()});

    ASSERT_TRUE(manager.LoadEntry(0, 0));
    ASSERT_TRUE(manager.SaveAsEntry(0, 1, "Dusk"));
    ASSERT_TRUE(manager.RenameEntry(0, 0, "Dawn"));
    ASSERT_TRUE(manager.ToggleProtection(0, 0));
    manager.CopyEntry(0, 1);
    EXPECT_EQ(userLog.lines, (std::vector<std::string>{"<Load Recipe Start> Morning", "<Load Recipe End> Morning",
                                                   "<Save Recipe> Dusk", "<Rename Recipe> Morning Dawn",
                                                   "<Protect Recipe> Dawn", "<Copy Recipe Entry> Dusk"}));
}

// A load the PLC refused did not happen: the audit trail shows its start and no end, as it shows
// neither for an entry that does not exist.
TEST_F(RecipeWiring, ALoadThatFailedWritesNoEndToTheUserActionLog)
{
    RecordingUserLog userLog;
    WriteRecipe(BatchReference(), BatchRows());
    Recipes::RecipeManager& manager = Manager({BatchDefinition()});

    plc->succeed = false;
    EXPECT_FALSE(manager.LoadEntry(0, 1));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"'Load' recipe function failed"}) << "the failure is reported";
    EXPECT_FALSE(manager.LoadEntry(0, 40));
    EXPECT_EQ(userLog.lines, std::vector<std::string>{"<Load Recipe Start> Evening"});
}

// A UTF-16 unit of the table file that no name may bring: an ASCII or C1 control, a separator,
// a direction mark, the byte-order mark, or a raw byte widened with its sign (U+FF80 to U+FFFF).
bool IsForbiddenNameUnit(unsigned unit)
{
    const bool rowBreak = unit == '\t' || unit == '\r' || unit == '\n';
    return (unit < 0x20 && !rowBreak) || (unit >= 0x7F && unit <= 0x9F) || (unit >= 0x2028 && unit <= 0x202E) ||
           (unit >= 0x2066 && unit <= 0x2069) || unit == 0xFEFF || (unit >= 0xFF80 && unit != 0xFFFD);
}

// Control characters in a name (from a keyboard, a PLC tag or an old table) become blanks in the
// entry list and in the table file, as TAB, CR and LF do; so do the Unicode controls, separators
// and direction marks. Bytes that are not UTF-8 become U+FFFD in both.
TEST_F(RecipeWiring, ControlCharactersInEntryNamesBecomeBlanks)
{
    struct Case {
        const char* what;
        std::string name;
        std::string stored;
    };
    const std::string R = "\xEF\xBF\xBD";
    const Case cases[] = {{"NUL", std::string("Nu\0l", 4), "Nu l"},
                          {"0x01 and 0x1F", "A\x01" "B\x1F" "C", "A B C"},
                          {"DEL", "De\x7Fl", "De l"},
                          {"TAB, CR and LF", "T\tR\rL\n", "T R L "},
                          {"an umlaut stays", "K\xC3\xA4se\x02", "K\xC3\xA4se "},
                          {"a stray byte", "Ba\xFF" "d", "Ba" + R + "d"},
                          {"a Latin-1 byte", "Caf\xE9", "Caf" + R},
                          {"a cut sequence and an over-long one", "X\xE2\x82" "Y\xC0\xAF", "X" + R + "Y" + R + R},
                          {"C1 controls", "C\xC2\x80" "1\xC2\x85" "x\xC2\x9F", "C 1 x "},
                          {"a no-break space stays", "N\xC2\xA0" "B", "N\xC2\xA0" "B"},
                          {"line and paragraph separators", "L\xE2\x80\xA8P\xE2\x80\xA9", "L P "},
                          {"embedding and override marks", "Bi\xE2\x80\xAA" "d\xE2\x80\xAE" "i", "Bi d i"},
                          {"isolates", "I\xE2\x81\xA6s\xE2\x81\xA9o", "I s o"},
                          {"byte-order mark", "Bo\xEF\xBB\xBFm", "Bo m"}};
    WriteRecipe(BatchReference(), BatchRows());
    Recipes::RecipeManager& manager = Manager({BatchDefinition()});
    Recipes::Recipe* recipe = manager.AcquireRecipe(0);
    ASSERT_NE(recipe, nullptr);
    std::uint16_t entry = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(manager.SaveAsEntry(0, entry, c.name));
        EXPECT_EQ(recipe->GetEntryName(entry), c.stored);
        const std::string bytes = ReadBytes(dir / "data" / "Batch.tab");
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
            ASSERT_FALSE(IsForbiddenNameUnit(unit)) << "code unit " << std::hex << unit << " at byte " << std::dec << i;
        }
        entry = static_cast<std::uint16_t>((entry + 1) % 2);
    }
    ASSERT_TRUE(manager.RenameEntry(0, 0, std::string("Re\0name", 7)));
    EXPECT_EQ(recipe->GetEntryName(0), "Re name");
    EXPECT_FALSE(manager.RenameEntry(0, 1, "\x01\x02")) << "a name of control characters alone is empty";
    manager.ReleaseRecipe(0);

    // A table another writer left with control characters and an override mark in a name.
    WriteRecipe(BatchReference(), {{false, std::string("Old\x01\xE2\x80\xAE" "x"), {"1", "1.0000000e+00", "x"}}});
    recipe = manager.AcquireRecipe(0);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->GetEntryName(0), "Old  x");
    manager.ReleaseRecipe(0);
}

TEST_F(RecipeWiring, ARecipeWithoutItsTableSpoilsNoOtherRecipe)
{
    // "Alpha" is prepared first and has no table anywhere; "Batch" is sound.
    ProjectWriter::RecipeReference alpha = BatchReference();
    alpha.name = "Alpha";
    WriteRecipe(alpha, BatchRows());
    std::filesystem::remove(dir / "data" / "Alpha.tab");
    WriteRecipe(BatchReference(), BatchRows());
    root->GetTagNameTable()->Insert(102, "Alpha");
    ProjectWriter::RecipeDefinitionRecord first = BatchDefinition();
    first.number = 4;
    first.nameTextId = 102;

    Recipes::RecipeManager& manager = Manager({first, BatchDefinition()});

    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("Alpha.tab"), std::string::npos) << texts[0];
    EXPECT_TRUE(manager.LoadEntry(1, 1));
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 20);
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(RecipeWiring, TheLoadedMarkIsTakenOnceAfterEachLoad)
{
    WriteRecipe(BatchReference(), BatchRows());
    RecipeManagerAbs& manager = Manager({BatchDefinition()});

    EXPECT_FALSE(manager.TakeLoadedFlag(0));
    ASSERT_TRUE(manager.LoadEntry(0, 0));
    ASSERT_TRUE(manager.LoadEntry(0, 1));
    EXPECT_TRUE(manager.TakeLoadedFlag(0)) << "two loads before the read count as one";
    EXPECT_FALSE(manager.TakeLoadedFlag(0));
    EXPECT_FALSE(manager.TakeLoadedFlag(7)) << "no such recipe";
    plc->succeed = false;
    EXPECT_FALSE(manager.LoadEntry(0, 0));
    EXPECT_FALSE(manager.TakeLoadedFlag(0)) << "a load the PLC refused";
}

TEST_F(RecipeWiring, AnEntryTakesANameAndAnotherEntrysProtection)
{
    WriteRecipe(BatchReference(), BatchRows()); // entry 2 "Locked" is protected, 0 and 1 are not
    Recipes::RecipeManager& manager = Manager({BatchDefinition()});
    Recipes::Recipe* recipe = manager.AcquireRecipe(0);
    ASSERT_NE(recipe, nullptr);
    struct Step {
        std::uint16_t from;
        std::uint16_t to;
        const char* name;
        bool isProtected;
    };
    for (const Step& step : {Step{2, 0, "Guarded", true}, Step{1, 0, "Open", false}, Step{2, 1, "Evening", true}}) {
        SCOPED_TRACE(step.name);
        manager.SetEntryNameAndProtection(0, step.from, step.to, step.name);
        EXPECT_EQ(recipe->GetEntryName(step.to), step.name);
        EXPECT_EQ(recipe->IsEntryProtected(step.to), step.isProtected);
    }
    EXPECT_TRUE(recipe->IsEntryProtected(2)) << "the source keeps its protection";
    manager.ReleaseRecipe(0);
}

// The data folder is a link leading out of the project (an absolute or a relative one), as a
// panel that keeps its data on another volume has it: the recipe's files are the runtime's own,
// beneath the data folder it opened wherever that lies, saved and loaded there.
TEST_F(RecipeWiring, ARecipeIsSavedAndLoadedThroughADataFolderThatLeadsOut)
{
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "a relative link" : "an absolute link");
        const TestSupport::TempDir elsewhere;
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directory_symlink(
            relative ? std::filesystem::relative(elsewhere.Path(), dir.Path()) : elsewhere.Path(), dir / "data");
        WriteRecipe(BatchReference(), BatchRows());
        Recipes::RecipeManager& manager = Manager({BatchDefinition()});

        ASSERT_TRUE(manager.LoadEntry(0, 0));
        ASSERT_TRUE(manager.SaveAsEntry(0, 1, "Outside"));
        ASSERT_TRUE(manager.LoadEntry(0, 2));
        EXPECT_EQ(Tag(kSpeed).AsInt32(), 30);
        ASSERT_TRUE(manager.LoadEntry(0, 1));
        EXPECT_EQ(Tag(kSpeed).AsInt32(), 10) << "the saved entry is loaded";
        const std::string table = ReadBytes(elsewhere / "Batch.tab");
        EXPECT_NE(table.find(std::string("O\0u\0t\0s\0i\0d\0e\0", 14)), std::string::npos);
        EXPECT_TRUE(messages.Texts().empty()) << testing::PrintToString(messages.Texts());
    }
}

// Every save replaces the table and registers the recipe's files again: the runtime's own files
// stay the same few places.
TEST_F(RecipeWiring, TheRuntimesOwnFilesStayAsManyOverAThousandSaves)
{
    WriteRecipe(BatchReference(), BatchRows());
    Recipes::RecipeManager& manager = Manager({BatchDefinition()});
    const KTN::Utility::RuntimeOwnFiles* own = KTN::Utility::RuntimeOwnFilesSlot::Installed();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(manager.SaveEntry(0, 0));
    const std::size_t places = own->Count();
    for (int save = 0; save < 1000; ++save) {
        ASSERT_TRUE(manager.SaveEntry(0, static_cast<std::uint16_t>(save % 2))) << save;
    }
    EXPECT_EQ(own->Count(), places);
}

class MemoryAppState final : public AppStateStore {
protected:
    bool Write() override { return true; }
};

class BusyRecipeWiring : public RecipeWiring {
protected:
    // "General.ShowProgressAnimationAtRecipe" as the project's settings give it.
    void ShowBusyIndication(bool busy)
    {
        std::filesystem::create_directories(dir / "appl");
        std::ofstream(dir / "appl" / "vrn.ini", std::ios::trunc)
            << "[General]\nShowProgressAnimationAtRecipe=" << (busy ? 1 : 0) << "\n";
        ConfigurationSource source;
        source.projectDirectory = dir.Path().string() + "/";
        auto settings = std::make_shared<Configuration>(source, std::make_unique<MemoryAppState>());
        ASSERT_TRUE(settings->ReadSettingsFile());
        root->SetConfiguration(settings);
    }
};

TEST_F(BusyRecipeWiring, WithTheBusyIndicationATransferReleasesThePressedButton)
{
    WriteRecipe(BatchReference(), BatchRows());
    for (const bool busy : {false, true}) {
        ShowBusyIndication(busy);
        RecipeManagerAbs& manager = Manager({BatchDefinition()});
        CGUIObject button(nullptr, 0, 0, 10, 10);
        CGUIEventHandler::GetInstance().SetPressedObject(&button);
        ASSERT_TRUE(manager.LoadEntry(0, 1));
        EXPECT_EQ(CGUIEventHandler::GetInstance().GetPressedObject() == nullptr, busy) << busy;
        CGUIEventHandler::GetInstance().ClearPressedObject();
    }
}

// A slow PLC: with the busy indication asked for, the box reaches the window while the GUI thread
// waits for the transfer (no pass of the GUI loop runs meanwhile), and the PLC part runs on a
// thread of its own; without it the transfer stays on the calling thread and nothing is drawn.
TEST_F(BusyRecipeWiring, ASlowTransferKeepsTheBusyBoxOnTheWindow)
{
    RenderTest::World world(800, 480);
    Rnd::LoadingAnimation box(800, 480);
    Rnd::LoadingAnimation* const previous = Rnd::LoadingAnimation::Slot::Install(&box);
    world.gfx->refresh.SetOverlay(&box);
    WriteRecipe(BatchReference(), BatchRows());
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<std::thread::id> writers;
    plc->whileWriting = [&writers] {
        writers.push_back(std::this_thread::get_id());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    const auto boxCorner = [&world] { return world.window.PresentedPixel(360, 230); };

    ShowBusyIndication(false);
    ASSERT_TRUE(Manager({BatchDefinition()}).LoadEntry(0, 1));
    EXPECT_NE(boxCorner(), Rnd::LoadingAnimWindow::kFrameColour);

    ShowBusyIndication(true);
    RecipeManagerAbs& manager = Manager({BatchDefinition()});
    ASSERT_TRUE(manager.LoadEntry(0, 0));
    EXPECT_EQ(boxCorner(), Rnd::LoadingAnimWindow::kFrameColour);
    EXPECT_EQ(Tag(kSpeed).AsInt32(), 10) << "the values still reach the tags";
    ASSERT_EQ(writers.size(), 2u);
    EXPECT_EQ(writers[0], gui);
    EXPECT_NE(writers[1], gui);

    world.gfx->refresh.SetOverlay(nullptr);
    Rnd::LoadingAnimation::Slot::Remove(&box, previous);
}

} // namespace
