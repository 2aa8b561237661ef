#pragma once
// The decoded picture style of a picture element: its images as kit image ids, blink and
// background settings, placement of the image (scale mode, alignment, margins) and the animation
// settings of an image player. Made from the control style record of a screen file, the project
// image numbers turned into kit ids without loading them.

#include "platform/kit/CGUIRect.h"

#include <cstdint>

class PictureImagesAbs;
struct ControlStyleRecord;

struct PictureStyle {
    // Picture style flags.
    static constexpr uint16_t kImageBlinks = 0x0002;
    static constexpr uint16_t kNoBackground = 0x0004;
    static constexpr uint16_t kBackgroundBlinks = 0x0008;
    static constexpr uint16_t kTopPercent = 0x0020;
    static constexpr uint16_t kRightPercent = 0x0040;
    static constexpr uint16_t kBottomPercent = 0x0080;
    static constexpr uint16_t kLeftPercent = 0x0100;
    // Picture flags.
    static constexpr uint8_t kImagePlayer = 0x01;
    static constexpr uint8_t kStopKeepsFrame = 0x02;
    static constexpr uint8_t kRunWhileTrue = 0x04;

    // For an image player, the kit id of the animation's first image.
    int32_t image = 0;
    int32_t image2 = 0;
    uint16_t styleFlags = 0;
    uint32_t background = 0xFFC0C0C0;
    uint32_t backgroundOff = 0xFFC0C0C0;
    // Two words of the record kept as they are; no screen object reads them.
    uint16_t keptWordA = 0;
    uint16_t keptWordB = 0;
    // 0 natural size, 1 stretched to the area, 2 fitted keeping the aspect ratio.
    uint8_t scaleMode = 1;
    // Bits 0-1 horizontal, bits 2-3 vertical: 0 left/top, 1 centre, 2 right/bottom.
    uint8_t alignment = 5;
    uint8_t pictureFlags = 0;
    // 0 endless.
    uint16_t loopCount = 0;
    int32_t runTag = -1;
    uint32_t marginTop = 0;
    uint32_t marginBottom = 0;
    uint32_t marginRight = 0;
    uint32_t marginLeft = 0;

    bool Has(uint16_t flag) const { return (styleFlags & flag) != 0; }
    bool HasPictureFlag(uint8_t flag) const { return (pictureFlags & flag) != 0; }
    bool operator==(const PictureStyle&) const = default;

    static PictureStyle FromRecord(const ControlStyleRecord& record, PictureImagesAbs& images);
};

// The largest rectangle of the aspect ratio width : height centred in rect (half sizes
// truncated); rect itself when width or height is 0. 16.16 throughout.
CGUIRect FitRect(const CGUIRect& rect, int32_t width, int32_t height);

// Where an image of imageWidth x imageHeight pixels goes: `area` is the drawing area (the
// owner's area less the frame), `ownerArea` the owner's whole area, which the margins and the
// fitted placement refer to. `naturalSize` places the image unscaled (scale mode 0, or zoomed).
CGUIRect PlaceImage(const PictureStyle& style, const CGUIRect& area, const CGUIRect& ownerArea, int32_t imageWidth,
                    int32_t imageHeight, bool naturalSize);
