// "AppState": created, kept, rebuilt and repaired against the project header, and the write
// policy of its setters.

#include "shell/Configuration.h"

#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "utility/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// A file that does not exist gives an empty string, so a missing file shows up as a failed
// comparison in the calling test.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets its own temporary folder with an empty data folder, so it begins as a first start
// unless it writes a file itself.
class AppStateTest : public testing::Test {
protected:
    AppStateTest()
    {
        std::filesystem::create_directories(dir / "data");
        // Both folders end in a slash, as file names are appended to them as plain text.
        source.projectDirectory = dir.Path().string() + "/";
        source.dataFolder = (dir / "data").string() + "/";
        // These fields decide what a fresh file holds. The build count is stored to recognise the
        // same build again, and the three counts set the list lengths: 2 recipes give "0 0 ", 3
        // graph blocks give "0 0 0 ".
        header.SetU32(16, 7);     // build count
        header.SetU8(132, 3);     // alarm priority
        header.SetU16(188, 2);    // recipes
        header.SetU16(190, 3);    // graph blocks
        header.SetU8(341, 1);     // start language
        header.SetU16(494, 2);    // conversion entries
    }

    // Each call builds a new object and reads the file again, so a second call in a test stands
    // for a restart of the runtime. Loading has to succeed even when the stored state is thrown
    // away; only the reset flag tells the two apart.
    std::unique_ptr<Configuration> Load(const std::string& name, bool& reset)
    {
        auto config = std::make_unique<Configuration>(source);
        // Cleared first, so that a true afterwards can only come from this load.
        reset = false;
        EXPECT_TRUE(config->LoadAppState(name, header, reset));
        return config;
    }

    std::string File() const { return ReadText(dir / "data" / "AppState"); }

    TestSupport::TempDir dir;
    ConfigurationSource source;
    ProjectSectionHeader header;
};

// The node list has 127 entries, each followed by a space, also the last one.
const std::string kSdoZeros = [] {
    std::string text;
    for (int i = 0; i < 127; ++i) text += "0 ";
    return text;
}();

} // namespace

TEST_F(AppStateTest, FirstStartCreatesTheFileFromTheHeader)
{
    bool reset = false;
    auto config = Load("line1", reset);
    EXPECT_TRUE(reset);
    // The whole file is compared, so the order of sections and keys and the space after each list
    // entry are part of the expected format.
    EXPECT_EQ(File(), "[Project]\nName=line1\nSignature=2009879978\nBuildCount=7\n"
                      "[General]\nLanguage=1\nAlarmPriority=3\nRecipes=0 0 \nCurrentConversions=0 0 \n"
                      "GraphsRunning=0 0 0 \nGraphsArchiveNo=0 0 0 \n"
                      "[Communication]\nSdoNodeOff=" + kSdoZeros + "\nPdoOff=0\n");
    EXPECT_EQ(config->GetLanguage(), 1);
    EXPECT_TRUE(config->GetAlarmPriority());
    // The file has no key for this value or the two below: their defaults come from loading and
    // are not written out.
    EXPECT_EQ(config->GetAudioVolume(), 100);
    EXPECT_EQ(config->GetUserLoggerActive(), 1);
    EXPECT_EQ(config->GetWindowFrameVisible(), 1);
}

TEST_F(AppStateTest, SameBuildKeepsValuesOtherProjectOrBuildRebuilds)
{
    struct Case {
        std::string name;
        uint32_t build;
        bool rebuilt;
    };
    // The stored file belongs to "line1", build 7. Only the first case matches in both; a
    // difference in either one is enough for a rebuild.
    const Case cases[] = {{"line1", 7, false}, {"line2", 7, true}, {"line1", 8, true}};
    for (const Case& c : cases) {
        // The round before may have left a file of another project or build, which would disturb
        // the first load of this one.
        std::filesystem::remove(dir / "data" / "AppState");
        bool reset = false;
        header.SetU32(16, 7);
        // The temporary object is gone at the end of this statement, so the volume of 40 is on
        // disk before the second load.
        Load("line1", reset)->SetAudioVolume(40);

        header.SetU32(16, c.build);
        auto config = Load(c.name, reset);
        EXPECT_EQ(reset, c.rebuilt) << c.name << " " << c.build;
        // A kept file gives back the stored 40, a rebuilt one the default of 100.
        EXPECT_EQ(config->GetAudioVolume(), c.rebuilt ? 100 : 40) << c.name << " " << c.build;
    }
}

