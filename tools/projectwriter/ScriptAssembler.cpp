/*
 * Builds script byte code by appending to one growing buffer, with the higher-level commands
 * composed from the raw byte writers. A label is an index into a table of code positions, and a
 * jump leaves a zero operand plus a fixup entry. Taking the code fills those operands in, so a
 * jump may come before its label is marked. A label must be created before it is used and marked
 * before the code is taken.
 */
#include "tools/projectwriter/ScriptAssembler.h"

#include <cstring>
#include <stdexcept>

namespace ProjectWriter {

namespace {

// The largest size value serves as the mark for "no position yet", since 0 is a valid position.
constexpr std::size_t kUnmarked = static_cast<std::size_t>(-1);

} // namespace

ScriptAssembler& ScriptAssembler::Command(std::uint8_t group, std::uint8_t command)
{
    return Byte(group).Byte(command);
}

ScriptAssembler& ScriptAssembler::Byte(std::uint8_t value)
{
    m_code.push_back(value);
    return *this;
}

ScriptAssembler& ScriptAssembler::Word(std::uint16_t value)
{
    // The low byte goes first: 0x1234 becomes 34 12. The wider writers build on this one and so
    // keep the same order.
    return Byte(static_cast<std::uint8_t>(value)).Byte(static_cast<std::uint8_t>(value >> 8));
}

ScriptAssembler& ScriptAssembler::Long(std::uint32_t value)
{
    return Word(static_cast<std::uint16_t>(value)).Word(static_cast<std::uint16_t>(value >> 16));
}

ScriptAssembler& ScriptAssembler::Quad(std::uint64_t value)
{
    return Long(static_cast<std::uint32_t>(value)).Long(static_cast<std::uint32_t>(value >> 32));
}

ScriptAssembler& ScriptAssembler::Signed(std::int64_t value)
{
    return Byte(kSigned).Quad(static_cast<std::uint64_t>(value));
}

ScriptAssembler& ScriptAssembler::Unsigned(std::uint64_t value)
{
    return Byte(kUnsigned).Quad(value);
}

ScriptAssembler& ScriptAssembler::Double(double value)
{
    std::uint64_t bits = 0;
    // Copies the bit pattern; a cast to an integer would convert the number and lose its fraction.
    std::memcpy(&bits, &value, sizeof bits);
    return Byte(kDouble).Quad(bits);
}

ScriptAssembler& ScriptAssembler::TextConstant(std::uint32_t textId)
{
    return Byte(kText).Long(textId);
}

ScriptAssembler::Label ScriptAssembler::NewLabel()
{
    m_labels.push_back(kUnmarked);
    return m_labels.size() - 1;
}

ScriptAssembler& ScriptAssembler::Mark(Label label)
{
    // Marking a label again moves it, for earlier jumps too, as positions are read only when the
    // code is taken. An index that was never handed out throws.
    m_labels.at(label) = m_code.size();
    return *this;
}

ScriptAssembler& ScriptAssembler::Jump(Label label)
{
    Command(0, 2);
    // Recorded after the two command bytes and before the operand, so the position is that of the
    // operand's first byte.
    m_fixups.push_back({m_code.size(), label});
    return Long(0);
}

ScriptAssembler& ScriptAssembler::JumpBy(std::int32_t distance)
{
    // No fixup is made, so the distance is written as given and does not adapt to code added
    // between.
    return Command(0, 2).Long(static_cast<std::uint32_t>(distance));
}

ScriptAssembler& ScriptAssembler::Assign(std::uint32_t destination, std::uint8_t operationGroup,
                                         std::uint8_t operationCode)
{
    // Writes 8 bytes in all; the caller must append the operands next, before any other command.
    return Command(0, 3).Tag(destination).Byte(operationGroup).Byte(operationCode);
}

ScriptAssembler& ScriptAssembler::Copy(std::uint32_t target, std::uint32_t source)
{
    return Command(0, 4).Tag(target).Tag(source);
}

ScriptAssembler& ScriptAssembler::IfZeroJump(std::uint32_t conditionTag, Label label)
{
    // These are two complete commands, 6 bytes each, and the fixup belongs to the second.
    return Command(1, 0).Tag(conditionTag).Jump(label);
}

ScriptAssembler& ScriptAssembler::CallScript(std::uint8_t kind, std::uint16_t number)
{
    return Command(1, 3).Byte(kind).Word(number);
}

ScriptAssembler& ScriptAssembler::ChangeScreen(std::uint16_t screenId, std::uint8_t flags)
{
    return Command(1, 52).Word(screenId).Byte(flags);
}

ScriptAssembler& ScriptAssembler::ChangeScreenByTag(std::uint32_t tagId, std::uint8_t flags)
{
    return Command(1, 86).Long(tagId).Byte(flags);
}

ScriptAssembler& ScriptAssembler::SetTag(std::uint32_t tagId, std::int64_t value)
{
    return Command(2, 0).Tag(tagId).Signed(value);
}

ScriptAssembler& ScriptAssembler::Increment(std::uint32_t tagId)
{
    return Command(2, 2).Tag(tagId);
}

ScriptAssembler& ScriptAssembler::DateTimeText(std::uint8_t command, std::uint32_t target)
{
    return Command(6, command).Tag(target);
}

std::vector<std::uint8_t> ScriptAssembler::Code() const
{
    // Patching a copy leaves the assembler as it was, so code can be added and taken again.
    std::vector<std::uint8_t> code = m_code;
    for (const Fixup& fixup : m_fixups) {
        const std::size_t target = m_labels.at(fixup.label);
        if (target == kUnmarked) {
            throw std::logic_error("script label never marked");
        }
        // The distance counts from the distance operand's first byte.
        const auto distance = static_cast<std::uint32_t>(static_cast<std::int64_t>(target) -
                                                         static_cast<std::int64_t>(fixup.at));
        // With the operand at 12, a label at 20 gives 8, and one at 4 gives -8, stored as F8 FF FF
        // FF.
        for (std::size_t i = 0; i < 4; ++i) {
            code[fixup.at + i] = static_cast<std::uint8_t>(distance >> (8 * i));
        }
    }
    return code;
}

} // namespace ProjectWriter
