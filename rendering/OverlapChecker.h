#pragma once
// Answers whether a screen object is hidden completely, so that its own redraw (a changed tag
// value, a blink) can be skipped. The setting "Performance.OverlapCheck" chooses the check once:
// 0 none (never hidden), 2 under a later opaque screen object, anything else under a pop-up.
//
// A rectangle A contains B when B's top-left and bottom-right corners both lie in A, each with
// left <= x < right and top <= y < bottom: an object exactly as large as a pop-up is not hidden.

#include "platform/kit/CGUIRect.h"

class CGUIObject;
class CGUICompositeObject;
class ConfigAbs;

namespace Rnd {

class OverlapScreensAbs;

class OverlapChecker {
public:
    enum class Mode { None, Popup, LaterObject };
    // Screen object types that never hide what lies under them inside a composite.
    static constexpr uint32_t kLineType = 2;
    static constexpr uint32_t kPolygonType = 6;

    OverlapChecker(OverlapScreensAbs& screens, const ConfigAbs& config);
    OverlapChecker(OverlapScreensAbs& screens, int overlapCheck);

    bool IsCovered(const CGUIObject* object) const;
    Mode GetMode() const { return m_mode; }

    static bool Contains(const CGUIRect& outer, const CGUIRect& inner);

private:
    friend bool IsCoveredByPopup(const OverlapChecker& checker, const CGUIObject* object);
    bool CoveredByPopup(const CGUIObject* object) const;
    bool CoveredByLaterObject(const CGUIObject* object) const;
    // Depth-first in drawing order; passed turns true at the object.
    bool CoveredInside(const CGUICompositeObject& composite, const CGUIObject& object, const CGUIRect& area,
                       bool nested, bool& passed) const;

    OverlapScreensAbs& m_screens;
    Mode m_mode;
};

// The pop-up check (setting 1), also asked by the screen manager directly.
bool IsCoveredByPopup(const OverlapChecker& checker, const CGUIObject* object);

} // namespace Rnd
