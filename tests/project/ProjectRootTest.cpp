// The project root: header fields to settings, folders and files, name tables, language files
// and the registry of system values.

#include "project/ProjectHeaderSettings.h"
#include "project/ProjectReaderSteps.h"
#include "project/ProjectRoot.h"
#include "project/ProjectRootProject.h"
#include "communication/SystemValueFactory.h"
#include "factory/FactoryVRN.h"
#include "platform/os/DeviceConfig.h"
#include "platform/os/Tick.h"
#include "shell/ProjectSectionHeader.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFile.h"
#include "utility/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace L = ProjectHeaderLayout;

namespace {

// Gives each test a temporary project folder and roots that work in it. The device root is cleared
// for the time of the test, so that paths of this machine are used as they stand.
class ProjectRootTest : public testing::Test {
protected:
    ProjectRootTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~ProjectRootTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // The root gets the address of word, a member of the fixture, which outlives the roots that
    // the tests keep as locals.
    std::unique_ptr<ProjectRoot> MakeRoot()
    {
        auto root = std::make_unique<ProjectRoot>(false, false, false, false, factory, nullptr, nullptr, nullptr, &word);
        root->SetProjectDirectory(dir.Path().string());
        return root;
    }

    // A root filled by both header readers from a header the writer made.
    std::unique_ptr<ProjectRoot> RootFromHeader(const std::function<void(ProjectWriter::ProjectFile&)>& fill)
    {
        ProjectWriter::ProjectFile file;
        fill(file);
        const std::vector<uint8_t> bytes = file.Build();
        ProjectSectionHeader header;
        // Takes just the header from the start of the built file; the readers do not see the rest.
        std::copy(bytes.begin(), bytes.begin() + ProjectSectionHeader::kSize, header.Data());
        auto root = MakeRoot();
        // The settings are split into two groups, and a root is complete only after both have been
        // applied.
        ProjectHeaderSettings::Apply(header, *root, ProjectHeaderSettings::Group::First);
        ProjectHeaderSettings::Apply(header, *root, ProjectHeaderSettings::Group::Second);
        return root;
    }

