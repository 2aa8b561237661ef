// The project model's section readers on sections the project writer wrote: read whole, and
// refused with a message naming the section when the file is cut or a count is too large.
// Records whose fields lie side by side are written with a different value in every field, so
// that a field read from its neighbour's offset shows.

#include "factory/FactoryVRN.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectModelSectionReaders.h"
#include "project/ProjectRoot.h"
#include "project/ProjectTableReaders.h"
#include "project/UserManagementRecords.h"
#include "tags/StandAloneValues.h"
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

// Fixture shared by the tests below. A test fills `file` with sections, calls Open, then passes
// `root`, `stream` and positions from `header` to a reader and checks what the root holds.
// Sections changed after Open reach the reader only through another Open, because the readers work
// on the written file and not on `file` itself.
class ProjectTableReadersTest : public testing::Test {
protected:
    // The device root is set to an empty path for the lifetime of each test. The destructor unsets
    // it again, since the configuration object is reached through Instance() and would otherwise
    // carry the setting on into other tests.
    ProjectTableReadersTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~ProjectTableReadersTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes the file (cut to `keep` bytes when given), opens it and reads its header.
    void Open(std::optional<std::size_t> keep = std::nullopt)
    {
        // The file is built anew on each call, so Open picks up sections added or changed since
        // the last one.
        std::vector<uint8_t> bytes = file.Build();
        if (keep) {
            // `keep` must be at least ProjectSectionHeader::kSize, because the header is copied
            // out of this vector further down. A value above the built size would append zero
            // bytes instead of cutting.
            bytes.resize(*keep);
        }
        WriteFileBytes(dir / "p.vpj", bytes);
        // Several tests call Open more than once on the same stream, so the previous opening is
        // ended before the file is opened again.
        stream.Close();
        ASSERT_TRUE(stream.Open((dir / "p.vpj").string()));
        // The header comes from the bytes in memory and keeps the counts and positions of the
        // uncut file. With a cut file it therefore promises more than the stream can deliver,
        // which is the state the refusal tests need.
        std::copy(bytes.begin(), bytes.begin() + ProjectSectionHeader::kSize, header.Data());
        // Each Open gives the readers a new root, so nothing read earlier can satisfy a later
        // check. It also destroys the old root: references taken from it before the call must not
        // be used afterwards. `factory` and `word` are declared before `root`, so they outlive it.
        root = std::make_unique<ProjectRoot>(false, false, false, false, factory, nullptr, nullptr, nullptr, &word);
    }
    // This is the size of the whole file. It serves as the end of a section in the cut test
    // because each case there sets just one section.
    std::size_t SectionEnd() { return file.Build().size(); }

