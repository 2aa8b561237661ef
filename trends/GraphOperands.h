#pragma once
// The constant-or-tag settings of a graph block: the interval in seconds (TimeOperand) and the
// texts that name its archives (TextOperand, by tag-name id or string tag). Both check their
// tag once, when they are built; the tag is borrowed from the registry.

#include <array>
#include <cstdint>
#include <string>

class GraphBlockSettingsAbs;
class TagValue;

class TimeOperand {
public:
    // The 8 configuration bytes: a signed 64-bit constant (low word first), or with isTag the
    // id of a numeric tag in the first 32 bits. Throws Exception "Invalid time tag".
    TimeOperand(const std::array<std::uint8_t, 8>& bytes, bool isTag);
    static TimeOperand Seconds(std::int64_t seconds);

    // The constant, or the tag's current value, times 1000 (64-bit, unchecked).
    std::int64_t ToMilliseconds() const;
    bool IsTag() const { return m_tag != nullptr; }
    TagValue* GetTag() const { return m_tag; }

private:
    TimeOperand() = default;

    std::int64_t m_seconds = 0;
    TagValue* m_tag = nullptr;
};

class TextOperand {
public:
    static constexpr std::uint32_t NoText = 0xFFFFFFFF;

    // With isTag the value is the id of a string tag, else a tag-name-table id (NoText: none).
    // Throws Exception "Invalid string tag ID".
    TextOperand(const GraphBlockSettingsAbs& settings, std::uint32_t value, bool isTag);

    std::string GetText() const;

private:
    const GraphBlockSettingsAbs& m_settings;
    std::uint32_t m_id = NoText;
    TagValue* m_tag = nullptr;
};