    // Makes the folders above the file as well. The content is exactly one byte, which a later
    // size check relies on.
    void Touch(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    TestSupport::TempDir dir;
    std::shared_ptr<Factory::VRN> factory = Factory::VRN::Create(0);
    uint32_t word = 0;
};

} // namespace

TEST_F(ProjectRootTest, HeaderFieldsBecomeTheirSettings)
{
    // A case fills in the header fields it is about and checks the root that comes from them;
    // fields it does not set keep what the writer puts there.
    struct Case {
        const char* name;
        std::function<void(ProjectWriter::ProjectFile&)> fill;
        std::function<void(const ProjectRoot&)> check;
    };
    const Case cases[] = {
        {"no alarm settings: 1000 entries per pool, no pending tag", [](auto&) {},
         [](const ProjectRoot& r) {
             EXPECT_EQ(r.GetAlarmSettings().historyCapacity, 1000u);
             EXPECT_EQ(r.GetAlarmSettings().pendingTagId, 0xFFFFFFFFu);
             // The flags are added up so that one comparison covers them: the sum is 0 when none
             // of the three is set.
             EXPECT_EQ(r.GetAlarmSettings().eraseHistoryAtStart + r.GetAlarmSettings().activeAcknowledgement +
                           r.GetAlarmSettings().exportSeverityColumn, 0);
         }},
        {"alarm settings", [](auto& f) { f.SetAlarmSettings({500, true, true, true, 0}); },
         [](const ProjectRoot& r) {
             EXPECT_EQ(r.GetAlarmSettings().historyCapacity, 500u);
             // 0 is an ordinary tag id here. The absence of a tag is told by 0xFFFFFFFF, as in the
             // case before.
             EXPECT_EQ(r.GetAlarmSettings().pendingTagId, 0u);
             EXPECT_EQ(r.GetAlarmSettings().eraseHistoryAtStart, 1);
             EXPECT_EQ(r.GetAlarmSettings().activeAcknowledgement, 1);
             EXPECT_EQ(r.GetAlarmSettings().exportSeverityColumn, 1);
         }},
        {"transition time 0 is 650", [](auto& f) { f.Set(L::TransitionTime, 0); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.GetTransitionTime(), 650); }},
        {"transition time 1", [](auto& f) { f.Set(L::TransitionTime, 1); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.GetTransitionTime(), 1); }},
        {"touch times are hundreds of ms", [](auto& f) { f.Set(L::TouchTimeA, 7); f.Set(L::TouchTimeB, 255); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.GetTouchTimeAMs(), 700u); EXPECT_EQ(r.GetTouchTimeBMs(), 25500u); }},
        {"byte 150 of 0: every list flag on", [](auto& f) { f.Set(L::Field{150, 1}, 0); },
         [](const ProjectRoot& r) {
             // The bits of this byte work the other way round: a set bit switches its flag off. A
             // byte of 0 therefore gives five flags of 1, and 0x1F, the five low bits, gives none.
             EXPECT_EQ(r.GetArchiveListFlagA() + r.GetArchiveListFlagB() + r.GetFileSelectionFlagA() +
                           r.GetFileSelectionFlagB() + r.GetUserListFlag(), 5);
         }},
        {"byte 150 of 0x1F: every list flag off", [](auto& f) { f.Set(L::Field{150, 1}, 0x1F); },
         [](const ProjectRoot& r) {
             EXPECT_EQ(r.GetArchiveListFlagA() + r.GetArchiveListFlagB() + r.GetFileSelectionFlagA() +
                           r.GetFileSelectionFlagB() + r.GetUserListFlag(), 0);
         }},
        {"byte 150 bit 2 alone: file selection A off", [](auto& f) { f.Set(L::Field{150, 1}, 0x04); },
         [](const ProjectRoot& r) {
             // 0x04 is bit 2 and clears just this flag; its neighbours keep their 1.
             EXPECT_EQ(r.GetFileSelectionFlagA(), 0);
             EXPECT_EQ(r.GetFileSelectionFlagB(), 1);
             EXPECT_EQ(r.GetArchiveListFlagA(), 1);
         }},
        {"dynamic position counts only when exactly 1", [](auto& f) { f.Set(L::DynamicPositionRelative, 2); f.Set(L::DynamicSizeRelative, 1); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.IsDynamicPositionRelative(), 0); EXPECT_EQ(r.IsDynamicSizeRelative(), 1); }},
        {"dynamic position 1", [](auto& f) { f.Set(L::DynamicPositionRelative, 1); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.IsDynamicPositionRelative(), 1); }},
        {"font smoothing only for 1", [](auto& f) { f.Set(L::FontSmoothing, 2); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.GetFontSmoothing(), 0); }},
        {"open script deferred is stored as 1", [](auto& f) { f.Set(L::OpenScriptDeferred, 7); },
         [](const ProjectRoot& r) { EXPECT_EQ(r.IsOpenScriptDeferred(), 1); }},
        {"keyboard defaults: bits 0-4 of byte 148", [](auto& f) { f.Set(L::Field{148, 1}, 0x12); f.Set(L::KeyboardDefaultPlacement, 3); },
         [](const ProjectRoot& r) {
             // 0x12 has bits 1 and 4 set. Bit 1 is option 0 and bit 4 is option 2, while the clear
             // bits 0, 2 and 3 give the three zeros.
             EXPECT_EQ(r.GetProjectFlagBit0(), 0);
             EXPECT_EQ(r.GetKeyboardDefaultOption0(), 1);
             EXPECT_EQ(r.GetKeyboardDefaultOption1(), 0);
             EXPECT_EQ(r.GetProjectFlagBit3(), 0);
             EXPECT_EQ(r.GetKeyboardDefaultOption2(), 1);
             EXPECT_EQ(r.GetKeyboardDefaultPlacement(), 3);
         }},
        {"user log: bits of 453 and its words", [](auto& f) {
             f.Set(L::Field{453, 1}, 0x05); f.Set(L::UserLogMaxLines, 9); f.Set(L::UserLogMinFreeSpace, 0xFFFF);
             f.Set(L::UserLogDirectoryId, 0x12345678);
         },
         [](const ProjectRoot& r) {
             // 0x05 has bits 0 and 2 set: the log is enabled and takes system messages, and bit 1,
             // a new file each day, stays off.
             EXPECT_EQ(r.IsUserLogEnabled(), 1);
             EXPECT_EQ(r.IsUserLogNewFileDaily(), 0);
             EXPECT_EQ(r.IsUserLogSystemMessages(), 1);
             EXPECT_EQ(r.GetUserLogMaxLines(), 9);
             EXPECT_EQ(r.GetUserLogMinFreeSpace(), 0xFFFFu);
             EXPECT_EQ(r.GetUserLogDirectoryId(), 0x12345678u);
         }},
        {"words keep their width", [](auto& f) {
             f.Set(L::AlarmListBase, 0xBEEF); f.Set(L::StartScreenId, 0xFFFE); f.Set(L::DisplayWordC, 0xA1B2C3D4);
             f.Set(L::MarkerValue, 0xFFFFFFFF); f.Set(L::ProjectWordE, 40000);
         },
         [](const ProjectRoot& r) {
             // The values have their top bit set, so a setter that went through a narrower or
             // signed type would change them. The marker is the one read as signed: 0xFFFFFFFF
             // becomes -1.
             EXPECT_EQ(r.GetAlarmListBase(), 0xBEEFu);
             EXPECT_EQ(r.GetStartScreenId(), 0xFFFEu);
             EXPECT_EQ(r.GetDisplayWordC(), 0xA1B2C3D4u);
             EXPECT_EQ(r.GetMarkerValue(), -1);
             EXPECT_EQ(r.GetProjectWordE(), 40000);
         }},
        {"screen saver dims, transitions and display flags are bit 0 / 1",
         [](auto& f) { f.Set(L::Field{70, 1}, 0xFE); f.Set(L::Field{60, 1}, 0x01); f.Set(L::Field{321, 1}, 0x02); },
         [](const ProjectRoot& r) {
             // 0xFE sets each bit but the lowest, which shows that bit 0 alone counts and that the
             // byte is not tested for being nonzero.
             EXPECT_EQ(r.GetScreenSaverDims(), 0);
             EXPECT_EQ(r.AreTransitionsEnabled(), 1);
             EXPECT_EQ(r.GetDisplayFlagA(), 0);
             EXPECT_EQ(r.GetDisplayFlagB(), 1);
         }},
        {"image id table: 23 entries from byte 516", [](auto& f) { f.Set(L::Field{516, 4}, 11); f.Set(L::Field{516 + 22 * 4, 4}, 99); },
         [](const ProjectRoot& r) {
             // The last entry, 22, starts at byte 516 + 22 * 4 = 604. Index 23 is past the end and
             // answers 0 instead of reading on into the header.
             EXPECT_EQ(r.GetImageIdTableEntry(0), 11u);
             EXPECT_EQ(r.GetImageIdTableEntry(22), 99u);
             EXPECT_EQ(r.GetImageIdTableEntry(23), 0u);
         }},
        {"communication count, start language and byte J", [](auto& f) {
             f.Set(L::ProjectCommunicationCount, 3); f.Set(L::StartLanguage, 5); f.Set(L::ProjectByteJ, 255);
         },
         [](const ProjectRoot& r) {
             EXPECT_EQ(r.GetProjectCommunicationCount(), 3);
             EXPECT_EQ(r.GetStartLanguage(), 5);
             EXPECT_EQ(r.GetProjectByteJ(), 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a root of its own, so no setting leaks into the next one. The temporary
        // root lives until the check has returned.
        c.check(*RootFromHeader(c.fill));
    }
}

TEST_F(ProjectRootTest, DefaultsBeforeTheHeaderIsRead)
{
    auto root = MakeRoot();
    EXPECT_EQ(root->GetTransitionTime(), 650);
    EXPECT_EQ(root->GetTouchTimeAMs(), 500u);
    EXPECT_EQ(root->GetProjectWordE(), 12);
    EXPECT_EQ(root->GetDisplayWordD(), 30);
    EXPECT_EQ(root->GetColourC(), 0xff000080u);
    EXPECT_EQ(root->GetFileSelectionFlagA(), 1);
    EXPECT_EQ(root->GetScreenSaverDims(), 1);
    EXPECT_EQ(root->GetActiveRecipeNumber(), 0xFFFF);
    EXPECT_EQ(root->GetMarkerValue(), -1);
    // The start language is kept in one byte: of 0x105 the low byte 5 is left.
    root->SetStartLanguage(0x105);
    EXPECT_EQ(root->GetStartLanguage(), 5);
}

TEST_F(ProjectRootTest, ScreenAndKeyboardNamesThatLeaveTheVisualizationFolderAreNotHeld)
{
    auto root = MakeRoot();
    root->SetVisualizationName("Local");
    // The names go into the table as they are. The test of whether a path stays inside is made on
    // the finished path, by HoldsScreenFile.
    root->GetScreenNameTable().Insert(1, {"Main.scr"});
    root->GetScreenNameTable().Insert(2, {"../outside.scr"});
    root->GetScreenNameTable().Insert(3, {"/etc/passwd"});
    root->GetScreenNameTable().Insert(65001, {"Keypad.scr"});
    EXPECT_TRUE(root->HoldsScreenFile(root->GetScreenFilePath(1)));
    EXPECT_FALSE(root->HoldsScreenFile(root->GetScreenFilePath(2)));
    EXPECT_FALSE(root->HoldsScreenFile(root->GetScreenFilePath(3)));
    root->SetSystemScreenFolder("en");
    EXPECT_TRUE(root->HoldsScreenFile(root->GetSystemScreenFilePath(65001)));
    // The name "Keypad.scr" is harmless by itself; here the system folder leads out of the
    // visualization folder, so the folder part has to be checked too.
    root->SetSystemScreenFolder("../../kb");
    EXPECT_FALSE(root->HoldsScreenFile(root->GetSystemScreenFilePath(65001)));
}

TEST_F(ProjectRootTest, ScreenFilesNamesAndUnknownIds)
{
    auto root = MakeRoot();
    root->SetVisualizationName("Local");
    root->GetScreenNameTable().Insert(7, {"Main.scr", 2, 64});
    // The first entry of an id wins: the second insert changes neither the name nor the prefetch
    // range 2 and 64 checked below.
    root->GetScreenNameTable().Insert(7, {"Other.scr", 0, 0});
    root->GetScreenNameTable().Insert(65001, {"Keypad.scr"});
    root->GetScreenNameTable().Insert(65000, {"Sys.scr"});
    root->SetSystemScreenFolder("en");
    const std::string screens = dir.Path().string() + "/appl/mgf/Local/";
    EXPECT_EQ(root->GetScreenFilePath(7), screens + "Main.scr");
    // The variant number goes between the name and its extension, after a percent sign. A variant
    // of -1 means none and gives the plain path.
    EXPECT_EQ(root->GetScreenFilePathVariant(7, 3), screens + "Main%3.scr");
    EXPECT_EQ(root->GetScreenFilePathVariant(7, -1), root->GetScreenFilePath(7));
    // An unknown id does not give an empty path but a file name that carries the id, so an error
    // message built from the path shows which screen was asked for.
    EXPECT_EQ(root->GetScreenFilePath(4711), screens + "Invalid Screen Id<4711>");
    EXPECT_EQ(root->GetSystemScreenFilePath(65001), screens + "en/Keypad.scr");
    // The system folder is put in for 65001 but not for 65000, although both are asked for through
    // the same method.
    EXPECT_EQ(root->GetSystemScreenFilePath(65000), screens + "Sys.scr");
    int16_t count = 0;
    int32_t offset = 0;
    EXPECT_TRUE(root->GetScreenNameTable().GetPrefetchRange(7, count, offset));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(offset, 64);

    root->GetTagNameTable()->Insert(5, "");
    EXPECT_EQ(root->GetTagName(5), "");
    EXPECT_EQ(root->GetTagNameView(5).first, nullptr);
    EXPECT_EQ(root->GetTagPathName(nullptr), "");
}

TEST_F(ProjectRootTest, DataDirectoryIsMadeBelowTheProjectAndReportedWhenItCannotBe)
{
    auto root = MakeRoot();
    TestSupport::MessageRecorder messages;
    // The backslash is taken as a separator, so the result has forward slashes and two nested
    // folders are made.
    EXPECT_TRUE(root->CreateDirectoryPath("data\\sub/"));
    EXPECT_EQ(root->GetDataDirectory(), dir.Path().string() + "/data/sub/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "sub"));
    // A folder that already exists counts as success and is not reported.
    EXPECT_TRUE(root->CreateDirectoryPath("data/sub/"));
    EXPECT_TRUE(messages.Messages().empty());

    // An ordinary file stands where a folder is needed, so creating the path below it must fail.
    Touch(dir / "file");
    EXPECT_FALSE(root->CreateDirectoryPath("file/x/"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].id, 1u);
    EXPECT_NE(messages.Texts()[0].find("Can't create path '" + dir.Path().string() + "/file/x/' !"), std::string::npos);
    // The data directory is set even though the folder could not be made. A caller has to look at
    // the return value and not at the path.
    EXPECT_EQ(root->GetDataDirectory(), dir.Path().string() + "/file/x/");
    // A path that climbs out of the project is refused before a folder is made there.
    EXPECT_FALSE(root->CreateDirectoryPath("../outside/"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "outside"));
}

TEST_F(ProjectRootTest, CustomPathsStayInTheCustomFolder)
{
    auto root = MakeRoot();
    const std::string resolved = root->ResolveCustomPath("<CUSTOM>a.txt");
    EXPECT_NE(resolved.find("custom"), std::string::npos);
    EXPECT_EQ(resolved.substr(resolved.size() - 5), "a.txt");
    // The marker is matched with regard to case; in small letters it is ordinary text and comes
    // back unchanged.
    EXPECT_EQ(root->ResolveCustomPath("<custom>a.txt"), "<custom>a.txt");
    EXPECT_EQ(root->ResolveCustomPath("plain/b.txt"), "plain/b.txt");
    // The forms are a climb at the start, a climb that first goes down one folder, a rooted path
    // with either slash, and a drive letter. Each gives an empty result, which callers must take
    // as a refusal.
    for (const char* escape : {"<CUSTOM>../x", "<CUSTOM>a/../../x", "<CUSTOM>/etc/passwd", "<CUSTOM>\\x", "<CUSTOM>C:x"}) {
        EXPECT_EQ(root->ResolveCustomPath(escape), "") << escape;
    }
    // A host folder outside the working folder reaches the root relative to it; a device folder stays rooted.
    root->SetProjectDirectory("../../tmp/plant");
    EXPECT_EQ(root->ResolveCustomPath("<CUSTOM>img/a.bmp"), "../../tmp/plant\\custom\\img/a.bmp");
    root->SetProjectDirectory("\\Flash\\proj");
    EXPECT_EQ(root->ResolveCustomPath("<CUSTOM>a.bmp"), "\\Flash\\proj\\custom\\a.bmp");
}

TEST_F(ProjectRootTest, BootDeviceAndStorage)
{
    auto root = MakeRoot();
    root->SetBootDevicePrefix("\\flash\\");
    // The comparison ignores case and takes both slashes as the same separator.
    EXPECT_TRUE(root->IsOnBootDevice("\\FLASH/x"));
    EXPECT_FALSE(root->IsOnBootDevice("\\StorageCard\\x"));
    EXPECT_TRUE(root->IsProtectedPath("\\flash\\data"));
    root->SetBootDevicePrefix("");
    EXPECT_TRUE(root->IsOnBootDevice("\\anything"));
}

TEST_F(ProjectRootTest, TemporaryImagesArePrivateAndOnlyOwnFilesAreDeleted)
{
    // Both names are kept outside the block, because the last checks look at the files after the
    // root has been destroyed.
    std::string created;
    std::string foreign;
    {
        auto root = MakeRoot();
        root->SetBuildNumber(345);
        created = root->GetTempImageFileName(12);
        // The name is made from the image id and the build number, so images of another build do
        // not meet these.
        EXPECT_EQ(std::filesystem::path(created).filename(), "~$VrnImage12_Build(345).TMP");
        const auto folder = std::filesystem::path(created).parent_path();
        EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        ASSERT_TRUE(root->CreateTempImageFile(12, {1, 2, 3}));
        EXPECT_FALSE(root->CreateTempImageFile(12, {4})); // never over an existing file
        // A file this process did not make is not its to delete.
        foreign = root->GetTempImageFileName(13);
        Touch(foreign);
        // The link bears the name of image 14 but points to the foreign file. Writing through it
        // would overwrite that file, so creating and replacing must both fail.
        std::filesystem::create_symlink(foreign, root->GetTempImageFileName(14));
        EXPECT_FALSE(root->CreateTempImageFile(14, {9})); // never through a link
        // A picture shown again replaces only a file made here.
        ASSERT_TRUE(root->WriteTempImageFile(12, {4, 5}));
        // Two bytes instead of three: the file was replaced as a whole and has no rest of the old
        // content.
        EXPECT_EQ(std::filesystem::file_size(created), 2u);
        EXPECT_FALSE(root->WriteTempImageFile(13, {9}));
        EXPECT_EQ(std::filesystem::file_size(foreign), 1u) << "a file made elsewhere stays as it was";
        EXPECT_FALSE(root->WriteTempImageFile(14, {9}));
        root->SetTempImage(5, 7);
        root->SetTempImage(5, 8);
        EXPECT_EQ(root->GetTempImage(5), 8u);
        EXPECT_EQ(root->GetTempImage(6), 0u);
    }
    // Destroying the root has deleted the image it made, while the file that came from elsewhere
    // is left.
    EXPECT_FALSE(std::filesystem::exists(created));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    // The foreign file and the link are still in the folder, so the test has to clear it away
    // itself.
    std::filesystem::remove_all(std::filesystem::path(foreign).parent_path());
}

TEST_F(ProjectRootTest, VideoStatesKeepTheirNormalisedPath)
{
    auto root = MakeRoot();
    root->SetVideoState(1, "a.avi", "\\v\\a.avi", 3, 4);
    // The path is compared after its backslashes have become slashes, so this is the path already
    // stored. The name and both numbers of the first call stay.
    root->SetVideoState(1, "b.avi", "/v/a.avi", 0, 0); // the same path: nothing changes
    std::string name, path;
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(root->GetVideoState(1, name, path, a, b));
    EXPECT_EQ(name, "a.avi");
    EXPECT_EQ(path, "/v/a.avi");
    EXPECT_EQ(a, 3u);
    EXPECT_FALSE(root->GetVideoState(2, name, path, a, b));
}

TEST_F(ProjectRootTest, LanguageFilesOfTheProjectAndTheDataFolder)
{
    auto root = MakeRoot();
    TestSupport::MessageRecorder messages;
    // No folder and no file: message 5, which stops the runtime only for the start language.
    EXPECT_EQ(root->LoadLanguageTexts(5, false), "");
    // The search is for *_05.xml, with the number padded to two digits. This name also ends in 5
    // but must not be taken for language 5.
    Touch(dir / "appl" / "lang" / "texts_15.xml");
    EXPECT_EQ(root->LoadLanguageTexts(5, false), "");
    // The second argument marks the start language. Without its texts the runtime cannot go on, so
    // the same message is followed by the exception.
    EXPECT_THROW(root->LoadLanguageTexts(5, true), ShutDownError);
    ASSERT_EQ(messages.Messages().size(), 3u);
    for (const auto& m : messages.Messages()) {
        EXPECT_EQ(m.id, 5u);
        EXPECT_NE(m.text.find(dir.Path().string() + "/appl/lang/*_05.xml"), std::string::npos) << m.text;
    }
    // The three messages differ in their action alone: the first two let the runtime go on, the
    // last one asks for the shutdown.
    EXPECT_EQ(messages.Messages()[1].action, SystemMessage::Action::None);
    EXPECT_EQ(messages.Messages()[2].action, SystemMessage::Action::ShutDown);

    Touch(dir / "appl" / "lang" / "texts_05.xml");
    EXPECT_EQ(root->LoadLanguageTexts(5, true), dir.Path().string() + "/appl/lang/texts_05.xml");
    Touch(dir / "appl" / "lang" / "a_123.xml");
    // A number of three digits is written in full; the padding sets a least width and does not
    // cut.
    EXPECT_EQ(root->LoadLanguageTexts(123, true), dir.Path().string() + "/appl/lang/a_123.xml");
    Touch(dir / "appl" / "lang" / "b_123.xml");
    // Two files match and neither is preferred, so the result is empty. Even for the start
    // language this is reported as message 1 and does not throw.
    EXPECT_EQ(root->LoadLanguageTexts(123, true), "");
    ASSERT_EQ(messages.Messages().size(), 4u);
    EXPECT_EQ(messages.Messages()[3].id, 1u);
    EXPECT_NE(messages.Texts()[3].find(" More than 1 matching text file in directory (a_123.xml, b_123.xml,.. )"),
              std::string::npos) << messages.Texts()[3];

    ASSERT_TRUE(root->CreateDirectoryPath("data/"));
    // The data folder is searched separately from the language folder, so texts_05.xml from above
    // is not found here.
    EXPECT_EQ(root->GetLanguageTextFile(5), "");
    Touch(dir / "data" / "mine_05.xml");
    EXPECT_EQ(root->GetLanguageTextFile(5), dir.Path().string() + "/data/mine_05.xml");
    Touch(dir / "data" / "other_05.xml");
    // Two matches give an empty result here as well, but without a message: the count below is
    // still four.
    EXPECT_EQ(root->GetLanguageTextFile(5), "");
    EXPECT_EQ(messages.Messages().size(), 4u);
}

TEST_F(ProjectRootTest, SystemValueRegistryAndTheValuesTheRootSets)
{
    auto root = MakeRoot();
    // Written out as try and catch because the text of the exception is checked too; FAIL catches
    // the case in which nothing is thrown.
    try {
        root->GetSystemValue(4711);
        FAIL();
    } catch (const UnkownSystemValueID& error) {
        EXPECT_STREQ(error.what(), "Unknown system value id 4711");
    }
    auto first = MakeNumericValueU32(0);
    auto second = MakeNumericValueU32(0);
    root->RegisterSystemValue(uint32_t{133}, first.get());
    root->RegisterSystemValue(uint32_t{133}, second.get());
    // Several values may share an id. The single lookup gives the one registered first, and the
    // list gives both.
    EXPECT_EQ(root->GetSystemValue(133), first.get());
    EXPECT_EQ(root->GetSystemValueList(133).size(), 2u);
    // A project without 134 still takes its touches: 133 is set, nothing is thrown.
    EXPECT_NO_THROW(root->SetTouchPosition(1, 2));
    EXPECT_EQ(first->AsUInt32(), 1u);

    // The first call for a type wins, so the later 20 is dropped. A type that was not set answers
    // 0.
    root->SetFirstTagDefinition(3, 10);
    root->SetFirstTagDefinition(3, 20);
    EXPECT_EQ(root->GetFirstTagDefinition(3), 10);
    EXPECT_EQ(root->GetFirstTagDefinition(4), 0);
    for (int i = 0; i < 5; ++i) {
        root->CountTagDefinition(1);
    }
    // Type 255 is left out of the counting: the total stays at the five definitions of type 1.
    root->CountTagDefinition(255);
    EXPECT_EQ(root->GetTagDefinitionCount(1), 5u);
    EXPECT_EQ(root->GetTagDefinitionTotal(), 5u);
}

TEST_F(ProjectRootTest, UptimeCountsOnTheMonotonicTickAcrossItsWrap)
{
    // Puts the real tick back when the test ends, also when it ends early.
    Os::TickOverrideScope restore;
    // This is 4096 ms before the 32-bit tick wraps, so the step of 10000 ms below crosses the wrap
    // and ends at 5904. The difference taken in 32 bits is still 10000, which makes 10 seconds.
    Os::SetFakeTick(0xFFFFF000u);
    // The root must be made after the tick is set, since the uptime counts from its creation.
    auto root = MakeRoot();
    auto uptime = MakeNumericValueU32(77);
    root->RegisterSystemValue(uint32_t{148}, uptime.get());
    root->RefreshUptimeValue();
    EXPECT_EQ(uptime->AsUInt32(), 0u);
    // The 32-bit tick wraps; the calendar may jump meanwhile, the uptime does not.
    Os::AdvanceFakeTick(10000);
    root->RefreshUptimeValue();
    EXPECT_EQ(uptime->AsUInt32(), 10u);
    // One hour more gives 3600 + 10 = 3610 seconds, so the wrap neither lost time nor added it
    // twice.
    Os::AdvanceFakeTick(3'600'000);
    root->RefreshUptimeValue();
    EXPECT_EQ(uptime->AsUInt32(), 3610u);
}

TEST_F(ProjectRootTest, SystemValueSetupMakesTheMissingValuesOnly)
{
    auto root = MakeRoot();
    ProjectRootProject project(*root);
    auto kept = MakeNumericValueU32(42);
    // Registered before the setup runs, so the setup finds 132 present. It must neither replace
    // this value nor add a second one beside it.
    root->RegisterSystemValue(uint32_t{132}, kept.get());
    Tag::SystemValue::FactoryVRN values(project, std::make_shared<Tag::SystemValue::Observer::Factory>(project));
    Tag::SystemValue::SystemValueSetup(project, TagRegistry::Instance(), values).CreateAll();
    EXPECT_EQ(root->GetSystemValue(132), kept.get());
    for (uint32_t id : {136u, 112u, 113u, 116u, 120u}) {
        EXPECT_TRUE(root->HasSystemValue(id)) << id;
    }
    EXPECT_EQ(root->GetSystemValueList(132).size(), 1u);
    // The registry is one instance for the whole process, so it is taken down here and the next
    // test starts with an empty one.
    TagRegistry::DestroyInstance();
}

// Every project lacks some of the values that show the project itself; refreshing them must not
// fail the load, and a value shown twice is refreshed twice.
TEST_F(ProjectRootTest, ProjectValuesAreRefreshedWhereTheProjectHasThem)
{
    auto root = MakeRoot();
    // The version is held in hundredths: 1207 is shown as "12.07".
    root->SetProjectVersion(1207);
    root->SetDisplayWidth(640);
    ProjectRootProject project(*root);
    SystemTextValue version(1, &project);
    SystemUInt32Value width(29, &project);
    // The same id as the value before. A refresh that went through the single lookup would update
    // the first and leave this one at its old number.
    SystemUInt32Value widthAgain(29, &project);
    SystemUInt32Value size(10, &project);
    root->RegisterSystemValue(uint32_t{1}, &version);
    root->RegisterSystemValue(uint32_t{29}, &width);
    root->RegisterSystemValue(uint32_t{29}, &widthAgain);
    root->RegisterSystemValue(uint32_t{10}, &size);
    ASSERT_NO_THROW(root->RefreshProjectValues());
    EXPECT_EQ(version.GetText(), "12.07");
    EXPECT_EQ(width.AsUInt32(), 640u);
    EXPECT_EQ(widthAgain.AsUInt32(), 640u);

    // The application folder is measured after that refresh; its value follows the measurement.
    std::filesystem::create_directories(dir / "appl" / "bmp");
    // The file has 4096 bytes and the value counts in units of 1024, so it must show at least 4.
    std::ofstream(dir / "appl" / "bmp" / "big.png") << std::string(4096, 'x');
    // The scan has to update the value itself, because the refresh above ran before there was a
    // size to show.
    ProjectReaderSteps::ScanApplicationFiles(*root);
    EXPECT_EQ(size.AsUInt32(), root->GetApplicationSize() / 1024);
    EXPECT_GE(size.AsUInt32(), 4u);
}
