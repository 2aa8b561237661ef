/*
 * Reads the operands of script commands from the run's own copy of the code and moves the read
 * position within it. Tag and text operands are stored as 32-bit ids, which are looked up at the
 * moment they are read.
 */
#include "scripting/ScriptContext.h"

#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <cstring>

ScriptContext::ScriptContext(ScriptRuntime& runtime, std::vector<std::uint8_t> code, std::uint16_t index,
                             bool nestedRun)
    : scriptIndex(index), nested(nestedRun), m_runtime(&runtime), m_code(std::move(code))
{
}

TagValue* ScriptContext::ReadTag()
{
    return TagRegistry::Instance().Find(ReadLong());
}

std::string ScriptContext::ReadText()
{
    return m_runtime->Host().GetName(ReadLong());
}

void ScriptContext::ReadConstantInto(TagValue& target, std::uint8_t kind)
{
    // Kind 3 moves the position on by 4 bytes and the others by 8, so a wrong kind would misplace
    // the reads that follow.
    switch (kind) {
    case 1:
        target.SetFromInt64(static_cast<std::int64_t>(ReadQuad()));
        return;
    case 2: {
        const std::uint64_t bits = ReadQuad();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        target.SetFromDouble(value);
        return;
    }
    case 3:
        target.SetFromString(ReadText());
        return;
    default:
        target.SetFromUInt64(ReadQuad());
    }
}

std::vector<std::uint8_t> ScriptContext::ReadBytes(std::uint32_t count)
{
    // Must come first, since the iterators below are not checked.
    Need(count);
    std::vector<std::uint8_t> bytes(m_code.begin() + position, m_code.begin() + position + count);
    position += count;
    return bytes;
}

bool ScriptContext::JumpTo(std::uint32_t from, std::int32_t distance)
{
    // The sum is made in 64 bits so that it cannot wrap: from 10 with distance -20 gives -10,
    // which is refused. A target equal to the code size is refused too.
    const std::int64_t target = std::int64_t{from} + distance;
    if (target < 0 || target >= static_cast<std::int64_t>(m_code.size())) {
        return false;
    }
    position = static_cast<std::uint32_t>(target);
    return true;
}