TEST_F(AppStateTest, StoredNameIsComparedWithoutCase)
{
    std::ofstream(dir / "data" / "AppState") << "[Project]\nName=LiNe1\nSignature=2009879978\nBuildCount=7\n"
                                                "[General]\nAudioVolume=55\nRecipes=4 5 \nGraphsRunning=1 0 1 \n"
                                                "GraphsArchiveNo=1 2 3 \nCurrentConversions=9 8 \n";
    bool reset = false;
    auto config = Load("line1", reset);
    // "LiNe1" and "line1" count as the same project, so the stored values below have to survive.
    EXPECT_FALSE(reset);
    EXPECT_EQ(config->GetAudioVolume(), 55);
    EXPECT_EQ(config->GetRecipesEntry(1), 5);
    EXPECT_TRUE(config->GetGraphsRunning(2));
    EXPECT_EQ(config->GetCurrentConversionsEntry(0), 9);
}

TEST_F(AppStateTest, ProjectSizedListsAreRepairedOnLoad)
{
    // Against the header's counts, the recipes have 3 entries instead of 2, the archive numbers 2
    // instead of 3, and the conversions are missing. Only the running graphs have the right
    // length.
    std::ofstream(dir / "data" / "AppState") << "[Project]\nName=line1\nSignature=2009879978\nBuildCount=7\n"
                                                "[General]\nRecipes=4 5 6 \nGraphsRunning=1 0 1 \nGraphsArchiveNo=1 2 \n";
    bool reset = false;
    auto config = Load("line1", reset);
    // Repairing single lists is not a reset: the rest of the file stays in force.
    EXPECT_FALSE(reset);
    EXPECT_EQ(config->GetRecipesEntry(0), 0);        // wrong length: rewritten as zeros
    EXPECT_TRUE(config->GetGraphsRunning(0));        // right length: kept
    EXPECT_EQ(config->GetGraphsArchiveNo(1), 0);     // wrong length: rewritten
    EXPECT_EQ(config->GetCurrentConversionsEntry(1), 0);
    // The repaired lists have reached the file as well, not only the values in memory.
    const std::string file = File();
    EXPECT_NE(file.find("Recipes=0 0 \n"), std::string::npos);
    EXPECT_NE(file.find("GraphsArchiveNo=0 0 0 \n"), std::string::npos);
    EXPECT_NE(file.find("CurrentConversions=0 0 \n"), std::string::npos);
}

TEST_F(AppStateTest, UnreadableFileIsRebuilt)
{
    // The section name has no closing bracket, so nothing in the file can be used.
    std::ofstream(dir / "data" / "AppState") << "[Project\nName";
    bool reset = false;
    auto config = Load("line1", reset);
    EXPECT_TRUE(reset);
    EXPECT_NE(File().find("Signature=2009879978"), std::string::npos);
}

TEST_F(AppStateTest, AFileThatDoesNotParseIsKeptAsBadAndTheRuntimeStartsOnDefaults)
{
    // The language is 0 here and 1 in the header, which shows below whether a value came from the
    // damaged file or from the defaults.
    const std::string good = "[Project]\nName=line1\nSignature=2009879978\nBuildCount=7\n[General]\nLanguage=0\n";
    const std::string damaged[] = {
        good.substr(0, good.find("Signat") + 3),           // cut short inside a key
        good + "Language=0\n",                              // a key twice
        "[Project]\nName=line1\nSignature 2009879978\n", // a line without "="
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        // A copy kept in the round before would otherwise be taken for the one of this round.
        std::filesystem::remove(dir / "data" / "AppState.bad");
        std::ofstream(dir / "data" / "AppState", std::ios::binary | std::ios::trunc) << bytes;
        // A new recorder in each round, so that the expected single message belongs to this file
        // alone.
        TestSupport::MessageRecorder messages;
        bool reset = false;
        auto config = Load("line1", reset);
        EXPECT_TRUE(reset);
        EXPECT_EQ(config->GetLanguage(), 1) << "the project's start language";
        // The comparison is byte for byte: the file is set aside unchanged, not written anew from
        // what could be read.
        EXPECT_EQ(ReadText(dir / "data" / "AppState.bad"), bytes) << "the old bytes, kept";
        EXPECT_NE(File().find("Signature=2009879978"), std::string::npos) << "a new file of defaults";
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("AppState.bad"), std::string::npos) << texts[0];
    }
}

