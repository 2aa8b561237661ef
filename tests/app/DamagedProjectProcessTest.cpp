// A damaged project file, as a damaged download reaches a panel, run on the built runtime: every
// damaged section ends with one message that names the section and says what is wrong, and with
// exit code 2 (the project could not be read); never with an internal error, a text of the
// standard library or a memory fault. The files are the demo's, written by the project writer
// and then damaged.

#include "tests/app/ProjectFileDamage.h"
#include "tests/app/VrnProcess.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using TestSupport::ProjectFileDamage;
using TestSupport::VrnProcess;

namespace {

// Header fields of the sections (position, count).
constexpr std::uint32_t kProjectNamePosition = 232, kProjectNameLength = 228;
constexpr std::uint32_t kDefinitions = 240, kDefinitionCount = 236;
constexpr std::uint32_t kRecords = 276, kRecordCount = 272;
constexpr std::uint32_t kGatewayPairs = 280;
constexpr std::uint32_t kTagNames = 292, kTagNameCount = 296;
constexpr std::uint32_t kMessageSettings = 352, kMessageSettingCount = 356;
constexpr std::uint32_t kAddressStrings = 448, kAddressStringCount = 452;
constexpr std::uint32_t kPastTheEnd = 0xFFFFFF00;

struct Case {
    std::string name;
    ProjectFileDamage::Step damage;
    // The message the run ends with; "..." at its end: only its beginning is fixed.
    std::string message;
    int exitCode = 2;
};

// The demo project, with its file damaged (and another "comm.ini" than the demo's, when one is
// given).
std::vector<std::uint8_t> DamagedDemo(ProjectWriter::ProjectFolder& project, const Case& c, const std::string& commIni)
{
    ProjectWriter::AddDemoCommunication(project);
    if (!commIni.empty()) {
        project.SetCommIniText(commIni);
    }
    std::vector<std::uint8_t> bytes = project.BuildProjectFile();
    c.damage(bytes);
    return bytes;
}

bool StartsWithMessage(const std::string& output, const std::string& message)
{
    const bool prefix = message.size() > 3 && message.compare(message.size() - 3, 3, "...") == 0;
    const std::string fixed = prefix ? message.substr(0, message.size() - 3) : message + "\n";
    return output.find(fixed) != std::string::npos;
}

// Runs every case as its own runtime, a few at a time, and checks the exit code and that the
// message is there; the standard library's texts and internal errors never are.
void RunCases(const std::vector<Case>& cases, const std::string& commIni = {})
{
    struct Run {
        const Case* c;
        std::unique_ptr<TestSupport::TempDir> dir;
        std::unique_ptr<VrnProcess> vrn;
    };
    std::deque<Run> running;
    const auto finish = [](Run& run) {
        SCOPED_TRACE(run.c->name);
        const std::optional<int> code = run.vrn->Wait();
        const std::string output = run.vrn->Stderr();
        EXPECT_EQ(code, run.c->exitCode) << output;
        EXPECT_TRUE(StartsWithMessage(output, run.c->message)) << "expected: " << run.c->message << "\n" << output;
        for (const char* text : {"unrecoverable", "vector", "std::", "_M_", "basic_string", "Sanitizer",
                                 "the project file is damaged here"}) {
            EXPECT_EQ(output.find(text), std::string::npos) << text << " in\n" << output;
        }
    };
    for (const Case& c : cases) {
        Run run{&c, std::make_unique<TestSupport::TempDir>(), nullptr};
        ProjectWriter::ProjectFolder project("Demo");
        const std::vector<std::uint8_t> bytes = DamagedDemo(project, c, commIni);
        project.Write(run.dir->Path());
        ProjectWriter::WriteFileBytes(project.ProjectFilePath(run.dir->Path()), bytes);
        run.vrn = std::make_unique<VrnProcess>(
            std::vector<std::string>{"-project", run.dir->Path().string(), "-readonly", "1"});
        // A file without tag names places its data folder at the device root: one root per run,
        // or the runs side by side would hold the same project data.
        run.vrn->SetEnvironment("VRN_DEVICE_ROOT", (run.dir->Path() / "device").string());
        run.vrn->Start();
        running.push_back(std::move(run));
        if (running.size() == 4) {
            finish(running.front());
            running.pop_front();
        }
    }
    for (Run& run : running) {
        finish(run);
    }
}

using D = ProjectFileDamage;

} // namespace