    TestSupport::TempDir dir;
    ProjectFile file;
    ProjectStream stream;
    // A copy owned by the fixture: changing a field here alters what a reader is told, not the
    // file on disk.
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
    // This repeats id 7 with another name, so the lookup of 7 shows which of two records with the
    // same id is used. The empty name under id 9 checks that a record without text is still
    // accepted.
    screens->Add({7, "Second.scr"});
    screens->Add({9, ""});
    file.SetSection(Slot::ScreenNameTable, screens);
    auto keyboards = std::make_shared<KeyboardSection>();
    // The first argument is the screen id and the second the index of an option record. Keyboard 0
    // uses record 0, the only one written below, and so gets placement 2 and option 5 from it.
    keyboards->AddKeyboard(65001, 0);
    keyboards->AddKeyboard(65002, 5); // no such option record: the defaults
    file.SetSection(Slot::KeyboardIndexRecords, keyboards);
    auto options = std::make_shared<KeyboardOptionSection>();
    options->AddOptions(0x3F, 2);
    file.SetSection(Slot::KeyboardOptionRecords, options);
    // A placement of 4 is written into the header but not expected anywhere. Keyboard 1 must
    // report 0, the value the root starts with, because ReadKeyboardTable takes the default from
    // the root; a 4 there would mean that it had come from the file header.
    file.Set(ProjectWriter::Layout::KeyboardDefaultPlacement, 4);
    auto help = std::make_shared<HelpSection>();
    HelpSection::Entry entry;
    entry.firstTextId = 11;
    entry.helpScreenId = 300;
    // The marker coordinate is written as a whole number and held by the entry with 16 fraction
    // bits: 10 becomes 10 << 16, which is 655360.
    entry.marker[0] = 10;
    help->Add(entry);
    file.SetSection(Slot::Records44, help);
    auto sequences = std::make_shared<ImageSequenceSection>();
    // The first argument ends up as the single element of `images`, the list as the frames. The
    // second sequence has no frames and must still appear as an entry of its own.
    sequences->Add(4, {1, 2, 3});
    sequences->Add(5, {});
    file.SetSection(Slot::WordList, sequences);
    auto permissions = std::make_shared<PermissionSection>();
    permissions->Add(0x410, 6);
    file.SetSection(Slot::PairRecords, permissions);
    auto formats = std::make_shared<DisplayFormatSection>();
    // In order: scaling kind 1, minimum width 4, 2 decimals, flags 1, numerator 3, denominator 0,
    // offset 25, unit text 77. The zero denominator must come through unchanged; the reader
    // neither refuses nor replaces it.
    formats->Add({1, 4, 2, 1, 3, 0, 25, 77});
    formats->Add({});
    file.SetSection(Slot::GroupRecords28, formats);
    auto groups = std::make_shared<FormatGroupSection>();
    // The groups have lengths 2, 1 and 3, so a wrong group boundary would change the ids of the
    // last one. That group also names 1 twice, which shows that order and duplicates are kept.
    groups->Add({0, 1});
    groups->Add({1});
    groups->Add({1, 0, 1});
    file.SetSection(Slot::GroupEntries, groups);
    Open();