// Where the damaged bytes cannot be kept aside (a folder in the place of "AppState.bad"), the
// message says so and the damaged file itself is never written over.
TEST_F(AppStateTest, ADamagedFileThatCannotBeKeptAsideIsLeftAsItIs)
{
    const std::string damaged = "[Project]\nName=line1\nSignature 2009879978\n";
    // A folder with something in it can neither be replaced by a file nor removed as an empty one,
    // so keeping the damaged file under this name fails.
    std::filesystem::create_directories(dir / "data" / "AppState.bad" / "x");
    std::ofstream(dir / "data" / "AppState", std::ios::binary | std::ios::trunc) << damaged;
    TestSupport::MessageRecorder messages;
    bool reset = false;
    {
        // The object is destroyed at the end of this block, before the file is compared.
        // Destruction writes pending changes, so this also checks that it leaves the damaged file
        // alone.
        auto config = Load("line1", reset);
        EXPECT_TRUE(reset);
        EXPECT_EQ(config->GetLanguage(), 1) << "the project's start language";
    }
    EXPECT_EQ(ReadText(dir / "data" / "AppState"), damaged);
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("cannot be kept"), std::string::npos) << texts[0];
}

TEST_F(AppStateTest, StoredValuesOutsideTheirRangeGetTheirDefault)
{
    // The build matches, so the file itself is accepted and each value is judged alone. 256 does
    // not fit the byte the header has for the language: cut to eight bits it would be 0, while the
    // expected default is 1.
    std::ofstream(dir / "data" / "AppState") << "[Project]\nName=line1\nSignature=2009879978\nBuildCount=7\n"
                                                "[General]\nLanguage=256\nAlarmPriority=-4\nWindowFrameVisible=x\n"
                                                "SummerTime=1\n";
    TestSupport::MessageRecorder messages;
    bool reset = false;
    auto config = Load("line1", reset);
    // Values out of range are replaced one by one and do not cause a rebuild.
    EXPECT_FALSE(reset);
    EXPECT_EQ(config->GetLanguage(), 1) << "the start language";
    EXPECT_TRUE(config->GetAlarmPriority()) << "the header's alarm priority";
    EXPECT_EQ(config->GetWindowFrameVisible(), 1);
    EXPECT_TRUE(config->GetSummerTime()) << "a value in range stays";
    EXPECT_TRUE(messages.Texts().empty()) << "a log line, no message";
}

TEST_F(AppStateTest, WhatAnInterruptedWriteLeftIsRemovedAtTheNextStart)
{
    // A leftover carries the name of the file it was meant for between the dot and ".tmp-". The
    // start removes only those of its own file, so the second one stays.
    const std::filesystem::path left = dir / "data" / ".AppState.tmp-Ab12Cd";
    const std::filesystem::path other = dir / "data" / ".Recipe.tmp-Ab12Cd";
    std::ofstream(left) << "[Project\n";
    std::ofstream(other) << "x";
    bool reset = false;
    auto config = Load("line1", reset);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(other)) << "another file's leftovers are its own reader's";
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "AppState"));
}

