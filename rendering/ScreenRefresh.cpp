/*
 * Sits between the graphics wrapper and the kit's own refresh and copy, which arrive as callbacks,
 * and picks the cheaper way from the number of invalidated rectangles. Suspension stops Refresh
 * alone; CopyToWindow does not look at it.
 */
#include "rendering/ScreenRefresh.h"

#include "platform/kit/gfx/CGfxWrap.h"
#include "platform/os/Tick.h"
#include "utility/Logging.h"

namespace Rnd {

namespace {

constexpr const char* kRedraws = "Redraws";

bool RedrawsLogged() { return IsLogLineEnabled(lq::Logger::Log::Test, kRedraws); }

} // namespace

void ScreenRefresh::Refresh(CGfxWrap& gfx, const std::function<void()>& kitRefresh) {
    if (m_suspended) {
        return;
    }
    // Runs before kitRefresh, so that the kit already finds the single rectangle in its list.
    if (gfx.GetInvalidatedRectCount() > kMaxRedrawRects) {
        gfx.ClearInvalidatedRects();
        gfx.InvalidateRect(gfx.GetFullScreenRect());
    }
    kitRefresh();
    CountRedraw();
}

void ScreenRefresh::CountRedraw() {
    if (!RedrawsLogged()) {
        return;
    }
    ++m_redrawCount;
    const uint32_t now = GetTickCountMs();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512 ms.
    if (now - m_lastReportMs <= kReportPeriodMs) {
        return;
    }
    if (RedrawsLogged()) {
        LogLine(lq::Logger::Log::Test, kRedraws) << m_redrawCount << "\n";
    }
    m_redrawCount = 0;
    m_lastReportMs = now;
}

bool ScreenRefresh::CopyToWindow(CGfxWrap& gfx, int32_t phase, const std::function<bool()>& kitCopy) {
    if (m_overlay != nullptr && phase != 1 && phase != 2) {
        m_overlay->DrawOverlay(gfx);
    }
    if (gfx.GetInvalidatedRectCount() < kWholeCopyRects) {
        return kitCopy();
    }
    if (phase == 1 || phase == 2) {
        return false;
    }
    InvalidateWholeScreen(gfx);
    return true;
}

void ScreenRefresh::InvalidateWholeScreen(CGfxWrap& gfx) { gfx.CopyWholeScreenToWindow(); }

} // namespace Rnd
