#pragma once
// The project's display formats (unit conversions): unit text, linear scaling with an offset,
// minimum width, decimals and leading zeros; and the table of selectors through which the value
// presentations find the format that currently applies. The project model reads and owns the
// table; it does not change at run time except for the selectors' positions.

#include <cstdint>
#include <memory>
#include <vector>

struct DisplayFormat {
    enum ScalingKind : std::uint8_t { ScalingNone = 0, ScalingOffsetAfter = 1, ScalingOffsetBefore = 2 };

    std::uint8_t scalingKind = ScalingNone;
    std::uint8_t minimumWidth = 0;
    std::uint8_t decimals = 0;
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    std::int64_t offset = 0; // display units
    std::uint32_t unitTextId = 0;
    std::uint8_t leadingZeros = 0;
    // The record's first two words (bytes 0-3 and 4-5) travel with the format unread: the
    // runtime gives them no meaning, but a format written back or shown for diagnosis keeps them.
    std::uint32_t firstWord = 0;
    std::int16_t secondWord = 0;

    // Value to display units. Rounds halves away from zero (floating point: no rounding).
    // A denominator of 0 gives 0 plus the offset term. Integer scaling works in 128 bits, so
    // large values and factors do not overflow; results beyond 64 bits saturate.
    static double ScaleFloating(const DisplayFormat& format, double value, bool raw);
    static std::int64_t ScaleSigned(const DisplayFormat& format, std::int64_t value, bool raw);
    static std::uint64_t ScaleUnsigned(const DisplayFormat& format, std::uint64_t value, bool raw);
    // Display units back to the value. A numerator of 0 gives 0 plus the offset term. An
    // unsigned result below zero (a text below the offset) clamps to 0.
    static double UnscaleFloating(const DisplayFormat& format, double value, bool raw);
    static std::int64_t UnscaleSigned(const DisplayFormat& format, std::int64_t value, bool raw);
    static std::uint64_t UnscaleUnsigned(const DisplayFormat& format, std::uint64_t value, bool raw);
};

// One selector of the table: the display format ids an operator can switch between and the
// current position.
class IndexCycler {
public:
    static constexpr std::uint16_t NoId = 0xFFFF;

    IndexCycler() = default;
    explicit IndexCycler(std::vector<std::uint16_t> ids, std::size_t position = 0)
        : m_ids(std::move(ids)), m_position(position)
    {
    }

    // The id at the current position; NoId when the selector is empty.
    std::uint16_t GetCurrentId() const { return m_position < m_ids.size() ? m_ids[m_position] : NoId; }
    std::size_t GetPosition() const { return m_position; }
    void SetPosition(std::size_t position) { m_position = position < m_ids.size() ? position : 0; }
    // Moves to the next id, after the last back to the first.
    void Next() { SetPosition(m_position + 1); }
    const std::vector<std::uint16_t>& GetIds() const { return m_ids; }

private:
    std::vector<std::uint16_t> m_ids;
    std::size_t m_position = 0;
};

class DisplayFormatTable {
public:
    static constexpr std::uint16_t NoIndex = 0xFFFF;

    // Selectors by format index and formats by id; either may hold null entries.
    std::vector<std::unique_ptr<IndexCycler>> selectors;
    std::vector<std::unique_ptr<DisplayFormat>> formats;

    // The selector of a format index, or null (0xFFFF, out of range, empty entry).
    const IndexCycler* GetSelector(std::uint16_t index) const;
    IndexCycler* GetSelector(std::uint16_t index);
    // The display format that currently applies to a format index, or null.
    const DisplayFormat* Find(std::uint16_t index) const;

    // Only a group the operator can switch (two formats or more) keeps its position in the
    // stored settings; the kept positions are numbered by such groups in the table's order.
    static constexpr std::uint16_t NotKept = 0xFFFF;
    static bool IsKeptGroup(std::size_t formatCount) { return formatCount >= 2; }
    // The number under which a group's position is kept, or NotKept.
    std::uint16_t KeptNumber(std::uint16_t group) const;
};
