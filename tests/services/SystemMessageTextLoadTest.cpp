/*
 * Checks how the dispatcher replaces its built-in message texts with those of a language file.
 * Each test writes files into a temporary directory, loads them and compares the resulting texts
 * and the messages that the load itself posted to a recording observer. A primary file applies as
 * a whole or not at all, decided by its number of entries, while a secondary file may override
 * single texts. The loaded texts live in the shared dispatcher, so destroying it is what brings
 * the built-in ones back between tests.
 */
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"

#include "RecordingObserver.h"
#include "tests/fixtures/LanguageFile.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

namespace {

using SystemMessage::Action;
using SystemMessage::Dispatcher;
using TestSupport::LanguageFile;
using TestSupport::RecordingObserver;

class SystemMessageTextLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the built-in texts, whatever ran before. The observer is added afterwards,
        // to the new dispatcher, and its message list begins empty.
        Dispatcher::DestroyInstance();
        observer = std::make_shared<RecordingObserver>();
        Dispatcher::AddObserver(observer);
    }
    void TearDown() override { Dispatcher::DestroyInstance(); }

    // Returns the path as a string, the form LoadTexts takes and the one that error messages
    // quote. Writing the same name again replaces the file, as the test with wild numbers does.
    std::string Write(const std::string& name, const LanguageFile& file)
    {
        const auto path = dir / name;
        file.Write(path);
        return path.string();
    }

    // A snapshot of the whole table. Comparing two of them shows that a refused load changed no
    // text, not just that one sample survived.
    static std::vector<std::string> AllTexts()
    {
        std::vector<std::string> texts;
        for (uint32_t id = 0; id < Dispatcher::GetTextCount(); ++id) {
            texts.push_back(SystemMessage::GetText(id));
        }
        return texts;
    }

    std::vector<uint32_t> PostedIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& message : observer->Messages()) {
            ids.push_back(message.id);
        }
        return ids;
    }

    TestSupport::TempDir dir;
    std::shared_ptr<RecordingObserver> observer;
};

TEST_F(SystemMessageTextLoadTest, CompleteFileReplacesEveryTextWithNumberPrefix)
{
    LanguageFile file;
    file.system = LanguageFile::SystemEntries();
    // Gives one text a placeholder and leaves the others without, so both ways of inserting an
    // argument can be checked below: %1 is replaced in text 2, and text 11 becomes \"T11\" with
    // \"b.txt\" behind it.
    file.system[2].second = "Datei '%1' nicht lesbar";
    Dispatcher::LoadTexts(Write("de.xml", file), "");

    EXPECT_TRUE(observer->Messages().empty());
    EXPECT_EQ(Dispatcher::GetTextCount(), 68u);
    EXPECT_EQ(SystemMessage::GetText(0), "<0> T0");
    EXPECT_EQ(SystemMessage::GetText(67), "<67> T67");
    EXPECT_EQ(SystemMessage::GetText(2), "<2> Datei '%1' nicht lesbar");

    // Delivered messages use the loaded text; a text without "%1" gets the argument appended.
    SystemMessage::PostFileNotReadable("a.txt", Action::None);
    SystemMessage::PostFileNotWritable("b.txt", Action::None);
    const auto messages = observer->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "<2> Datei 'a.txt' nicht lesbar");
    EXPECT_EQ(messages[1].text, "<11> T11b.txt");
}

TEST_F(SystemMessageTextLoadTest, FileWith67EntriesLeavesTextsAndPostsTextsMissing)
{
    const auto before = AllTexts();
    LanguageFile file;
    // Leaves out id 40, so 67 of 68 entries remain. The report uses the built-in wording, as the
    // file's own texts were not taken.
    file.system = LanguageFile::SystemEntries({40});
    const std::string path = Write("short.xml", file);
    Dispatcher::LoadTexts(path, "");

    EXPECT_EQ(AllTexts(), before);
    const auto messages = observer->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, SystemMessage::Id::TextsMissing);
    EXPECT_EQ(messages[0].text, "Some texts in textfile '" + path + "' are missing !");
    EXPECT_EQ(messages[0].action, Action::None);
}

TEST_F(SystemMessageTextLoadTest, DuplicateIdCountsTwiceLaterWinsAndMissingIdKeepsItsText)
{
    LanguageFile file;
    // Without id 9 there are 67 entries, and the second 5 makes 68. The check counts entries, not
    // different ids, so the file passes; id 9 keeps its built-in text, which has no number prefix.
    file.system = LanguageFile::SystemEntries({9});
    file.system.emplace_back(5, "second five");
    Dispatcher::LoadTexts(Write("dup.xml", file), "");
    EXPECT_TRUE(observer->Messages().empty());
    EXPECT_EQ(SystemMessage::GetText(5), "<5> second five");
    EXPECT_EQ(SystemMessage::GetText(9), "The function < %1 > is not supported !");
}

