#pragma once
// The slider's own 32-byte record of a screen file, decoded: the tag, the direction, the flags,
// the knob size and look, the background fill and the two 8-byte range operands (a constant or,
// by flag, a tag id in the low 4 bytes).

#include <array>
#include <cstdint>
#include <cstring>

struct SliderRecord {
    static constexpr std::size_t kSize = 32;
    static constexpr std::uint32_t kNoTag = 0xFFFFFFFF;

    static constexpr std::uint8_t kMinimumIsTag = 0x01;
    static constexpr std::uint8_t kMaximumIsTag = 0x02;
    static constexpr std::uint8_t kBackgroundFill = 0x04;
    static constexpr std::uint8_t kTagLimits = 0x20;

    std::uint32_t tagId = kNoTag;
    // 0 vertical, minimum at the bottom; 1 vertical, minimum at the top; 2 horizontal, minimum at
    // the left; 3 horizontal, minimum at the right.
    std::uint8_t direction = 0;
    std::uint8_t flags = 0;
    std::uint16_t knobSize = 0;
    std::uint32_t fillColour = 0;
    std::uint8_t knobFrameStyle = 0;
    std::array<std::uint8_t, 8> minimum{};
    std::array<std::uint8_t, 8> maximum{};

    static SliderRecord FromBytes(const std::uint8_t* p)
    {
        SliderRecord r;
        r.tagId = Load32(p);
        r.direction = p[4];
        r.flags = p[5];
        r.knobSize = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
        r.fillColour = Load32(p + 8);
        r.knobFrameStyle = p[13];
        std::memcpy(r.minimum.data(), p + 16, 8);
        std::memcpy(r.maximum.data(), p + 24, 8);
        return r;
    }

    bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
    bool IsHorizontal() const { return direction == 2 || direction == 3; }
    static std::uint32_t TagIdOf(const std::array<std::uint8_t, 8>& operand) { return Load32(operand.data()); }
    // The operand as the constant kinds of the record: signed, unsigned or IEEE double.
    static std::int64_t AsSigned(const std::array<std::uint8_t, 8>& operand)
    {
        return static_cast<std::int64_t>(AsUnsigned(operand));
    }
    static std::uint64_t AsUnsigned(const std::array<std::uint8_t, 8>& operand)
    {
        return Load32(operand.data()) | (std::uint64_t{Load32(operand.data() + 4)} << 32);
    }
    static double AsDouble(const std::array<std::uint8_t, 8>& operand)
    {
        const std::uint64_t bits = AsUnsigned(operand);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    static std::uint32_t Load32(const std::uint8_t* p)
    {
        return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    }
};
