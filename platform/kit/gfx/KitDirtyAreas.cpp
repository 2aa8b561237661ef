#include "platform/kit/gfx/KitDirtyAreas.h"

#include "platform/kit/FixedPoint.h"

#include <cstdint>

namespace {

// In whole pixels and 64 bits: 16.16 products overflow.
int64_t PixelArea(const CGUIRect& rect) {
    return static_cast<int64_t>(Fixed16::ToPixels(rect.GetWidth())) * Fixed16::ToPixels(rect.GetHeight());
}

bool WorthJoining(const CGUIRect& a, const CGUIRect& b) {
    return PixelArea(a.Union(b)) < PixelArea(a) + PixelArea(b);
}

} // namespace

void KitDirtyAreas::Add(const CGUIRect& rect, const CGUIRect& screen) {
    CGUIRect area = rect.RoundedOutward().Intersect(screen);
    if (!area.IsComprehensive()) {
        return;
    }
    for (const CGUIRect& listed : m_areas) {
        if (listed.Encloses(area)) {
            return;
        }
    }
    // A joined rectangle is larger and may now join others: start over until none does.
    for (size_t i = 0; i < m_areas.size();) {
        if (WorthJoining(area, m_areas[i])) {
            area = area.Union(m_areas[i]);
            m_areas.erase(m_areas.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    if (m_areas.size() >= kMaxAreas) {
        m_areas.assign(1, screen);
        return;
    }
    m_areas.push_back(area);
}
