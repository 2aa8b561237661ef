// 0x0E00 to 0x0E0C on the parameter list named by its object id: scrolling, sorting, the filter
// and the CSV export with its file names, its refusals and its messages.

#include "controls/lists/ParameterList.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/os/DeviceConfig.h"
#include "communication/CommunicationDirectory.h"
#include "specialfunctions/ParameterListFunctions.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/gui/GuiTestFactory.h"
#include "utility/OperatorFileName.h"
#include "utility/StringUtilities.h"
#include "utility/RuntimeOwnFiles.h"
#include "project/ProjectRoot.h"

#include "tests/fixtures/RunnerTextsFake.h"
#include "tests/platform/lq/LqTestSupport.h"
#include "tags/StringTagValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Positions and sizes handed to the controls are whole pixels times 65536, so 300 pixels become
// 19660800. In an int32_t this works up to 32767 pixels.
constexpr int32_t kPfPx = 0x10000;

using PfTexts = TestSupport::RunnerTextsFake;

// Knows a list under object id 7 only; the tests use 8 and 9 as ids without a list. The pointer is
// read at each call, so a function object built earlier also sees a list that was created or
// replaced later.
class OneParameterList final : public SF::ScreenOperationsNull {
public:
    ParameterList* FindParameterList(std::uint32_t objectId) override { return objectId == 7 ? list : nullptr; }
    // Not owned here: the fixture's destructor deletes it, and a test that builds a second list
    // has to delete the first one itself.
    ParameterList* list = nullptr;
};

// Runs the functions directly on one model with four rows, without the registry of functions. The
// constructor fills the model and the texts, MakeList puts a list with the wanted columns on it,
// Run or Save makes the call, and Ids, Read and the recorded messages show the result.
class ParameterListFunctionsTest : public testing::Test {
protected:
    // Fills the model with rows whose ids fall while their values rise: 40 is Speed with -1, 30
    // the formula with 0, 20 the level with 1, and 10 Temperature with 2. Sorting by id therefore
    // never agrees with the order in which the rows were added.
    ParameterListFunctionsTest()
    {
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the name, so the destructor has to remove the folder.
        folder = std::filesystem::temp_directory_path() / ("plf-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data");
        // The configuration is shared by the whole process. An empty path is a value that is set,
        // unlike the std::nullopt that the destructor puts back.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        // Starts from a new registry, so that values left by an earlier test in this process are
        // not found here.
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 10);
        // Tag 5 holds a number; the refusal test names it where a string tag is needed.
        TagRegistry::Instance().SetValue(5, TagRegistry::ValueWord::Owned(MakeNumericValueS32(7)));
        // The second text starts with an equals sign and contains quotes, the third contains the
        // column separator. These are the cases the CSV writer has to treat specially.
        const char* descriptions[] = {"Speed", "=HYPERLINK(\"x\")", "Level; high", "Temperature"};
        for (uint32_t i = 0; i < 4; ++i) {
            ParameterDefinition definition;
            definition.parameterId = 40 - 10 * i;
            definition.descriptionTextId = 100 + i;
            definition.parameterKey = 1;
            // The cast comes before the subtraction: for the first row an unsigned 0 - 1 would
            // wrap to 4294967295 instead of giving -1.
            definition.value = std::make_unique<DisplayableValue>(MakeNumericValueS32(static_cast<int32_t>(i) - 1), false, 0);
            model.GetDefinitions().push_back(std::move(definition));
            // The key has to equal the descriptionTextId set above, since this is where the
            // description of the row is looked up.
            texts.texts[static_cast<int32_t>(100 + i)] = descriptions[i];
        }
    }
    // The list goes first, while the container and the model it was built on still exist; members
    // are destroyed only after this body. A test that made no list deletes a null pointer, which
    // does nothing.
    ~ParameterListFunctionsTest() override
    {
        delete screens.list;
        TagRegistry::DestroyInstance();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        std::filesystem::remove_all(folder);
    }

    // The options decide the exported columns: 0x0E gives id, description and value, 0x08 the
    // value alone, and 0x01 none of them. The old pointer is overwritten without being deleted, so
    // a second call needs the first list deleted before it.
    void MakeList(uint8_t options)
    {
        ParameterListRecord record;
        record.options = options;
        record.rowHeight = 20;
        // All four definitions carry key 1, so the list shows all of them.
        record.parameterKeys = {1};
        screens.list = new ParameterList(&container, nullptr, CGUIRect(0, 0, 300 * kPfPx, 50 * kPfPx), 7, 0,
                                         ControlDefaults{}, record, model, ParameterList::Services{});
    }

    // Puts a call together by hand and passes it to the function object. The second argument is
    // the text if there is one and the number otherwise, so an empty text cannot be passed as a
    // text.
    template <class Function>
    std::int32_t Run(const Function& function, std::uint16_t id, std::uint32_t objectId, const std::string& text = {},
                     std::int16_t parameter = -1, std::uint32_t second = 0)
    {
        const SF::Argument first = SF::Argument::FromValue(SF::Argument::KindWord, objectId);
        const SF::Argument two = text.empty() ? SF::Argument::FromValue(SF::Argument::KindWord, second)
                                              : SF::Argument::FromText(0, text);
        // The call holds a pointer to this local object, which is valid only until Run returns.
        SF::Completion completion;
        const SF::Call call{id, first, two, nullptr, parameter, 0, &completion};
        return function(call);
    }
    std::int32_t Save(const std::string& name)
    {
        return Run(SF::ParameterListSaveToCsv(&screens, nullptr, (folder / "data").string()), 0x0E0A, 7, name);
    }
    // Reads in binary mode, so line ends are compared byte for byte. A file that is missing reads
    // as an empty string.
    std::string Read(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Takes the ids in the order in which the model shows the rows of list 7, so it reflects
    // sorting.
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (std::size_t i = 0; i < model.GetRowCount(7); ++i) {
            ids.push_back(model.GetRowDefinition(7, i)->parameterId);
        }
        return ids;
    }

    std::filesystem::path folder;
    PfTexts texts;
    ParameterListModel model;
    OneParameterList screens;
    TestSupport::MessageRecorder messages;
    CGUICompositeObject container{nullptr, 0, 0, 400 * kPfPx, 300 * kPfPx};
};

