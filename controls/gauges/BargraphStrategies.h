#pragma once
// The four small parts of a bar graph that depend on its direction and on where its scale lies:
// the band places the bar across its axis, the direction along it, the origin line marks the
// origin, and the scale draws the base line and ticks. The factory picks one kind of each once,
// so drawing never switches on direction or scale position. Rectangles are 16.16 kit rectangles;
// one pixel is 0x10000. Nothing here allocates while drawing.

#include "platform/kit/CGUIRect.h"

#include <cstdint>
#include <memory>

// What the strategies draw on: filled rectangles and one-pixel axis-parallel lines (absolute
// 16.16 coordinates, ARGB colours).
class BarCanvas {
public:
    virtual ~BarCanvas() = default;
    virtual void FillRect(const CGUIRect& rect, uint32_t colour) = 0;
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) = 0;
};

namespace BargraphLayout {
constexpr int32_t kPixel = 0x10000;
constexpr int32_t kLongTick = 0xA0000;
constexpr int32_t kShortTick = 0x50000;
// Room the bar keeps clear of its scale side: both tick lengths and one 16.16 unit.
constexpr int32_t kScaleInset = kShortTick + kLongTick + 1;
} // namespace BargraphLayout

class BargraphBand {
public:
    explicit BargraphBand(int32_t inset) : m_inset(inset) {}
    virtual ~BargraphBand() = default;
    virtual void Place(CGUIRect& bar, const CGUIRect& inner) const = 0;

protected:
    int32_t m_inset;
};

class BargraphDirection {
public:
    virtual ~BargraphDirection() = default;
    // The offsets are 16.16 pixel counts from the direction's start edge of the inner rectangle.
    virtual void Place(CGUIRect& bar, const CGUIRect& inner, int32_t origin, int32_t value) const = 0;
};

class BargraphOriginLine {
public:
    explicit BargraphOriginLine(uint32_t colour) : m_colour(colour) {}
    virtual ~BargraphOriginLine() = default;
    void Draw(BarCanvas& canvas) const { canvas.FillRect(m_line, m_colour); }
    virtual void Place(const CGUIRect& bar, bool originBeforeValue) = 0;
    const CGUIRect& Line() const { return m_line; }

protected:
    CGUIRect m_line;
    uint32_t m_colour;
};

class BargraphScale {
public:
    virtual ~BargraphScale() = default;
    virtual void Draw(BarCanvas& canvas, const CGUIRect& scale) = 0;
    virtual void Place(const CGUIRect& scale) = 0;
};

// Which kinds the factory installs.
enum class BargraphAxis { Vertical, Horizontal };

std::unique_ptr<BargraphBand> MakeBargraphBand(BargraphAxis axis, uint8_t scalePosition, int32_t inset);
std::unique_ptr<BargraphDirection> MakeBargraphDirection(uint8_t direction);
std::unique_ptr<BargraphOriginLine> MakeBargraphOriginLine(uint8_t direction, uint32_t colour);
// Division count 0 counts as 1.
std::unique_ptr<BargraphScale> MakeBargraphScale(BargraphAxis axis, uint8_t scalePosition, uint8_t divisions,
                                                 uint32_t colour);
