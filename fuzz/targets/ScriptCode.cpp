// Script byte code and script tables: the first byte chooses. 0: the rest is the byte code of
// the one script of a table (reading two tags of a communication, calling itself), run
// directly, nested and from memory. Otherwise: the rest is a whole project file, whose script
// table is read and whose first scripts are run. Runs see a small tag set of every type and a
// host that does nothing; each run must end (the step limit) without leaving the code. The
// special-function calls with constant texts are then read from the code as at the project's load.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "gui/SpecialFunctionsAbs.h"
#include "project/UserCommandsAbs.h"
#include "scripting/ScriptFunctionCalls.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/ScriptTableWriter.h"

#include <algorithm>
#include <cstring>

namespace {

class QuietHost : public ScriptHostNull {
public:
    std::string GetName(std::uint32_t textId) const override { return textId == 1 ? "name" : std::string(); }
    std::string GetProjectFilePath() const override { return path; }
    bool IsScreen(std::uint16_t screenId) const override { return screenId == 2; }
    std::uint8_t GetCommunicationCount() const override { return 2; }
    std::uint16_t GetCurrentScreenId() const override { return 1; }
    std::string GetText(int, std::uint32_t) const override { return "text"; }

    std::string path;
};

void MakeTags()
{
    TagRegistry::DestroyInstance();
    TagRegistry& registry = TagRegistry::Instance();
    registry.AppendBucket(1, 16);
    std::uint32_t id = 1;
    auto put = [&](std::unique_ptr<TagValue> value, std::uint8_t comm) {
        value->SetCommIndex(comm);
        registry.SetValue(id++, TagRegistry::ValueWord::Owned(std::move(value)));
    };
    put(MakeNumericValueBool(false), 0);
    put(MakeNumericValueS8(-8), 1);
    put(MakeNumericValueS16(3), 255);
    put(MakeNumericValueS32(-5), 255);
    put(MakeNumericValueS64(1), 255);
    put(MakeNumericValueU8(8), 255);
    put(MakeNumericValueU16(255), 255);
    put(MakeNumericValueU32(7), 255);
    put(MakeNumericValueU64(9), 255);
    put(MakeNumericValueFloat(2.5f), 255);
    put(MakeNumericValueDouble(-2.5), 255);
    put(CreateLocalStringValue(20, DataModel::StrEncoding::Utf8), 255);
}

constexpr std::uint32_t kStepLimit = 20000;

void RunAll(ScriptRuntime& runtime, std::uint32_t count)
{
    runtime.SetStepLimit(kStepLimit);
    for (std::uint16_t index = 0; index < std::min<std::uint32_t>(count, 3); ++index) {
        runtime.RunEventScript(index, false);
        runtime.RunScriptDirect(index, index);
        if (runtime.LoadScript(index)) {
            runtime.RunScriptCached(index);
        }
        runtime.UnloadScript(index);
    }
    runtime.RunScriptWithParam(1, false);
}

} // namespace

HMI_FUZZ_TARGET(script_code)
{
    if (size == 0) {
        return;
    }
    MakeTags();
    QuietHost host;
    std::vector<std::uint8_t> file;
    if (data[0] == 0) {
        ProjectWriter::ScriptTableDefinition table;
        table.scripts.push_back({1, std::vector<std::uint8_t>(data + 1, data + size), {1, 2, 3}, {4}, {0}});
        table.calls.push_back({0, 1, {{4, 5, true}}});
        ProjectWriter::ProjectFile project;
        ProjectWriter::AddScriptTable(project, table);
        file = project.Build();
    } else {
        file.assign(data + 1, data + size);
        file.resize(std::max<std::size_t>(file.size(), ProjectSectionHeader::kSize), 0);
    }
    host.path = Fuzz::WriteScratchFile("script/project.bin", file);
    ProjectSectionHeader header;
    std::memcpy(header.Data(), file.data(), ProjectSectionHeader::kSize);
    std::vector<std::uint32_t> timeMarks;
    ScriptRuntime runtime(host, timeMarks);
    ProjectStream stream;
    if (!stream.Open(host.path)) {
        return;
    }
    runtime.ReadScriptTable(stream, header);
    stream.Close();
    RunAll(runtime, runtime.Table().Count());
    // The calls read from the code without running it, as the runtime keeps what they name.
    for (const ScriptFunctionCall& call : ReadScriptFunctionCalls(runtime, {0x00C5, 0x00D5})) {
        Fuzz::Check(call.id == 0x00C5 || call.id == 0x00D5, "only the calls asked for are read");
    }
    TagRegistry::DestroyInstance();
}
