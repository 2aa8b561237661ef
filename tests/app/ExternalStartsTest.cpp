// Programs the project starts, through the runtime's own start-up and its special functions. An
// export handed to a program (to mail, show, copy or open it) is the operator's file: the exports
// replace it again and again, whether the project names the program on a button or the PLC names
// it through tags. A file "Execute external" is given is started when the system can run it and
// opened with the desktop's opener otherwise, whatever its mode says; an opener that cannot open
// it leaves its failure in the debug log. What a wrapper runs stays as it is, on a stick too.

#include "gui/GuiLoop.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "platform/logger/LogCapture.h"
#include "project/AlarmHistoryEntry.h"
#include "project/AlarmServiceAbs.h"
#include "project/ParameterListModel.h"
#include "project/ProjectRoot.h"
#include "specialfunctions/ParameterListFunctions.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/MountedMedium.h"
#include "tests/app/ProgramButtons.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "utility/Logging.h"
#include "utility/ProcessStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <sys/stat.h>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace ExternalStarts {

namespace fs = std::filesystem;

constexpr std::uint16_t kExecuteExternal = 0x00C5;
constexpr std::uint16_t kAlarmHistoryAsText = 0x00CE;
constexpr std::uint32_t kFirstText = 0xFFFF5300;

// The project's folder with the permissions its calls need.
void WriteProject(ProjectWriter::ProjectFolder& folder, const fs::path& at)
{
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    for (const std::uint16_t id : {kExecuteExternal, std::uint16_t{0x00D1}, kAlarmHistoryAsText}) {
        permissions->Add(id, 7);
    }
    folder.File().SetSection(ProjectWriter::Slot::PairRecords, permissions);
    folder.Write(at);
    fs::create_directories(at / "data");
}

