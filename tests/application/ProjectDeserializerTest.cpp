// The project header settings and name tables as the project read hands them to the project
// root, on files written by the project writer.

#include "application/ProjectDeserializer.h"

#include "platform/hwservices/FakeDevice.h"
#include "platform/os/DeviceConfig.h"
#include "services/PanelService.h"
#include "shell/ProjectHeaderLayout.h"
#include "project/ProjectRoot.h"
#include "factory/FactoryVRN.h"
#include "shell/ProjectNameTable.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/TagDefinitionWriter.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/MessageBox.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty text, so a missing file shows up as a failed search
// in the caller.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test first changes the project in memory, then calls Open(), which writes it to disk and
// builds the stream, header, root and reader for it. Changes made after Open() do not reach the
// reader until Open() is called again.
class ProjectDeserializerTest : public testing::Test {
protected:
    // Host paths of the temporary folder are used as they are.
    ProjectDeserializerTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    // The device configuration is shared by all tests of the process, so the root set above is
    // taken back. No value differs from the empty path, which is itself a setting.
    ~ProjectDeserializerTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes the project (its file replaced by `damaged` when given), opens it and makes a root
    // for it.
    void Open(const std::vector<uint8_t>* damaged = nullptr)
    {
        // The whole folder is written even for a damaged project; only the project file is then
        // overwritten, so its companions stay intact.
        project.Write(dir.Path());
        if (damaged) {
            ProjectWriter::WriteFileBytes(project.ProjectFilePath(dir.Path()), *damaged);
        }
        // Some tests call Open() once per case, when the stream still holds the file of the case
        // before.
        stream.Close();
        ASSERT_TRUE(stream.Open(project.ProjectFilePath(dir.Path()).string()));
        // The section header lies at the very start of the file, and the offsets the tests use
        // count from there.
        ASSERT_TRUE(stream.ReadAt(header.Data(), ProjectSectionHeader::kSize, 0));
        factory = Factory::VRN::Create(0);
        root = std::make_unique<ProjectRoot>(false, false, false, false, factory, nullptr, nullptr, nullptr, &rtMode);
        root->SetProjectDirectory(dir.Path().string());
        reader = std::make_unique<ProjectDeserializer>(*root, stream, header, *factory,
                                                       factory->CreateDeserializationFactory(),
                                                       factory->CreateTagFactory());
    }

    // Members are destroyed from the bottom up: the reader goes before the root it was given, the
    // root before the factory and before rtMode, whose address it received, and the temporary
    // folder last, after the stream into it.
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project{"Line1"};
    ProjectStream stream;
    ProjectSectionHeader header;
    uint32_t rtMode = 0;
    std::shared_ptr<Factory::VRN> factory;
    std::unique_ptr<ProjectRoot> root;
    std::unique_ptr<ProjectDeserializer> reader;
};

} // namespace

TEST_F(ProjectDeserializerTest, FirstGroupReadsNamesDataFolderAndConfiguration)
{
    // Three kinds of id are told apart below: 7 has a text, 8 is present with an empty one, and 99
    // was never set. The empty text has length 0, whereas the unknown id gives a null pointer.
    project.TagNames().Set(7, "Speed");
    project.TagNames().Set(8, "");
    project.SetStoredName("My.Line.One.vpj");
    project.SetDataDirectory("store/data");
    Open();
    ASSERT_TRUE(reader->ReadFirstSectionGroup());
    EXPECT_EQ(root->GetTagName(7), "Speed");
    EXPECT_EQ(root->GetTagNameTable()->Find(8), "");
    EXPECT_EQ(root->GetTagNameTable()->GetText(8).second, 0u);
    EXPECT_EQ(root->GetTagNameTable()->GetText(99).first, nullptr);
    // The name comes from the project file, not from the "Line1" the fixture gave the writer.
    EXPECT_EQ(root->GetProjectFileName(), "My.Line.One.vpj");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "store" / "data"));
    ASSERT_NE(root->GetConfiguration(), nullptr);
    EXPECT_TRUE(root->IsStateReset());
    // The configuration name is everything before the last dot, in lower case.
    EXPECT_NE(ReadText(dir / "store" / "data" / "AppState").find("Name=my.line.one\n"), std::string::npos);
}

