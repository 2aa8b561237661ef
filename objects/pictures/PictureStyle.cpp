/*
 * Decodes a control style record into a PictureStyle and works out where an image goes inside its
 * owner. The geometry is in 16.16 fixed point, so pixel sizes are shifted up once on entry to
 * PlaceImage. PlaceImage first finds a plain placement, and keeps it only for a centred image
 * without margins. Otherwise it cuts the margins off the owner's area, picks a size by scale mode
 * and aligns each axis separately.
 */
#include "objects/pictures/PictureStyle.h"

#include "objects/pictures/PictureImages.h"
#include "platform/kit/FixedPoint.h"
#include "project/RecordParts.h"

#include <algorithm>

namespace {

constexpr int32_t kPictureOne = 0x10000;

// The dividend is widened before the shift, since a 16.16 value shifted by 16 more bits would not
// fit 32 bits. b must not be 0; FitRect returns early for that case.
int32_t PictureFixedDiv(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) << 16) / b);
}

int32_t PictureFixedMul(int32_t a, int32_t b)
{
    // The 64-bit product carries 32 fraction bits and the shift drops 16 of them: 50.0 times 0.5
    // is 3276800 * 32768 >> 16 = 1638400, which is 25.0.
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}

// A margin in 16.16: pixels, or a percentage of the size truncated to whole pixels.
int32_t PictureMargin(uint32_t value, bool percent, int32_t size)
{
    if (!percent) {
        // 32767 is the largest whole pixel count that 16.16 can hold in an int32_t, so larger
        // margins are cut to it before scaling.
        return static_cast<int32_t>(std::min<uint32_t>(value, 0x7FFF)) * kPictureOne;
    }
    // size is already 16.16, so the quotient is too, and the mask then clears its fraction: 33
    // percent of 50 pixels is 16.5 and becomes 16.
    const int64_t fixed = static_cast<int64_t>(value) * size / 100;
    return static_cast<int32_t>(fixed & ~int64_t{0xFFFF});
}

// One axis: the image's start within [lo, hi) for the alignment code (0 start, 1 centre, 2 end).
int32_t PictureAlign(int code, int32_t lo, int32_t hi, int32_t size)
{
    switch (code) {
    case 0: return lo;
    case 2: return hi - size;
    default: {
        // Also taken for code 3. The start is tested last and so wins when the image is too big:
        // for 0 to 100 and size 140, -20 becomes -40 and then 0.
        int32_t start = lo + (hi - lo - size) / 2;
        if (start + size > hi) {
            start = hi - size;
        }
        if (start < lo) {
            start = lo;
        }
        return start;
    }
    }
}

} // namespace

PictureStyle PictureStyle::FromRecord(const ControlStyleRecord& record, PictureImagesAbs& images)
{
    PictureStyle style;
    style.image = images.GetImage(record.image1, false);
    style.image2 = images.GetImage(record.image2, false);
    // Low byte first: bytes 0x02, 0x01 make 0x0102, which is kImageBlinks together with
    // kLeftPercent.
    style.styleFlags = static_cast<uint16_t>(record.styleBytes[0] | (record.styleBytes[1] << 8));
    style.scaleMode = record.styleBytes[2];
    style.alignment = record.styleBytes[3];
    style.background = record.colour1.ToArgb();
    style.backgroundOff = record.colour2.ToArgb();
    style.keptWordA = static_cast<uint16_t>(record.styleWordA[0] | (record.styleWordA[1] << 8));
    style.keptWordB = static_cast<uint16_t>(record.styleWordB[0] | (record.styleWordB[1] << 8));
    style.pictureFlags = record.pictureFlags;
    style.loopCount = static_cast<uint16_t>(record.styleWordC[0] | (record.styleWordC[1] << 8));
    // For pictures the third colour field carries a tag number, with r as the lowest byte. Four
    // 0xFF bytes give -1, the same as the default runTag.
    const Rgba& tag = record.colour3;
    style.runTag = static_cast<int32_t>(uint32_t{tag.r} | (uint32_t{tag.g} << 8) | (uint32_t{tag.b} << 16) |
                                        (uint32_t{tag.a} << 24));
    // The file keeps the margins as top, right, bottom, left; the record holds them as top,
    // bottom, right, left.
    style.marginTop = record.spacing[0];
    style.marginBottom = record.spacing[1];
    style.marginRight = record.spacing[2];
    style.marginLeft = record.spacing[3];
    return style;
}