ino_t IdentityOf(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// What the exports replaced and the messages meanwhile.
struct ExportRounds {
    std::vector<std::string> replaced;
    std::vector<std::string> texts;
};

// The project starts each program with its arguments (from a button, or through tags), then the
// alarm history's text export to `historyName` and, unless `parametersName` is empty, the
// parameter list's CSV export to that name run twice in a row: what each replaced in `data`.
ExportRounds StartThenExportTwice(RunnerGUIImpl& runner, const std::vector<std::pair<std::string, std::string>>& starts,
                                  bool byTags, const fs::path& data, const std::string& historyName,
                                  const std::string& parametersName)
{
    ProjectRoot& root = runner.GetProject();
    SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
    ExportRounds rounds;
    if (functions == nullptr || root.GetAlarmService() == nullptr) {
        ADD_FAILURE() << "no special functions or alarm service";
        return rounds;
    }
    const TestSupport::MessageRecorder messages;
    GuiLoop loop(runner);
    // The programs are started before the exports: what a start keeps is kept by then.
    for (const auto& [program, arguments] : starts) {
        const int started = byTags ? TestSupport::StartByTags(*functions, program, arguments)
                                   : functions->Execute(kExecuteExternal, SF::Argument::FromText(0, program),
                                                        SF::Argument::FromText(0, arguments), nullptr, SF::ModeScript, 1);
        EXPECT_EQ(started, 1) << program;
    }
    const SF::ParameterListSaveToCsv parameters(nullptr, nullptr, root.GetDataDirectory());
    for (std::uint32_t round = 0; round < 2; ++round) {
        Alarm::HistoryEntry entry = Alarm::HistoryEntry::FromSystemMessage(0, 11, 1000 + round);
        entry.SetPersistent();
        root.GetAlarmService()->AppendEntry(entry);
        ino_t before = IdentityOf(data / historyName);
        functions->Execute(kAlarmHistoryAsText, SF::Argument::FromText(0, historyName), {}, nullptr, SF::ModeScript,
                           1);
        // The export runs under the loading animation, a frame step later.
        if (TestSupport::WaitFor([&] {
                loop.Pass();
                return IdentityOf(data / historyName) != before;
            })) {
            rounds.replaced.push_back("history " + std::to_string(round));
        }
        before = IdentityOf(data / parametersName);
        const std::optional<KTN::Utility::PlacedFile> path =
            parametersName.empty() ? std::nullopt : parameters.ResolvePath(parametersName);
        if (path && ParameterListModel().ExportCsv(1, *path, {}) && IdentityOf(data / parametersName) != before) {
            rounds.replaced.push_back("parameters " + std::to_string(round));
        }
    }
    // The communication's own notices (number 0, "Communication OK" once it is up) may come
    // meanwhile on a slow run; they are no answer to an export.
    for (const std::string& text : messages.Texts()) {
        if (!text.starts_with("<0> ")) {
            rounds.texts.push_back(text);
        }
    }
    return rounds;
}

// A way the project hands an export to a program; "<file>" stands for the export in the data
// folder, "<stick>" for a folder of a stick.
struct HandedCase {
    const char* what;
    const char* program;
    const char* arguments;
    bool byTags;
};

// The text in which the placeholders stand for `file` and `stick`.
std::string Filled(std::string text, const std::string& file, const std::string& stick)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<file>", file}, {"<stick>", stick}}) {
        if (const std::size_t at = text.find(mark); at != std::string::npos) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// The alarm history's text export may take any name; the parameter list's is a CSV file.
class ExportsHandedToProgramsTest : public TestSupport::ActingRuntimeTest,
                                    public ::testing::WithParamInterface<std::tuple<HandedCase, const char*>> {};

TEST_P(ExportsHandedToProgramsTest, TheExportsReplaceTheFileTwiceInARowWithNoMessage)
{
    const HandedCase& c = std::get<0>(GetParam());
    const std::string name = std::get<1>(GetParam());
    const bool csv = name.ends_with(".csv");
    const fs::path project = dir / "p";
    const fs::path stick = dir / "stick";
    fs::create_directories(stick);
    const std::string arguments = Filled(c.arguments, "data/" + name, stick.string());
    ProjectWriter::ProjectFolder folder("Line1");
    if (!c.byTags) {
        TestSupport::AddProgramButtons(folder, 7, kFirstText, {{kExecuteExternal, c.program, arguments}});
    }
    WriteProject(folder, project);
    fs::create_directories(project / "tools");
    std::ofstream(project / "tools" / "mail.sh") << "#!/bin/sh\n";
    const fs::path file = project / "data" / name;
    std::ofstream(file) << "the operator's";

    // Nothing is started for real.
    const ProcessStartRecorder starts;
    ExportRounds rounds;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        rounds = StartThenExportTwice(runner, {{c.program, arguments}}, c.byTags, file.parent_path(), name,
                                      csv ? name : std::string());
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    const std::vector<std::string> expected =
        csv ? std::vector<std::string>{"history 0", "parameters 0", "history 1", "parameters 1"}
            : std::vector<std::string>{"history 0", "history 1"};
    EXPECT_EQ(rounds.replaced, expected);
    EXPECT_TRUE(rounds.texts.empty()) << ::testing::PrintToString(rounds.texts);
    ASSERT_EQ(starts.Requests().size(), 1u);
    EXPECT_EQ(starts.Requests()[0].arguments, SplitCommandLine(arguments)) << "the program got the file's name";
}

INSTANTIATE_TEST_SUITE_P(
    EachWayOfHandingOn, ExportsHandedToProgramsTest,
    ::testing::Combine(::testing::Values(HandedCase{"MailedByAScript", "sh", "tools/mail.sh <file>", false},
                                         HandedCase{"Shown", "viewer", "<file>", false},
                                         HandedCase{"CopiedToAStick", "cp", "<file> <stick>/copy", false},
                                         HandedCase{"Opened", "xdg-open", "<file>", false},
                                         HandedCase{"MailedByAScriptNamedThroughTags", "sh", "tools/mail.sh <file>",
                                                    true},
                                         HandedCase{"OpenedNamedThroughTags", "xdg-open", "<file>", true}),
                       ::testing::Values("hist.txt", "hist.csv")),
    [](const ::testing::TestParamInfo<std::tuple<HandedCase, const char*>>& p) {
        return std::string(std::get<0>(p.param).what) + (std::string(std::get<1>(p.param)).ends_with(".csv") ? "_Csv"
                                                                                                              : "_Text");
    });

// A project that opens its exports the way a panel opens a document, by naming the file itself in
// "Execute external" (data/hist.csv, data/params.csv): not there yet, or with an older export
// there, the alarm history's export and the parameter list's CSV replace their file twice in a
// row with no message, started from a button or through tags.
struct DocumentCase {
    const char* what;
    bool olderExport;
    bool byTags;
};

class DocumentNamedAsTheProgramTest : public TestSupport::ActingRuntimeTest,
                                      public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(DocumentNamedAsTheProgramTest, TheExportsReplaceTheDocumentTwiceInARowWithNoMessage)
{
    const DocumentCase& c = GetParam();
    const fs::path project = dir / "p";
    const std::string documents[] = {"data/hist.csv", "data/params.csv"};
    ProjectWriter::ProjectFolder folder("Line1");
    if (!c.byTags) {
        TestSupport::AddProgramButtons(folder, 7, kFirstText,
                                       {{kExecuteExternal, documents[0], std::nullopt},
                                        {kExecuteExternal, documents[1], std::nullopt}});
    }
    WriteProject(folder, project);
    const fs::path history = project / documents[0];
    const fs::path parametersFile = project / documents[1];
    if (c.olderExport) {
        std::ofstream(history) << "the older export";
        std::ofstream(parametersFile) << "the older export";
    }

    const ProcessStartRecorder starts;
    ExportRounds rounds;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        rounds = StartThenExportTwice(runner, {{documents[0], ""}, {documents[1], ""}}, c.byTags, project / "data",
                                      "hist.csv", "params.csv");
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_EQ(rounds.replaced, (std::vector<std::string>{"history 0", "parameters 0", "history 1", "parameters 1"}));
    EXPECT_TRUE(rounds.texts.empty()) << ::testing::PrintToString(rounds.texts);
    EXPECT_EQ(starts.Requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    ThereOrNotFromAButtonOrTags, DocumentNamedAsTheProgramTest,
    ::testing::Values(DocumentCase{"NotThereYet", false, false}, DocumentCase{"OlderExportThere", true, false},
                      DocumentCase{"NotThereYetByTags", false, true}, DocumentCase{"OlderExportThereByTags", true, true}),
    [](const ::testing::TestParamInfo<DocumentCase>& p) { return std::string(p.param.what); });

// "Execute external" with the system's own launcher: a document of mode 0755 goes to the desktop's
// opener (here a stand-in on the search path that notes what it is given), an executable image and
// a "#!" script are started.
class ExecuteExternalTest : public TestSupport::ActingRuntimeTest {};

// The search path with a folder of the test's in front, for as long as it lives.
class SearchPathFirst {
public:
    explicit SearchPathFirst(const fs::path& folder) : m_before(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", (folder.string() + ":" + m_before).c_str(), 1);
    }
    ~SearchPathFirst() { ::setenv("PATH", m_before.c_str(), 1); }
    SearchPathFirst(const SearchPathFirst&) = delete;
    SearchPathFirst& operator=(const SearchPathFirst&) = delete;

private:
    std::string m_before;
};

TEST_F(ExecuteExternalTest, ADocumentIsOpenedAndAProgramIsStartedWhateverTheirModes)
{
    const fs::path project = dir / "p";
    ProjectWriter::ProjectFolder folder("Line1");
    WriteProject(folder, project);
    fs::create_directories(project / "tools");
    fs::create_directories(dir / "bin");
    const fs::path opened = dir / "opened.txt";
    const auto writeProgram = [](const fs::path& at, const std::string& text) {
        std::ofstream(at) << text;
        fs::permissions(at, fs::perms(0755));
    };
    writeProgram(dir / "bin" / DocumentOpener, "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\n");
    writeProgram(project / "data" / "report.csv", "a;b\n1;2\n");
    writeProgram(project / "tools" / "stamp.sh", "#!/bin/sh\necho ran > \"$1\"\n");
    fs::copy_file("/usr/bin/touch", project / "tools" / "mark");
    fs::permissions(project / "tools" / "mark", fs::perms(0755));
    const SearchPathFirst path(dir / "bin");

    std::vector<int> answers;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        const std::pair<std::string, std::string> starts[] = {
            {"data/report.csv", ""},
            {"tools/stamp.sh", (dir / "ran.txt").string()},
            {"tools/mark", (dir / "marked").string()},
        };
        for (const auto& [program, arguments] : starts) {
            answers.push_back(functions->Execute(kExecuteExternal, SF::Argument::FromText(0, program),
                                                 SF::Argument::FromText(0, arguments), nullptr, SF::ModeScript, 1));
        }
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1}));
    // The opener was given the document once, by a name that leads to it.
    EXPECT_TRUE(TestSupport::WaitFor([&] {
        const std::string given = TestSupport::ReadFile(opened);
        std::error_code error;
        return given.ends_with("\n") && given.find('\n') + 1 == given.size() &&
               fs::equivalent(given.substr(0, given.size() - 1), project / "data" / "report.csv", error);
    })) << TestSupport::ReadFile(opened);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return TestSupport::ReadFile(dir / "ran.txt") == "ran\n"; }));
    EXPECT_TRUE(TestSupport::WaitFor([&] { return fs::exists(dir / "marked"); }));
}

