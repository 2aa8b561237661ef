#pragma once
// Builders of the control records of a screen file: lists (alarm list, parameter list, list box,
// recipe list), bar graphs and gauges, trend graphs, help screens, screens of touch scroll views
// and the kinds of the deserialization factory. Counts are written from what is given unless an
// override says otherwise (damaged-file cases).

#include "tools/projectwriter/ScreenFile.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ProjectWriter::ControlRecords {

struct AlarmListFields {
    uint32_t dateFormatId = 0; // a name-table id
    // bits 0-3 text, number, date and time, state column; 5 newest first; 6 drag scrolling;
    // 7 all alarms (no number bitmap follows)
    uint8_t options = 0;
    uint8_t moreOptions = 0; // bit 0 clear number tag, 1 hide scroll indicator, 2 selected text scrolls
    uint8_t selectionDisplay = 0;
    uint32_t selectedNumberTag = kNoTag, helpAvailableTag = kNoTag;
    uint32_t scrollRangeTag = kNoTag, scrollPositionTag = kNoTag;
    Colour background;
    std::array<TextStyle, 4> styles{}; // error, acknowledged, message, warning
    uint16_t numberCount = 0;
    uint8_t rowLineHeight = 0;
    uint8_t linesPerRow = 1;
    std::array<uint8_t, 4> columnOrder{0, 1, 2, 3};
    uint8_t groupOfErrors = 0, groupOfWarnings = 0, groupOfMessages = 0;
    uint32_t filterTextTag = kNoTag, filterActiveTag = kNoTag;
    std::string numberMask; // at most 20 bytes are written
    // Written after the record as given, whatever the number count says.
    std::vector<uint32_t> numberBitmap;
};
ObjectRecord AlarmList(PixelRect rect, const AlarmListFields& list);

struct ParameterListFields {
    // The tag whose name the list keeps; nothing depends on it.
    uint32_t tagId = 0;
    uint8_t selectionMarking = 0; // 1 exchanged colours, 0 lines, else none
    std::array<int16_t, 4> columnWidths{}; // picture, id, description, value
    uint8_t options = 0; // bits 0-3 columns shown, 4 value label, 5 by id, 6 by description, 7 descending
    uint8_t moreOptions = 0; // bit 0 drag scrolls, bit 1 no scroll indicator
    uint8_t rowHeight = 0;
    std::string idMask; // at most 19 bytes are written
    uint32_t selectedParameterTag = kNoTag;
    uint32_t scrollRangeTag = kNoTag, scrollPositionTag = kNoTag;
    uint32_t searchTextTag = kNoTag;
    uint32_t filterStateTag = kNoTag;
    uint32_t background = 0; // colour word
    std::vector<uint16_t> parameterKeys;
    std::optional<uint16_t> keyCountOverride;
    std::array<TextStyle, 2> styles{}; // normal and locked rows
};
ObjectRecord ParameterList(PixelRect rect, const ParameterListFields& list);

struct ListBoxStyles {
    ControlStyle control; // written for content type 5 only
    TextStyle text;
};
struct ListBoxFields {
    uint8_t contentType = 0; // the header's item kind: 0 text styles, 5 control and text styles
    uint32_t indexTag = kNoTag;  // receives and gives the selected index
    uint32_t targetTag = kNoTag; // receives the selected text (text mode) or value
    Colour background{255, 255, 255, 255};
    uint8_t flags = 0; // bit 0 dropdown, bit 1 8-byte items and value mode, bit 3 dropdown without frame
    uint8_t visibleRows = 0; // the rows a dropdown shows
    uint8_t highlightMode = 0; // 0 lines, 1 inverted, 2 style only: a third style pair follows
    uint8_t rowHeight = 0;
    uint16_t initialIndex = 0;
    // Written in the order given; the reader's order is A, B (dropdown), C (highlight mode 2), D (dropdown).
    std::vector<ListBoxStyles> pairs;
    // 8-byte doubles with flag bit 1, else 4-byte floats (text ids).
    std::vector<double> items;
    std::optional<uint16_t> itemCountOverride;
};
ObjectRecord ListBox(PixelRect rect, const ListBoxFields& list);

// The 52-byte record; the recipe list reads it itself.
ObjectRecord RecipeList(PixelRect rect, const std::vector<uint8_t>& record);
struct RecipeListFields {
    uint16_t recipeId = 0; // the recipe's number
    uint8_t options = 0; // bit 0 drag scrolls, bit 1 no scroll indicator
    uint8_t columns = 0x07; // bit 0 protection mark, bit 1 entry number, bit 2 the name reaches the right edge
    uint32_t selectedEntryTag = kNoTag;
    uint32_t scrollRangeTag = kNoTag, scrollPositionTag = kNoTag;
    uint8_t rowHeight = 0; // 0 and 255: from the font
    uint8_t highlightStyle = 1;
    TextStyle style{};
};
ObjectRecord RecipeEntryList(PixelRect rect, const RecipeListFields& list);

