#pragma once
// How large the texts a gauge may show can get: a probe measures candidate texts with one font
// and keeps the largest height and width; FormatWithLabelLayout makes the text of a number as a
// display format entry shows it, with its unit text placed by the label layout (1 the unit alone;
// 2 unit, line break, value; 3 value, line break, unit; 4 value, a blank, unit; 5 unit, a blank,
// value; 4 and 5 only with a unit; others the value alone).

#include <cstdint>
#include <string>
#include <vector>

struct DisplayFormat;

class TagValue;

class TextExtentProbe {
public:
    // kind, decimals, entry and layout: how the numbers will be shown. Without an entry a number
    // takes its type's plain text and the decimals are not used.
    TextExtentProbe(uint32_t fontId, uint8_t kind, uint8_t decimals, const DisplayFormat* entry, uint8_t layout)
        : m_fontId(fontId), m_kind(kind), m_decimals(decimals), m_entry(entry), m_layout(layout)
    {
    }
    explicit TextExtentProbe(uint32_t fontId) : TextExtentProbe(fontId, 0, 0, nullptr, 0) {}

    // Measures with the drawing front; without one a text takes no room.
    void Measure(const std::string& text);
    // One number of its own type (8- to 64-bit integers, float, double).
    template <class T>
    void MeasureNumber(T value)
    {
        Measure(TextOf(value));
    }
    // The value's current number; nothing for a value that is not numeric.
    void MeasureValue(const TagValue& value);
    // The two ends of the value's range, maximum first.
    void MeasureRange(const TagValue& value);

    // The number's text as the probe measures it.
    template <class T>
    std::string TextOf(T value) const;
    // The texts MeasureRange measures: a limit that is a tag counts as the type's extreme (a
    // floating type's smallest positive normal number stands for its minimum).
    std::vector<std::string> RangeTexts(const TagValue& value) const;

    int32_t Height() const { return m_height; }
    int32_t Width() const { return m_width; }

private:
    template <class T>
    std::vector<std::string> TypedRangeTexts(const TagValue& value) const;

    uint32_t m_fontId;
    uint8_t m_kind;
    uint8_t m_decimals;
    const DisplayFormat* m_entry;
    uint8_t m_layout;
    int32_t m_height = 0;
    int32_t m_width = 0;
};

// The number's text: scaled by the entry unless raw, formatted by the number format kind with the
// decimals (an integer gauge formats it as a whole number), then combined with the entry's unit.
std::string FormatWithLabelLayout(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals,
                                  uint8_t layout, double value, bool integer);
// The same for the whole unsigned 64-bit range.
std::string FormatWithLabelLayoutUnsigned(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals,
                                          uint8_t layout, uint64_t value);