// Entry numbers at or beyond the table size never grow or index the text vector; they still
// count as entries, so such a file is reported as incomplete and changes nothing.
TEST_F(SystemMessageTextLoadTest, NumbersBeyondTheTableAreIgnoredAndNeverGrowIt)
{
    // 68 is the first number past the table, and 0xFFFFFFFF is the one where adding 1 in 32 bits
    // wraps to 0, so a size computed as id + 1 would come out too small.
    for (const uint32_t wild : {68u, 1000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(wild);
        Dispatcher::DestroyInstance();
        observer = std::make_shared<RecordingObserver>();
        Dispatcher::AddObserver(observer);

        LanguageFile file;
        // 67 known entries and the wild one make 68, so the file is accepted and the wild text
        // discarded.
        file.system = LanguageFile::SystemEntries({3});
        file.system.emplace_back(wild, "wild");
        Dispatcher::LoadTexts(Write("wild.xml", file), "");
        EXPECT_EQ(Dispatcher::GetTextCount(), 68u);
        EXPECT_TRUE(observer->Messages().empty());
        EXPECT_EQ(SystemMessage::GetText(4), "<4> T4");

        // Now 68 known entries and the wild one make 69. The count has to match exactly, so one
        // too many is refused just like one too few.
        file.system = LanguageFile::SystemEntries();
        file.system.emplace_back(wild, "wild");
        Dispatcher::LoadTexts(Write("wild.xml", file), "");
        EXPECT_EQ(Dispatcher::GetTextCount(), 68u);
        ASSERT_EQ(PostedIds(), std::vector<uint32_t>{SystemMessage::Id::TextsMissing});
    }
}

TEST_F(SystemMessageTextLoadTest, SecondaryFileOverridesKnownIdsAndDropsOthers)
{
    LanguageFile primary;
    primary.system = LanguageFile::SystemEntries();
    LanguageFile secondary;
    secondary.version = "";
    // Two entries are enough here: the secondary file is not held to the full count. Id 70 is
    // outside the table of 68 and is dropped without a message.
    secondary.system = {{5, "from secondary"}, {70, "dropped"}};
    Dispatcher::LoadTexts(Write("p.xml", primary), Write("s.xml", secondary));
    EXPECT_TRUE(observer->Messages().empty());
    EXPECT_EQ(SystemMessage::GetText(5), "<5> from secondary");
    EXPECT_EQ(SystemMessage::GetText(6), "<6> T6");
    EXPECT_EQ(Dispatcher::GetTextCount(), 68u);
}

TEST_F(SystemMessageTextLoadTest, MissingFilesPostFileNotReadable)
{
    LanguageFile primary;
    primary.system = LanguageFile::SystemEntries();
    const std::string good = Write("p.xml", primary);
    const std::string missing = (dir / "none.xml").string();

    // Missing secondary: reported, the complete primary still applies.
    Dispatcher::LoadTexts(good, missing);
    ASSERT_EQ(PostedIds(), std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
    EXPECT_EQ(observer->Messages()[0].text, "Can't find or read from file '" + missing + "' !");
    EXPECT_EQ(SystemMessage::GetText(1), "<1> T1");

    // Missing primary: reported, texts stay.
    Dispatcher::DestroyInstance();
    observer = std::make_shared<RecordingObserver>();
    Dispatcher::AddObserver(observer);
    Dispatcher::LoadTexts(missing, "");
    ASSERT_EQ(PostedIds(), std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
    EXPECT_EQ(SystemMessage::GetText(1), "%1");
    // A malformed file is named with the line of the fault, and its texts are not taken.
    Dispatcher::DestroyInstance();
    observer = std::make_shared<RecordingObserver>();
    Dispatcher::AddObserver(observer);
    const std::string malformed = (dir / "malformed.xml").string();
    std::ofstream(malformed) << "<language>\n<fileversion major=\"2\" minor=\"5\"/>\n<system><sys id=\"1\"></system>\n";
    Dispatcher::LoadTexts(malformed, "");
    ASSERT_EQ(PostedIds(), std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
    // rfind with position 0 tests for a prefix. The parser's own wording after the line number is
    // left open.
    EXPECT_EQ(observer->Messages()[0].text.rfind("Can't find or read from file '" + malformed + " (line 3: ", 0), 0u)
        << observer->Messages()[0].text;
    EXPECT_EQ(SystemMessage::GetText(1), "%1");
}

TEST_F(SystemMessageTextLoadTest, FailedLoadKeepsThePreviousLanguage)
{
    LanguageFile german;
    german.system = LanguageFile::SystemEntries();
    Dispatcher::LoadTexts(Write("de.xml", german), "");
    const auto loaded = AllTexts();

    LanguageFile noVersion;
    noVersion.version = "";
    noVersion.system = LanguageFile::SystemEntries();
    Dispatcher::LoadTexts(Write("nover.xml", noVersion), "");
    EXPECT_TRUE(observer->Messages().empty()); // no readable version: silently unchanged

    // An entry the reader cannot take ends the section early: incomplete, nothing applied.
    LanguageFile broken;
    std::string tail = "    <x id=\"34\"><![CDATA[bad]]></x>\n";
    // Ids 0 to 33 come before the foreign element and 34 to 67 after it. A reader that merely
    // skipped it would count 34 + 34 = 68 and accept the file; one that stops there has 34 and
    // refuses it.
    for (uint32_t id = 0; id < 68; ++id) {
        if (id < 34) {
            broken.system.emplace_back(id, "new");
        } else {
            tail += "    <sys id=\"" + std::to_string(id) + "\"><![CDATA[new]]></sys>\n";
        }
    }
    broken.systemTail = tail;
    const std::string brokenPath = Write("broken.xml", broken);
    Dispatcher::LoadTexts(brokenPath, "");
    EXPECT_EQ(AllTexts(), loaded);
    // One message in total, so the file without a version has posted nothing up to here either.
    ASSERT_EQ(PostedIds(), std::vector<uint32_t>{SystemMessage::Id::TextsMissing});
    // Message 7 itself speaks the loaded language, whose text has no placeholder.
    EXPECT_EQ(observer->Messages()[0].text, "<7> T7" + brokenPath);

    // The loaded language goes with the dispatcher, and text 2 is the built-in one again.
    Dispatcher::DestroyInstance();
    EXPECT_EQ(SystemMessage::GetText(2), "Can't find or read from file '%1' !");
}

} // namespace
