// The user files written from two threads: a snapshot older than what the files hold is never
// written over it, and counts as stored once a later one is.

#include "UserFixture.h"

#include "users/UserFileWriter.h"

namespace UsersTest {
namespace {

TEST(UserFileWriterTest, TheFilesKeepTheLatestSnapshotWrittenWhateverTheOrderOfTheWrites)
{
    struct Case {
        const char* what;
        // The snapshots (0 the earlier, 1 the later one) in the order they are written, each with
        // what its write answers.
        std::vector<std::pair<int, bool>> writes;
        // A snapshot whose write meets a folder in the key file's place, or -1.
        int failing;
        // The snapshot the data file holds afterwards.
        int held;
        bool stored[2];
    };
    const Case cases[] = {
        {"in order", {{0, true}, {1, true}}, -1, 1, {true, true}},
        {"the later first", {{1, true}, {0, true}}, -1, 1, {true, true}},
        {"the earlier failed, the later holds it", {{0, false}, {1, true}}, 0, 1, {true, true}},
        {"the later failed", {{0, true}, {1, false}}, 1, 0, {true, false}},
        {"the later failed first", {{1, false}, {0, true}}, 1, 0, {true, false}},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        ProjectWriter::UserDataFileSpec spec;
        spec.fixedTexts[0] = kText0;
        spec.fixedTexts[1] = kText1;
        spec.users = {{"first", 0, "first-secret", 1}};
        std::ofstream(dir / "p.pwm", std::ios::binary) << ProjectWriter::MakeUserDataFile(spec);
        const Users::UserDataFile file((dir / "p.pwm").string(), (dir / "p.pwk").string(), (dir / "p.umod").string());
        Users::DataFileContents contents;
        std::string problem;
        ASSERT_TRUE(file.Load(contents, problem)) << problem;
        Users::UserFileWriter writer(file);
        contents.users[0].language = 1;
        const Users::UserFileWriter::Snapshot earlier = writer.Take(contents, false);
        contents.users[0].language = 2;
        const Users::UserFileWriter::Snapshot later = writer.Take(contents, false);
        const Users::UserFileWriter::Snapshot* snapshots[2] = {&earlier, &later};
        for (const auto& [index, answer] : c.writes) {
            if (index == c.failing) {
                std::filesystem::remove(dir / "p.pwk");
                std::filesystem::create_directory(dir / "p.pwk");
            }
            EXPECT_EQ(writer.Write(*snapshots[index]), answer) << c.what << ", snapshot " << index;
            if (index == c.failing) {
                std::filesystem::remove(dir / "p.pwk");
            }
        }
        Users::DataFileContents read;
        ASSERT_TRUE(file.Load(read, problem)) << c.what << ": " << problem;
        ASSERT_EQ(read.users.size(), 1u) << c.what;
        EXPECT_EQ(read.users[0].language, c.held + 1) << c.what;
        for (int index = 0; index < 2; ++index) {
            EXPECT_EQ(writer.Stored(*snapshots[index]), c.stored[index]) << c.what << ", snapshot " << index;
        }
    }
}

} // namespace
} // namespace UsersTest