TEST(DamagedProjectProcessTest, EachSectionCutTooLargeOutOfRangeOrPastTheEndEndsWithItsMessageAndTwo)
{
    RunCases({
        {"tag definitions cut", D::CutSection(kDefinitions, 30),
         "Tag definitions: the file ends before ..."},
        {"tag definitions, count too large", D::HeaderU32(kDefinitionCount, 0x00FFFFFF),
         "Tag definitions: the file ends before the 16777215 definitions the header counts (335544300 bytes needed "
         "at position ..."},
        {"tag definitions, a type out of range", D::InSection(kDefinitions, 112 + 4, {0x80}),
         "Tag definitions: definition 3 has the unknown type 0x80"},
        {"tag definitions past the end", D::HeaderU32(kDefinitions, kPastTheEnd),
         "Tag definitions: its position 4294967040 lies past the end of the file (..."},

        {"tag communication records cut", D::CutSection(kRecords, 40),
         "Wrong file structure (tag comm): the file ends before ..."},
        {"tag communication records, count too large", D::HeaderU32(kRecordCount, 0x00FFFFFF),
         "Wrong file structure (tag comm): the file ends before the 16777215 records the header counts ..."},
        {"tag communication records, a communication out of range", D::InSection(kRecords, 2 * 36 + 15, {9}),
         "Tag communication records: record 2: CommIndex is invalid (it names the communication 9; the project has 1)"},
        {"tag communication records past the end", D::HeaderU32(kRecords, kPastTheEnd),
         "Wrong file structure (tag comm): its position 4294967040 lies past the end of the file (..."},

        {"gateway pair list cut", D::CutSection(kGatewayPairs, 2),
         "Gateway pair list: the file ends before the pair count (4 bytes needed at position ..."},
        {"gateway pair list, count too large", D::WordInSection(kGatewayPairs, 0, 0x33000000),
         "Gateway pair list: the file ends before the 855638016 pairs its count announces ..."},
        {"gateway pair list past the end", D::HeaderU32(kGatewayPairs, kPastTheEnd),
         "Gateway pair list: its position 4294967040 lies past the end of the file (..."},

        {"address strings cut", D::CutSection(kAddressStrings, 2),
         "Address strings: the file ends before the 1 string position the header counts ..."},
        {"address strings, count too large", D::HeaderU8(kAddressStringCount, 255),
         "Address strings: the file ends before the 255 string positions the header counts ..."},
        {"address strings, an index out of range", D::InSection(kRecords, 25, {7}),
         "Tag communication records: record 0: it names the address string 7, which does not exist (the address "
         "string table has 1)"},
        {"address strings past the end", D::HeaderU32(kAddressStrings, kPastTheEnd),
         "Address strings: its position 4294967040 lies past the end of the file (..."},

        {"tag name table cut", D::CutSection(kTagNames, 6),
         "Tag name table: the file ends before the ..."},
        {"tag name table, count too large", D::HeaderU32(kTagNameCount, 0x00FFFFFF),
         "Tag name table: the file ends before the 16777215 entries the header counts ..."},
        {"tag name table, a text out of range", D::WordInSection(kTagNames, 4, kPastTheEnd),
         "Tag name table: the text of entry 0 ..."},
        {"tag name table past the end", D::HeaderU32(kTagNames, kPastTheEnd),
         "Tag name table: the file ends before ..."},

        {"project name too long", D::HeaderU16(kProjectNameLength, 0xFFFF),
         "Project name: its 65535 bytes at position ..."},
        {"project name past the end", D::HeaderU32(kProjectNamePosition, kPastTheEnd),
         "Project name: its 8 bytes at position 4294967040 lie outside the file (..."},

        {"system-message settings cut", D::CutSection(kMessageSettings, 100),
         "System-message settings: the file ends before the 68 message records the header counts ..."},
        {"system-message settings, count too large", D::HeaderU16(kMessageSettingCount, 0xFFFF),
         "System-message settings: the file ends before the 65535 message records the header counts ..."},
        {"system-message settings past the end", D::HeaderU32(kMessageSettings, kPastTheEnd),
         "System-message settings: the file ends before ..."},

        // The project header itself cut: there is no project to look for (the file header
        // matches the cut file), so the run ends as one without a usable project file.
        {"project header cut", D::CutFile(400),
         "Project header: the file ends before the project header (656 bytes needed at position 0; the file has 400 "
         "bytes)",
         6},
    });
}