// Colours of bar graphs and gauges are ARGB words (0xAARRGGBB), written little-endian.
struct BargraphFields {
    uint32_t tagId = kNoTag;
    uint8_t direction = 0;     // 0 up, 1 down, 2 right, 3 left
    uint8_t scalePosition = 0; // 0 none, 1 left of / above the bar, 2 right of / below it
    uint8_t divisionCount = 0;
    uint32_t lineColour = 0xFF000000;
    uint32_t backgroundColour = 0xFFFFFFFF;
    uint32_t colourAbove = 0xFFFF0000;
    uint32_t colourWithin = 0xFF00C000;
    uint32_t colourBelow = 0xFF0000FF;
    uint16_t keyboardIndex = 0;
    uint8_t blinkFlags = 0; // bit 0 above, 1 within, 2 below
    uint8_t limitFlags = 0; // bits 0/2/4: tag; 1/3/5: unsigned constant; 6: the tag's own limits
    uint64_t minimum = 0, base = 0, maximum = 0; // a constant (a double's bits for float and double tags), or a tag id
    uint32_t formatId = 0;
};
ObjectRecord Bargraph(PixelRect rect, const BargraphFields& bargraph);

// The integer bits of a double constant, for the operands above and the scale bounds below.
uint64_t DoubleBits(double value);

// One 36-byte scale record of a gauge.
struct GaugeScaleFields {
    uint16_t id = 0;
    uint8_t flags = 0; // 0x01/0x02 bound is a tag; 0x04/0x08 unsigned; 0x10 tag limits; 0x20 scaled steps; 0x40 display units
    uint8_t decimals = 0;
    uint64_t minimum = 0, maximum = 0; // a tag id, a 64-bit integer, or DoubleBits for float and double gauges
    float labelStep = 0;
    std::array<float, 3> tickSteps{};
};

struct GaugeTickFields {
    bool shown = false;
    uint8_t length = 0, width = 0;
    uint32_t colour = 0xFF000000;
};

struct GaugeFields {
    uint8_t gaugeType = 1; // the header's item kind; 1: 184 bytes, 2: 208 bytes, others: type 1's size
    uint32_t tagId = kNoTag;
    uint16_t formatIndex = 0;
    float startAngle = 0, sweep = 0; // degrees
    uint8_t direction = 0;           // nonzero: the minimum at the start, growing counter-clockwise
    bool scaleArcShown = false;
    uint8_t scaleArcWidth = 0;
    uint32_t scaleArcColour = 0xFF000000;
    uint8_t rangeArcWidth = 0;
    bool rangesOutside = false;
    std::array<bool, 3> rangeArcShown{};
    std::array<uint32_t, 3> rangeArcColour{};
    TextStyle style1, style2; // labels, readout
    bool labelsShown = false, labelsOutside = false;
    int8_t labelDistance = 0;
    std::array<GaugeTickFields, 3> ticks{};
    bool ticksOutside = false;
    bool readoutShown = false;
    uint8_t readoutPosition = 0, readoutAlignment = 0;
    uint16_t hubDiameter = 0;
    uint32_t hubColour = 0xFF000000;
    uint8_t needleShape = 0, needleWidth = 0;
    int8_t needleOverhang = 0;
    uint8_t percentage = 0; // the needle's tail in percent of its length
    uint32_t needleColour = 0xFF000000;
    uint32_t needlePicture = 0;
    uint32_t background = 0xFFFFFFFF; // type 1
    ControlStyle backgroundStyle;     // type 2
    // Scale records written whole; then one bare record per id of labelIds.
    std::vector<GaugeScaleFields> scales;
    std::vector<uint16_t> labelIds;
    std::optional<uint32_t> labelCountOverride;
};
ObjectRecord Gauge(PixelRect rect, const GaugeFields& gauge);

// One 40-byte curve record of a time trend.
struct TrendCurveFields {
    uint32_t tagId = 0;
    // Bit 0 line shown, 1 markers, 2 threshold colours, 3 right value axis, 4 sample limit (5: held
    // by the tag `sampleLimit` names), 6 visibility follows a tag, 7 that tag inverted.
    uint8_t flags = 0x01;
    uint8_t lineWidth = 1;
    // With flag bit 1: 0 circle, 1 plus, 2 square, 3 cross, 4 diamond, 5 triangle; size in pixels.
    uint8_t markerKind = 0;
    uint8_t markerSize = 0;
    uint32_t colour = 0xFF000000; // ARGB
    // Below the low and above the high threshold (bit 2); unset: the curve colour.
    std::optional<uint32_t> lowColour;
    std::optional<uint32_t> highColour;
    uint32_t sampleLimit = 0;
    // Takes the curve's value where the ruler stands.
    uint32_t rulerValueTag = 0xFFFFFFFF;
    uint32_t visibilityTagId = 0;
    // The project text that names the curve in the legend (0xFFFFFFFF: the sampled tag's name).
    uint32_t nameText = 0xFFFFFFFF;
    std::vector<uint8_t> Bytes() const;
};

