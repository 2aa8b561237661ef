#pragma once
// The records of the list controls as their readers hand them on: alarm list (type id 1009),
// parameter list (1014), list box (1022) and recipe entry list (1008). Each keeps its raw bytes
// for the control beside the fields decoded here; the controls interpret the option bits.

#include "project/RecordParts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AlarmListRecord {
    static constexpr std::uint32_t kSize = 196;
    // options
    static constexpr std::uint8_t kTextColumn = 0x01;
    static constexpr std::uint8_t kNumberColumn = 0x02;
    static constexpr std::uint8_t kDateTimeColumn = 0x04;
    static constexpr std::uint8_t kStateColumn = 0x08;
    static constexpr std::uint8_t kNewestFirst = 0x20;
    static constexpr std::uint8_t kDragScrolling = 0x40;
    static constexpr std::uint8_t kAllAlarms = 0x80; // no number bitmap follows
    // moreOptions
    static constexpr std::uint8_t kClearNumberTag = 0x01;
    static constexpr std::uint8_t kHideScrollIndicator = 0x02;
    static constexpr std::uint8_t kSelectedTextScrolls = 0x04;

    std::array<std::uint8_t, kSize> raw{};
    std::uint32_t dateFormatId = 0; // a name-table id
    std::uint8_t options = 0;
    std::uint8_t moreOptions = 0;
    std::uint8_t selectionDisplay = 0; // 1 inverse colours, 0 lines or frame, others none
    std::uint32_t selectedNumberTag = 0xFFFFFFFF;
    std::uint32_t helpAvailableTag = 0xFFFFFFFF;
    std::uint32_t scrollRangeTag = 0xFFFFFFFF;
    std::uint32_t scrollPositionTag = 0xFFFFFFFF;
    Rgba background; // alpha 0: transparent, else opaque
    // Error, acknowledged, message and warning rows.
    std::array<TextStyleRecord, 4> styles{};
    std::uint16_t numberCount = 0; // the number bitmap's size in alarm numbers
    std::uint8_t rowLineHeight = 0; // 0 and 255: from the font
    std::uint8_t linesPerRow = 0;
    // Column kinds (0 date and time, 1 state, 2 number, 3 text) in display order.
    std::array<std::uint8_t, 4> columnOrder{};
    std::uint8_t groupOfErrors = 0;
    std::uint8_t groupOfWarnings = 0;
    std::uint8_t groupOfMessages = 0;
    std::uint32_t filterTextTag = 0xFFFFFFFF;
    std::uint32_t filterActiveTag = 0xFFFFFFFF;
    std::string numberMask; // at most 20 characters
    // Bit n of the little-endian bytes for alarm number n.
    std::vector<std::uint32_t> numberBitmap;

    // The number of bitmap words that follow the record.
    std::uint32_t NumberBitmapWords() const
    {
        return (options & kAllAlarms) != 0 || numberCount == 0 ? 0 : numberCount / 32u + 1;
    }
    static AlarmListRecord Decode(const std::array<std::uint8_t, kSize>& bytes);
};

struct ParameterListRecord {
    static constexpr std::uint32_t kSize = 66;

    std::array<std::uint8_t, kSize> raw{};
    // The tag whose name the list keeps; nothing depends on it.
    std::uint32_t tagId = 0;
    // 1 exchanged colours, 0 lines above and below, other values none.
    std::uint8_t selectionMarking = 0;
    // Picture, id, description and value column, in pixels.
    std::array<std::int32_t, 4> columnWidths{};
    // Bits 0-3 the columns shown, bit 4 the value's label, bits 5-7 the sort (id, description,
    // descending).
    std::uint8_t options = 0;
    // Bit 0 rows scroll by dragging, bit 1 no scroll indicator.
    std::uint8_t moreOptions = 0;
    std::uint8_t rowHeight = 0; // 0 and 255: from the texts
    std::string idMask; // at most 19 characters; each '#' a digit of the parameter id
    std::uint32_t selectedParameterTag = 0xFFFFFFFF;
    std::uint32_t scrollRangeTag = 0xFFFFFFFF;
    std::uint32_t scrollPositionTag = 0xFFFFFFFF;
    std::uint32_t searchTextTag = 0xFFFFFFFF;
    std::uint32_t filterStateTag = 0xFFFFFFFF;
    // The list area's colour word.
    std::uint32_t background = 0;
    std::uint16_t keyCount = 0;
    std::vector<std::uint16_t> parameterKeys;
    // Normal and locked rows.
    std::array<TextStyleRecord, 2> styles{};

    static ParameterListRecord Decode(const std::array<std::uint8_t, kSize>& bytes);
};

struct ListBoxStylePair {
    // Only for content type 5.
    std::optional<ControlStyleRecord> control;
    TextStyleRecord text;
};

struct ListBoxRecord {
    static constexpr std::uint32_t kSize = 20;
    static constexpr std::uint8_t kTextStylesOnly = 0;
    static constexpr std::uint8_t kControlAndTextStyles = 5;
    static constexpr std::uint8_t kHighlightLines = 0;
    static constexpr std::uint8_t kHighlightInverted = 1;
    static constexpr std::uint8_t kHighlightStyleOnly = 2;

    std::array<std::uint8_t, kSize> raw{};
    // The item kind of the record header.
    std::uint8_t contentType = 0;
    // Receives and gives the selected index; -1 none.
    std::uint32_t indexTag = 0xFFFFFFFF;
    // Receives the selected item's text (text mode) or value; -1 none.
    std::uint32_t targetTag = 0xFFFFFFFF;
    // Fills a plain list.
    Rgba background;
    std::uint8_t flags = 0;
    // The rows a dropdown shows.
    std::uint8_t visibleRows = 0;
    // 0 lines, 1 inverted, 2 style only (then a third style pair follows).
    std::uint8_t highlightMode = 0;
    std::uint8_t rowHeight = 0; // 0: from the font
    // Selected when there is no index tag.
    std::uint16_t initialIndex = 0;
    std::uint16_t itemCount = 0;
    // A and C style the list part, B and D the dropdown part (dropdown lists only).
    ListBoxStylePair pairA, pairC;
    std::optional<ListBoxStylePair> pairB, pairD;
    std::vector<double> items;

    bool Dropdown() const { return (flags & 0x01) != 0; }
    // Items are 8-byte values and the target takes the value; else 4-byte text ids and the
    // target takes the text.
    bool EightByteItems() const { return (flags & 0x02) != 0; }
    bool TextMode() const { return !EightByteItems(); }
    bool DropdownOption() const { return (flags & 0x04) != 0; }
    bool DropdownWithoutFrame() const { return (flags & 0x08) != 0; }
    bool HasThirdPair() const { return highlightMode == kHighlightStyleOnly; }
    std::uint32_t ItemSize() const { return EightByteItems() ? 8 : 4; }
    static bool KnownContentType(std::uint8_t type) { return type == kTextStylesOnly || type == kControlAndTextStyles; }
    static ListBoxRecord Decode(const std::array<std::uint8_t, kSize>& bytes, std::uint8_t contentType);
};

struct RecipeListRecord {
    static constexpr std::uint32_t kSize = 52;
    std::array<std::uint8_t, kSize> raw{};
};
