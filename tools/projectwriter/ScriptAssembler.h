#pragma once
// Writes script byte code command by command: the two header bytes of a command, then its
// operands little-endian with no padding. Jumps name labels, resolved when the code is taken.
// Tests, fuzz seeds and the demo use it instead of byte lists written by hand.

#include <cstdint>
#include <vector>

namespace ProjectWriter {

class ScriptAssembler {
public:
    using Label = std::size_t;

    // Constant kinds of an operand: signed, double, text id; any other kind is unsigned.
    static constexpr std::uint8_t kSigned = 1;
    static constexpr std::uint8_t kDouble = 2;
    static constexpr std::uint8_t kText = 3;
    static constexpr std::uint8_t kUnsigned = 0;

    // --- raw parts ---
    ScriptAssembler& Command(std::uint8_t group, std::uint8_t command);
    ScriptAssembler& Byte(std::uint8_t value);
    ScriptAssembler& Word(std::uint16_t value);
    ScriptAssembler& Long(std::uint32_t value);
    ScriptAssembler& Quad(std::uint64_t value);
    ScriptAssembler& Tag(std::uint32_t tagId) { return Long(tagId); }
    ScriptAssembler& Text(std::uint32_t textId) { return Long(textId); }
    // Typed constants: the kind byte, then 8 bytes (4 for a text id).
    ScriptAssembler& Signed(std::int64_t value);
    ScriptAssembler& Unsigned(std::uint64_t value);
    ScriptAssembler& Double(double value);
    ScriptAssembler& TextConstant(std::uint32_t textId);

    // --- group 0 ---
    ScriptAssembler& End() { return Command(0, 1); }
    Label NewLabel();
    ScriptAssembler& Mark(Label label);
    ScriptAssembler& Jump(Label label);
    ScriptAssembler& JumpBy(std::int32_t distance);
    // Assign: destination, then the operation header; the operands follow with the raw parts.
    ScriptAssembler& Assign(std::uint32_t destination, std::uint8_t operationGroup, std::uint8_t operationCode);
    ScriptAssembler& Copy(std::uint32_t target, std::uint32_t source);
    ScriptAssembler& Gate() { return Command(0, 5); }

    // --- group 1 ---
    // Jumps to the label when the condition tag reads 0 (the skip over the following jump).
    ScriptAssembler& IfZeroJump(std::uint32_t conditionTag, Label label);
    ScriptAssembler& CallScript(std::uint8_t kind, std::uint16_t number);
    ScriptAssembler& ChangeScreen(std::uint16_t screenId, std::uint8_t flags = 0);
    ScriptAssembler& ChangeScreenByTag(std::uint32_t tagId, std::uint8_t flags = 0);

    // --- group 2 ---
    ScriptAssembler& SetTag(std::uint32_t tagId, std::int64_t value);
    ScriptAssembler& Increment(std::uint32_t tagId);

    // --- group 6 ---
    // Commands 10 to 12: the date, the time, or both into a text tag.
    ScriptAssembler& DateTimeText(std::uint8_t command, std::uint32_t target);

    std::size_t Size() const { return m_code.size(); }
    // The code with every jump resolved; throws when a label was never marked.
    std::vector<std::uint8_t> Code() const;

private:
    struct Fixup {
        std::size_t at; // the distance operand
        Label label;
    };

    std::vector<std::uint8_t> m_code;
    std::vector<std::size_t> m_labels;
    std::vector<Fixup> m_fixups;
};

} // namespace ProjectWriter