TEST_F(ParameterListFunctionsTest, ScrollAndSortActOnTheNamedList)
{
    MakeList(0x0E | 0x20);
    // The definitions were added from 40 down to 10; building the list has already put them in
    // ascending order.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{10, 20, 30, 40}));
    // 0x0E05 goes to the last of the four rows, index 3, and 0x0E00 then goes one row up to index
    // 2.
    EXPECT_EQ(Run(SF::ParameterListScroll(&screens), 0x0E05, 7), 1);
    EXPECT_EQ(screens.list->Core().Selected(), 3);
    EXPECT_EQ(Run(SF::ParameterListScroll(&screens), 0x0E00, 7), 1);
    EXPECT_EQ(screens.list->Core().Selected(), 2);
    EXPECT_EQ(Run(SF::ParameterListScroll(&screens), 0x0E00, 8), 0) << "no such list";

    const SF::ParameterListSort sort(&screens);
    EXPECT_EQ(Run(sort, 0x0E09, 7, {}, -1), 1);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{40, 30, 20, 10}));
    EXPECT_EQ(Run(sort, 0x0E08, 7), 1);
    // Compared by first byte, Temperature (0x54) comes before Speed (0x53), Level (0x4C) and the
    // equals sign (0x3D), which gives the ids 10, 40, 20, 30.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{10, 40, 20, 30})) << "descending by text, bytewise";
    EXPECT_EQ(Run(sort, 0x0E07, 8), 1) << "a missing list changes nothing and answers 1";
}

TEST_F(ParameterListFunctionsTest, FilterTogglesAndAMissingListIsReported)
{
    MakeList(0x0E | 0x20);
    const SF::ParameterListToggleFilter filter(&screens);
    // The wanted state travels in the call's parameter: 1 switches the filter on whatever it was
    // before, while -1 turns the active filter off below.
    EXPECT_EQ(Run(filter, 0x0E0C, 7, {}, 1), 1);
    EXPECT_TRUE(model.IsFilterActive(7));
    EXPECT_EQ(Run(filter, 0x0E0C, 7, {}, 1), 1);
    EXPECT_TRUE(model.IsFilterActive(7)) << "1 twice leaves it on";
    EXPECT_EQ(Run(filter, 0x0E0C, 7, {}, -1), 1);
    EXPECT_FALSE(model.IsFilterActive(7));
    EXPECT_EQ(Run(filter, 0x0E0C, 9), 0);
    // The comparison covers the whole record, so it also shows that the three successful calls
    // posted nothing.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"<Invalid control id>"}));
}

