#pragma once
// The scrollable containers of the screens on the kit's touch scroll view: TouchScrollObject
// (kit part and primary interface), TouchScrollViewBase (with the common member, so that the view
// binds tags, refreshes and pages like every screen object) and TouchScrollView, the view of
// sub-screen containers, the trend legend, the help screen and scrollable screens. The view adds
// a drag threshold that decides whether a release is still a click (a click it does not use goes
// to its parent), a flick animation that continues a drag, and two optional tags: it writes its
// scroll position and range into them and takes a position written by the PLC. A flick never
// moves the content beyond the view's own edges. GUI thread only.

#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUIAnimation.h"
#include "platform/kit/CGUITouchScrollView.h"
#include "services/TouchGestureRegistry.h"

#include <cstdint>
#include <memory>

class CGUIScrollBar;
class TagValue;
class TouchScrollView;

class TouchScrollObject : public ScreenItemInterface, public CGUITouchScrollView {
public:
    TouchScrollObject(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
        : CGUITouchScrollView(parent, x, y, width, height)
    {
    }
};

// The common member of the views: a tag change reaches the view after the common refresh.
class TouchScrollCommon final : public ScreenObjectCommon {
public:
    TouchScrollCommon(CGUIObject* owner, TagBinderAbs* tagBinder)
        : ScreenObjectCommon(owner, tagBinder, false, false, false)
    {
    }
    void SetView(TouchScrollView* view) { m_view = view; }
    void Refresh(DataModel::DataAbs* changed) override;

private:
    TouchScrollView* m_view = nullptr;
};

class TouchScrollViewBase : public TouchScrollObject {
public:
    TouchScrollViewBase(CGUICompositeObject* parent, TagBinderAbs* owner, int32_t x, int32_t y, int32_t width,
                        int32_t height);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;

    TouchScrollCommon& Common() { return m_common; }

private:
    TouchScrollCommon m_common;
};

class TouchScrollView : public TouchScrollViewBase {
public:
    static constexpr uint32_t kNoTag = 0xFFFFFFFF;
    // Drag distance (16.16) beyond which a release is no longer a click.
    static constexpr int32_t kDragThreshold = 0x50000;
    static constexpr uint32_t kRefreshPeriodMs = 500;

    // Rectangle in 16.16; a tag id the registry does not hold (also -1) leaves that tag out.
    TouchScrollView(CGUICompositeObject* parent, TagBinderAbs* owner, const CGUIRect& rect, bool flickEnabled,
                    bool vertical, uint32_t rangeTagId, uint32_t positionTagId);
    ~TouchScrollView() override;

    bool GetHeaderFlag() const override { return true; }

    // Without touch the view is transparent to touches.
    void SetTouchEnabled(bool enabled);
    bool IsTouchEnabled() const { return m_touchEnabled; }
    // Scroll position and range of the scroll direction into the two tags (only with both).
    virtual void WriteScrollTags();
    // The position tag's value becomes the scroll position.
    virtual void ApplyPositionTag();
    virtual void OnTagData(DataModel::DataAbs* changed);
    // Called after a used click and at the end of a drag.
    virtual void OnDragFinished() {}
    virtual void StopRefreshTimer();
    virtual void RestartRefreshTimer();
    // Continues a drag that passed the threshold: direction 1 up, 2 right, 3 down, 4 left; speed
    // in 16.16 pixels.
    bool OnFlick(int32_t x, int32_t y, int32_t direction, int32_t speed);

    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool DoDragEnd(int32_t absX, int32_t absY) override;
    bool OnPaint() override;
    bool DoUserEvent(const CGUIEvent& event) override;
    void KineticStep() override;

    bool IsDragged() const { return m_dragged; }
    int32_t GetDragDistance() const { return m_dragDistance; }
    int32_t GetFlickAnimationId() const { return m_flickAnimation; }
    uint32_t GetLastDragTime() const { return m_lastDragTime; }
    bool HasRefreshCallback() const { return m_refreshCallback != nullptr; }
    bool IsRefreshTimerRunning() const;
    TagValue* GetRangeTag() const { return m_rangeTag; }
    TagValue* GetPositionTag() const { return m_positionTag; }

private:
    class RefreshCallback;
    class FlickObserver : public CGUIAnimationObserver {
    public:
        explicit FlickObserver(TouchScrollView& view) : m_view(view) {}
        void callback(int32_t status, CGUIAnimation* animation) override;

    private:
        TouchScrollView& m_view;
    };
    class GestureReceiver : public TouchGestureReceiver {
    public:
        explicit GestureReceiver(TouchScrollView& view) : m_view(view) {}
        void Activate(CGUIObject* target) override;
        void Deactivate() override;
        CGUIObject* GetTarget() const override;

    private:
        TouchScrollView& m_view;
    };

    CGUIScrollBar* DirectionBar() const;
    void ResetDrag();
    void StopFlick();
    void OnFlickStatus(int32_t status, CGUIAnimation* animation);

    GestureReceiver m_gestures;
    FlickObserver m_flickObserver;
    TagValue* m_rangeTag = nullptr;
    TagValue* m_positionTag = nullptr;
    std::unique_ptr<RefreshCallback> m_refreshCallback;
    bool m_vertical;
    uint32_t m_lastDragTime = 0;
    int32_t m_flickAnimation = -1;
    int32_t m_dragDistance = 0;
    bool m_touchEnabled = false;
    bool m_dragged = false;
    bool m_flickEnabled;
    bool m_firstPaintPending = true;
};
