// Pins the binary layout the project writer produces, field by field, so that the runtime's
// readers and every generated test project agree on it.

#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ByteBuffer.h"
#include "tools/projectwriter/IniFile.h"
#include "tools/projectwriter/ProjectFolder.h"

#include "tests/fixtures/LittleEndian.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace ProjectWriter;

namespace {

// The range must lie inside the buffer; nothing checks it. Zero bytes are kept, so terminators can
// be compared too.
std::string Text(const std::vector<uint8_t>& b, std::size_t at, std::size_t size)
{
    return std::string(b.begin() + at, b.begin() + at + size);
}

// A file that can't be opened reads as empty, so a missing file shows up as a size or content
// mismatch. Binary mode keeps line ends unchanged.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Writing past the end grows the buffer: the value at 2 leaves bytes 0 and 1 zero, and the one at
// 8 leaves 6 and 7 zero. Bit 3 of byte 10 is 0x08.
TEST(ByteBufferTest, WritesLittleEndianAndGrowsWithZeros)
{
    ByteBuffer b;
    b.PutU32(2, 0x11223344);
    b.PutU16(8, 0xA1B2);
    b.SetBit(10, 3, true);
    EXPECT_EQ(b.Bytes(), (std::vector<uint8_t>{0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0xB2, 0xA1, 0x08}));
    b.SetBit(10, 3, false);
    EXPECT_EQ(b.U8(10), 0);
    EXPECT_EQ(b.U32(2), 0x11223344u);
    // Nine characters don't fit a field of eight; the text is refused, not cut.
    EXPECT_THROW(b.PutText(0, "TOO-LONG-", 8), std::length_error);
}

// With no sections the file is the 656-byte header alone, so the size field at 8 must hold the
// same number.
TEST(ProjectFileLayoutTest, EmptyProjectIsHeaderOnlyWithCommonFileHeader)
{
    ProjectFile file;
    file.Header().PutU32(ProjectFile::kBuildCountOffset, 42);
    const auto bytes = file.Build();

    ASSERT_EQ(bytes.size(), 656u);
    // The length is passed because a plain literal would end at its first zero byte and lose the
    // padding.
    EXPECT_EQ(Text(bytes, 0, 8), std::string("PRJVP1\0\0", 8));
    EXPECT_EQ(U32(bytes, 8), 656u);          // size of the whole file
    EXPECT_EQ(U32(bytes, 12), 10006027u);    // compiler version
    EXPECT_EQ(U32(bytes, 16), 42u);          // build count
    EXPECT_EQ(U32(bytes, 20), 0u);
    EXPECT_EQ(U16(bytes, 72), 800u);
    EXPECT_EQ(U16(bytes, 74), 480u);
    // Control defaults as the runtime's project root starts with them.
    EXPECT_EQ(bytes[77], 3);
    EXPECT_EQ(bytes[81], 2);
    EXPECT_EQ(U32(bytes, 84), 0xFF000000u);
    EXPECT_EQ(U32(bytes, 100), 0xFFFFFFFFu);
    EXPECT_EQ(U32(bytes, 116), 0xFF00FF00u);
}

// Bodies start right after the header: 656 + 3 = 659, + 32 = 691, + 16 = 707, + 1 = 708 in all.
// The counts cover widths of one, two and four bytes and a slot with none, where the 99 is
// dropped. UserSettings has the lowest header offset yet its body comes last, so bodies are not
// ordered by their place in the header.
TEST(ProjectFileLayoutTest, SectionsFollowTheHeaderWithPositionsAndCountsOfEachWidth)
{
    ProjectFile file;
    file.SetSection(Slot::TagReaderSection, std::make_shared<RawSection>(std::vector<uint8_t>{1, 2, 3}, 3));
    file.SetSection(Slot::ScreenNameTable, std::make_shared<RawSection>(std::vector<uint8_t>(32, 7), 2));
    file.SetSection(Slot::TagReferences, std::make_shared<RawSection>(std::vector<uint8_t>(16, 9), 2));
    file.SetSection(Slot::UserSettings, std::make_shared<RawSection>(std::vector<uint8_t>{5}, 99));
    const auto bytes = file.Build();

    EXPECT_EQ(U32(bytes, 448), 656u);
    EXPECT_EQ(bytes[452], 3);
    EXPECT_EQ(U32(bytes, 472), 659u);
    EXPECT_EQ(U16(bytes, 470), 2u);
    EXPECT_EQ(U32(bytes, 512), 691u);
    EXPECT_EQ(U32(bytes, 508), 2u);
    EXPECT_EQ(U32(bytes, 168), 707u);   // a section without a count field
    EXPECT_EQ(bytes.size(), 708u);
    EXPECT_EQ(U32(bytes, 8), 708u);
    EXPECT_EQ(bytes[656], 1);
    EXPECT_EQ(bytes[707], 5);
}

// 656 + 4 = 660: the ten bytes of the first section are gone, and the count comes from the second.
TEST(ProjectFileLayoutTest, ReplacingASectionKeepsOneCopy)
{
    ProjectFile file;
    file.SetSection(Slot::WordList, std::make_shared<RawSection>(std::vector<uint8_t>(10, 1), 1));
    file.SetSection(Slot::WordList, std::make_shared<RawSection>(std::vector<uint8_t>(4, 2), 4));
    const auto bytes = file.Build();
    EXPECT_EQ(bytes.size(), 660u);
    EXPECT_EQ(U16(bytes, 434), 4u);
}

// This slot's count field is one byte, so 256 is one too many. The error comes from Build, not
// from SetSection, and the empty body shows that the count alone causes it.
TEST(ProjectFileLayoutTest, CountsThatDoNotFitTheirFieldAreRefused)
{
    ProjectFile file;
    file.SetSection(Slot::TagReaderSection, std::make_shared<RawSection>(std::vector<uint8_t>{}, 256));
    EXPECT_THROW(file.Build(), std::length_error);
}

// An entry takes 12 bytes: id, position, length and two zero bytes. Two entries make 24, and the
// texts follow. Positions include the start passed to Bytes: 1000 + 24 = 1024 for "Pump", then
// 1024 + 5 = 1029 for the empty text. The section must therefore be built with its real place in
// the file.
TEST(ProjectFileLayoutTest, NameTableEntriesPointAtZeroTerminatedTexts)
{
    NameTableSection table;
    table.Set(7, "Motor");
    table.Set(9, "");
    table.Set(7, "Pump");   // replaces, keeps the place
    const auto bytes = table.Bytes(1000);

    ASSERT_EQ(table.Count(), 2u);
    ASSERT_EQ(bytes.size(), 24u + 5u + 1u);
    EXPECT_EQ(U32(bytes, 0), 7u);
    EXPECT_EQ(U32(bytes, 4), 1024u);
    EXPECT_EQ(U16(bytes, 8), 5u);       // length includes the terminator
    EXPECT_EQ(U16(bytes, 10), 0u);
    EXPECT_EQ(U32(bytes, 12), 9u);
    EXPECT_EQ(U32(bytes, 16), 1029u);
    EXPECT_EQ(U16(bytes, 20), 1u);      // an empty text is its terminator alone
    EXPECT_EQ(Text(bytes, 24, 5), std::string("Pump\0", 5));
    EXPECT_EQ(bytes[29], 0);
}

// A four-byte head is followed by records of eight bytes, so record 1 starts at 4 + 8 = 12. Record
// 0 is left untouched and shows the default, an id of 0xFFFFFFFF.
TEST(ProjectFileLayoutTest, SystemMessageSettingsSectionLayout)
{
    SystemMessageSettingsSection section(7, 3);
    section.At(1) = {0x1234, 0x05, 2};
    const auto bytes = section.Bytes(0);
    ASSERT_EQ(bytes.size(), 4u + 3u * 8u);
    EXPECT_EQ(U16(bytes, 0), 7u);
    EXPECT_EQ(U16(bytes, 2), 0u);
    EXPECT_EQ(U32(bytes, 4), 0xFFFFFFFFu);
    EXPECT_EQ(U32(bytes, 12), 0x1234u);
    EXPECT_EQ(bytes[16], 0x05);
    EXPECT_EQ(bytes[17], 2);
    EXPECT_EQ(U16(bytes, 18), 0u);
}

// Reads the written files back from disk, so it covers file names and folders as well as bytes.
// The values set on the project must turn up at the same header offsets that the ProjectFile tests
// use.
TEST(ProjectFolderTest, WritesTheFolderLayoutWithNameTablesAndSettings)
{
    TestSupport::TempDir dir;
    ProjectFolder project("Line1");
    project.SetBuildCount(17);
    project.SetDisplaySize(1024, 600);
    project.TagNames().Set(100, "Speed");
    project.VrnIni().Set("Scheduler", "Strategy", "1");
    project.SetCommIniText("[PLC1]\n");
    project.Write(dir.Path());

    const auto appl = dir.Path() / "appl";
    ASSERT_TRUE(std::filesystem::exists(appl / "Line1@Local.vpj"));
    EXPECT_EQ(ReadAll(appl / "vrn.ini"), std::vector<uint8_t>({'[', 'S', 'c', 'h', 'e', 'd', 'u', 'l', 'e', 'r', ']', '\n',
                                                               'S', 't', 'r', 'a', 't', 'e', 'g', 'y', '=', '1', '\n'}));
    EXPECT_EQ(ReadAll(appl / "comm.ini").size(), 7u);

    const auto spf = ReadAll(appl / "Local.spf");
    ASSERT_EQ(spf.size(), 32u);
    EXPECT_EQ(Text(spf, 0, 8), std::string("SPFETCH\0", 8));
    EXPECT_EQ(U32(spf, 8), 32u);

    const auto bytes = ReadAll(appl / "Line1@Local.vpj");
    // The stored size must equal the real one once the folder has added its own sections.
    EXPECT_EQ(U32(bytes, 8), bytes.size());
    EXPECT_EQ(U32(bytes, 16), 17u);
    EXPECT_EQ(U16(bytes, 72), 1024u);
    EXPECT_EQ(U16(bytes, 74), 600u);

    // Project name text: length at 228, position at 232, no terminator.
    EXPECT_EQ(Text(bytes, U32(bytes, 232), U16(bytes, 228)), "Line1.vpj");

    // Tag name table: the data directory under its id, then the tag.
    const uint32_t names = U32(bytes, 292);
    // The test sets one name, but the table holds two: the folder puts the data directory first.
    // The second entry therefore starts 12 bytes after the first.
    ASSERT_EQ(U32(bytes, 296), 2u);
    EXPECT_EQ(U32(bytes, 180), ProjectFolder::kDataDirectoryTextId);
    EXPECT_EQ(U32(bytes, names), ProjectFolder::kDataDirectoryTextId);
    // The stored length counts the terminator. It is taken off here, while the check for "Speed"
    // keeps it and expects six bytes.
    EXPECT_EQ(Text(bytes, U32(bytes, names + 4), U16(bytes, names + 8) - 1), "data");
    EXPECT_EQ(U32(bytes, names + 12), 100u);
    EXPECT_EQ(Text(bytes, U32(bytes, names + 16), U16(bytes, names + 20)), std::string("Speed\0", 6));

    // System-message settings: 68 records by default.
    EXPECT_EQ(U16(bytes, 356), 68u);
    // The 4 skips the section's head, so this reads the id of the first record.
    EXPECT_EQ(U32(bytes, U32(bytes, 352) + 4), 0xFFFFFFFFu);
}

// Signature, version and size are written as given, even when they contradict the content. The
// override changes just the number in the size field: the bytes beyond the first are still there
// to be read.
TEST(ProjectFolderTest, DamagedHeadersCanBeWrittenOnPurpose)
{
    ProjectFolder project;
    project.File().FileHeader().signature = "PRJVP2";
    project.File().FileHeader().compilerVersion = 10005001;
    project.File().OverrideFileSize(1);
    const auto bytes = project.BuildProjectFile();
    EXPECT_EQ(Text(bytes, 0, 6), "PRJVP2");
    EXPECT_EQ(U32(bytes, 8), 1u);
    EXPECT_EQ(U32(bytes, 12), 10005001u);
}

// Section B comes first because it was set first. Setting x again changes its value but leaves it
// ahead of z.
TEST(IniFileTest, KeepsOrderOfFirstSetAndReplacesValues)
{
    IniFile ini;
    ini.Set("B", "x", "1");
    ini.Set("A", "y", "2");
    ini.Set("B", "z", "3");
    ini.Set("B", "x", "4");
    EXPECT_EQ(ini.Text(), "[B]\nx=4\nz=3\n[A]\ny=2\n");
}

// The header layout table is shared by the writer and the runtime's readers; its places are the
// file format and may never move.
TEST(ProjectFileLayoutTest, HeaderFieldsAndSectionSlotsKeepTheirPlaces)
{
    // Offsets and widths are repeated here as plain numbers, so a change in the shared table fails
    // the test instead of moving writer and readers together unnoticed.
    struct FieldCase {
        Layout::Field field;
        uint32_t offset;
        uint8_t width;
    };
    const FieldCase fields[] = {
        {Layout::ProjectVersion, 12, 4},  {Layout::BuildNumber, 16, 4},        {Layout::TargetPlatform, 36, 1},
        {Layout::FontSmoothing, 37, 1},   {Layout::ProjectWordE, 40, 2},       {Layout::DynamicPositionRelative, 42, 1},
        {Layout::DynamicSizeRelative, 43, 1}, {Layout::TouchBindingFlag, 68, 1}, {Layout::TouchTimeB, 69, 1},
        {Layout::TouchTimeA, 71, 1},      {Layout::DisplayWidth, 72, 2},       {Layout::DisplayHeight, 74, 2},
        {Layout::StartScreenId, 122, 2},  {Layout::AlarmListBase, 124, 2},     {Layout::DefaultAlarmPriority, 132, 1},
        {Layout::ColourA, 136, 4},        {Layout::ColourC, 144, 4},           {Layout::KeyboardDefaultPlacement, 149, 1},
        {Layout::TouchBindingTagId, 152, 4}, {Layout::DataDirectoryTextId, 180, 4}, {Layout::ProjectCommunicationCount, 212, 1},
        {Layout::OpenScriptDeferred, 213, 1}, {Layout::TransitionTime, 214, 2}, {Layout::ProjectTextId, 216, 4},
        {Layout::DateFormatTextId, 224, 4}, {Layout::ProjectByteJ, 246, 1},    {Layout::DisplayWordA, 318, 2},
        {Layout::DisplayTextAId, 324, 4}, {Layout::DisplayTextBId, 328, 4},    {Layout::DisplayWordC, 332, 4},
        {Layout::StartLanguage, 341, 1},  {Layout::DisplayWordD, 342, 2},      {Layout::ExtraPathTextId, 416, 4},
        {Layout::MarkerValue, 424, 4},    {Layout::UserLogMaxLines, 454, 2}, {Layout::UserLogMinFreeSpace, 458, 2},
        {Layout::UserLogDirectoryId, 460, 4}, {Layout::ImageCount, 478, 2},
        {Layout::ScriptCycleTime, 402, 2}, {Layout::ScriptTimeMarkCount, 420, 2},
    };
    for (const FieldCase& c : fields) {
        EXPECT_EQ(c.field.offset, c.offset);
        EXPECT_EQ(c.field.width, c.width) << c.offset;
        // The last byte of the field must still lie inside the header.
        EXPECT_LE(c.field.offset + c.field.width, Layout::kSize);
    }
    // Places are counted in bits from the start of the header. 148 * 8 + 4 means bit 4 of byte
    // 148, which reads as 0x10 when it is the only bit set.
    const std::pair<Layout::Bit, uint32_t> bits[] = {
        {Layout::TransitionsEnabled, 60 * 8},          {Layout::ScreenSaverDims, 70 * 8},
        {Layout::ProjectOptionC, 120 * 8 + 2},         {Layout::KeyboardDefaultOption0, 148 * 8 + 1},
        {Layout::ProjectFlagBit3, 148 * 8 + 3},        {Layout::KeyboardDefaultOption2, 148 * 8 + 4},
        {Layout::ArchiveListFlagAOff, 150 * 8},        {Layout::UserListFlagOff, 150 * 8 + 4},
        {Layout::DisplayFlagB, 321 * 8 + 1},           {Layout::UserLogSystemMessages, 453 * 8 + 2},
    };
    for (const auto& [bit, place] : bits) {
        EXPECT_EQ(bit.offset * 8 + bit.bit, place);
    }
    EXPECT_EQ(Layout::ImageIdTable.offset, 516u);
    EXPECT_EQ(Layout::ImageIdTable.size, 92u);
    struct SlotCase {
        SectionSlot slot;
        uint32_t position, count;
        uint8_t width;
    };
    // A row with zero for count and width is a slot without a count field. Offset 478 appears both
    // here, as the count of NameTableA, and above as ImageCount, so the two share their bytes.
    const SlotCase slots[] = {
        {Slot::ProjectName, 232, 228, 2},    {Slot::TagNameTable, 292, 296, 4},   {Slot::ScreenNameTable, 472, 470, 2},
        {Slot::NameTableA, 480, 478, 2},     {Slot::NameTableB, 428, 432, 2},     {Slot::WordList, 436, 434, 2},
        {Slot::KeyboardIndexRecords, 372, 368, 2}, {Slot::KeyboardOptionRecords, 376, 370, 2},
        {Slot::GroupRecords28, 496, 494, 2}, {Slot::GroupEntries, 504, 502, 2},   {Slot::Records44, 444, 442, 2},
        {Slot::TagReferences, 512, 508, 4},  {Slot::PairRecords, 488, 486, 2},    {Slot::SystemMessageSettings, 352, 356, 2},
        {Slot::TagNameTree, 464, 468, 2},    {Slot::GraphBlockRecords, 312, 310, 2}, {Slot::TagCommRecords, 276, 272, 4},
        {Slot::TagDefinitions, 240, 236, 4}, {Slot::DynamicPassword, 172, 0, 0},
        {Slot::ScriptRecords, 388, 384, 2},  {Slot::ScriptNames, 392, 0, 0},     {Slot::ScriptExternalNumbers, 404, 408, 2},
        {Slot::ScriptCallRecords, 412, 410, 2},
    };
    for (const SlotCase& c : slots) {
        EXPECT_EQ(c.slot.positionOffset, c.position);
        EXPECT_EQ(c.slot.countOffset, c.count) << c.position;
        EXPECT_EQ(c.slot.countWidth, c.width) << c.position;
    }
}

// The whole of byte 148 is compared, so the option must set its own bit and leave the neighbours
// zero.
TEST(ProjectFileLayoutTest, NamedSettingsLandAtTheirOffsetsAndRefuseWideValues)
{
    ProjectFile file;
    file.Set(Layout::TransitionTime, 0x1234);
    file.Set(Layout::KeyboardDefaultOption2, true);
    file.Set(Layout::UserLogDirectoryId, 0xA0B0C0D0);
    const auto bytes = file.Build();
    EXPECT_EQ(U16(bytes, 214), 0x1234);
    EXPECT_EQ(bytes.at(148), 0x10);
    EXPECT_EQ(U32(bytes, 460), 0xA0B0C0D0u);
    // One past the largest value of a one-byte and a two-byte field. Set itself throws here,
    // whereas a section count that is too large is refused in Build.
    EXPECT_THROW(file.Set(Layout::StartLanguage, 256), std::length_error);
    EXPECT_THROW(file.Set(Layout::TransitionTime, 0x10000), std::length_error);
}

// AddLanguageTexts fills gaps but keeps what is there: id 2 stays "Stop" and only id 3 is new.
// Language 1 has just id 1 of its own, so 2 and 3 come from its fallback, language 0. The file of
// language 0 must not take anything from language 1.
TEST(ProjectFolderLanguagesTest, ALanguageWithAFallbackIsWrittenWithTheTextsItDoesNotTranslate)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Lang");
    project.SetLanguageTexts(0, {{1, "Start"}, {2, "Stop"}});
    project.AddLanguageTexts(0, {{2, "ignored"}, {3, "Back"}});
    project.AddLanguageTexts(1, {{1, "Anfang"}});
    project.SetLanguageFallback(1, 0);
    project.Write(dir.Path());
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    EXPECT_EQ(ReadAll(dir.Path() / "appl" / "lang" / "Lang_01.xml"),
              text(ProjectWriter::ProjectFolder::LanguageFileText("Lang", {{1, "Anfang"}, {2, "Stop"}, {3, "Back"}})));
    EXPECT_EQ(ReadAll(dir.Path() / "appl" / "lang" / "Lang_00.xml"),
              text(ProjectWriter::ProjectFolder::LanguageFileText("Lang", {{1, "Start"}, {2, "Stop"}, {3, "Back"}})));
}

