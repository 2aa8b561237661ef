// What killed writes of the user files and of the project file left behind holds user data: the
// start removes those temporaries, and nothing else (names that only look like them, a folder, a
// temporary of a write under way in this process).

#include "UserFixture.h"

#include "utility/AtomicFile.h"

namespace UsersTest {
namespace {

class UserFileLeftoversTest : public UsersFixture {};

TEST_F(UserFileLeftoversTest, TheStartRemovesTheStaleTemporariesOfItsFilesOnly)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool stays;
    };
    const Case cases[] = {
        {".demo.pwm.tmp-a1B2c3", false},
        {".demo.pwk.tmp-Zz9xY8", false},
        {".demo.umod.tmp-abcdef", false},
        {".demo.vrn.tmp-qwerty", false},
        {".demo.pwm.tmp-abcde", true},
        {".demo.pwm.tmp-abcdefg", true},
        {".demo.pwk.tmp-abcdef.bak", true},
        {"demo.pwk.tmp-abcdef", true},
        {".other.pwm.tmp-abcdef", true},
        {".demo.pwm.tmp-abc_ef", true},
        {".demo.pwmx.tmp-abcdef", true},
    };
    projectFile = dir / "demo.vrn";
    std::ofstream(projectFile) << "project";
    for (const Case& c : cases) {
        std::ofstream(dir / c.name) << "user data";
    }
    fs::create_directory(dir / ".demo.pwk.tmp-folder");
    // A write of the data file under way in this process: its temporary is not a leftover.
    KTN::Utility::AtomicFileWriter running(DataPath(), KTN::Utility::AtomicFileMode::OwnerOnly);
    running.Write("a write under way");

    Start();

    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(dir / c.name), c.stays) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(dir / ".demo.pwk.tmp-folder"));
    EXPECT_TRUE(fs::exists(running.TemporaryPath())) << running.TemporaryPath();
    EXPECT_EQ(ReadFile(projectFile), "project");
    EXPECT_TRUE(Login("x", "x-secret")) << "the user files themselves stay";
    running.Discard();
}

} // namespace
} // namespace UsersTest
