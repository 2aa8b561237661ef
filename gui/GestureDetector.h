#pragma once
// Looks at every kit event on its way from the input model to the kit: keeps the pointer-position
// system values current, reports user activity (which restarts the idle timers), and replaces the
// kit's own double-click and long-press detection by the project's: a second press within the
// double-click time and 20 px of the first becomes a double click (type 8), a press held for the
// long-press time within 20 px becomes one long press (type 11), a press repeated within the
// double-click time without a release between is dropped, and the kit's own long press never
// passes. GUI thread only; times are the kit's timer clock.

#include "platform/kit/CGUIEvent.h"

#include <cstdint>
#include <memory>

class CGUIInputWindows;

namespace JX {

class GestureDetector {
public:
    class HostAbs {
    public:
        virtual ~HostAbs() = default;
        // The project's pointer-position system values; -1, -1 after a release.
        virtual void SetTouchPosition(int32_t x, int32_t y) = 0;
        // Key, press, release or drag: restarts the idle timers.
        virtual void UserActivity() = 0;
    };

    struct Times {
        uint32_t doubleClickMs = 500;
        uint32_t longPressMs = 500;
    };

    static constexpr int32_t kSlopPx = 20;

    GestureDetector(CGUIInputWindows& kit, HostAbs& host, Times times);

    // The event to deliver (the given one, a new one) or none.
    std::unique_ptr<CGUIEvent> Filter(std::unique_ptr<CGUIEvent> event);

private:
    void UpdateTouchPosition(const CGUIEvent& event);
    // Step 2: bookkeeping per type; may drop the event.
    void Track(std::unique_ptr<CGUIEvent>& event);
    // Step 3: the project's long press, double click and repeated-press filter.
    void Synthesise(std::unique_ptr<CGUIEvent>& event);
    bool NearLastPress(int32_t x, int32_t y) const;
    std::unique_ptr<CGUIEvent> MakePointerEvent(CGUIEventType type) const;

    CGUIInputWindows& m_kit;
    HostAbs& m_host;
    Times m_times;
    bool m_longPressDone = false;
    bool m_clickPending = false;
    bool m_pressSeen = false;
    uint32_t m_lastPressRepeat = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint32_t m_firstPress = 0;
    int32_t m_firstReleaseX = 0;
    int32_t m_firstReleaseY = 0;
};

} // namespace JX