TEST_F(AppStateTest, ListEntryWritesAndConversionResize)
{
    bool reset = false;
    auto config = Load("line1", reset);
    config->SetGraphsRunning(5, true);   // beyond the 3 entries: nothing changes
    EXPECT_NE(File().find("GraphsRunning=0 0 0 \n"), std::string::npos);
    // This setter writes at once: the file shows the new entry without a separate save.
    config->SetGraphsRunning(1, true);
    EXPECT_NE(File().find("GraphsRunning=0 1 0 \n"), std::string::npos);
    config->SetRecipes(0, 12);
    EXPECT_EQ(config->GetRecipesEntry(0), 12);

    // The argument is the new length of the list, not a value.
    config->SetCurrentConversions(5);
    EXPECT_NE(File().find("CurrentConversions=0 0 0 0 0 \n"), std::string::npos);
    config->SetCurrentConversions(2);
    EXPECT_NE(File().find("CurrentConversions=0 0 \n"), std::string::npos);
    // The list does not shrink below the 2 entries the header asks for, so a length of 1 leaves it
    // as it is.
    config->SetCurrentConversions(1);
    EXPECT_NE(File().find("CurrentConversions=0 0 \n"), std::string::npos);

    // Kept-list entries are marked and reach the file with the next write.
    config->SetCurrentConversionsEntry(1, 4);
    config->SetCurrentConversionsEntry(9, 4);     // beyond the list: nothing
    // A marked entry is not visible to its getter until it is written: it reads 0 before the save
    // and 4 after it.
    EXPECT_EQ(config->GetCurrentConversionsEntry(1), 0);
    EXPECT_TRUE(config->SaveAppStateIfChanged());
    EXPECT_EQ(config->GetCurrentConversionsEntry(1), 4);
    // False here means that nothing was waiting to be written. A failed write gives false too, so
    // the result alone does not tell the two apart.
    EXPECT_FALSE(config->SaveAppStateIfChanged());

    config->SetSdoNodeOff(3, 1);
    // Beyond the 127 entries of the list.
    config->SetSdoNodeOff(200, 1);
    EXPECT_TRUE(config->SaveAppStateIfChanged());
    EXPECT_TRUE(config->GetSdoNodeOff(3));
    EXPECT_FALSE(config->GetSdoNodeOff(4));
    // All nodes at once answer as each one alone, also past the list's end.
    const std::vector<bool> off = config->GetSdoNodesOff(200);
    // The length asked for is returned even where the list is shorter, and the loop below relies
    // on it for its index.
    ASSERT_EQ(off.size(), 200u);
    for (uint16_t node = 0; node < off.size(); ++node) {
        EXPECT_EQ(off[node], config->GetSdoNodeOff(node)) << node;
    }
}

TEST_F(AppStateTest, HeldWritesWaitForTheHoldToEndAndDestructionWritesAnyway)
{
    bool reset = false;
    auto config = Load("line1", reset);
    const std::string before = File();
    config->SuspendAppStateWrites();
    // Without the hold this setter would write the file at once.
    config->SetAudioVolume(50);
    EXPECT_EQ(File(), before);
    config->ResumeAppStateWrites();
    EXPECT_EQ(File(), before);                  // resuming writes nothing by itself
    // The change stayed marked during the hold, and this save is the first one able to write it.
    EXPECT_TRUE(config->SaveAppStateIfChanged());
    EXPECT_NE(File().find("AudioVolume=50"), std::string::npos);

    config->SuspendAppStateWrites();
    config->SetAudioVolume(60);
    config.reset();                             // written at destruction, even while held
    EXPECT_NE(File().find("AudioVolume=60"), std::string::npos);
}