    ASSERT_TRUE(readers.ReadScreenNameTable(*root, stream, header.Position(Slot::ScreenNameTable), 3));
    EXPECT_EQ(root->GetScreenName(7), "Main.scr"); // the first record of an id wins
    EXPECT_EQ(root->GetScreenName(9), "");
    // This reader takes the whole header instead of one position and count, because it draws on
    // two sections: the keyboard records and the option records they refer to.
    // Read28ByteGroupSection below does the same for formats and groups.
    ASSERT_TRUE(readers.ReadKeyboardTable(*root, stream, header));
    const KeyboardTable& k = root->GetKeyboardTable();
    EXPECT_EQ(k.GetScreenId(0), 65001);
    EXPECT_EQ(k.GetPlacement(0), 2);
    EXPECT_TRUE(k.GetOption5(0));
    EXPECT_EQ(k.GetPlacement(1), 0); // the root's default before the header readers ran
    EXPECT_FALSE(k.GetOption3(1));
    // Two keyboards were written, so index 2 lies past the table. The lookup answers 0xFFFF for it
    // instead of failing; the help entry table answers null in the same situation.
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
    // One reader under test: `write` puts its section into an empty file, `read` calls the reader
    // and returns whether it accepted the section, and `section` is the name its message has to
    // start with.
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
             // Only the groups are written here, without any formats, so that both cuts fall into
             // the group data.
             auto s = std::make_shared<FormatGroupSection>();
             s->Add({0, 1, 2});
             f.SetSection(Slot::GroupEntries, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) { return r.Read28ByteGroupSection(into, s, h); }},
        {"Parameter definitions",
         [](ProjectFile& f) {
             auto s = std::make_shared<ParameterDefinitionSection>();
             s->Add({});
             f.SetSection(Slot::ParameterListTags, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) { return r.ReadParameterListTags(into, s, h); }},
        {"User settings",
         [](ProjectFile& f) { f.SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(UserSettingsSection::Settings{})); },
         [](auto& r, auto& into, auto& s, auto& h) { return r.ReadCurrentUserSettings(into, s, h.Position(Slot::UserSettings)); }},
        {"User groups",
         [](ProjectFile& f) {
             auto s = std::make_shared<UserGroupSection>();
             s->SetStateTags({1, 2});
             s->Add({});
             f.SetSection(Slot::GroupRights, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) { return r.ReadGroupRights(into, s, h.Position(Slot::GroupRights)); }},
        {"Dynamic passwords",
         [](ProjectFile& f) {
             auto s = std::make_shared<DynamicPasswordSection>();
             s->Add(1, 2);
             f.SetSection(Slot::DynamicPassword, s);
         },
         [](auto& r, auto& into, auto& s, auto& h) {
             r.ReadDynamicPasswordTags(into, s, h.Position(Slot::DynamicPassword));
             // This case judges the outcome by the list's `read` flag instead of a return value.
             // That works because Open supplies a new root each time, whose flag has not been set
             // by an earlier read.
             return into.GetDynamicPasswords().read;
         }},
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
        // Starting from an empty file keeps the previous case's section out, so the end of the
        // file belongs to the section under test.
        file = ProjectFile();
        c.write(file);
        const std::size_t end = SectionEnd();
        // Two cuts are tried: one takes the last two bytes, so that the section begins properly
        // but its data runs short, the other leaves the header alone, so that nothing of the
        // section is there. A reader has to notice both a partial and a missing section.
        for (const std::size_t keep : {end - 2, std::size_t(ProjectSectionHeader::kSize)}) {
            Open(keep);
            // A new recorder for each cut means the count below covers a single read.
            TestSupport::MessageRecorder messages;
            EXPECT_FALSE(c.read(readers, *root, stream, header)) << keep;
            // Exactly one message is required: a refusal must be reported, and it must not be
            // reported a second time by another step of the same read.
            ASSERT_EQ(messages.Texts().size(), 1u) << keep;
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the text begins with the section name and a colon. A name further
            // inside the text gives npos and fails.
            EXPECT_EQ(messages.Texts()[0].rfind(std::string(c.section) + ": ", 0), 0u) << messages.Texts()[0];
        }
    }
    // A count far beyond the file is refused before anything is allocated for it.
    file = ProjectFile();
    file.SetSection(Slot::TagReferences, std::make_shared<TagDisplayFormatSection>());
    Open();
    // The file holds an empty section and stays as it is; the count is raised in the header copy
    // and passed as the argument too. The reader thus has to weigh 4294967295 records against the
    // real length of the file.
    header.SetU32(Slot::TagReferences.countOffset, 0xFFFFFFFF);
    TestSupport::MessageRecorder messages;
    EXPECT_FALSE(readers.ReadTagReferenceSection(*root, stream, header.Position(Slot::TagReferences), 0xFFFFFFFF));
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(ProjectTableReadersTest, DisplayFormatRecordFieldByField)
{
    // In order: scaling kind, minimum width, decimals, flags, numerator, denominator, offset, unit
    // text id, first word, second word. The flags are 0x03 so that bit 1 is set as well: leading
    // zeros must be 0x03 & 1 = 1, and a reader copying the whole flags would give 3.
    DisplayFormatSection::Format written{2, 7, 3, 0x03, 40, 9, -123456, 0x01020304, 0xA1B2C3D4, -2};
    auto formats = std::make_shared<DisplayFormatSection>();
    formats->Add(written);
    file.SetSection(Slot::GroupRecords28, formats);
    Open();
    ASSERT_TRUE(readers.Read28ByteGroupSection(*root, stream, header));
    ASSERT_EQ(root->GetFormatTable()->formats.size(), 1u);
    const DisplayFormat& f = *root->GetFormatTable()->formats[0];
    EXPECT_EQ(f.firstWord, 0xA1B2C3D4u);
    EXPECT_EQ(f.secondWord, -2); // signed
    EXPECT_EQ(f.scalingKind, 2);
    EXPECT_EQ(f.minimumWidth, 7);
    EXPECT_EQ(f.decimals, 3);
    EXPECT_EQ(f.leadingZeros, 1); // bit 0 of the flags only
    EXPECT_EQ(f.numerator, 40u);
    EXPECT_EQ(f.denominator, 9u);
    EXPECT_EQ(f.offset, -123456); // widened with its sign
    EXPECT_EQ(f.unitTextId, 0x01020304u);
}