struct TrendGraphFields {
    bool shortCurves = false; // 32-byte curve records, else 40-byte
    uint8_t graphKind = 0;     // byte 5: 0 live, 1 viewer buffer, 2 or more data array
    // Each curve's bytes, cut or padded to the curve size.
    std::vector<std::vector<uint8_t>> curves;
    std::optional<uint8_t> curveCountOverride;
    uint16_t blockId = 0;
    // Byte 4 beside bit 0: 0x04 menu, 0x08 touch navigation, 0x10 recording indicator, 0x20 it shows auto-scroll.
    uint8_t flags = 0;
    uint8_t menuButtons = 0;
    uint8_t chartType = 0;
    // Bit 0 left, bit 1 right value axis.
    uint8_t valueAxes = 0;
    uint32_t windowSeconds = 60;
    // Data-array graphs: how the element positions are labelled (1 numbers, 2 project texts, 3 the
    // texts of a list tag), the first position (in mode 3 the list tag's id) and the step.
    uint16_t labelMode = 0;
    uint32_t firstPosition = 0;
    uint32_t positionStep = 1;
    uint32_t plotColour = 0xFFFFFFFF;
    uint32_t backgroundColour = 0xFFE8E8E8;
    uint32_t menuColour = 0xFFD0D0D0;
    // Flag words of the horizontal, left and right axis: bit 0 line, 1 ticks, 4 line outside, 5 labels,
    // 6 labels inside, 7 auto-scale, 8 a value axis shows its values (else a share in percent).
    std::array<uint16_t, 3> axisFlags{};
    // Each axis's tick step when its flag word asks for a fixed one (a whole number unless bit 3).
    std::array<uint32_t, 3> axisSteps{};
    // Byte 220: lines across the plot, bit 0 the horizontal axis's, bit 1 the value axes'.
    uint8_t secondaryLines = 0;
    double leftMin = 0, leftMax = 100, rightMin = 0, rightMax = 100;
    // Tags that hold an end of a value axis's range instead of the constant above (0xFFFFFFFF: none).
    uint32_t leftMinTag = 0xFFFFFFFF, leftMaxTag = 0xFFFFFFFF, rightMinTag = 0xFFFFFFFF, rightMaxTag = 0xFFFFFFFF;
    // X/Y graphs: the X axis's ends, as doubles or (xIntegers) as 64-bit integers, or tags.
    double xMin = 0, xMax = 100;
    bool xIntegers = false;
    uint32_t xMinTag = 0xFFFFFFFF, xMaxTag = 0xFFFFFFFF;
    // Also the horizontal axis's line and ticks.
    uint32_t indicatorColour = 0xFFC00000;
    // The lines and ticks of the left and right value axis (0: their label colour).
    std::array<uint32_t, 2> tickColours{};
    // The time axis keeps this share of its window free after the newest sample (byte 9).
    uint8_t endMarginPercent = 0;
    // The ruler: 0 always shown, 1 none, 2 shown while the enable tag is not 0.
    uint8_t rulerMode = 0;
    uint32_t rulerSaveTag = 0xFFFFFFFF; // a string tag that takes the ruler's time
    uint32_t rulerEnableTag = 0;
    uint8_t rulerWidth = 1; // pixels
    uint32_t rulerColour = 0xFF2050C0;
};
ObjectRecord TrendGraph(PixelRect rect, const TrendGraphFields& trend);

// The 12-byte record and the text style.
ObjectRecord HelpScreen(PixelRect rect, const std::vector<uint8_t>& record, const TextStyle& style);

struct ScrollScreenFields {
    uint32_t value = 0;
    uint8_t byteValue = 0;
    bool flag = false;
    TextStyle style;
};
ObjectRecord ScrollScreen(PixelRect rect, const ScrollScreenFields& scroll);

// Webcam (1015, 24 bytes), video player (1021, 12 bytes), inert object (1023, 8 bytes): the record
// as given, cut or padded to its size.
ObjectRecord FactoryControl(uint16_t typeId, PixelRect rect, const std::vector<uint8_t>& record);

} // namespace ProjectWriter::ControlRecords
