/*
 * Builds and combines rectangles whose edges are 16.16 values. The four-value constructor sets the
 * validity flag, so operations on an existing rectangle set the flag again from their source.
 */
#include "platform/kit/CGUIRect.h"

#include "platform/kit/FixedPoint.h"

#include <algorithm>

CGUIRect CGUIRect::FromPixels(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return CGUIRect(Fixed16::FromPixels(left), Fixed16::FromPixels(top), Fixed16::FromPixels(right),
                    Fixed16::FromPixels(bottom));
}

// With two invalid sides the result is invalid too.
CGUIRect CGUIRect::Union(const CGUIRect& other) const {
    if (!other.IsValid()) {
        return *this;
    }
    if (!IsValid()) {
        return other;
    }
    return CGUIRect(std::min(x1, other.x1), std::min(y1, other.y1), std::max(x2, other.x2), std::max(y2, other.y2));
}

CGUIRect CGUIRect::Moved(int32_t dx, int32_t dy) const {
    CGUIRect result(Fixed16::Add(x1, dx), Fixed16::Add(y1, dy), Fixed16::Add(x2, dx), Fixed16::Add(y2, dy));
    result.valid = valid;
    return result;
}

CGUIRect CGUIRect::Expanded(int32_t delta) const {
    CGUIRect result(Fixed16::Sub(x1, delta), Fixed16::Sub(y1, delta), Fixed16::Add(x2, delta), Fixed16::Add(y2, delta));
    // Shrinking 0-10 by 5 gives 5-5, still valid but empty; by 6 it gives 6-4, which is inverted
    // and so invalid.
    result.valid = valid && result.x2 >= result.x1 && result.y2 >= result.y1;
    return result;
}

CGUIRect CGUIRect::RoundedOutward() const {
    CGUIRect result(Fixed16::FloorPixel(x1), Fixed16::FloorPixel(y1), Fixed16::CeilPixel(x2), Fixed16::CeilPixel(y2));
    result.valid = valid;
    return result;
}