TEST_F(ProjectTableReadersTest, ParameterDefinitionsWithTheirConditionsValueAndKeyboard)
{
    auto keyboards = std::make_shared<KeyboardSection>();
    keyboards->AddKeyboard(65001, 0);
    // The parameter below uses keyboard 1, not 0, so a reader that ignored the number would pick
    // up keyboard 0, whose options are all off, and the checks on option 4 would fail.
    keyboards->AddKeyboard(65002, 1);
    file.SetSection(Slot::KeyboardIndexRecords, keyboards);
    auto options = std::make_shared<KeyboardOptionSection>();
    options->AddOptions(0x00, 0);
    options->AddOptions(0x10, 0); // keyboard 1: option 4 only
    file.SetSection(Slot::KeyboardOptionRecords, options);
    auto parameters = std::make_shared<ParameterDefinitionSection>();
    ParameterDefinitionSection::Definition first;
    first.keyboardNumber = 1;
    first.numberFormatKind = 6;
    first.valueTagId = 100;
    // Each condition is a tag id and the state that triggers it. The unknown tag stands in the
    // middle so that the check on the second entry shows what happens to the ones after it.
    first.lockConditions = {{101, true}, {999, true}, {102, false}}; // 999: no such tag
    first.hideConditions = {{103, false}};
    first.formatIndex = 0x0203;
    first.parameterId = 0x04050607;
    first.descriptionTextId = 0x08090A0B;
    first.parameterKey = 0x0C0D;
    first.pictureNumber = 0x0E0F;
    parameters->Add(first);
    parameters->Add({}); // no value tag, no conditions, no description
    file.SetSection(Slot::ParameterListTags, parameters);
    Open();

    // The map owns the tags and the definitions only point at them. The tags must therefore live
    // as long as the definitions are evaluated, and a change made here is seen by IsLocked and
    // IsVisible without reading again.
    std::map<uint32_t, std::unique_ptr<NumericValue<bool>>> tags;
    for (uint32_t id : {100u, 101u, 102u, 103u}) {
        tags[id] = MakeNumericValueBool(false);
    }
    const auto find = [&tags](uint32_t id) -> TagValue* {
        const auto it = tags.find(id);
        return it == tags.end() ? nullptr : it->second.get();
    };
    // The keyboard table has to be read first: ReadParameterDefinitions receives it and takes the
    // options of each parameter's keyboard from it.
    ASSERT_TRUE(readers.ReadKeyboardTable(*root, stream, header));
    ParameterListModel& model = *root->GetParameterListModel();
    // The table function is called directly, not through `readers`, so that the test can supply
    // its own tag lookup.
    ASSERT_TRUE(ProjectTables::ReadParameterDefinitions(model, root->GetKeyboardTable(), root->GetFormatTable(), find,
                                                        stream, header.Position(Slot::ParameterListTags), 2));
    ASSERT_EQ(model.GetDefinitions().size(), 2u);
    const ParameterDefinition& d = model.GetDefinitions()[0];
    EXPECT_EQ(d.keyboardNumber, 1);
    EXPECT_EQ(d.numberFormatKind, 6);
    EXPECT_EQ(d.valueTagId, 100u);
    EXPECT_EQ(d.formatIndex, 0x0203);
    EXPECT_EQ(d.parameterId, 0x04050607u);
    EXPECT_EQ(d.descriptionTextId, 0x08090A0Bu);
    EXPECT_EQ(d.parameterKey, 0x0C0D);
    EXPECT_EQ(d.pictureNumber, 0x0E0F);
    // The path is keyboard number 1, option record 1, bits 0x10: bit 3 is clear and bit 4 is set.
    // The password and fixed-mask checks on the value further down follow from these same two
    // options.
    EXPECT_EQ(d.keyboardOption3, 0);
    EXPECT_EQ(d.keyboardOption4, 1);
    ASSERT_NE(d.value, nullptr);
    EXPECT_EQ(d.value->GetValue(), tags[100].get());
    EXPECT_EQ(d.value->GetKind(), 6);
    EXPECT_EQ(d.value->GetFormatTable(), root->GetFormatTable());
    EXPECT_EQ(d.value->GetFormatIndex(), 0x0203);
    EXPECT_FALSE(d.value->IsPassword()) << "the keyboard's option 3 hides the value";
    EXPECT_TRUE(d.value->IsFixedMask()) << "the keyboard's option 4 masks it with a fixed text";
    // Three lock conditions were written and two remain. The one naming tag 999 is dropped without
    // refusing the section, and the list closes up, so tag 102 moves from index 2 to index 1.
    ASSERT_EQ(d.lockConditions.size(), 2u);
    EXPECT_EQ(d.lockConditions[1].tag, tags[102].get());
    EXPECT_EQ(d.lockConditions[1].triggerState, 0);
    ASSERT_EQ(d.hideConditions.size(), 1u);
    EXPECT_EQ(d.hideConditions[0].triggerState, 0);

    // Lock 102 holds while false; hide 103 hides while false.
    EXPECT_TRUE(d.IsLocked());
    EXPECT_FALSE(d.IsVisible());
    // With 102 and 103 true and 101 still false, no condition matches any more, so the parameter
    // is unlocked and visible. Setting 101 afterwards locks it again through the other condition.
    tags[102]->SetFromBool(true);
    tags[103]->SetFromBool(true);
    EXPECT_FALSE(d.IsLocked());
    EXPECT_TRUE(d.IsVisible());
    tags[101]->SetFromBool(true);
    EXPECT_TRUE(d.IsLocked());

    const ParameterDefinition& plain = model.GetDefinitions()[1];
    // A definition without a value tag still gets a value object, which reports that it has no
    // value. Callers ask HasValue instead of testing the pointer.
    EXPECT_FALSE(plain.value->HasValue());
    EXPECT_EQ(plain.descriptionTextId, ParameterDefinition::NoDescription);
    EXPECT_TRUE(plain.IsVisible());
    EXPECT_FALSE(plain.IsLocked());
    EXPECT_EQ(model.GetDefinition(2), nullptr);
}

