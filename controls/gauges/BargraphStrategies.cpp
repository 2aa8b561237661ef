/*
 * Supplies the parts that turn an inner rectangle and two offsets into a bar, an origin line and a
 * scale. The band writes the two coordinates across the bar's axis and the direction the two along
 * it, so together they fill the whole rectangle, in either order, if both were made for the same
 * axis. The origin line reads the finished bar and so has to be placed after them. The make
 * functions map the record's bytes to these kinds; a byte without a case of its own gives an
 * upward bar or no scale.
 */
#include "controls/gauges/BargraphStrategies.h"

#include <algorithm>

using namespace BargraphLayout;

namespace {

// --- bands ---

template <bool Vertical, int Side> // Side 0 no scale, 1 scale before, 2 scale after
class Band final : public BargraphBand {
public:
    using BargraphBand::BargraphBand;
    // Leaves the coordinates along the axis alone, since the direction sets those. With the inset
    // kScaleInset (15 pixels and one unit), a vertical bar with its scale before it starts that
    // far right of i.x1 and still ends at i.x2.
    void Place(CGUIRect& b, const CGUIRect& i) const override
    {
        const int32_t before = Side == 1 ? m_inset : 0;
        const int32_t after = Side == 2 ? m_inset : 0;
        if constexpr (Vertical) {
            b.x1 = i.x1 + before;
            b.x2 = i.x2 - after;
        } else {
            b.y1 = i.y1 + before;
            b.y2 = i.y2 - after;
        }
    }
};

// --- directions ---

class DirectionUp final : public BargraphDirection {
public:
    // Offsets count up from the bottom edge while y grows downward, so the larger offset gives the
    // top. With the bottom at 100, origin 20 and value 70, the bar runs from y 30 to 80; swapping
    // the two gives the same rectangle, so y1 never exceeds y2.
    void Place(CGUIRect& b, const CGUIRect& i, int32_t o, int32_t v) const override
    {
        b.y1 = i.y2 - std::max(o, v);
        b.y2 = i.y2 - std::min(o, v);
    }
};

class DirectionDown final : public BargraphDirection {
public:
    void Place(CGUIRect& b, const CGUIRect& i, int32_t o, int32_t v) const override
    {
        b.y1 = i.y1 + std::min(o, v);
        b.y2 = i.y1 + std::max(o, v);
    }
};

class DirectionRight final : public BargraphDirection {
public:
    void Place(CGUIRect& b, const CGUIRect& i, int32_t o, int32_t v) const override
    {
        b.x1 = i.x1 + std::min(o, v);
        b.x2 = i.x1 + std::max(o, v);
    }
};

class DirectionLeft final : public BargraphDirection {
public:
    // Offsets count leftward from the right edge: with i.x2 at 200, origin 0 and value 50 the bar
    // runs from x 150 to 200.
    void Place(CGUIRect& b, const CGUIRect& i, int32_t o, int32_t v) const override
    {
        b.x1 = i.x2 - std::max(o, v);
        b.x2 = i.x2 - std::min(o, v);
    }
};

// --- origin lines ---

class OriginLineUp final : public BargraphOriginLine {
public:
    using BargraphOriginLine::BargraphOriginLine;
    // When the origin comes before the value the bar grows upward from it, so the origin is the
    // bar's lower edge; otherwise it is the upper one. The one-pixel line lies just below that
    // edge.
    void Place(const CGUIRect& b, bool before) override
    {
        const int32_t y = before ? b.y2 : b.y1;
        m_line = CGUIRect(b.x1, y, b.x2, y + kPixel);
    }
};

class OriginLineDown final : public BargraphOriginLine {
public:
    using BargraphOriginLine::BargraphOriginLine;
    void Place(const CGUIRect& b, bool before) override
    {
        const int32_t y = before ? b.y1 : b.y2;
        m_line = CGUIRect(b.x1, y, b.x2, y + kPixel);
    }
};

class OriginLineRight final : public BargraphOriginLine {
public:
    using BargraphOriginLine::BargraphOriginLine;
    // The origin is the left edge when it comes before the value. The line covers the pixel column
    // to the left of that edge, x - 1 to x.
    void Place(const CGUIRect& b, bool before) override
    {
        const int32_t x = before ? b.x1 : b.x2;
        m_line = CGUIRect(x - kPixel, b.y1, x, b.y2);
    }
};

class OriginLineLeft final : public BargraphOriginLine {
public:
    using BargraphOriginLine::BargraphOriginLine;
    void Place(const CGUIRect& b, bool before) override
    {
        const int32_t x = before ? b.x2 : b.x1;
        m_line = CGUIRect(x - kPixel, b.y1, x, b.y2);
    }
};

// --- scales ---

class ScaleNone final : public BargraphScale {
public:
    // Scale position 0 installs this object instead of a null pointer, so a scale exists for each
    // position the factory accepts.
    void Draw(BarCanvas&, const CGUIRect&) override {}
    void Place(const CGUIRect&) override {}
};

// Side 1: the ticks end at the scale rectangle's left (top) edge; side 2: at its right (bottom).
template <bool Vertical, int Side>
class TickScale final : public BargraphScale {
public:
    // Zero divisions become one, which keeps the divisor in Draw from being zero.
    TickScale(uint8_t divisions, uint32_t colour) : m_divisions(divisions == 0 ? 1 : divisions), m_colour(colour) {}

