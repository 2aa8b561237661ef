// The project model's section readers on sections the project writer wrote: read whole, and
// refused with a message naming the section when the file is cut or a count is too large.

#include "factory/FactoryVRN.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectModelSectionReaders.h"
#include "project/ProjectRoot.h"
#include "project/ProjectTableReaders.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"

#include <gtest/gtest.h>

#include <functional>

namespace Slot = ProjectHeaderLayout::Slot;
using namespace ProjectWriter;

namespace {

class ProjectTableReadersTest : public testing::Test {
protected:
    ProjectTableReadersTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~ProjectTableReadersTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes the file (cut to `keep` bytes when given), opens it and reads its header.
    void Open(std::optional<std::size_t> keep = std::nullopt)
    {
        std::vector<uint8_t> bytes = file.Build();
        if (keep) {
            bytes.resize(*keep);
        }
        WriteFileBytes(dir / "p.vpj", bytes);
        stream.Close();
        ASSERT_TRUE(stream.Open((dir / "p.vpj").string()));
        std::copy(bytes.begin(), bytes.begin() + ProjectSectionHeader::kSize, header.Data());
        root = std::make_unique<ProjectRoot>(false, false, false, false, factory, nullptr, nullptr, nullptr, &word);
    }
    std::size_t SectionEnd() { return file.Build().size(); }

    TestSupport::TempDir dir;
    ProjectFile file;
    ProjectStream stream;
    ProjectSectionHeader header;
    std::shared_ptr<Factory::VRN> factory = Factory::VRN::Create(0);
    uint32_t word = 0;
    std::unique_ptr<ProjectRoot> root;
    ProjectModelSectionReaders readers;
};

} // namespace

TEST_F(ProjectTableReadersTest, WrittenSectionsAreReadIntoTheRoot)
{
    auto screens = std::make_shared<ScreenNameSection>();
    screens->Add({7, "Main.scr", 3, 120});
    screens->Add({7, "Second.scr"});
    screens->Add({9, ""});
    file.SetSection(Slot::ScreenNameTable, screens);
    auto keyboards = std::make_shared<KeyboardSection>();
    keyboards->AddKeyboard(65001, 0);
    keyboards->AddKeyboard(65002, 5); // no such option record: the defaults
    file.SetSection(Slot::KeyboardIndexRecords, keyboards);
    auto options = std::make_shared<KeyboardOptionSection>();
    options->AddOptions(0x3F, 2);
    file.SetSection(Slot::KeyboardOptionRecords, options);
    file.Set(ProjectWriter::Layout::KeyboardDefaultPlacement, 4);
    auto help = std::make_shared<HelpSection>();
    HelpSection::Entry entry;
    entry.firstTextId = 11;
    entry.helpScreenId = 300;
    entry.marker[0] = 10;
    help->Add(entry);
    file.SetSection(Slot::Records44, help);
    auto sequences = std::make_shared<ImageSequenceSection>();
    sequences->Add(4, {1, 2, 3});
    sequences->Add(5, {});
    file.SetSection(Slot::WordList, sequences);
    auto permissions = std::make_shared<PermissionSection>();
    permissions->Add(0x410, 6);
    file.SetSection(Slot::PairRecords, permissions);
    auto formats = std::make_shared<DisplayFormatSection>();
    formats->Add({1, 4, 2, 1, 3, 0, 25, 77});
    formats->Add({});
    file.SetSection(Slot::GroupRecords28, formats);
    auto groups = std::make_shared<FormatGroupSection>();
    groups->Add({0, 1});
    groups->Add({1});
    groups->Add({1, 0, 1});
    file.SetSection(Slot::GroupEntries, groups);
    Open();

    ASSERT_TRUE(readers.ReadScreenNameTable(*root, stream, header.Position(Slot::ScreenNameTable), 3));
    EXPECT_EQ(root->GetScreenName(7), "Main.scr"); // the first record of an id wins
    EXPECT_EQ(root->GetScreenName(9), "");
    ASSERT_TRUE(readers.ReadKeyboardTable(*root, stream, header));
    const KeyboardTable& k = root->GetKeyboardTable();
    EXPECT_EQ(k.GetScreenId(0), 65001);
    EXPECT_EQ(k.GetPlacement(0), 2);
    EXPECT_TRUE(k.GetOption5(0));
    EXPECT_EQ(k.GetPlacement(1), 0); // the root's default before the header readers ran
    EXPECT_FALSE(k.GetOption3(1));
    EXPECT_EQ(k.GetScreenId(2), 0xFFFF);
    ASSERT_TRUE(readers.Read44ByteSection(*root, stream, header.Position(Slot::Records44), 1));
    ASSERT_NE(root->GetHelpEntryTable().GetEntry(0), nullptr);
    EXPECT_EQ(root->GetHelpEntryTable().GetEntry(0)->firstTextId, 11u);
    EXPECT_EQ(root->GetHelpEntryTable().GetEntry(0)->helpScreenId, 300);
    EXPECT_EQ(root->GetHelpEntryTable().GetEntry(0)->markerX, 10 << 16);
    EXPECT_EQ(root->GetHelpEntryTable().GetEntry(1), nullptr);
    ASSERT_TRUE(readers.ReadWordListSection(*root, stream, header.Position(Slot::WordList), 2));
    ASSERT_EQ(root->GetImageSequences().size(), 2u);
    EXPECT_EQ(root->GetImageSequences()[0].images, std::vector<uint32_t>{4});
    EXPECT_EQ(root->GetImageSequences()[0].frames.size(), 3u);
    EXPECT_TRUE(root->GetImageSequences()[1].frames.empty());
    ASSERT_TRUE(readers.ReadPairSection(*root, stream, header.Position(Slot::PairRecords), 1));
    EXPECT_EQ(root->GetFunctionPermissions()->at(0x410), 6);
    ASSERT_TRUE(readers.Read28ByteGroupSection(*root, stream, header));
    const FormatTable& table = *root->GetFormatTable();
    ASSERT_EQ(table.formats.size(), 2u);
    EXPECT_EQ(table.formats[0]->scalingKind, 1);
    EXPECT_EQ(table.formats[0]->denominator, 0u);
    EXPECT_EQ(table.formats[0]->offset, 25);
    EXPECT_EQ(table.formats[0]->unitTextId, 77u);
    ASSERT_EQ(table.selectors.size(), 3u);
    EXPECT_EQ(table.selectors[2]->GetIds(), (std::vector<uint16_t>{1, 0, 1}));
}

