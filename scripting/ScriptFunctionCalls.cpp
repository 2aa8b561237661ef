/*
 * Finds calls of chosen special functions by searching the stored code bytes. The script table
 * gives each script's place in the project file, its code is read whole into a buffer, and a scan
 * tests the offsets for a call header, a wanted function number and two operands that fit. Text
 * ids found on the way become names through the host. A script that cannot be read is passed over,
 * so the result then holds what the others gave.
 */
#include "scripting/ScriptFunctionCalls.h"

#include "scripting/ScriptHost.h"
#include "scripting/ScriptInterpreter.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/ScriptTable.h"
#include "shell/ProjectStream.h"
#include "tags/SectionSource.h"

#include <optional>

namespace {

constexpr std::uint8_t kSpecialFunctionGroup = 5;
constexpr std::size_t kCallHeader = 5; // group, command, function (2 bytes), parameter
constexpr std::size_t kOperandHeader = 3; // kind, length (2 bytes)
constexpr std::size_t kTextIdSize = 4;

// The operand at `at`: the text id it names (nothing for another kind) and where the next one
// starts; nothing at all when it does not fit into the code.
struct Operand {
    std::optional<std::uint32_t> textId;
    std::size_t end = 0;
};

// With an operand at offset 10 and a length of 4, its bytes start at 13 and `end` is 17, where the
// next operand is looked for. The bounds are tested before each load.
std::optional<Operand> ReadOperand(const std::vector<std::uint8_t>& code, std::size_t at)
{
    if (at + kOperandHeader > code.size()) {
        return std::nullopt;
    }
    const std::uint8_t kind = code[at];
    const std::size_t length = LoadU16(code.data() + at + 1);
    const std::size_t bytes = at + kOperandHeader;
    if (bytes + length > code.size()) {
        return std::nullopt;
    }
    Operand operand;
    operand.end = bytes + length;
    if (ScriptInterpreter::IsNameTableParameterKind(kind) && length >= kTextIdSize) {
        operand.textId = LoadU32(code.data() + bytes);
    }
    return operand;
}

void ScanCode(const std::vector<std::uint8_t>& code, const ScriptHost& host, const std::set<std::uint16_t>& ids,
              std::vector<ScriptFunctionCall>& calls)
{
    // The step is one byte even after a match, so a match never hides a call that starts inside
    // it.
    for (std::size_t at = 0; at + kCallHeader <= code.size(); ++at) {
        if (code[at] != kSpecialFunctionGroup || code[at + 1] != 0) {
            continue;
        }
        const auto id = LoadU16(code.data() + at + 2);
        if (ids.count(id) == 0) {
            continue;
        }
        const std::optional<Operand> first = ReadOperand(code, at + kCallHeader);
        const std::optional<Operand> second = first ? ReadOperand(code, first->end) : std::nullopt;
        // One text is enough; the other operand then yields an empty string.
        if (!second || (!first->textId && !second->textId)) {
            continue;
        }
        const auto text = [&host](const std::optional<std::uint32_t>& textId) {
            return textId ? host.GetName(*textId) : std::string();
        };
        calls.push_back({id, text(first->textId), text(second->textId)});
    }
}

} // namespace

std::vector<ScriptFunctionCall> ReadScriptFunctionCalls(const ScriptRuntime& runtime,
                                                        const std::set<std::uint16_t>& ids)
{
    std::vector<ScriptFunctionCall> calls;
    const ScriptTable& table = runtime.Table();
    ProjectStream stream;
    if (table.RecordCount() == 0 || !stream.Open(runtime.Host().GetProjectFilePath())) {
        return calls;
    }
    for (std::size_t index = 0; index < table.RecordCount(); ++index) {
        const ScriptRecord& record = table.Record(static_cast<std::uint16_t>(index));
        // The range is checked before the buffer is allocated, so a length that does not fit the
        // file costs no memory.
        if (record.codeLength == 0 || !stream.Contains(record.codePosition, record.codeLength, 1)) {
            continue;
        }
        std::vector<std::uint8_t> code(record.codeLength);
        if (stream.ReadAt(code.data(), record.codeLength, record.codePosition)) {
            ScanCode(code, runtime.Host(), ids, calls);
        }
    }
    return calls;
}