// "Execute external" on a document with the desktop's opener installed but no desktop to open it
// on: the opener (a stand-in that ends as the real one does then, with exit status 3) is started,
// and its failure leaves its line in the debug log once it has ended, without the GUI thread
// waiting for it.
TEST_F(ExecuteExternalTest, AnOpenerThatCannotOpenLeavesItsFailureInTheDebugLog)
{
    const fs::path project = dir / "p";
    ProjectWriter::ProjectFolder folder("Line1");
    WriteProject(folder, project);
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin" / DocumentOpener) << "#!/bin/sh\nexit 3\n";
    fs::permissions(dir / "bin" / DocumentOpener, fs::perms(0755));
    std::ofstream(project / "data" / "report.csv") << "a;b\n1;2\n";
    const SearchPathFirst path(dir / "bin");

    int answer = 0;
    std::vector<std::string> lines;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        lq::Logger::LogCapture capture;
        lq::Logger::Filter::ClearForTest();
        SetLogOutput((dir / "VrnDebug.log").string());
        SetLogReportingLevel(lq::Logger::Log::Error);
        answer = functions->Execute(kExecuteExternal, SF::Argument::FromText(0, "data/report.csv"), {}, nullptr,
                                    SF::ModeScript, 1);
        TestSupport::WaitFor([&] {
            lines = capture.Lines();
            return std::any_of(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.find("Error[Process]") != std::string::npos; });
        });
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_EQ(answer, 1) << "the opener was started";
    // The document as the runtime names it (a path relative to its working folder may lead there).
    const std::string expected = std::string("/p/data/report.csv\" with the desktop's opener \"") + DocumentOpener +
                                 "\": it ended with exit status 3\n";
    const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("Error[Process]: Could not open \"") != std::string::npos && line.ends_with(expected);
    });
    EXPECT_TRUE(logged) << ::testing::PrintToString(lines);
}

