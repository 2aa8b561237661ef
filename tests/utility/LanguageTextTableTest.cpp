/*
 * Checks a table of numbered texts loaded from a main language file and an optional override file.
 * The third argument of LoadFiles picks the group of texts: in these tests 0 goes with standard, 1
 * with error and 2 with help. Files that cannot be read are announced through the system message
 * dispatcher, where an observer registered by the fixture records them for comparison.
 */
#include "utility/LanguageTextTable.h"

#include "utility/SystemMessageDispatcher.h"
#include "tests/fixtures/LanguageFile.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using KTN::Utility::TextTable;
using TestSupport::LanguageFile;

// Counts the system messages the table posts.
struct MessageLog : SystemMessage::Observer {
    // Id and text go in together, so the same index in both lists belongs to one message.
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        ids.push_back(id);
        texts.push_back(text);
    }
    std::vector<uint32_t> ids;
    std::vector<std::string> texts;
};

class LanguageTextTableTest : public ::testing::Test {
protected:
    // The dispatcher is shared by the whole process. Dropping it first keeps observers and
    // messages of earlier tests out of this test's log.
    void SetUp() override
    {
        SystemMessage::Dispatcher::DestroyInstance();
        messages = std::make_shared<MessageLog>();
        SystemMessage::Dispatcher::AddObserver(messages);
    }
    void TearDown() override { SystemMessage::Dispatcher::DestroyInstance(); }

    std::string Write(const std::string& name, const LanguageFile& file)
    {
        file.Write(dir / name);
        return (dir / name).string();
    }

    TestSupport::TempDir dir;
    std::shared_ptr<MessageLog> messages;
    TextTable table;
};

TEST_F(LanguageTextTableTest, OverrideTextWinsAndMainFillsTheRest)
{
    LanguageFile main;
    main.standard = {{1, "Start"}, {2, "Stop"}};
    main.keyboard = "<systemkeyboard path=\"fr_FR\"/>";
    LanguageFile override;
    override.standard = {{2, "Halt"}, {7, "Extra"}};

    EXPECT_TRUE(table.LoadFiles(Write("main.xml", main), Write("custom.xml", override), 0));
    EXPECT_EQ(table.GetText(1), "Start");
    EXPECT_EQ(table.GetText(2), "Halt");
    EXPECT_EQ(table.GetText(7), "Extra");
    // An unknown number gives an empty text, so GetText cannot tell a missing entry from a blank
    // one; FindText can.
    EXPECT_EQ(table.GetText(99), "");
    EXPECT_EQ(table.SystemKeyboardPath(), "fr_FR");
    EXPECT_TRUE(messages->ids.empty());
}

TEST_F(LanguageTextTableTest, EachLoadStartsFromAnEmptyTable)
{
    LanguageFile first;
    first.error = {{10, "old"}, {11, "old too"}};
    ASSERT_TRUE(table.LoadFiles(Write("first.xml", first), "", 1));
    LanguageFile second;
    second.error = {{10, "new"}};
    const std::string missingOverride = (dir / "none.xml").string();
    // A named but missing override costs one message, and the load still succeeds on the main
    // file. The empty override path of the first load posted nothing, or there would be two ids
    // here.
    ASSERT_TRUE(table.LoadFiles(Write("second.xml", second), missingOverride, 1));
    EXPECT_EQ(table.GetText(10), "new");
    EXPECT_FALSE(table.FindText(11).has_value());
    ASSERT_EQ(messages->ids, std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
    EXPECT_EQ(messages->texts[0], "Can't find or read from file '" + missingOverride + "' !");
}

TEST_F(LanguageTextTableTest, MainFileWithoutVersionFailsAndKeepsOnlyTheOverride)
{
    LanguageFile override;
    override.help = {{3, "from override"}};
    LanguageFile main;
    main.version = "";
    main.help = {{4, "never read"}};
    // False does not mean an empty table: the main file is refused, yet the override's single
    // entry stays in place.
    EXPECT_FALSE(table.LoadFiles(Write("main.xml", main), Write("o.xml", override), 2));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.GetText(3), "from override");
    // Said, naming the file, rather than shown as blank texts.
    EXPECT_EQ(messages->ids, std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
    ASSERT_EQ(messages->texts.size(), 1u);
    EXPECT_NE(messages->texts[0].find("main.xml"), std::string::npos) << messages->texts[0];
}

TEST_F(LanguageTextTableTest, AverageIsTheMeanByteLengthOfInsertedTexts)
{
    LanguageFile main;
    main.error = {{1, "ab"}, {2, "abcd"}, {3, "abcdef"}, {2, "duplicate is not inserted"}};
    uint32_t average = 99;
    ASSERT_TRUE(table.LoadFiles(Write("main.xml", main), "", 1, &average));
    // (2 + 4 + 6) / 3 = 4. The second text for number 2 has 25 bytes; counted in, it would raise
    // the mean to 37 / 4 = 9.
    EXPECT_EQ(average, 4u);

    LanguageFile empty;
    ASSERT_TRUE(table.LoadFiles(Write("empty.xml", empty), "", 1, &average));
    // With no texts there is nothing to divide by; the result is set to 0 and does not keep the
    // earlier 4.
    EXPECT_EQ(average, 0u);
}

// A file that is not well-formed is refused as a whole; the message names it and the line.
TEST_F(LanguageTextTableTest, MalformedFileIsRefusedWithItsLine)
{
    LanguageFile main;
    main.standard = {{1, "Start"}};
    const std::string path = Write("main.xml", main);
    // Appends an element that is never closed. Entry 1 stands before the fault and is still not
    // kept, hence the size of 0.
    std::ofstream(path, std::ios::app) << "\n<s id=\"2\">";
    EXPECT_FALSE(table.LoadFiles(path, "", 0));
    EXPECT_EQ(table.Size(), 0u);
    ASSERT_EQ(messages->ids, std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
    EXPECT_EQ(messages->texts[0].rfind("Can't find or read from file '" + path + " (line ", 0), 0u) << messages->texts[0];
}

TEST_F(LanguageTextTableTest, MissingMainFileFailsWithMessage)
{
    const std::string missing = (dir / "gone.xml").string();
    EXPECT_FALSE(table.LoadFiles(missing, "", 0));
    EXPECT_EQ(messages->ids, std::vector<uint32_t>{SystemMessage::Id::FileNotReadable});
}

} // namespace
