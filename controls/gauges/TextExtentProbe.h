#pragma once
// How large the texts a gauge may show can get: a probe measures candidate texts with one font
// and keeps the largest height and width; FormatWithLabelLayout makes the text of a number as a
// display format entry shows it, with its unit text placed by the label layout (1 the unit alone;
// 2 unit, line break, value; 3 value, line break, unit; 4 value, a blank, unit; 5 unit, a blank,
// value; 4 and 5 only with a unit; others the value alone).

#include <cstdint>
#include <string>

struct DisplayFormat;

class TextExtentProbe {
public:
    explicit TextExtentProbe(uint32_t fontId) : m_fontId(fontId) {}
    // Measures with the drawing front; without one a text takes no room.
    void Measure(const std::string& text);
    int32_t Height() const { return m_height; }
    int32_t Width() const { return m_width; }

private:
    uint32_t m_fontId;
    int32_t m_height = 0;
    int32_t m_width = 0;
};

// The number's text: scaled by the entry unless raw, formatted by the number format kind with the
// decimals (an integer gauge formats it as a whole number), then combined with the entry's unit.
std::string FormatWithLabelLayout(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals,
                                  uint8_t layout, double value, bool integer);
