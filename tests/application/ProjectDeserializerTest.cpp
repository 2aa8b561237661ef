// The project header settings and name tables as the project read hands them to the project
// root, on files written by the project writer.

#include "application/ProjectDeserializer.h"

#include "platform/os/DeviceConfig.h"
#include "project/ProjectRoot.h"
#include "factory/FactoryVRN.h"
#include "shell/ProjectNameTable.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/MessageBox.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ProjectDeserializerTest : public testing::Test {
protected:
    // Host paths of the temporary folder are used as they are.
    ProjectDeserializerTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~ProjectDeserializerTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes the project, opens it and makes a root for it.
    void Open()
    {
        project.Write(dir.Path());
        ASSERT_TRUE(stream.Open(project.ProjectFilePath(dir.Path()).string()));
        ASSERT_TRUE(stream.ReadAt(header.Data(), ProjectSectionHeader::kSize, 0));
        factory = Factory::VRN::Create(0);
        root = std::make_unique<ProjectRoot>(false, false, false, false, factory, nullptr, nullptr, nullptr, &rtMode);
        root->SetProjectDirectory(dir.Path().string());
        reader = std::make_unique<ProjectDeserializer>(*root, stream, header, *factory,
                                                       factory->CreateDeserializationFactory(),
                                                       factory->CreateTagFactory());
    }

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
    project.TagNames().Set(7, "Speed");
    project.TagNames().Set(8, "");
    project.SetStoredName("My.Line.One.vpj");
    project.SetDataDirectory("store/data");
    Open();
    ASSERT_TRUE(reader->ReadFirstSectionGroup());
    EXPECT_EQ(root->GetTagName(7), "Speed");
    EXPECT_EQ(root->GetTagNameTable().Find(8), "");
    EXPECT_EQ(root->GetTagNameTable().GetText(8).second, 0u);
    EXPECT_EQ(root->GetTagNameTable().GetText(99).first, nullptr);
    EXPECT_EQ(root->GetProjectName(), "My.Line.One.vpj");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "store" / "data"));
    ASSERT_NE(root->GetConfiguration(), nullptr);
    EXPECT_TRUE(root->IsStateReset());
    // The configuration name is everything before the last dot, in lower case.
    EXPECT_NE(ReadText(dir / "store" / "data" / "AppState").find("Name=my.line.one\n"), std::string::npos);
}

TEST_F(ProjectDeserializerTest, DataFolderThatLeavesTheProjectIsRefused)
{
    project.SetDataDirectory("../outside");
    Open();
    ASSERT_TRUE(reader->ReadFirstSectionGroup());
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "outside"));
    // The runtime's own files go to the project's "data" folder instead, never the working folder.
    EXPECT_EQ(std::filesystem::path(root->GetDataFolder()).parent_path().filename(), "data");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root->GetDataFolder()) / "AppState"));
}

TEST_F(ProjectDeserializerTest, RefusedSettingsFileFailsTheFirstGroup)
{
    project.SetVrnIniText("[Nonsense]\nx=1\n");
    Open();
    MessageBoxRecorder boxes;
    EXPECT_FALSE(reader->ReadFirstSectionGroup());
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(root->GetConfiguration(), nullptr);
}

TEST_F(ProjectDeserializerTest, HeaderSettingsReachTheRootWithTheirWidths)
{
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
    reader->ApplySettingsGroup1();
    reader->ApplySettingsGroup2();
    EXPECT_EQ(root->GetHeaderSetting(12), 10006027u);
    EXPECT_EQ(root->GetHeaderSetting(132), 4u);
    EXPECT_EQ(root->GetHeaderSetting(124), 0xBEEFu);
    EXPECT_EQ(root->GetHeaderSetting(214), 650u);   // 0 stands for the default
    EXPECT_EQ(root->GetHeaderSetting(213), 1u);     // taken as "not 0"
    EXPECT_TRUE(root->GetHeaderSettingBit(148, 4));
    EXPECT_FALSE(root->GetHeaderSettingBit(150, 0)); // passed inverted
    EXPECT_TRUE(root->GetHeaderSettingBit(150, 1));
    EXPECT_TRUE(root->GetDisplayFlag());
    EXPECT_EQ(root->GetHeaderSetting(40), 12u);
    EXPECT_EQ(root->GetHeaderSetting(460), 0x12345678u);
    EXPECT_TRUE(root->GetHeaderSettingBit(453, 2));
    EXPECT_EQ(root->GetDisplayWidth(), 800);
    EXPECT_EQ(root->GetControlDefaults().fields[1], 0xFF112233u);
    EXPECT_EQ(root->GetControlDefaults().fields[9], 9u);
    EXPECT_EQ(root->GetControlDefaults().fields[0], 0xFFFFFFFFu);
    // The order of group 1 starts with the build count, then the compiler version.
    const auto& order = root->HeaderSettingOrder();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 16u);
    EXPECT_EQ(order[1], 12u);
    EXPECT_EQ(order[2], 132u);
}

TEST_F(ProjectDeserializerTest, SystemMessageSettingsAndNameTables)
{
    project.SystemMessages().At(3) = {0x55, 0x05, 2};
    project.ImageNames().Set(2, "pump.png");
    project.VideoNames().Set(1, "intro.avi");
    Open();
    reader->ApplySettingsGroup2();
    const SystemMessageSettings& settings = root->GetSystemMessageSettings();
    EXPECT_EQ(settings.popupSeconds, 5);
    ASSERT_EQ(settings.entries.size(), 68u);
    EXPECT_EQ(settings.entries[3][0], 0x55);
    EXPECT_EQ(settings.entries[3][4], 0x05);
    EXPECT_EQ(settings.entries[3][5], 2);
    ASSERT_TRUE(reader->ReadFirstSectionGroup());
    ASSERT_TRUE(reader->ReadTagsAndCommunications());
    ASSERT_TRUE(reader->ReadSecondSectionGroup());
    EXPECT_EQ(root->GetImageFileName(2), "pump.png");
    EXPECT_EQ(root->GetNameTableB().Find(1), "intro.avi");
}

TEST_F(ProjectDeserializerTest, NameTableEntriesOutsideTheFileAreSkipped)
{
    Open();
    ProjectNameTable table;
    // Twelve-byte entries of the tag name table, read from a position past the end.
    EXPECT_TRUE(ReadRecordArray(table, stream, static_cast<uint32_t>(stream.Size()), 3));
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_TRUE(ReadRecordArray(table, stream, header.U32(292), header.U32(296)));
    EXPECT_EQ(table.Find(ProjectWriter::ProjectFolder::kDataDirectoryTextId), "data");
}