// The base screens go to en_US. The de_DE folder gets its own variant of Keys.scr and a copy of
// the base Numbers.scr, so a language folder is complete even when few screens are translated.
// Messages work the same way: 31 is replaced for language 1 alone, while 32 keeps the built-in
// text.
TEST(ProjectFolderLanguagesTest, ALanguageWithItsOwnSystemFolderGetsEverySystemScreenItsVariantsAndItsMessages)
{
    TestSupport::TempDir dir;
    ProjectWriter::ProjectFolder project("Lang");
    // Screens made here differ in name alone, which is what tells a variant from its base in the
    // byte comparisons.
    const auto screen = [](const char* name) {
        ProjectWriter::ScreenFile file;
        file.SetName(name);
        return file;
    };
    project.AddSystemScreen(65200, "Keys.scr", screen("keys"));
    project.AddSystemScreen(65001, "Numbers.scr", screen("numbers"));
    project.AddLanguageTexts(1, {{1, "Anfang"}});
    project.SetSystemScreenFolder(1, "de_DE");
    project.AddSystemScreenVariant("de_DE", "Keys.scr", screen("Tasten"));
    project.SetSystemMessageTexts(1, {{31, "Benutzername ist leer"}});
    project.Write(dir.Path());

    const std::filesystem::path screens = dir.Path() / "appl" / "mgf" / "Local";
    EXPECT_EQ(ReadAll(screens / "en_US" / "Keys.scr"), screen("keys").Build());
    EXPECT_EQ(ReadAll(screens / "en_US" / "Numbers.scr"), screen("numbers").Build());
    EXPECT_EQ(ReadAll(screens / "de_DE" / "Keys.scr"), screen("Tasten").Build());
    EXPECT_EQ(ReadAll(screens / "de_DE" / "Numbers.scr"), screen("numbers").Build());
    const auto text = [&](const char* file) {
        const std::vector<uint8_t> bytes = ReadAll(dir.Path() / "appl" / "lang" / file);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string english = text("Lang_00.xml");
    const std::string german = text("Lang_01.xml");
    // No folder is set for language 0, so en_US is its default.
    EXPECT_NE(english.find("<systemkeyboard path=\"en_US\"/>"), std::string::npos) << english;
    EXPECT_NE(german.find("<systemkeyboard path=\"de_DE\"/>"), std::string::npos) << german;
    EXPECT_NE(german.find("<sys id=\"31\"><![CDATA[Benutzername ist leer]]></sys>"), std::string::npos) << german;
    EXPECT_NE(german.find("<sys id=\"32\"><![CDATA[Password is empty]]></sys>"), std::string::npos)
        << "a message without a text of its own keeps the built-in one";
    EXPECT_NE(english.find("<sys id=\"31\"><![CDATA[Username is empty]]></sys>"), std::string::npos);
}

// The alarm text contains angle brackets, which may stand unescaped because the entry is wrapped
// in CDATA.
TEST(ProjectFolderTest, AlarmTextsFillTheErrorSection)
{
    const std::string text = ProjectWriter::ProjectFolder::LanguageFileText("Demo", {{1, "Start"}}, std::nullopt,
                                                                            {{210, "Tank level high: <%>"}});
    const std::size_t open = text.find("<error>");
    const std::size_t entry = text.find("<e id=\"210\"><![CDATA[Tank level high: <%>]]></e>");
    const std::size_t close = text.find("</error>");
    ASSERT_NE(entry, std::string::npos) << text;
    EXPECT_LT(open, entry);
    EXPECT_LT(entry, close);
}