TEST_F(AppStateTest, UnchangedIntValuesAndPositionsAreNotWritten)
{
    bool reset = false;
    auto config = Load("line1", reset);
    const std::string before = File();
    config->SetAudioVolume(0);                  // missing key reads as 0: no change
    EXPECT_EQ(File(), before);
    config->SetWindowPos(-5, 7);                // positions are only marked
    config->SetKeyboardPos(3, 10, 20);
    EXPECT_EQ(File(), before);
    // Set to values other than the expected ones, so that the getter has to fill them.
    int x = 1;
    int y = 1;
    // A marked position can be read back before it is saved, unlike a marked conversion entry.
    EXPECT_TRUE(config->GetWindowPos(x, y));
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 7);
    unsigned short kx = 0;
    unsigned short ky = 0;
    EXPECT_TRUE(config->GetKeyboardPos(3, kx, ky));
    EXPECT_EQ(kx, 10);
    EXPECT_FALSE(config->GetDialogPos(0, kx, ky));
    // A position that was never stored gives false and also sets the output to 0; it held 10 from
    // the call before.
    EXPECT_EQ(kx, 0);
    EXPECT_TRUE(config->SaveAppStateIfChanged());
    EXPECT_NE(File().find("KeyboardPos3=10 20"), std::string::npos);
}

TEST_F(AppStateTest, KeyboardPositionWithOneNumberGivesFalse)
{
    std::ofstream(dir / "data" / "AppState") << "[Project]\nName=line1\nSignature=2009879978\nBuildCount=7\n"
                                                "[General]\nKeyboardPos3=15\n";
    bool reset = false;
    auto config = Load("line1", reset);
    unsigned short x = 0;
    unsigned short y = 9;
    EXPECT_FALSE(config->GetKeyboardPos(3, x, y));
    // The outputs are written even though the result is false: the number found goes to x, and y
    // drops from 9 to 0. A caller has to check the result before using them.
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 0);
}

// The file holds just what a start would write: the start leaves it alone (no write, no
// waiting for the disk) and a later change is written as before.
TEST_F(AppStateTest, AStartThatFindsTheFileAsItWouldWriteItWritesNothing)
{
    bool reset = false;
    Load("line1", reset);
    // A write puts a new file in the old one's place, which changes the inode, so an equal number
    // shows that no write took place. Comparing the text alone would miss a rewrite with the same
    // content.
    const auto inode = [&] {
        struct stat status {};
        EXPECT_EQ(::stat((dir / "data" / "AppState").c_str(), &status), 0);
        return status.st_ino;
    };
    const auto written = inode();
    const std::string text = File();
    auto config = Load("line1", reset);
    EXPECT_FALSE(reset);
    EXPECT_EQ(inode(), written) << "the file was written again";
    EXPECT_EQ(File(), text);
    // Skipping the write at the start must not leave the object believing that later changes are
    // saved too.
    config->SetAudioVolume(30);
    EXPECT_NE(File().find("AudioVolume=30"), std::string::npos);
}

TEST_F(AppStateTest, FileIsReplacedWholeNeverTruncatedInPlace)
{
    bool reset = false;
    auto config = Load("line1", reset);
    struct stat first {};
    // Asserted, because the comparison of the two numbers means nothing if either file could not
    // be read.
    ASSERT_EQ(::stat((dir / "data" / "AppState").c_str(), &first), 0);
    config->SetAudioVolume(30);
    struct stat second {};
    ASSERT_EQ(::stat((dir / "data" / "AppState").c_str(), &second), 0);
    // A new file took the old one's place (rename), so a crash mid-write leaves the old one.
    EXPECT_NE(first.st_ino, second.st_ino);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);   // no temporary file left behind
}

TEST_F(AppStateTest, FailedWriteKeepsTheChangeMarkedForTheNextSave)
{
    bool reset = false;
    ConfigurationSource missing = source;
    // This folder does not exist yet, so each write fails until it is created further down.
    missing.dataFolder = (dir / "absent").string() + "/";
    Configuration config(missing);
    // Loading succeeds although the new file cannot be written: the runtime can work on the values
    // in memory.
    EXPECT_TRUE(config.LoadAppState("line1", header, reset));
    config.SetAudioVolume(20);
    EXPECT_FALSE(config.SaveAppStateIfChanged());
    std::filesystem::create_directories(dir / "absent");
    // No setter is called in between, so this save can only write if the failed ones left the
    // change marked.
    EXPECT_TRUE(config.SaveAppStateIfChanged());
    EXPECT_NE(ReadText(dir / "absent" / "AppState").find("AudioVolume=20"), std::string::npos);
}