// Taken literally, "../outside" would be a sibling of the temporary folder, which is why the
// parent folder is searched for it.
TEST_F(ProjectDeserializerTest, DataFolderThatLeavesTheProjectIsRefused)
{
    project.SetDataDirectory("../outside");
    Open();
    ASSERT_TRUE(reader->ReadFirstSectionGroup());
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "outside"));
    // The runtime's own files go to the project's "data" folder instead, never the working folder.
    EXPECT_EQ(std::filesystem::path(root->GetDataDirectory()).parent_path().filename(), "data");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root->GetDataDirectory()) / "AppState"));
}

TEST_F(ProjectDeserializerTest, RefusedSettingsFileFailsTheFirstGroup)
{
    // A section name the settings reader does not know is enough for it to refuse the file. The
    // refusal must stop the group, show one box and leave the root without a configuration.
    project.SetVrnIniText("[Nonsense]\nx=1\n");
    Open();
    // Created after Open(), so that the single box counted below comes from the read itself.
    MessageBoxRecorder boxes;
    EXPECT_FALSE(reader->ReadFirstSectionGroup());
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(root->GetConfiguration(), nullptr);
}

TEST_F(ProjectDeserializerTest, HeaderSettingsReachTheRootWithTheirWidths)
{
    // Values are put at raw byte offsets. Several fill their full width, such as 0xBEEF in two
    // bytes and 0x12345678 in four, so a read that is too narrow or starts one byte off gives a
    // different number.
    auto& h = project.File().Header();
    h.PutU32(12, 0); // replaced by the file header's compiler version
    h.PutU8(132, 4);
    h.PutU16(124, 0xBEEF);
    h.PutU8(148, 0x1F);
    h.PutU8(150, 0x05);
    h.PutU8(213, 7);
    h.PutU16(214, 0);
    h.PutU16(478, 0);
    h.PutU8(37, 1);
    h.PutU16(40, 12);
    h.PutU32(460, 0x12345678);
    h.PutU8(453, 0x05);
    h.PutU32(84, 0xFF112233);
    h.PutU8(81, 9);
    Open();
    // Both calls work on the freshly opened project; no section group has to be read first.
    reader->ApplySettingsGroup1();
    reader->ApplySettingsGroup2();
    EXPECT_EQ(root->GetProjectVersion(), 10006027u);
    EXPECT_EQ(root->GetDefaultAlarmPriority(), 4u);
    EXPECT_EQ(root->GetAlarmListBase(), 0xBEEFu);
    EXPECT_EQ(root->GetTransitionTime(), 650u);   // 0 stands for the default
    EXPECT_EQ(root->IsOpenScriptDeferred(), 1u);  // taken as "not 0"
    EXPECT_EQ(root->GetKeyboardDefaultOption2(), 1u);
    EXPECT_EQ(root->GetArchiveListFlagA(), 0u); // passed inverted
    EXPECT_EQ(root->GetArchiveListFlagB(), 1u);
    EXPECT_EQ(root->GetFontSmoothing(), 1u);
    EXPECT_EQ(root->GetProjectWordE(), 12u);
    EXPECT_EQ(root->GetUserLogDirectoryId(), 0x12345678u);
    EXPECT_EQ(root->IsUserLogSystemMessages(), 1u);
    EXPECT_EQ(root->GetDisplayWidth(), 800);
    // The four bytes at 84 arrive as field 1 and the single byte at 81 as field 9. Field 0 was not
    // put by this test and shows all bits set.
    EXPECT_EQ(root->GetControlDefaults().fields[1], 0xFF112233u);
    EXPECT_EQ(root->GetControlDefaults().fields[9], 9u);
    EXPECT_EQ(root->GetControlDefaults().fields[0], 0xFFFFFFFFu);
}

TEST_F(ProjectDeserializerTest, SystemMessageSettingsAndNameTables)
{
    // The three values of a record do not stay side by side: they turn up at positions 0, 4 and 5
    // of the entry, as checked below.
    project.SystemMessages().At(3) = {0x55, 0x05, 2};
    project.ImageNames().Set(2, "pump.png");
    project.VideoNames().Set(1, "intro.avi");
    Open();
    reader->ApplySettingsGroup2();
    const SystemMessageSettings& settings = root->GetSystemMessageTagTable();
    EXPECT_EQ(settings.popupSeconds, 5);
    ASSERT_EQ(settings.entries.size(), 68u);
    EXPECT_EQ(settings.entries[3][0], 0x55);
    EXPECT_EQ(settings.entries[3][4], 0x05);
    EXPECT_EQ(settings.entries[3][5], 2);
    // The groups are read in the order first, tags, second. Image and video names are asked for
    // only after the last of them.
    ASSERT_TRUE(reader->ReadFirstSectionGroup());
    ASSERT_TRUE(reader->ReadTagsAndCommunications());
    ASSERT_TRUE(reader->ReadSecondSectionGroup());
    EXPECT_EQ(root->GetImageName(2), "pump.png");
    EXPECT_EQ(root->GetVideoName(1), "intro.avi");
}