TEST_F(ProjectTableReadersTest, AParameterWithMoreConditionsThanItsRecordHoldsIsRefused)
{
    for (const bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "lock" : "hide");
        file = ProjectFile();
        auto parameters = std::make_shared<ParameterDefinitionSection>();
        // A valid definition comes first so that the faulty one has number 1. The message checked
        // below counts from 0, and the number shows that it names the record at fault and not just
        // the first.
        parameters->Add({});
        if (lock) {
            // The extra argument overrides the stored number of lock conditions while the
            // definition itself has none. 5 is the smallest number above the room for 4; the hide
            // case uses 255, the largest a byte can hold.
            parameters->Add({}, uint8_t{5});
        } else {
            parameters->Add({}, std::nullopt, uint8_t{255});
        }
        file.SetSection(Slot::ParameterListTags, parameters);
        Open();
        TestSupport::MessageRecorder messages;
        EXPECT_FALSE(readers.ReadParameterListTags(*root, stream, header));
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0], std::string("Parameter definitions: parameter definition 1 names ") +
                                           (lock ? "5 lock" : "255 hide") + " conditions; its record has room for 4");
    }
}

TEST_F(ProjectTableReadersTest, UserSettingsRecordFieldByField)
{
    UserSettingsSection::Settings written;
    // The byte values rise through the record, so a field read from the wrong offset or with its
    // bytes swapped gives another number: 0x0102 would come out as 0x0201.
    written.settingsWord = 0x0102;
    written.logoutScreenId = 0x0304;
    written.currentUserTagId = 0x05060708;
    // -1 in the file means that no tag is configured, and it must equal the record's NoTag
    // constant after reading.
    written.currentGroupTagId = -1;
    written.optionBits = 0x03;
    written.passwordKeyboard = 0x0A0B;
    written.userNameKeyboard = 0x0C0D;
    written.changePasswordKeyboard = 0x0E0F;
    written.minimumPasswordLength = 0x1011;
    written.settingsByte = 0x12;
    written.noGroupValue = 0x13141516;
    file.SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(written));
    Open();
    ASSERT_TRUE(readers.ReadCurrentUserSettings(*root, stream, header.Position(Slot::UserSettings)));
    const UserSettingsRecord& u = root->GetUserSettings();
    EXPECT_TRUE(u.read);
    EXPECT_EQ(u.settingsWord, 0x0102);
    EXPECT_EQ(u.logoutScreenId, 0x0304);
    EXPECT_EQ(u.currentUserTagId, 0x05060708);
    EXPECT_EQ(u.currentGroupTagId, UserSettingsRecord::NoTag);
    EXPECT_EQ(u.optionBits, 0x03);
    EXPECT_TRUE(u.SwitchesLanguageAtLogin());
    EXPECT_EQ(u.passwordKeyboard, 0x0A0B);
    EXPECT_EQ(u.userNameKeyboard, 0x0C0D);
    EXPECT_EQ(u.changePasswordKeyboard, 0x0E0F);
    EXPECT_EQ(u.minimumPasswordLength, 0x1011);
    EXPECT_EQ(u.settingsByte, 0x12);
    EXPECT_EQ(u.noGroupValue, 0x13141516u);

    // Without a record the header's position stays 0: nothing is read, nothing refused.
    file = ProjectFile();
    // The new root replaces the one `u` refers to, so the checks after this go through `root`
    // again. They expect the record's defaults, where a missing logout screen is NoScreen.
    Open();
    ASSERT_TRUE(readers.ReadCurrentUserSettings(*root, stream, header.Position(Slot::UserSettings)));
    EXPECT_FALSE(root->GetUserSettings().read);
    EXPECT_EQ(root->GetUserSettings().logoutScreenId, UserSettingsRecord::NoScreen);
}

