// The functions that run scripts, start programs and name screenshots.

#include "specialfunctions/ScriptFunctions.h"

#include "gui/SpecialFunctionsAbs.h"
#include "platform/os/Clock.h"
#include "platform/os/PathMapping.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/fixtures/TempDir.h"
#include "utility/FolderBeneath.h"
#include "utility/ProcessStart.h"
#include "utility/RuntimeOwnFiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "utility/OperatorFileName.h"

namespace {

// Invokes the script, program start and screenshot functors directly with a hand-built call, not
// through a registry. The runner notes each script index it is given, and ProcessStartRecorder
// collects the launch requests, so the tests compare what would be run. Tags, the device clock and
// the slot for the runtime's own files are shared by the whole process. Tests that use them
// therefore set them up first and put them back at the end.
class RecordingRunner : public SF::ScriptRunner {
public:
    void RunEventScript(std::uint16_t script, std::uint32_t) override { runs.push_back(script); }
    std::uint32_t RunScript(std::uint16_t script) override
    {
        runs.push_back(script);
        // 7 differs from the 1 that CallScript answers for an unknown script, so a test can tell
        // that the script's own result came through.
        return 7;
    }
    // Just one external number is known: 5 stands for index 12. Any other gives kNoScript.
    std::uint16_t FindScriptIndex(std::uint16_t external) const override { return external == 5 ? 12 : kNoScript; }
    std::vector<std::uint16_t> runs;
};

// The mode is ModeOperator for each call; the parameter alone tells the callers apart, -1 for the
// operator and 0 for a script. The completion lives on this stack frame, so a functor must not
// keep its address after it returns.
std::int32_t Invoke(const SF::Functor& functor, std::uint16_t id, const SF::Argument& first,
                    const SF::Argument& second, std::int16_t parameter)
{
    SF::Completion none;
    return functor(SF::Call{id, first, second, nullptr, parameter, SF::ModeOperator, &none});
}

TEST(ScriptFunctionsTest, CallScriptTakesAnIndexFromTheOperatorAndAnExternalNumberOtherwise)
{
    RecordingRunner runner;
    TestSupport::MessageRecorder messages;
    const SF::CallScript call(&runner);
    const SF::Argument three = SF::Argument::FromValue(SF::Argument::KindWord, 3);
    const SF::Argument five = SF::Argument::FromValue(SF::Argument::KindWord, 5);
    // With parameter -1 the 3 is used as an index as it stands. With parameter 0 the 5 is looked
    // up first and becomes 12, which gives the recorded runs 3 and 12.
    EXPECT_EQ(Invoke(call, 0x00B5, three, {}, -1), 7) << "from the operator: script index 3";
    EXPECT_EQ(Invoke(call, 0x00B5, five, {}, 0), 7) << "from a script: external number 5";
    EXPECT_EQ(runner.runs, (std::vector<std::uint16_t>{3, 12}));
    // As an external number 3 has no index, so the message names it; the answer is 1 all the same.
    EXPECT_EQ(Invoke(call, 0x00B5, three, {}, 0), 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Extern Script Id < 3 > not found !"});
}

TEST(ScriptFunctionsTest, ExternalExecuteStartsTheProgramWithAnArgumentVectorAndNoShell)
{
    TagRegistry::DestroyInstance();
    // The bucket holds the ids 1 to 4, but only 1 and 2 get a value. Tag 3 thus exists as a slot
    // without a program name.
    TagRegistry::Instance().AppendBucket(1, 4);
    auto program = CreateLocalStringValue(40, DataModel::StrEncoding::Utf8);
    program->SetFromString("/bin/prog");
    auto arguments = CreateLocalStringValue(40, DataModel::StrEncoding::Utf8);
    // The blank inside the quotes does not split, so the text gives two arguments, a and b c,
    // without the quotes.
    arguments->SetFromString("a \"b c\"");
    TagRegistry::Instance().SetValue(1, TagRegistry::ValueWord::Owned(std::move(program)));
    TagRegistry::Instance().SetValue(2, TagRegistry::ValueWord::Owned(std::move(arguments)));
    // Has to exist before the first call, so that each start is recorded.
    ProcessStartRecorder launcher;
    const SF::ExternalExecute execute;
    EXPECT_EQ(Invoke(execute, 0x00D1, SF::Argument::FromValue(0, 1), SF::Argument::FromValue(0, 2), -1), 1);
    EXPECT_EQ(Invoke(execute, 0x00D1, SF::Argument::FromValue(0, 3), SF::Argument::FromValue(0, 2), -1), 0)
        << "no program tag";
    // 0x00C5 takes program and arguments as texts, where 0x00D1 takes the ids of tags that hold
    // them.
    EXPECT_EQ(Invoke(execute, 0x00C5, SF::Argument::FromText(0, "/bin/other"), SF::Argument::FromText(0, "x; rm y"), -1),
              1);
    const std::vector<LaunchRequest> requests = launcher.Requests();
    // Three calls but two requests: the one without a program name answered 0 and launched
    // nothing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].program, "/bin/prog");
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(requests[1].arguments, (std::vector<std::string>{"x;", "rm", "y"})) << "a separator is no command";
    TagRegistry::DestroyInstance();
}

// A program started from tags is the runtime's own from its launch, with the script it runs; the
// file it is handed to read stays free for the exports.
TEST(ScriptFunctionsTest, ExternalExecuteKeepsWhatItRunsAndLeavesWhatItReads)
{
    const TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "tools");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the launch. Only this file is created; the script and the CSV file are mere names in the
    // arguments.
    std::ofstream(dir / "tools" / "sh") << "#!/bin/false\n";
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(1, 4);
    auto program = CreateLocalStringValue(200, DataModel::StrEncoding::Utf8);
    program->SetFromString((dir / "tools" / "sh").string());
    auto arguments = CreateLocalStringValue(200, DataModel::StrEncoding::Utf8);
    // An option, then the script, then a data file. The paths are not quoted, so the temporary
    // folder's path must contain no blank, or it would be split into several arguments.
    arguments->SetFromString("-v " + (dir / "tools" / "by-tags.sh").string() + " " +
                             (dir / "tools" / "hist.csv").string());
    TagRegistry::Instance().SetValue(1, TagRegistry::ValueWord::Owned(std::move(program)));
    TagRegistry::Instance().SetValue(2, TagRegistry::ValueWord::Owned(std::move(arguments)));
    KTN::Utility::RuntimeOwnFiles own;
    // The slot is given the address of a local object, so it has to be emptied again before own
    // goes out of scope.
    KTN::Utility::RuntimeOwnFilesSlot::Install(&own);
    ProcessStartRecorder launcher;
    EXPECT_EQ(Invoke(SF::ExternalExecute(), 0x00D1, SF::Argument::FromValue(0, 1), SF::Argument::FromValue(0, 2), -1),
              1);
    // Reaches is asked with an open folder and a name in it, not with a path.
    const std::optional<KTN::Utility::FolderBeneath> tools =
        KTN::Utility::FolderBeneath::Open((dir / "tools").string());
    ASSERT_TRUE(tools);
    EXPECT_TRUE(own.Reaches(tools->Fd(), "sh"));
    // The argument was written by-tags.sh, so the match ignores upper and lower case.
    EXPECT_TRUE(own.Reaches(tools->Fd(), "BY-TAGS.sh"));
    EXPECT_FALSE(own.Reaches(tools->Fd(), "hist.csv"));
    // A neighbour that was not named in the launch stays free: starting a program does not claim
    // its whole folder.
    EXPECT_FALSE(own.Reaches(tools->Fd(), "other.sh"));
    KTN::Utility::RuntimeOwnFilesSlot::Remove(&own);
    TagRegistry::DestroyInstance();
}

TEST(ScriptFunctionsTest, SnapshotNames)
{
    // The expected name holds local time, so the zone is fixed to UTC with no offset and the
    // machine's own zone cannot change the result.
    Os::DeviceClock::Instance().SetTimeZone("UTC0", 0);
    Os::DeviceClock::Instance().UseManualTime(1709647629000); // 2024-03-05 14:07:09
    EXPECT_EQ(SF::SaveAsBMP::FileNameNow(), "Screenshot_05.03.2024_14.07.09.bmp");
    // The clock is shared, so manual time ends here and does not leak into later tests.
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
    // The name is put in lower case and gets .bmp only if it lacks it: Line.BMP becomes line.bmp,
    // not line.bmp.bmp. An empty text stays empty and does not become a bare .bmp.
    EXPECT_EQ(SF::SaveAsBMP::FileNameFromTag("Shot"), "shot.bmp");
    EXPECT_EQ(SF::SaveAsBMP::FileNameFromTag("Line.BMP"), "line.bmp");
    EXPECT_EQ(SF::SaveAsBMP::FileNameFromTag(""), "");
    // The folder is given without its final slash here and with it below; the join has to add one
    // only where it is missing.
    EXPECT_EQ(SF::SaveAsBMP::ResolvePath("shot.bmp", "/p/data")->Shown(), Os::MapDevicePath("/p/data/shot.bmp"));
    EXPECT_EQ(SF::SaveAsBMP::ResolvePath("/tmp/x.bmp", "/p/data/")->Shown(), Os::MapDevicePath("/tmp/x.bmp"))
        << "an absolute name lies below the device root";
    EXPECT_FALSE(SF::SaveAsBMP::ResolvePath("../../etc/x.bmp", "/p/data/")) << "a tag's text must not leave the folder";
    // A backslash separates folders as well: a and the first .. cancel out, and the second ..
    // would leave the folder, so there is no result.
    EXPECT_FALSE(SF::SaveAsBMP::ResolvePath("a\\..\\..\\x.bmp", "/p/data/"));
}

} // namespace
