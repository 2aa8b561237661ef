#pragma once
// The records of the controls whose classes live above the screen objects, as their readers hand
// them on: trend graphs, help screens, the screen of a touch scroll view, and the three kinds the
// deserialization factory makes (webcam, video player, inert object). Each keeps its raw bytes
// for the control, beside the fields the reader itself decodes.

#include "project/RecordParts.h"

#include <array>
#include <cstdint>
#include <vector>

class ScreenObjectAbs;

struct TrendGraphRecord {
    static constexpr std::uint32_t kSize = 256;
    static constexpr std::uint32_t kShortCurveSize = 32;
    static constexpr std::uint32_t kLongCurveSize = 40;

    // Which trend graph class the record asks for.
    enum class Kind { ShortCurves, SingleLongCurves, MultipleLongCurves };

    std::array<std::uint8_t, kSize> raw{};
    // Byte 4 bit 0: 32-byte curve records, else 40-byte ones.
    bool shortCurves = false;
    // Byte 5: for 40-byte curves, 0 or 1 one graph, 2 or more several.
    std::uint8_t graphKind = 0;
    // Byte 10.
    std::uint8_t curveCount = 0;
    // Each curve record as read (32 or 40 bytes).
    std::vector<std::vector<std::uint8_t>> curves;

    std::uint32_t CurveSize() const { return shortCurves ? kShortCurveSize : kLongCurveSize; }
    Kind GraphClass() const
    {
        if (shortCurves) {
            return Kind::ShortCurves;
        }
        return graphKind > 1 ? Kind::MultipleLongCurves : Kind::SingleLongCurves;
    }
    static TrendGraphRecord Decode(const std::array<std::uint8_t, kSize>& bytes);
};

struct HelpScreenRecord {
    static constexpr std::uint32_t kSize = 12;

    std::array<std::uint8_t, kSize> raw{};
    TextStyleRecord style;
    // The help entry the screen was opened for and the object that asked for help.
    std::uint16_t ownerId = 0xFFFF;
    ScreenObjectAbs* owner = nullptr;
};

struct ScrollScreenRecord {
    static constexpr std::uint32_t kSize = 8;

    std::array<std::uint8_t, kSize> raw{};
    std::uint32_t value = 0; // offset 0
    std::uint8_t byteValue = 0; // offset 4
    bool flag = false; // offset 5, bit 0
    TextStyleRecord style;
    // The view's frame style, from the record header.
    std::uint8_t frameStyle = 0;

    static ScrollScreenRecord Decode(const std::array<std::uint8_t, kSize>& bytes);
};

// The records the deserialization factory takes whole.
template <std::uint32_t Size>
struct FactoryControlRecord {
    static constexpr std::uint32_t kSize = Size;
    std::array<std::uint8_t, Size> raw{};
};
using WebcamRecord = FactoryControlRecord<24>;
using VideoRecord = FactoryControlRecord<12>;
using InertObjectRecord = FactoryControlRecord<8>;