    // For side 1 with the edge at 0, the base line lies at 10 pixels, inner ticks run from there
    // to 5 and the first and last ticks reach 0. Side 2 mirrors this from the opposite edge.
    void Place(const CGUIRect& s) override
    {
        const int32_t edge = Vertical ? (Side == 1 ? s.x1 : s.x2) : (Side == 1 ? s.y1 : s.y2);
        const int32_t sign = Side == 1 ? 1 : -1;
        m_base = edge + sign * kLongTick;
        m_innerEnd = edge + sign * kShortTick;
        m_endEnd = edge;
    }

    void Draw(BarCanvas& canvas, const CGUIRect& s) override
    {
        // The rectangle may differ from the one of the last draw, so the tick coordinates are
        // worked out anew before they are used.
        Place(s);
        const int32_t from = Vertical ? s.y1 : s.x1;
        const int32_t to = Vertical ? s.y2 : s.x2;
        Line(canvas, m_base, from, m_base, to);
        // The step in 64 bits of 16.16 values, truncated toward zero.
        const auto step = static_cast<int32_t>((int64_t{to - from} << 16) / (int64_t{m_divisions} << 16));
        int32_t at = from;
        // One tick more than there are divisions. A length of 100 pixels (6553600 units) in 3
        // divisions gives a step of 2184533, so the last tick lands at 6553599, one unit before
        // the end.
        for (int i = 0; i <= m_divisions; ++i) {
            const int32_t end = (i == 0 || i == m_divisions) ? m_endEnd : m_innerEnd;
            Line(canvas, m_base, at, end, at);
            at += step;
        }
    }

private:
    // Across, along: the coordinates across the bar's axis and along it.
    void Line(BarCanvas& canvas, int32_t across1, int32_t along1, int32_t across2, int32_t along2) const
    {
        if constexpr (Vertical) {
            canvas.DrawLine(across1, along1, across2, along2, m_colour);
        } else {
            canvas.DrawLine(along1, across1, along2, across2, m_colour);
        }
    }

    uint8_t m_divisions;
    uint32_t m_colour;
    // Coordinates across the axis, valid after Place: the base line, where the inner ticks end,
    // and where the first and last ticks end.
    int32_t m_base = 0;
    int32_t m_innerEnd = 0;
    int32_t m_endEnd = 0;
};

} // namespace

std::unique_ptr<BargraphBand> MakeBargraphBand(BargraphAxis axis, uint8_t scalePosition, int32_t inset)
{
    const bool vertical = axis == BargraphAxis::Vertical;
    switch (scalePosition) {
    case 1:
        // The first operand is converted explicitly because the two make_unique results are
        // unrelated types, and the conditional needs a common one. The other makers that choose by
        // axis do the same.
        return vertical ? std::unique_ptr<BargraphBand>(std::make_unique<Band<true, 1>>(inset))
                        : std::make_unique<Band<false, 1>>(inset);
    case 2:
        return vertical ? std::unique_ptr<BargraphBand>(std::make_unique<Band<true, 2>>(inset))
                        : std::make_unique<Band<false, 2>>(inset);
    default:
        return vertical ? std::unique_ptr<BargraphBand>(std::make_unique<Band<true, 0>>(inset))
                        : std::make_unique<Band<false, 0>>(inset);
    }
}

std::unique_ptr<BargraphDirection> MakeBargraphDirection(uint8_t direction)
{
    switch (direction) {
    case 1:
        return std::make_unique<DirectionDown>();
    case 2:
        return std::make_unique<DirectionRight>();
    case 3:
        return std::make_unique<DirectionLeft>();
    default:
        return std::make_unique<DirectionUp>();
    }
}

std::unique_ptr<BargraphOriginLine> MakeBargraphOriginLine(uint8_t direction, uint32_t colour)
{
    switch (direction) {
    case 1:
        return std::make_unique<OriginLineDown>(colour);
    case 2:
        return std::make_unique<OriginLineRight>(colour);
    case 3:
        return std::make_unique<OriginLineLeft>(colour);
    default:
        return std::make_unique<OriginLineUp>(colour);
    }
}

std::unique_ptr<BargraphScale> MakeBargraphScale(BargraphAxis axis, uint8_t scalePosition, uint8_t divisions,
                                                 uint32_t colour)
{
    const bool vertical = axis == BargraphAxis::Vertical;
    switch (scalePosition) {
    case 1:
        return vertical ? std::unique_ptr<BargraphScale>(std::make_unique<TickScale<true, 1>>(divisions, colour))
                        : std::make_unique<TickScale<false, 1>>(divisions, colour);
    case 2:
        return vertical ? std::unique_ptr<BargraphScale>(std::make_unique<TickScale<true, 2>>(divisions, colour))
                        : std::make_unique<TickScale<false, 2>>(divisions, colour);
    default:
        return std::make_unique<ScaleNone>();
    }
}