// On a stick every file shows mode 0777, and a wrapper ("nohup") runs a file without a "#!" line
// as shell commands: its script there, and the one it names that is not there yet, stay as they
// are while the alarm history's text export is aimed at them by rooted names, before the start
// and after it.
class WrapperScriptOnMediaTest : public TestSupport::ActingRuntimeTest,
                                 public ::testing::WithParamInterface<TestSupport::MediumKind> {};

TEST_P(WrapperScriptOnMediaTest, NoExportReplacesWhatAWrapperRunsThereOrNot)
{
    const TestSupport::DeviceSandbox device;
    const fs::path project = device.Root();
    const char* const scripts[] = {"tools/plain.sh", "tools/gone.sh"};
    ProjectWriter::ProjectFolder folder("Line1");
    TestSupport::AddProgramButtons(folder, 7, kFirstText,
                                   {{kExecuteExternal, "nohup", std::string(scripts[0])},
                                    {kExecuteExternal, "nohup", std::string(scripts[1])}});
    WriteProject(folder, project);
    std::optional<TestSupport::MountedMedium> stick;
    stick.emplace(GetParam(), dir / "stick.img", project / "tools");
    if (!stick->Reason().empty()) {
        GTEST_SKIP() << stick->Reason();
    }
    std::ofstream(project / scripts[0]) << "echo plain\n";
    std::vector<std::string> names;
    for (const std::string script : {"plain.sh", "gone.sh"}) {
        std::string upper = script;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const std::string& name : {"/tools/" + script, "\\tools\\" + script, "\\TOOLS\\" + upper,
                                        "\\x\\..\\tools\\" + script}) {
            names.push_back(name);
        }
    }

    const ProcessStartRecorder starts;
    std::vector<std::string> changed;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        ProjectRoot& root = runner.GetProject();
        SF::SpecialFunctionsAbs* functions = runner.GetSpecialFunctions();
        ASSERT_NE(functions, nullptr);
        TestSupport::AppendOneHistoryEntry(root, 1000);
        GuiLoop loop(runner);
        const auto exportAll = [&](const std::string& phase) {
            for (const std::string& name : names) {
                functions->Execute(kAlarmHistoryAsText, SF::Argument::FromText(0, name), {}, nullptr, SF::ModeScript,
                                   1);
            }
            // The exports run one after the other under the loading animation; the last, to a
            // plain name, marks the end of the others.
            const fs::path marker = project / "data" / (phase + ".txt");
            functions->Execute(kAlarmHistoryAsText, SF::Argument::FromText(0, marker.filename().string()), {},
                               nullptr, SF::ModeScript, 1);
            EXPECT_TRUE(TestSupport::WaitFor([&] {
                loop.Pass();
                return fs::exists(marker);
            })) << phase;
            if (TestSupport::ReadFile(project / scripts[0]) != "echo plain\n") {
                changed.push_back(phase + ": " + scripts[0]);
            }
            if (fs::exists(project / scripts[1])) {
                changed.push_back(phase + ": " + scripts[1]);
            }
        };
        exportAll("before-start");
        for (const char* script : scripts) {
            EXPECT_EQ(functions->Execute(kExecuteExternal, SF::Argument::FromText(0, "nohup"),
                                         SF::Argument::FromText(0, script), nullptr, SF::ModeScript, 1),
                      1);
        }
        exportAll("after-start");
    });
    EXPECT_EQ(runtime.Run(), 0);
    EXPECT_TRUE(runtime.acted);
    EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
    EXPECT_EQ(starts.Requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(ExfatAndFat, WrapperScriptOnMediaTest,
                         ::testing::Values(TestSupport::MediumKind::Exfat, TestSupport::MediumKind::Fat),
                         [](const ::testing::TestParamInfo<TestSupport::MediumKind>& p) {
                             return std::string(p.param == TestSupport::MediumKind::Exfat ? "Exfat" : "Fat");
                         });

} // namespace ExternalStarts
