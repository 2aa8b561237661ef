#include <gtest/gtest.h>

#include "utility/OperatorFileName.h"

#include "specialfunctions/AlarmFunctions.h"
#include "specialfunctions/ParameterListFunctions.h"
#include "specialfunctions/ScriptFunctions.h"
#include "tests/fixtures/files/DeviceSandbox.h"

#include <filesystem>
#include <string>

namespace {

// The functions that write a file under a name from the operator, a tag or a script all refuse
// the same names: those that leave the data folder, by "..", either separator or a link, and
// those with control characters (which would otherwise become part of a file name).
TEST(OperatorFileNameCallSites, HostileNamesWriteNoFile)
{
    TestSupport::DeviceSandbox device;
    const std::filesystem::path data = device.Root() / "project" / "data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(device.Root() / "outside");
    std::filesystem::create_symlink(device.Root() / "outside", data / "link");

    SF::SaveHistoryInFile::Settings settings;
    settings.dataFolder = data.string();
    const SF::ParameterListSaveToCsv csv(nullptr, nullptr, data.string());

    const char* const names[] = {"a\tb", "a\nb", "..\\..\\..\\..\\..\\tmp\\x\\cap", "x/../../y", "link\\report",
                                 "\\Storage Card\\a\rb"};
    for (const char* name : names) {
        for (const std::uint16_t id : {std::uint16_t{0x00CE}, std::uint16_t{0x00D6}}) {
            EXPECT_FALSE(SF::SaveHistoryInFile::BuildRequest(id, name, settings, 0)) << id << ' ' << name;
        }
        EXPECT_FALSE(SF::SaveAsBMP::ResolvePath(name, data.string())) << name;
        EXPECT_FALSE(csv.ResolvePath(name)) << name;
    }

    // An ordinary name still lands in the data folder.
    const auto request = SF::SaveHistoryInFile::BuildRequest(0x00CE, "alarms.txt", settings, 0);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path.Shown(), (data / "alarms.txt").string());
    EXPECT_EQ(SF::SaveAsBMP::ResolvePath("shot.bmp", data.string())->Shown(), (data / "shot.bmp").string());
    EXPECT_EQ(csv.ResolvePath("list")->Shown(), (data / "list.csv").string());
}

} // namespace