// Damages that ended as an internal error or a memory fault when a copy of the demo's file with a
// few bytes or words changed ran under the sanitizers, recorded by the section they hit.
TEST(DamagedProjectProcessTest, RecordedDamagesOfTheMutationRunEndWithTheirMessage)
{
    RunCases({
        {"a definition's record index hit by 0xFFFFFFFF", D::WordInSection(kDefinitions, 7, 0xFFFFFFFF),
         "Tag definitions: definition 0 names the tag communication record 16777215, but there are 9"},
        {"a record's cycle, flags and communication set to 0xFF", D::WordInSection(kRecords, 12, 0xFFFFFFFF),
         "Tag communication records: record 0: CommIndex is invalid (it names the communication 255; the project has "
         "1)"},
        {"the first address string position set to 0x80000000 across the end of the records",
         D::WordInSection(kRecords, 9 * 36 - 2, 0x80000000),
         "Address strings: the first string position 32768 lies past the end of the file (2451 bytes)"},
        {"an array record made a struct of garbage members", D::InSection(kRecords, 8 * 36, {105}),
         "Tag communication records: record 8: VPJ file inconsistent: struct level"},
        {"a definition's type byte hit by a word", D::WordInSection(kDefinitions, 405, 0x80000000),
         "Tag definitions: definition 10 has the unknown type 0x80"},
        {"the gateway pair count hit by one byte", D::InSection(kGatewayPairs, 3, {169}),
         "Gateway pair list: the file ends before the 2835349504 pairs its count announces ..."},
        {"the duration word of a definition", D::InSection(kDefinitions, 292 + 20, {181}),
         "Tag definitions: definition 7: TagDefinitionContainerDeserializer::DeserializeDuration() invalid format"},
        {"the project name's position hit by a word", D::HeaderU32(kProjectNamePosition, 0x80000000),
         "Project name: its 8 bytes at position 2147483648 lie outside the file (..."},
    });
}

namespace {

// The world the fuzz target of the tag and communication set-up reads its inputs in: eight
// simulated PLCs, a file header it never checks, and no tag name table (its names are fixed).
std::string FuzzTargetCommIni()
{
    ProjectWriter::CommIniWriter ini;
    for (unsigned i = 0; i < 8; ++i) {
        ini.Sim(i, "PLC " + std::to_string(i), "M:4096,DB1:256")
            .Set(i, "DateTimeEnabled", "1")
            .Set(i, "DateTimeWords", "2");
    }
    return ini.Text();
}

ProjectFileDamage::Step KeptFuzzInput(const std::string& name)
{
    const std::filesystem::path path =
        std::filesystem::path(HMI_FIXTURES_DIR) / "fuzz" / "tags_and_communications" / name;
    return [path](ProjectFileDamage::Bytes& bytes) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 656u) << path;
        ProjectFileDamage::PutU32(bytes, 8, static_cast<std::uint32_t>(bytes.size()));
        ProjectFileDamage::PutU32(bytes, kTagNameCount, 0);
    };
}

} // namespace

// The inputs the fuzzer of the tag and communication set-up kept, each once a crash or a
// standard-library text, run as the runtime reads them: each ends with the message of the
// section it damages, never with the text for a failure nobody expected.
TEST(DamagedProjectProcessTest, InputsTheSetUpFuzzerKeptEndWithTheirSectionMessage)
{
    RunCases({
        {"address-string-index-past-table", KeptFuzzInput("address-string-index-past-table.vpj"),
         "Tag communication records: record 2: it names the address string 1, which does not exist (the address "
         "string table has 1)"},
        {"struct-level-jump", KeptFuzzInput("struct-level-jump.vpj"),
         "Tag communication records: record 3: VPJ file inconsistent: struct level"},
        {"struct-member-past-record-members", KeptFuzzInput("struct-member-past-record-members.vpj"),
         "Address strings: the first string position 267264 lies past the end of the file (1719 bytes)"},
        {"tag-id-outside-registry-buckets", KeptFuzzInput("tag-id-outside-registry-buckets.vpj"),
         "Tag definitions: a limit names a tag that does not exist (Cannot find bucket for tagID=69)"},
    }, FuzzTargetCommIni());
}