TEST_F(ParameterListFunctionsTest, SaveWritesTheGoldenFileBelowTheDataFolder)
{
    MakeList(0x0E | 0x20);
    EXPECT_EQ(Save("report"), 1);
    // A text with a semicolon or quotes is put in quotes and its own quotes are doubled. The
    // leading equals sign gets an apostrophe in front so that a spreadsheet takes the cell as
    // text, while the number -1 stays as it is.
    EXPECT_EQ(Read(folder / "data" / "report.csv"), "ID;Description;Value\n"
                                                   "10;Temperature;2\n"
                                                   "20;\"Level; high\";1\n"
                                                   "30;\"'=HYPERLINK(\"\"x\"\")\";0\n"
                                                   "40;Speed;-1\n");
    EXPECT_EQ(Save("X.CSV"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "X.CSV")) << "no second extension";
    // The step into sub and back cancels out, and the separator, blank and dot at the end are
    // dropped, which leaves again plus the added extension.
    EXPECT_EQ(Save("sub/../again. /"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "again.csv"));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ParameterListFunctionsTest, SaveRefusesBadNamesAndHiddenColumns)
{
    MakeList(0x08 | 0x20); // only the value
    EXPECT_EQ(Save("values"), 1);
    EXPECT_EQ(Read(folder / "data" / "values.csv"), "Value\n2\n1\n0\n-1\n");
    const std::string invalid = "Can't create or write to file '<Invalid file name or path>' !";
    // The second and third names end up beside the data folder: a/../../b goes one down and two
    // up. The first and last leave no usable file name at all.
    for (const char* name : {"..//", "../outside", "a/../../b", " . "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Save(name), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "outside.csv"));
    // Exactly four messages: one for each refused name and none for the export that worked.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(4, invalid));
    EXPECT_EQ(Run(SF::ParameterListSaveToCsv(&screens, nullptr, "x"), 0x0E0B, 7, {}, -1, 5), 0)
        << "tag 5 is no string tag";
    // The same name works while the value column is shown, so the refusal after the rebuild can
    // only come from the hidden columns.
    EXPECT_EQ(Save("report"), 1);
    delete screens.list;
    screens.list = nullptr;
    MakeList(0x01 | 0x20);
    EXPECT_EQ(Save("report"), 0);
    EXPECT_EQ(messages.Texts().back(), "<All the columns are hidden>");
    EXPECT_EQ(Run(SF::ParameterListSaveToCsv(&screens, nullptr, "x"), 0x0E0A, 8, "report"), 0);
    EXPECT_EQ(messages.Texts().back(), "<Invalid control id>");
}

// The project's own folder and a boot device that may not be written are refused however the
// path reaches them; the data folder next to them is not.
TEST_F(ParameterListFunctionsTest, SaveRefusesTheProjectFilesAndTheBootDevice)
{
    MakeList(0x0E | 0x20);
    // Declared before the root, which is given its address, so that it also outlives it.
    uint32_t rtMode = 0;
    ProjectRoot root(false, false, false, false, std::make_shared<GuiTest::ModuleFactory>(), nullptr, nullptr, nullptr,
                     &rtMode);
    std::filesystem::create_directories(folder / "Project" / "appl");
    root.SetProjectDirectory((folder / "Project").string());
    // The project's folder of its own, known as the running runtime knows it.
    KTN::Utility::RuntimeOwnFiles own;
    // The slot is given the address of a local object, hence the matching Remove once the cases
    // have run.
    KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    own.AddFolder(folder / "Project" / "appl");
    // The prefix is handed over in lower case, with backslashes and a separator at the end, while
    // the cases below spell the same folder with slashes. The separator keeps a sibling such as
    // flash2 from matching the prefix.
    std::string boot = (folder / "flash").string() + "/";
    std::replace(boot.begin(), boot.end(), '/', '\\');
    root.SetBootDevicePrefix(KTN::Utility::StringToLower(boot));
    const SF::ParameterListSaveToCsv save(&screens, &root, (folder / "data").string());
    const std::string base = folder.string();
    struct Case {
        std::string name;
        bool written;
    };
    // The refused names reach a protected folder by its plain path, in other letter case, through
    // a step up, or relative to the data folder. Project/params is written, which shows that only
    // appl is closed and not the project folder around it.
    const Case cases[] = {
        {base + "/Project/appl/params", false},
        {base + "/project/APPL/params", false},
        {base + "/Project/data/../appl/params", false},
        {base + "/flash/params", false},
        {base + "/data/../flash/params", false},
        {"../flash/params", false},
        {base + "/Project/params", true},
        {"params", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = messages.Texts().size();
        EXPECT_EQ(Run(save, 0x0E0A, 7, c.name), c.written ? 1 : 0);
        const std::vector<std::string> posted = messages.Texts();
        // A refusal adds one message and a success none. The check must stop the test on failure,
        // since back() below needs an element.
        ASSERT_EQ(posted.size(), before + (c.written ? 0 : 1));
        if (!c.written) {
            // A search that may only match at position 0 is a test for the beginning; the name
            // that follows differs between the cases.
            EXPECT_EQ(posted.back().rfind("Can't create or write to file '", 0), 0u) << posted.back();
        }
    }
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&own);
    EXPECT_TRUE(std::filesystem::is_empty(folder / "Project" / "appl"));
    // The folder was never created, so this also shows that a refused export does not make the
    // folders of its path.
    EXPECT_FALSE(std::filesystem::exists(folder / "flash"));
}