TEST_F(ProjectTableReadersTest, DynamicPasswordTagsAreKeptAndNeverLogged)
{
    auto passwords = std::make_shared<DynamicPasswordSection>();
    passwords->Add(3, 100);
    passwords->Add(-1, 999); // the project has no tag 999
    file.SetSection(Slot::DynamicPassword, passwords);
    Open();
    auto tag = MakeNumericValueU32(0);
    // A new tag logs its changes by default. Checking this first makes sure that the cleared flag
    // seen later is the work of the reader.
    ASSERT_TRUE(tag->HasFlag(TagValue::FlagLogChanges));
    const auto find = [&tag](uint32_t id) -> TagValue* { return id == 100 ? tag.get() : nullptr; };
    DynamicPasswordList& list = root->GetDynamicPasswords();
    ASSERT_TRUE(ProjectTables::ReadDynamicPasswords(list, find, stream, header.Position(Slot::DynamicPassword)));
    EXPECT_TRUE(list.read);
    EXPECT_EQ(list.position, header.Position(Slot::DynamicPassword));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].userId, 3);
    EXPECT_EQ(list.entries[0].tagId, 100);
    EXPECT_EQ(list.entries[0].tag, tag.get());
    EXPECT_FALSE(tag->HasFlag(TagValue::FlagLogChanges)) << "a password tag's changes reach the user action log";
    EXPECT_EQ(list.entries[1].userId, -1);
    // An entry whose tag is unknown stays in the list with a null tag, unlike a parameter
    // condition, which is dropped. Code going through the entries has to test the pointer.
    EXPECT_EQ(list.entries[1].tag, nullptr);

    // A count beyond the file is refused before anything is kept.
    passwords->SetCount(0xFFFF);
    Open();
    TestSupport::MessageRecorder messages;
    readers.ReadDynamicPasswordTags(*root, stream, header.Position(Slot::DynamicPassword));
    EXPECT_FALSE(root->GetDynamicPasswords().read);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Dynamic passwords: the file ends before the 65535 password tags", 0), 0u)
        << messages.Texts()[0];
}

