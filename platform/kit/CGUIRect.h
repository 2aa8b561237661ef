#pragma once
// A rectangle in 16.16 fixed point: left (x1), top (y1), right (x2), bottom (y2) with a validity
// flag. Points inside are x1 <= x < x2 and y1 <= y < y2, so neighbouring rectangles share no
// pixel. A rectangle is valid while its flag is set and it is not inverted.

#include "platform/kit/FixedPoint.h"

#include <cstdint>

class CGUIRect {
public:
    // The empty, invalid rectangle.
    constexpr CGUIRect() = default;
    constexpr CGUIRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : valid(true), x1(left), y1(top), x2(right), y2(bottom) {}
    static constexpr CGUIRect FromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
        return CGUIRect(x, y, Fixed16::Add(x, width), Fixed16::Add(y, height));
    }
    static CGUIRect FromPixels(int32_t left, int32_t top, int32_t right, int32_t bottom);

    constexpr bool IsValid() const { return valid && x2 >= x1 && y2 >= y1; }
    // Valid and enclosing at least one point.
    constexpr bool IsComprehensive() const { return IsValid() && x2 > x1 && y2 > y1; }
    void SetInvalid() { valid = false; }

    constexpr int32_t GetX1() const { return x1; }
    constexpr int32_t GetY1() const { return y1; }
    constexpr int32_t GetX2() const { return x2; }
    constexpr int32_t GetY2() const { return y2; }
    constexpr int32_t GetWidth() const { return Fixed16::Sub(x2, x1); }
    constexpr int32_t GetHeight() const { return Fixed16::Sub(y2, y1); }

    constexpr bool Contains(int32_t x, int32_t y) const {
        return IsValid() && x1 <= x && x < x2 && y1 <= y && y < y2;
    }
    // True when the two share at least one point. Inline with the two below: the refresh walk
    // asks them of every object of a screen.
    constexpr bool Overlaps(const CGUIRect& other) const {
        return IsComprehensive() && other.IsComprehensive() && x1 < other.x2 && other.x1 < x2 && y1 < other.y2 &&
               other.y1 < y2;
    }
    // True when other lies completely inside this one.
    constexpr bool Encloses(const CGUIRect& other) const {
        return IsValid() && other.IsValid() && x1 <= other.x1 && y1 <= other.y1 && other.x2 <= x2 &&
               other.y2 <= y2;
    }

    // Intersection; an empty result is marked invalid.
    constexpr CGUIRect Intersect(const CGUIRect& other) const {
        if (!IsValid() || !other.IsValid()) {
            return CGUIRect();
        }
        CGUIRect result(x1 > other.x1 ? x1 : other.x1, y1 > other.y1 ? y1 : other.y1, x2 < other.x2 ? x2 : other.x2,
                        y2 < other.y2 ? y2 : other.y2);
        if (result.x2 <= result.x1 || result.y2 <= result.y1) {
            result.valid = false;
        }
        return result;
    }
    // Smallest rectangle holding both; an invalid side is ignored.
    CGUIRect Union(const CGUIRect& other) const;
    CGUIRect Moved(int32_t dx, int32_t dy) const;
    // Grows every side by delta (shrinks for a negative delta); an inverted result is invalid.
    CGUIRect Expanded(int32_t delta) const;
    // Left and top down, right and bottom up to whole pixels: 1.2-5.1 px becomes 1-6 px.
    CGUIRect RoundedOutward() const;

    bool operator==(const CGUIRect& other) const = default;

    bool valid = false;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};