// Calls the array reader directly, without the deserializer, to pin down the exact problem text.
TEST_F(ProjectDeserializerTest, NameTablesOutsideTheFileAreRefused)
{
    Open();
    ProjectNameTable table;
    std::string problem;
    // Twelve-byte entries of the tag name table, read from a position past the end.
    EXPECT_FALSE(ReadRecordArray(table, stream, static_cast<uint32_t>(stream.Size()), 3, &problem));
    EXPECT_EQ(problem, "the file ends before the 3 entries the header counts (36 bytes needed at position " +
                           std::to_string(stream.Size()) + "; the file has " + std::to_string(stream.Size()) + " bytes)");
    // A refused read leaves the table empty, and the same table can then take the good read below.
    // The header holds the position of the name table at 292 and its count at 296.
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_TRUE(ReadRecordArray(table, stream, header.U32(292), header.U32(296)));
    EXPECT_EQ(table.Find(ProjectWriter::ProjectFolder::kDataDirectoryTextId), "data");
}

TEST_F(ProjectDeserializerTest, ADamagedSectionFailsTheReadWithAMessageThatNamesIt)
{
    // The damage is a function on the bytes of the finished file. A text that ends in "..." is
    // compared only up to there, because what follows depends on the size or position in the file
    // written.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string text;
    };
    // Writes the lowest byte first: 0x00FFFFFF becomes FF FF FF 00.
    const auto put32 = [](std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    // The inverse of put32. Each byte is widened to uint32_t before the shift, since a byte of
    // 0x80 or more shifted by 24 would not fit into an int.
    const auto at32 = [](const std::vector<uint8_t>& bytes, std::size_t offset) {
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
            uint32_t(bytes[offset + 3]) << 24;
    };
    // The numbers in the texts follow from the damage: 0x00FFFFFF is position 16777215 and two
    // entries take 24 bytes; 0x7FFFFFF0 is 2147483632; "Line1.vpj" has 9 characters; a count of
    // 0xFFFF gives 65535 entries of 12 bytes, or 786420.
    const Case cases[] = {
        {"tag name table past the end",
         [&](auto& b) {
             put32(b, 292, 0x00FFFFFF);
             put32(b, 296, 2);
         },
         "Tag name table: the file ends before the 2 entries the header counts (24 bytes needed at position 16777215; "
         "the file has ..."},
        {"a tag name's text past the end", [&](auto& b) { put32(b, at32(b, 292) + 4, 0x7FFFFFF0); },
         "Tag name table: the text of entry 0 (4 bytes at position 2147483632) lies outside the file (..."},
        {"project name past the end", [&](auto& b) { put32(b, 232, 0x7FFFFFF0); },
         "Project name: its 9 bytes at position 2147483632 lie outside the file (..."},
        {"system-message settings cut short",
         [&](auto& b) {
             // Keeps 100 bytes of a section that needs 548 (68 records of 8 bytes and 4 more). The
             // file size is then written at offset 8 again, so that it agrees with the shortened
             // file.
             b.resize(at32(b, 352) + 100);
             put32(b, 8, static_cast<uint32_t>(b.size()));
         },
         "System-message settings: the file ends before the 68 message records the header counts (548 bytes needed "
         "at position ..."},
        {"an image name table with a huge count", [&](auto& b) { b[478] = 0xFF; b[479] = 0xFF; },
         "Image name table: the file ends before the 65535 entries the header counts (786420 bytes needed at "
         "position ..."},
    };
    class Recorder : public SystemMessage::Observer {
    public:
        void OnMessage(uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
        {
            texts.push_back(text);
        }
        std::vector<std::string> texts;
    };
    project.ImageNames().Set(2, "pump.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so damage does not pile up from one case to the next.
        std::vector<uint8_t> bytes = project.BuildProjectFile();
        c.damage(bytes);
        Open(&bytes);
        // One recorder per case, removed again after the read, so exactly one message must belong
        // to this damage.
        auto recorder = std::make_shared<Recorder>();
        SystemMessage::Dispatcher::AddObserver(recorder);
        EXPECT_FALSE(reader->Deserialize(project.ProjectFilePath(dir.Path()).string()));
        SystemMessage::Dispatcher::RemoveAllObservers();
        ASSERT_EQ(recorder->texts.size(), 1u) << ::testing::PrintToString(recorder->texts);
        // Cuts off the three dots if there are any. Searching backwards from position 0 can match
        // only at the start, so the next check means "begins with".
        const std::string expected = c.text.substr(0, c.text.size() - (c.text.ends_with("...") ? 3 : 0));
        EXPECT_EQ(recorder->texts.front().rfind(expected, 0), 0u) << recorder->texts.front();
    }
}

// The values that show the project itself are refreshed once the tags exist; a project lacks
// most of them (here all but three), which must not fail the read.
TEST_F(ProjectDeserializerTest, TheProjectsOwnValuesAreRefreshedOnceItsTagsExist)
{
    // Defines just the three values looked up below, by the ids 9, 29 and 30.
    ProjectWriter::TagDefinitionWriter definitions;
    definitions.AddSystemValue(0x22, 9).AddSystemValue(0x21, 29).AddSystemValue(0x21, 30);
    // Replaces the tag definitions of the project by the raw bytes and count of the definitions
    // built here.
    project.File().SetSection(ProjectHeaderLayout::Slot::TagDefinitions,
                              std::make_shared<ProjectWriter::RawSection>(definitions.GetBytes(), definitions.GetCount()));
    project.SetDisplaySize(640, 480);
    project.SetStoredName("Line1.vpj");
    Open();
    ASSERT_TRUE(reader->Deserialize(project.ProjectFilePath(dir.Path()).string()));
    // The display size arrives split over two values, width in 29 and height in 30, while value 9
    // shows the stored name without its extension.
    EXPECT_EQ(root->GetSystemValue(29)->AsUInt32(), 640u);
    EXPECT_EQ(root->GetSystemValue(30)->AsUInt32(), 480u);
    EXPECT_EQ(root->GetSystemValue(9)->ToString(), "Line1");
    // The tag registry is shared by the process and would carry these tags into the next test. The
    // reader is released before it is destroyed.
    reader.reset();
    TagRegistry::DestroyInstance();
}

TEST_F(ProjectDeserializerTest, TheTouchBindingReachesThePanelServiceWhichSetsItsTagOnADefect)
{
    HwApi::FakeDevice::Reset();
    HwApi::FakeDevice::UseMemoryBacklight();
    ProjectWriter::TagDefinitionWriter definitions;
    // The two tags are found below under the ids 0 and 1, both starting as false. Tag 1 is the one
    // a binding may set; tag 0 is a control that must stay untouched.
    definitions.AddBool(false).AddBool(false);
    project.File().SetSection(ProjectHeaderLayout::Slot::TagDefinitions,
                              std::make_shared<ProjectWriter::RawSection>(definitions.GetBytes(), definitions.GetCount()));
    struct Case {
        uint8_t flag;
        uint32_t tagId;
        bool defectTagSet;
    };
    // The tag is set only when the flag is on and the id exists. With the flag at 0 the valid id 1
    // is ignored, and id 77 names no tag, which must neither fail the read nor set another tag.
    for (const Case c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 77, false}}) {
        auto& h = project.File().Header();
        h.PutU8(ProjectHeaderLayout::TouchBindingFlag.offset, c.flag);
        h.PutU32(ProjectHeaderLayout::TouchBindingTagId.offset, c.tagId);
        Open();
        // As the application does: the touch service comes right after the root.
        root->SetPanelService(factory->CreateTouchFactory()->Create(*root));
        ASSERT_TRUE(reader->Deserialize(project.ProjectFilePath(dir.Path()).string()));
        auto* panel = dynamic_cast<KTN::Touch::PanelService*>(root->GetPanelService());
        ASSERT_NE(panel, nullptr);
        panel->AttachView(nullptr);
        HwApi::FakeDevice::RaiseEvent(2); // a touch defect
        // The event has to be dealt with before the tags are looked at.
        ASSERT_TRUE(HwApi::FakeDevice::WaitForEvents());
        // The flag is converted to int for the failure text, as a uint8_t would be printed as a
        // character.
        EXPECT_EQ(TagRegistry::Instance().Find(1)->AsBool(), c.defectTagSet) << int(c.flag) << " " << c.tagId;
        EXPECT_FALSE(TagRegistry::Instance().Find(0)->AsBool());
        // Taken down from the user to the used: the panel, which is only borrowed from the root,
        // is stopped while the root still exists; then reader, root and registry go, and the
        // device is reset for the next case.
        panel->Stop();
        reader.reset();
        root.reset();
        TagRegistry::DestroyInstance();
        HwApi::FakeDevice::Reset();
    }
}
