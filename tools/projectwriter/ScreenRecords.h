#pragma once
// Builders of the object records of a screen file, one per record kind, each laying out the
// kind's own record after the header: shapes, text boxes and action pictures, tag-driven
// pictures, value and input pictures and sliders, buttons, sub-screens, background composites
// and date-time texts. Item pages are written in the layout of the header's item kind (set it
// before adding pages).

#include "tools/projectwriter/ScreenFile.h"

#include <vector>

namespace ProjectWriter::ScreenRecords {

struct LineRecord {
    uint8_t flags = 0;
    uint8_t lineByte = 0;
    uint8_t nibbles = 0;
    uint32_t width = 1; // pixels, or the tag id
    ColourPart colour;
    uint32_t value = 0;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
ObjectRecord Line(PixelRect rect, const LineRecord& line);

struct ShapeRecord {
    uint8_t flags = 0; // bit 0 line width from a tag; bit 7 stored shape flag
    uint32_t lineWidth = 1; // or the tag id
    ColourPart colour1, colour2;
    int16_t cornerWidth = 0, cornerHeight = 0; // rounded rectangles only
    // Bytes 24-31, read by the shape objects themselves (blink settings, the ellipse's angles).
    std::array<uint8_t, 8> objectBytes{};
};
// Type id 3, or 4 (rounded) with the corner words.
ObjectRecord Rectangle(PixelRect rect, const ShapeRecord& shape, bool rounded = false);
ObjectRecord Ellipse(PixelRect rect, const ShapeRecord& shape);
struct Point {
    int16_t x = 0, y = 0;
};
ObjectRecord Polygon(PixelRect rect, const ShapeRecord& shape, const std::vector<Point>& points);

ObjectRecord TextBox(PixelRect rect, const TextStyle& style);
ObjectRecord AnimatedPicture(PixelRect rect, uint32_t pictureWord, const ControlStyle& style);

// Action pictures (type ids 1000, 1012, 1019, 1025) with their item pages.
ObjectRecord ScreenChangePicture(PixelRect rect, uint16_t target, uint8_t transition, uint8_t itemKind,
                                 const std::vector<ItemPage>& pages);
ObjectRecord HelpPicture(PixelRect rect, uint16_t helpEntry, uint8_t itemKind, const std::vector<ItemPage>& pages);
ObjectRecord MessageScreenPicture(PixelRect rect, uint16_t messageScreen, uint8_t edge, uint8_t flags, uint8_t itemKind,
                                  const std::vector<ItemPage>& pages);
struct PopupRecord {
    uint16_t screenId = 0xFFFF;
    uint8_t placement = 0;
    uint8_t flags = 0; // bits 0-3
    uint16_t rangeLow = 0, rangeHigh = 0;
    uint16_t dialogParameter = 0;
};
ObjectRecord PopupPicture(PixelRect rect, const PopupRecord& popup, uint8_t itemKind, const std::vector<ItemPage>& pages);

struct ValueRecord {
    uint32_t tagId = 0;
    uint8_t layoutCode = 0; // bits 0-3
    uint16_t keyboard = 0;
    uint16_t formatIndex = 0;
    uint8_t numberFormatKind = 0;
};
// Type id 1004 (shows) or 1005 (shows and enters), three item pages.
ObjectRecord ValuePicture(PixelRect rect, const ValueRecord& value, bool entry, uint8_t itemKind,
                          const std::vector<ItemPage>& pages);
ObjectRecord InputPicture(PixelRect rect, uint32_t tagId, uint16_t keyboard, uint8_t itemKind,
                          const std::vector<ItemPage>& pages);
// The slider reads the rest of its 32 bytes itself; rest holds bytes 4-31.
ObjectRecord Slider(PixelRect rect, uint32_t tagId, const std::vector<uint8_t>& rest, uint8_t itemKind,
                    const std::vector<ItemPage>& pages);

// Tag-driven pictures: a bit picture (1001), a step and value picture (1002), a state picture
// (1003). The press-and-release mark of a bit picture is bit 7 of the header's object flags.
struct BitPictureRecord {
    uint32_t tagId = 0;
    uint8_t mode = 0; // bits 0-1
    uint8_t bit = 0;
};
ObjectRecord BitPicture(PixelRect rect, const BitPictureRecord& bit, uint8_t itemKind,
                        const std::vector<ItemPage>& pages);
struct StepPictureRecord {
    uint32_t tagId = 0;
    uint8_t modeByte = 0; // bits 0-3 mode, bit 4 toggle, bit 7 wrap
    uint8_t countOrBit = 0;
    uint64_t value1 = 0;
    uint64_t value2 = 0;
};
ObjectRecord StepPicture(PixelRect rect, const StepPictureRecord& step, uint8_t itemKind,
                         const std::vector<ItemPage>& pages);
struct StatePictureRecord {
    uint32_t tagId = 0;
    uint8_t flags = 0; // bit 0: the page is the tag's value
    uint32_t pages = 0;
};
ObjectRecord StatePicture(PixelRect rect, const StatePictureRecord& state, uint8_t itemKind,
                          const std::vector<ItemPage>& pages);

struct ButtonRecord {
    uint16_t functionId = 0;
    bool argument1Unnamed = true;
    bool argument2Unnamed = true;
    uint32_t argument1 = 0;
    uint32_t argument2 = 0;
};
// The page count byte is the number of pages given.
ObjectRecord Button(PixelRect rect, const ButtonRecord& button, uint8_t itemKind, const std::vector<ItemPage>& pages);

struct SubScreenRecord {
    uint32_t colour = 0xFFFFFF;
    uint16_t flags = 0;
    uint32_t scrollTag1 = kNoTag;
    uint32_t scrollTag2 = kNoTag;
};
// Children added to the returned record follow it and belong to it.
ObjectRecord SubScreen(PixelRect rect, const SubScreenRecord& subScreen);
ObjectRecord BackgroundComposite(PixelRect rect, uint32_t colour);
ObjectRecord DateTimeText(PixelRect rect, uint32_t patternId, uint8_t itemKind, const ItemPage& page);

// Any record: a type id and raw own bytes (unknown kinds, damaged cases).
ObjectRecord Raw(uint16_t typeId, PixelRect rect, const std::vector<uint8_t>& body);

} // namespace ProjectWriter::ScreenRecords
