#pragma once
// The text style of a screen object's text as the text holders keep it: the screen file's 32-byte
// text style record decoded, with the font already turned into a kit font. The readers of the
// style records (CompositeRecord) come with it.

#include "objects/reading/CompositeRecord.h"

#include <cstdint>

struct TextStyle {
    // Where the text comes from (the meaning of textId).
    enum Source : uint8_t { FromTextId = 0, FromTextList = 1, FromTag = 2 };
    // flags
    static constexpr uint8_t kTextBlinks = 0x01;
    static constexpr uint8_t kBackgroundBlinks = 0x02;
    static constexpr uint8_t kTransparent = 0x04;
    static constexpr uint8_t kWordWrap = 0x80;
    // layout: bits 0-1 the rotation in quarter turns, then the margins given in percent
    static constexpr uint8_t kTopPercent = 0x04;
    static constexpr uint8_t kRightPercent = 0x08;
    static constexpr uint8_t kBottomPercent = 0x10;
    static constexpr uint8_t kLeftPercent = 0x20;

    uint32_t textId = 0;
    uint32_t fontId = 0xFFFFFFFFu;
    uint32_t textColour = 0xFF000000u;
    uint32_t backgroundColour = 0xFFFFFFFFu;
    uint32_t blinkBackgroundColour = 0xFFC0C0C0u;
    // Bits 0-1 horizontal, bits 2-3 vertical: 0 left or top, 1 centred, 2 right or bottom.
    uint8_t alignment = 5;
    uint8_t flags = 0;
    uint8_t layout = 0;
    // Kept with the style; the text takes its size from the font.
    uint16_t fontSize = 12;
    uint8_t source = FromTextId;
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    int32_t rightMargin = 0;
    int32_t leftMargin = 0;

    uint16_t RotationDegrees() const { return static_cast<uint16_t>((layout & 0x03) * 90); }
    int32_t HorizontalAlignment() const { return alignment & 0x03; }
    int32_t VerticalAlignment() const { return (alignment >> 2) & 0x03; }
    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    bool IsTransparent() const { return Has(kTransparent); }
    bool Blinks() const { return Has(kTextBlinks) || Has(kBackgroundBlinks); }

    bool operator==(const TextStyle&) const = default;
};

