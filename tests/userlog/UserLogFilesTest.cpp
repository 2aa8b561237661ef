// The writer's list of log files and the ignore lists, alone.

#include "UserLogSupport.h"

#include "userlog/UserLogFileList.h"
#include "userlog/UserLogIgnoreList.h"
#include "userlog/UserLogClockChange.h"
#include "userlog/UserLogSystemMessages.h"

#include <gtest/gtest.h>

using namespace UserLogTest;

namespace {

using Entries = std::vector<UserLogFileList::Entry>;

// The list holds at most three entries, ordered by day and then by index, so 100/1 inserted before
// 100/0 still ends up behind it. The fourth insert names a pair that is already listed; given a
// second place in the full list, it would push out 200/0.
TEST(UserLogFileListTest, EntriesStaySortedAndAFullListDropsItsLast)
{
    UserLogFileList list(3);
    list.Insert(200, 0);
    list.Insert(100, 1);
    list.Insert(100, 0);
    list.Insert(100, 1); // listed already: nothing changes
    EXPECT_EQ(list.Entries(), (Entries{{100, 0}, {100, 1}, {200, 0}}));
    EXPECT_EQ(list.GetCurrent(), (UserLogFileList::Entry{100, 0}));
    list.Insert(300, 0); // after all in a full list: replaces the last
    EXPECT_EQ(list.Entries(), (Entries{{100, 0}, {100, 1}, {300, 0}}));
    list.Insert(150, 0); // in between: the last falls off
    EXPECT_EQ(list.Entries(), (Entries{{100, 0}, {100, 1}, {150, 0}}));
    // FindDay moves the current entry to the day's highest index, here 100/1 and not 100/0.
    // RemoveFirst then takes 100/0 away, and the current entry must still name 100/1 although its
    // place in the list has moved down by one.
    ASSERT_TRUE(list.FindDay(100));
    EXPECT_EQ(list.GetCurrent(), (UserLogFileList::Entry{100, 1}));
    EXPECT_EQ(list.RemoveFirst(), (UserLogFileList::Entry{100, 0}));
    EXPECT_EQ(list.GetCurrent(), (UserLogFileList::Entry{100, 1}));
    EXPECT_FALSE(list.FindDay(999));
}

TEST(UserLogFileListTest, ANumberOfFilesLeftOpenNeverFillsTheList)
{
    // A size of 0 means no limit, so the list must not take it as "full at zero entries" and drop
    // what is inserted.
    UserLogFileList list(0);
    for (int32_t i = 0; i < 2000; ++i) {
        list.Insert(100, i);
    }
    EXPECT_FALSE(list.IsFull());
    EXPECT_EQ(list.Entries().size(), 2000u);
}

class UserLogIgnore : public ::testing::Test, public Fixture {};

TEST_F(UserLogIgnore, MoreThanAThousandLinesAreCutAfterTheThousandAndFirst)
{
    for (const int lines : {1000, 1001, 1500}) {
        SCOPED_TRACE(lines);
        std::string text;
        for (int i = 0; i < lines; ++i) {
            text += "Tag" + std::to_string(i) + "\r\n";
        }
        device.Put("/Flash/Line4/data/ignoretag.txt", text);
        const std::size_t before = messages.Texts().size();
        const UserLogIgnoreList list = UserLogIgnoreList::Read("/Flash/Line4/data/ignoretag.txt");
        // The cut and the message have different thresholds: 1000 lines give 1000 entries and no
        // message, 1001 lines are all kept but already bring the message, and 1500 lines are cut
        // to 1001 with one message.
        EXPECT_EQ(list.entries.size(), std::min(lines, 1001));
        EXPECT_EQ(messages.Texts().size() - before, lines > 1000 ? 1u : 0u);
        EXPECT_TRUE(list.Contains("TAG0"));
    }
    EXPECT_EQ(messages.Texts().back(), "Too many ignore entries");
}

TEST_F(UserLogIgnore, LinesEndAtCrLfOrALoneLfAndAMissingFileIgnoresNothing)
{
    // The first line ends at a lone LF, the second at CR LF. Entries are kept in lower case, which
    // is why Contains finds a name in any letter case.
    device.Put("/Flash/Line4/data/ignorefunc.txt", "<Stop Logging>\n<Shut Down>\r\n");
    const UserLogIgnoreList list = UserLogIgnoreList::Read("/Flash/Line4/data/ignorefunc.txt");
    EXPECT_EQ(list.entries, (std::set<std::string>{"<stop logging>", "<shut down>"}));
    EXPECT_FALSE(UserLogIgnoreList::Read("/Flash/Line4/data/missing.txt").read);
}

class UserLogClose : public ::testing::Test, public Fixture {};

TEST_F(UserLogClose, AShutDownIsAFunctionLineAndStopsTheWriter)
{
    UserLogger& log = Start();
    // Close(false) leaves the shut-down line and Close(true) a "Runtime Closed" line, but the
    // first close wins: the second call, and the one in the fixture's Stop, add nothing.
    log.Close(false);
    log.Close(true);
    EXPECT_EQ(log.GetCurrentFileName(), "");
    EXPECT_EQ(Data(FilePath("2019-03-07", 0)),
              (std::vector<std::string>{"\t<Info>\t<Start Logging at Startup>", "\t<Function>\t<Shut Down>"}));
}

} // namespace

namespace {

class UserLogTraces : public ::testing::Test, public Fixture {};

// The log's half of the traces alone (the alarm history's half keeps nothing here).
class MessagesToLog final : public Alarm::SystemMessageUserLog {
public:
    void AppendSystemMessageEntry(uint16_t, uint32_t, uint32_t) override {}
};

TEST_F(UserLogTraces, SystemMessagesAndClockChangesReachTheLog)
{
    UserLogger& log = Start();
    MessagesToLog messagesToLog;
    // Message 6 becomes a line. Message 7 carries the terminate action and leaves none, and a
    // clock change from 10:15 to 10:15 leaves none either; the later one to 10:20 does.
    messagesToLog.LogSystemMessage(6, "No more memory", 0, 0);
    messagesToLog.LogSystemMessage(7, "Ends the runtime", 0, Alarm::SystemMessageUserLog::TerminateAction);
    UserLogClockChange clockChange;
    const auto at = KTN::Utility::DateTime::ConstructFromParts(0, 15, 10, 7, 3, 2019);
    clockChange.LogChangeSystemTime(at, at);
    clockChange.LogChangeSystemTime(at, KTN::Utility::DateTime::ConstructFromParts(0, 20, 10, 7, 3, 2019));
    log.WaitWritten(); // the clock change asks for the write itself
    EXPECT_EQ(Data(FilePath("2019-03-07", 0)),
              (std::vector<std::string>{"\t<Info>\t<Start Logging at Startup>", "\t<Message Log>\tNo more memory",
                                        "\t<Function>\t<Change System Time>\t2019-03-07 10:15:00\t2019-03-07 10:20:00"}));
}

} // namespace