TEST_F(ProjectTableReadersTest, UserGroupsWithTheirSettingsRightsAndStateBits)
{
    auto validity = MakeNumericValueU32(30);
    auto state0 = MakeNumericValueBool(false);
    const auto find = [&](uint32_t id) -> TagValue* {
        if (id == 100) {
            return state0.get();
        }
        return id == 101 ? validity.get() : nullptr;
    };
    const auto nameOf = [](uint32_t id) { return id == 0x0A0B0C0D ? std::string("Admins") : std::string(); };
    for (const bool asTheyApply : {true, false}) {
        SCOPED_TRACE(asTheyApply ? "state bits stored as they apply" : "state bits stored inverted");
        file = ProjectFile();
        auto section = std::make_shared<UserGroupSection>();
        // Tag 999 does not exist, yet it must keep its place with a null pointer. State bit k
        // belongs to state tag k, so dropping the entry would shift tag 101 onto the bit of its
        // predecessor.
        section->SetStateTags({100, 999, 101});
        // The same bits are written in both storage forms, and the checks below are the same for
        // both passes, so the reader has to undo the inversion when the section says that its bits
        // are inverted.
        section->SetStoredAsTheyApply(asTheyApply);
        UserGroupSection::Group admins;
        admins.id = 7;
        admins.nameId = 0x0A0B0C0D;
        // Each setting is a flag byte and a value. Bit 0 marks it as present and bit 1 says that
        // the value is a tag id: 0x01 with 300 is the constant 300, while 0x03 with 101 is looked
        // up as tag 101.
        admins.settings[0] = {0x01, 300}; // logout time, a constant
        admins.settings[1] = {0x03, 101}; // password validity, held by tag 101
        // The value 5 is kept although the setting is not present, as a check below shows.
        // IsPresent must be asked before the value is used.
        admins.settings[2] = {0x00, 5};   // no failed-login limit
        admins.settings[3] = {0x01, 1};
        admins.rightMask = 0x1F;
        admins.administers = {true, true};
        admins.stateBits = {true, false, true};
        UserGroupSection::Group operators;
        // The second group has its own number, id and rights, and no name id the lookup knows, so
        // its name is expected to be empty and the section is still accepted.
        operators.number = 1;
        operators.id = 8;
        operators.rightMask = 0x04;
        operators.administers = {false, true};
        operators.stateBits = {false, true, false};
        section->Add(admins);
        section->Add(operators);
        file.SetSection(Slot::GroupRights, section);
        Open();
        UserGroupRecords& records = root->GetUserGroups();
        ASSERT_TRUE(ProjectTables::ReadUserGroups(records, find, nameOf, stream, header.Position(Slot::GroupRights)));
        EXPECT_TRUE(records.read);
        EXPECT_EQ(records.stateTagIds, (std::vector<int32_t>{100, 999, 101}));
        EXPECT_EQ(records.stateTags, (std::vector<TagValue*>{state0.get(), nullptr, validity.get()}));
        ASSERT_EQ(records.groups.size(), 2u);
        const UserGroupRecords::Group& a = records.groups[0];
        EXPECT_EQ(a.number, 0);
        EXPECT_EQ(a.id, 7);
        EXPECT_EQ(a.nameId, 0x0A0B0C0Du);
        EXPECT_EQ(a.name, "Admins");
        EXPECT_TRUE(a.settings[UserGroupRecords::LogoutTime].IsPresent());
        EXPECT_FALSE(a.settings[UserGroupRecords::LogoutTime].IsTag());
        EXPECT_EQ(a.settings[UserGroupRecords::LogoutTime].value, 300u);
        EXPECT_EQ(a.settings[UserGroupRecords::PasswordValidity].tag, validity.get());
        EXPECT_FALSE(a.settings[UserGroupRecords::FailedLoginLimit].IsPresent());
        EXPECT_EQ(a.settings[UserGroupRecords::FailedLoginLimit].value, 5u);
        EXPECT_EQ(a.settings[UserGroupRecords::ForcedChange].value, 1u);
        EXPECT_EQ(a.rightMask, 0x1F);
        EXPECT_TRUE(a.Administers(0));
        EXPECT_TRUE(a.Administers(1));
        EXPECT_FALSE(a.Administers(40)); // beyond the row
        const UserGroupRecords::Group& o = records.groups[1];
        EXPECT_EQ(o.number, 1);
        EXPECT_EQ(o.id, 8);
        EXPECT_EQ(o.name, "");
        EXPECT_EQ(o.rightMask, 0x04);
        EXPECT_FALSE(o.Administers(0));
        EXPECT_TRUE(o.Administers(1));
        for (std::size_t k = 0; k < 3; ++k) {
            // The groups have opposite patterns, 1 0 1 and 0 1 0. A reader that ignored the
            // storage form would return each group's pattern reversed in one of the two passes and
            // fail for every k.
            EXPECT_EQ(a.StateBit(k), k != 1) << k;
            EXPECT_EQ(o.StateBit(k), k == 1) << k;
        }
    }
}