// Forks a child that exports the same rows over the finished file without pause, while the parent
// keeps reading it. Old and new content are equal, so any difference would be a file seen half
// written; the export has to replace the file in one step.
TEST_F(ParameterListFunctionsTest, AKillDuringExportsLeavesAWholeFile)
{
    MakeList(0x0E | 0x20);
    const std::filesystem::path path = folder / "data" / "params.csv";
    ASSERT_EQ(Save("params"), 1);
    const std::string whole = Read(path);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        // The child must not leave this loop, or it would go on running the tests as a second
        // process. Only the signal ends it.
        if (child == 0) {
            for (;;) {
                model.ExportCsv(7, path.string(), {});
            }
        }
        // Let the child run into the middle of some write, whichever it is.
        for (int i = 0; i < 20 * (round + 1); ++i) {
            // Round 0 reads 20 times and round 4 reads 100 times, so the kill falls at different
            // moments of the child's work.
            ASSERT_EQ(Read(path), whole);
        }
        ::kill(child, SIGKILL);
        // Sending the signal does not wait for its effect. Waiting for the child makes sure that
        // nothing writes any more when the file is read for the last time.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(Read(path), whole);
    }
}

// A folder of a placed name swapped for a link that leads out before the file is written: the
// export writes nothing there and hands on the code that refused it, so that the message names an
// invalid name rather than the path.
TEST_F(ParameterListFunctionsTest, AnExportRefusedOnItsWayOutHandsOnItsErrorCode)
{
    MakeList(0x0E | 0x20);
    std::filesystem::create_directories(folder / "data" / "sub");
    const std::optional<KTN::Utility::PlacedFile> path =
        SF::ParameterListSaveToCsv(&screens, nullptr, (folder / "data").string()).ResolvePath("sub/params");
    ASSERT_TRUE(path);
    const std::filesystem::path outside = folder / "outside";
    std::filesystem::create_directories(outside);
    // This works only on an empty folder, so resolving the name must not have created a file in
    // it.
    std::filesystem::remove(folder / "data" / "sub");
    std::filesystem::create_directory_symlink(outside, folder / "data" / "sub");
    std::uint32_t failure = 0;
    EXPECT_FALSE(model.ExportCsv(7, *path, {}, &failure));
    // Linux reports a path that leaves its starting folder as EXDEV and a link that may not be
    // followed as ELOOP; either may refuse the write.
    EXPECT_TRUE(failure == EXDEV || failure == ELOOP) << failure;
    EXPECT_EQ(KTN::Utility::FileNameForMessage(*path, failure), KTN::Utility::InvalidFileNameText);
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

// The file name of 0x0E0B is what the PLC holds when the function runs, not the tag's last
// polled text.
TEST_F(ParameterListFunctionsTest, TheFileNameTagIsReadFromThePlcWhenTheExportRuns)
{
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(0u, manager.CreateCommunication(LqTest::SimProperties(0)));
    lq::CommunicationProxy proxy = manager.GetCommunication(0);
    std::shared_ptr<lq::Sim::Plc> plc = lq::Sim::Plc::Get(0);
    // The tag must still hold the old text when the export starts, so polling is left to the test.
    plc->SetManualPolling(true);
    auto owned = std::make_unique<StringTagValue>(16, DataModel::StrEncoding::Utf8);
    // The reference stays valid after the move below: the registry takes over the pointer, and the
    // object itself stays where it is.
    StringTagValue& name = *owned;
    TagRegistry::Instance().SetValue(6, TagRegistry::ValueWord::Owned(std::move(owned)));
    name.SetFromString("stale");
    name.SetCommIndex(0);
    LqTest::Leaf leaf(name.GetData(), LqTest::SimBag(0, 16));
    ASSERT_TRUE(proxy.RegisterTag(leaf));
    proxy.RegistrationFinished();
    ASSERT_TRUE(LqTest::SwitchOn(proxy, plc));
    CommunicationDirectory::Instance().SetCommunicationCount(1);
    // Changes only the PLC's memory; the tag object is not written here.
    plc->Write("M", 16, {'f', 'r', 'e', 's', 'h', 0});

    MakeList(0x0E | 0x20);
    // The last argument, 6, is the number of the tag that holds the file name.
    EXPECT_EQ(Run(SF::ParameterListSaveToCsv(&screens, nullptr, (folder / "data").string()), 0x0E0B, 7, {}, -1, 6), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "fresh.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "stale.csv"));
    // The directory and the manager belong to the whole process, so both are put back for the
    // tests that follow.
    CommunicationDirectory::Instance().SetCommunicationCount(0);
    lq::Manager::Destroy();
}

} // namespace
