#pragma once
// The state of one script run: a copy of the byte code, the command being executed and the read
// position. Every operand read is checked against the code: a read beyond its end throws
// ScriptCodeEnd, which ends the run with a script error instead of reading outside the copy.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ScriptRuntime;
class TagValue;

struct ScriptCodeEnd {};

class ScriptContext {
public:
    ScriptContext(ScriptRuntime& runtime, std::vector<std::uint8_t> code, std::uint16_t scriptIndex, bool nested);

    ScriptRuntime& Runtime() const { return *m_runtime; }
    const std::vector<std::uint8_t>& Code() const { return m_code; }

    // The reads are inline: every command of every run goes through them.
    std::uint8_t ReadByte()
    {
        Need(1);
        return m_code[position++];
    }
    std::uint16_t ReadWord() { return ReadLittleEndian<std::uint16_t>(); }
    std::uint32_t ReadLong() { return ReadLittleEndian<std::uint32_t>(); }
    std::uint64_t ReadQuad() { return ReadLittleEndian<std::uint64_t>(); }
    // Null when no tag has the id.
    TagValue* ReadTag();
    // The name-table text of the id; empty when there is none.
    std::string ReadText();
    // The value of a typed constant whose kind byte the caller has read, through the target's
    // setter of that kind: 1 signed 64-bit, 2 double, 3 text reference, any other unsigned.
    void ReadConstantInto(TagValue& target, std::uint8_t kind);
    // `count` raw bytes.
    std::vector<std::uint8_t> ReadBytes(std::uint32_t count);

    // Moves to `from` + distance; false (position unchanged) when the target lies outside the code.
    bool JumpTo(std::uint32_t from, std::int32_t distance);

    std::uint8_t group = 0;
    std::uint8_t command = 0;
    std::uint32_t position = 0;
    std::uint16_t scriptIndex = 0;
    bool stop = false;
    bool nested = false;

private:
    void Need(std::uint32_t count) const
    {
        if (position > m_code.size() || m_code.size() - position < count) [[unlikely]] {
            throw ScriptCodeEnd{};
        }
    }
    template <class T>
    T ReadLittleEndian()
    {
        Need(sizeof(T));
        const std::uint8_t* bytes = m_code.data() + position;
        position += sizeof(T);
        T value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, bytes, sizeof value);
        } else {
            for (std::size_t i = sizeof(T); i > 0; --i) {
                value = static_cast<T>(value << 8 | bytes[i - 1]);
            }
        }
        return value;
    }

    ScriptRuntime* m_runtime;
    std::vector<std::uint8_t> m_code;
};
