#include <gtest/gtest.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/FileBelowFolder.h"

#include <fstream>
#include <string>
#include <unistd.h>

using namespace KTN::Utility;

namespace {

// The text of the file the handle holds; "" for a null handle.
std::string TextOf(const FileHandle& file)
{
    if (file.IsNull()) {
        return {};
    }
    char text[64] = {};
    const ssize_t got = ::pread(file.Get(), text, sizeof text - 1, 0);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
}

} // namespace

// A name from a project opens its file when it stays in the folder (links that stay inside and
// another letter case included) and nothing when a "..", an absolute name or a link leads out.
TEST(FileBelowFolder, OpensOnlyWhatStaysInTheFolder)
{
    TestSupport::DeviceSandbox device;
    const std::filesystem::path& dir = device.Root();
    std::filesystem::create_directories(dir / "project" / "viz" / "en");
    std::filesystem::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "outside.scr") << "outside";
    std::ofstream(dir / "project" / "viz" / "inside.scr") << "inside";
    std::ofstream(dir / "project" / "viz" / "en" / "Keypad.scr") << "keypad";
    std::filesystem::create_directory_symlink(dir / "outside", dir / "project" / "viz" / "link");
    std::filesystem::create_symlink(dir / "outside" / "outside.scr", dir / "project" / "viz" / "out.scr");
    std::filesystem::create_symlink("inside.scr", dir / "project" / "viz" / "alias.scr");
    const std::string folder = (dir / "project" / "viz").string() + "/";
    struct OpenCase {
        std::string name;
        std::string text; // "" when nothing opens
    } const cases[] = {
        {"inside.scr", "inside"},
        {"INSIDE.SCR", "inside"},
        {"EN\\keypad.scr", "keypad"},
        {"alias.scr", "inside"},
        {"en/missing.scr", ""},
        {"out.scr", ""},
        {"link/outside.scr", ""},
        {"LINK/outside.scr", ""},
        {"../outside/outside.scr", ""},
        {"en\\..\\..\\..\\outside\\outside.scr", ""},
        {dir.string() + "/outside/outside.scr", ""},
        {"en", ""},
        {"", ""},
    };
    for (const OpenCase& c : cases) {
        const std::string text = TextOf(OpenFileBelowFolder(folder, folder + c.name));
        EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_TRUE(OpenFileBelowFolder(folder, (dir / "project" / "vizzz" / "a.scr").string()).IsNull())
        << "another folder";
}