TEST_F(ProjectTableReadersTest, CutOrOversizedSectionsAreRefusedWithTheirName)
{
    struct Case {
        const char* section;
        std::function<void(ProjectFile&)> write;
        std::function<bool(ProjectModelSectionReaders&, ProjectRoot&, ProjectStream&, const ProjectSectionHeader&)> read;
    };
    const Case cases[] = {
        {"Screen name table",
         [](ProjectFile& f) {
             auto s = std::make_shared<ScreenNameSection>();
             s->Add({1, "Main.scr"});
             f.SetSection(Slot::ScreenNameTable, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) {
             return r.ReadScreenNameTable(into, s, h.Position(Slot::ScreenNameTable), static_cast<uint16_t>(h.Count(Slot::ScreenNameTable)));
         }},
        {"Keyboard table",
         [](ProjectFile& f) {
             auto s = std::make_shared<KeyboardSection>();
             s->AddKeyboard(65001, 0);
             s->AddKeyboard(65002, 0);
             f.SetSection(Slot::KeyboardIndexRecords, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) { return r.ReadKeyboardTable(into, s, h); }},
        {"Help entries",
         [](ProjectFile& f) {
             auto s = std::make_shared<HelpSection>();
             s->Add({});
             f.SetSection(Slot::Records44, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) {
             return r.Read44ByteSection(into, s, h.Position(Slot::Records44), static_cast<uint16_t>(h.Count(Slot::Records44)));
         }},
        {"Image sequences",
         [](ProjectFile& f) {
             auto s = std::make_shared<ImageSequenceSection>();
             s->Add(1, {1, 2, 3, 4});
             f.SetSection(Slot::WordList, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) {
             return r.ReadWordListSection(into, s, h.Position(Slot::WordList), static_cast<uint16_t>(h.Count(Slot::WordList)));
         }},
        {"Special-function permissions",
         [](ProjectFile& f) {
             auto s = std::make_shared<PermissionSection>();
             s->Add(1, 1);
             s->Add(2, 1);
             f.SetSection(Slot::PairRecords, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) {
             return r.ReadPairSection(into, s, h.Position(Slot::PairRecords), static_cast<uint16_t>(h.Count(Slot::PairRecords)));
         }},
        {"Display formats",
         [](ProjectFile& f) {
             auto s = std::make_shared<FormatGroupSection>();
             s->Add({0, 1, 2});
             f.SetSection(Slot::GroupEntries, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) { return r.Read28ByteGroupSection(into, s, h); }},
        {"Tag display formats",
         [](ProjectFile& f) {
             auto s = std::make_shared<TagDisplayFormatSection>();
             s->Add(1, 0, 0);
             f.SetSection(Slot::TagReferences, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) {
             return r.ReadTagReferenceSection(into, s, h.Position(Slot::TagReferences), h.Count(Slot::TagReferences));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        file = ProjectFile();
        c.write(file);
        const std::size_t end = SectionEnd();
        for (const std::size_t keep : {end - 2, std::size_t(ProjectSectionHeader::kSize)}) {
            Open(keep);
            TestSupport::MessageRecorder messages;
            EXPECT_FALSE(c.read(readers, *root, stream, header)) << keep;
            ASSERT_EQ(messages.Texts().size(), 1u) << keep;
            EXPECT_EQ(messages.Texts()[0].rfind(std::string(c.section) + ": ", 0), 0u) << messages.Texts()[0];
        }
    }
    // A count far beyond the file is refused before anything is allocated for it.
    file = ProjectFile();
    file.SetSection(Slot::TagReferences, std::make_shared<TagDisplayFormatSection>());
    Open();
    header.SetU32(Slot::TagReferences.countOffset, 0xFFFFFFFF);
    TestSupport::MessageRecorder messages;
    EXPECT_FALSE(readers.ReadTagReferenceSection(*root, stream, header.Position(Slot::TagReferences), 0xFFFFFFFF));
    EXPECT_EQ(messages.Texts().size(), 1u);
}