CGUIRect FitRect(const CGUIRect& rect, int32_t width, int32_t height)
{
    if (width == 0 || height == 0) {
        return rect;
    }
    const int32_t rw = rect.x2 - rect.x1;
    const int32_t rh = rect.y2 - rect.y1;
    // The smaller ratio is the one at which both sides fit: 100 x 100 in 200 x 100 gives ratios 2
    // and 1, so the result stays 100 x 100, with x from 50 to 150.
    const int32_t scale = std::min(PictureFixedDiv(rw, width), PictureFixedDiv(rh, height));
    const int32_t w = PictureFixedMul(width, scale);
    const int32_t h = PictureFixedMul(height, scale);
    const int32_t cx = rect.x1 + rw / 2;
    const int32_t cy = rect.y1 + rh / 2;
    // The far edges are the near edges plus the full size, not centre plus half, so an odd size
    // loses nothing to the halving.
    return CGUIRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
}

CGUIRect PlaceImage(const PictureStyle& style, const CGUIRect& area, const CGUIRect& ownerArea, int32_t imageWidth,
                    int32_t imageHeight, bool naturalSize)
{
    const int32_t w = imageWidth * kPictureOne;
    const int32_t h = imageHeight * kPictureOne;
    CGUIRect placed = area;
    if (naturalSize) {
        // An image wider than the area keeps the whole area on both axes; one that is only too
        // high is centred across and keeps the area's height.
        if (Fixed16::Sub(area.x2, area.x1) >= w) {
            placed.x1 = Fixed16::Add(area.x1, Fixed16::Sub(Fixed16::Sub(area.x2, area.x1), w) / 2);
            placed.x2 = Fixed16::Add(placed.x1, w);
            if (Fixed16::Sub(area.y2, area.y1) >= h) {
                placed.y1 = Fixed16::Add(area.y1, Fixed16::Sub(Fixed16::Sub(area.y2, area.y1), h) / 2);
                placed.y2 = Fixed16::Add(placed.y1, h);
            }
        }
    } else if (style.scaleMode == 2) {
        placed = FitRect(ownerArea, w, h);
    }
    const bool noMargins =
        style.marginTop == 0 && style.marginBottom == 0 && style.marginLeft == 0 && style.marginRight == 0;
    // Alignment 5 is 1 in both bit pairs, centred on both axes. In every other case the rectangle
    // found so far is dropped and the place is worked out anew from ownerArea.
    if (style.alignment == 5 && noMargins) {
        return placed;
    }
    const int32_t ow = Fixed16::Sub(ownerArea.x2, ownerArea.x1);
    const int32_t oh = Fixed16::Sub(ownerArea.y2, ownerArea.y1);
    // Margins of a damaged record reach the geometry's limits: the sums saturate.
    CGUIRect inner(Fixed16::Add(ownerArea.x1, PictureMargin(style.marginLeft, style.Has(PictureStyle::kLeftPercent), ow)),
                   Fixed16::Add(ownerArea.y1, PictureMargin(style.marginTop, style.Has(PictureStyle::kTopPercent), oh)),
                   Fixed16::Sub(ownerArea.x2, PictureMargin(style.marginRight, style.Has(PictureStyle::kRightPercent), ow)),
                   Fixed16::Sub(ownerArea.y2, PictureMargin(style.marginBottom, style.Has(PictureStyle::kBottomPercent), oh)));
    // Margins that together exceed the owner's size would cross; the inner width or height is then
    // 0, not negative.
    const int32_t iw = std::max(0, Fixed16::Sub(inner.x2, inner.x1));
    const int32_t ih = std::max(0, Fixed16::Sub(inner.y2, inner.y1));
    int32_t sw = w;
    int32_t sh = h;
    if (!naturalSize && style.scaleMode == 1) {
        sw = iw;
        sh = ih;
    } else if (!naturalSize && style.scaleMode == 2) {
        // Only the size of the fitted rectangle is used, because the alignment decides the
        // position.
        const CGUIRect fitted = FitRect(inner, w, h);
        sw = fitted.x2 - fitted.x1;
        sh = fitted.y2 - fitted.y1;
    }
    // Capping the size at the inner area keeps an end-aligned image from starting before it:
    // PictureAlign does not clamp codes 0 and 2.
    sw = std::min(sw, iw);
    sh = std::min(sh, ih);
    // Alignment 6 is binary 0110: the low pair 2 puts the image at the right, the high pair 1
    // centres it vertically.
    const int32_t x = PictureAlign(style.alignment & 3, inner.x1, inner.x1 + iw, sw);
    const int32_t y = PictureAlign((style.alignment >> 2) & 3, inner.y1, inner.y1 + ih, sh);
    return CGUIRect(x, y, x + sw, y + sh);
}
