#pragma once
// The renderer's rules around the kit's refresh, for the graphics wrapper's Refresh and
// CopyToWindow overrides to call:
//
// - while refresh is suspended nothing is drawn or counted; the invalidated areas wait;
// - more than 50 invalidated rectangles are redrawn as the one full-screen rectangle (the kit's
//   list already turns its 51st rectangle into that; the check stays for lists filled otherwise);
// - 5 or more invalidated rectangles are copied to the window as one copy of the root's whole
//   area, which is cheaper than many small copies; phases 1 and 2 then copy nothing;
// - the redraws are counted and reported as one "Redraws" line at level Test at most once a
//   second, only while that category is logged;
// - overlays (the loading animation) are drawn over the finished back buffer just before the
//   copy, so that the copy always shows them.
//
// Usage in the wrapper:
//     void Refresh() override { m_refresh.Refresh(*this, [this] { Base::Refresh(); }); }
//     bool CopyToWindow(int32_t phase) override {
//         return m_refresh.CopyToWindow(*this, phase, [&] { return Base::CopyToWindow(phase); });
//     }

#include <cstddef>
#include <cstdint>
#include <functional>

class CGfxWrap;

namespace Rnd {

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // Draws on the back buffer of gfx; called on the GUI thread before each copy to the window.
    virtual void DrawOverlay(CGfxWrap& gfx) = 0;
};

class ScreenRefresh {
public:
    static constexpr size_t kMaxRedrawRects = 50;
    static constexpr size_t kWholeCopyRects = 5;
    static constexpr uint32_t kReportPeriodMs = 1000;

    void SuspendRefresh() { m_suspended = true; }
    void ResumeRefresh() { m_suspended = false; }
    bool IsSuspended() const { return m_suspended; }

    // Runs the kit's refresh (kitRefresh) under the rules above.
    void Refresh(CGfxWrap& gfx, const std::function<void()>& kitRefresh);
    // Chooses between the kit's copy (kitCopy) and one whole-area copy; true when it copied.
    bool CopyToWindow(CGfxWrap& gfx, int32_t phase, const std::function<bool()>& kitCopy);
    // Copies the GUI root's whole area from the back buffer to the window.
    void InvalidateWholeScreen(CGfxWrap& gfx);

    // One overlay at a time (null: none); the caller keeps it alive while it is set.
    void SetOverlay(ScreenOverlay* overlay) { m_overlay = overlay; }

    uint32_t GetRedrawCount() const { return m_redrawCount; }

private:
    void CountRedraw();

    bool m_suspended = false;
    uint32_t m_redrawCount = 0;
    uint32_t m_lastReportMs = 0;
    ScreenOverlay* m_overlay = nullptr;
};

} // namespace Rnd
