/*
 * Scrolls by moving one content container to the negative of the scroll offset; the bars are
 * siblings of that container and stay put. Children added by the program are routed into the
 * container, and each such change runs UpdateLayout, which measures the content, places the bars
 * and pulls the offset back into range. Control runs both ways: a bar's callback leads through
 * OnBarChanged to ScrollTo, and a moved container sets the bars through SyncBarsFromContent. The
 * container's position is the only record of the offset, and the bars just mirror it in whole
 * pixels.
 */
#include "platform/kit/CGUIScrollView.h"

#include "platform/kit/FixedPoint.h"

#include <algorithm>

CGUIScrollView::CGUIScrollView(CGUICompositeObject* parent, const CGUIRect& rect, uint32_t objectId)
    : CGUICompositeObject(parent, rect, objectId) {
    Build();
}

CGUIScrollView::CGUIScrollView(CGUICompositeObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                               uint32_t objectId)
    : CGUICompositeObject(parent, x, y, width, height, objectId) {
    Build();
}

CGUIScrollView::~CGUIScrollView() {
    // Children go with the base; forget the parts first so OnChildRemoved has nothing to clear.
    m_content = nullptr;
    m_hBar = nullptr;
    m_vBar = nullptr;
}

void CGUIScrollView::Build() {
    // While this flag is set, AddObject gives the object to the view itself instead of the content
    // container.
    m_addingPart = true;
    m_content = new CGUICompositeObject(this, 0, 0, Width, Height);
    m_content->NotHitTestable = 1;
    m_addingPart = false;
    AttachBar(new CGUIScrollBar(nullptr, CGUIRect(), CGUIScrollBar::HORIZONTAL));
    AttachBar(new CGUIScrollBar(nullptr, CGUIRect(), CGUIScrollBar::VERTICAL));
    // The bars were created with empty rectangles and get their size and place here.
    UpdateLayout();
}

bool CGUIScrollView::IsOwnPart(const CGUIObject* object) const {
    return object != nullptr && (object == m_content || object == m_hBar || object == m_vBar);
}

// The bar's own orientation decides which axis it serves, whichever setter passed it in. A null
// bar is ignored, so the setters clear the old pointer themselves beforehand.
void CGUIScrollView::AttachBar(CGUIScrollBar* bar) {
    if (bar == nullptr) {
        return;
    }
    m_addingPart = true;
    CGUICompositeObject::AddObject(bar);
    m_addingPart = false;
    if (bar->GetOrientation() == CGUIScrollBar::VERTICAL) {
        m_vBar = bar;
    } else {
        m_hBar = bar;
    }
    bar->SetValueChangedCallback([this](CGUIScrollBar& changed) { OnBarChanged(changed); });
}

void CGUIScrollView::SetHorizontalScrollBar(CGUIScrollBar* bar) {
    if (m_hBar != nullptr && m_hBar != bar) {
        CGUIScrollBar* old = m_hBar;
        m_hBar = nullptr;
        // A replaced bar may live on, and without this its changes would still call into the view.
        old->SetValueChangedCallback(nullptr);
    }
    AttachBar(bar);
    UpdateLayout();
}

void CGUIScrollView::SetVerticalScrollBar(CGUIScrollBar* bar) {
    if (m_vBar != nullptr && m_vBar != bar) {
        CGUIScrollBar* old = m_vBar;
        m_vBar = nullptr;
        old->SetValueChangedCallback(nullptr);
    }
    AttachBar(bar);
    UpdateLayout();
}

void CGUIScrollView::AddObject(CGUIObject* object) {
    if (object == nullptr) {
        return;
    }
    // The view's own parts, and anything added while there is no container, become direct
    // children. Other objects go into the container and may enlarge it, hence the new layout.
    if (m_addingPart || m_content == nullptr || IsOwnPart(object)) {
        CGUICompositeObject::AddObject(object);
        return;
    }
    m_content->AddObject(object);
    UpdateLayout();
}

void CGUIScrollView::RemoveObject(CGUIObject* object) {
    if (object == nullptr) {
        return;
    }
    // Objects added through the view have the container as parent, so the base class of the view
    // would not find them among its own children.
    if (m_content != nullptr && object->GetParent() == m_content) {
        m_content->RemoveObject(object);
        UpdateLayout();
        return;
    }
    CGUICompositeObject::RemoveObject(object);
}

// Clears the pointer when a part leaves, for example when the program deletes a bar. The other
// methods test these pointers for null and carry on without the part.
void CGUIScrollView::OnChildRemoved(CGUIObject* object) {
    if (object == m_content) {
        m_content = nullptr;
    } else if (object == m_hBar) {
        m_hBar = nullptr;
    } else if (object == m_vBar) {
        m_vBar = nullptr;
    }
}

int32_t CGUIScrollView::GetVerticalScrollBarWidth() const {
    return m_vBar != nullptr && !m_vBar->Invisible ? m_vBar->GetWidth() : 0;
}

void CGUIScrollView::SetHorizontalScrollBarPolicy(int32_t policy) {
    m_hPolicy = policy;
    UpdateLayout();
}

void CGUIScrollView::SetVerticalScrollBarPolicy(int32_t policy) {
    m_vPolicy = policy;
    UpdateLayout();
}

// Starts from the view's width, so the maximum scroll offset cannot be negative. Child positions
// are relative to the container and do not change with scrolling; hidden children count too, and
// parts left of the origin add nothing.
int32_t CGUIScrollView::GetContentWidth() const {
    int32_t extent = Width;
    if (m_content != nullptr) {
        for (const CGUIObject* child : m_content->GetChildren()) {
            extent = std::max(extent, Fixed16::Add(child->GetRelXPos(), child->GetWidth()));
        }
    }
    return extent;
}

int32_t CGUIScrollView::GetContentHeight() const {
    int32_t extent = Height;
    if (m_content != nullptr) {
        for (const CGUIObject* child : m_content->GetChildren()) {
            extent = std::max(extent, Fixed16::Add(child->GetRelYPos(), child->GetHeight()));
        }
    }
    return extent;
}

// The container sits at minus the offset: at -30 px the view is scrolled by 30 px.
int32_t CGUIScrollView::GetScrollPosX() const { return m_content ? -m_content->GetRelXPos() : 0; }
int32_t CGUIScrollView::GetScrollPosY() const { return m_content ? -m_content->GetRelYPos() : 0; }
int32_t CGUIScrollView::GetMaxScrollX() const { return std::max(0, GetContentWidth() - Width); }
int32_t CGUIScrollView::GetMaxScrollY() const { return std::max(0, GetContentHeight() - Height); }

bool CGUIScrollView::CanScrollHorizontally() const { return ScrollAxis != 2 && GetMaxScrollX() > 0; }
bool CGUIScrollView::CanScrollVertically() const { return ScrollAxis != 1 && GetMaxScrollY() > 0; }

void CGUIScrollView::ScrollTo(int32_t x, int32_t y) {
    PlaceContent(std::clamp(x, 0, GetMaxScrollX()), std::clamp(y, 0, GetMaxScrollY()));
}

void CGUIScrollView::ScrollBy(int32_t dx, int32_t dy) { ScrollTo(GetScrollPosX() + dx, GetScrollPosY() + dy); }

// Takes the offsets as they are; ScrollTo is the clamping way in.
void CGUIScrollView::PlaceContent(int32_t x, int32_t y) {
    if (m_content == nullptr) {
        return;
    }
    m_content->SetRelRect(CGUIRect::FromSize(-x, -y, m_content->GetWidth(), m_content->GetHeight()));
    SyncBarsFromContent();
}

void CGUIScrollView::SyncBarsFromContent() {
    // OnBarChanged ignores callbacks while this is set, so that bars being updated from the
    // content cannot scroll it in turn.
    m_syncing = true;
    const auto sync = [](CGUIScrollBar* bar, int32_t maximum, int32_t page, int32_t value) {
        if (bar == nullptr) {
            return;
        }
        // The range must be set before the value, which would otherwise be clamped to the old
        // maximum. With a view of 200 px and content of 500 px the bar gets maximum 300 and page
        // 200.
        bar->SetRange(0, Fixed16::ToPixels(maximum));
        bar->SetPageSize(Fixed16::ToPixels(page));
        bar->SetValue(Fixed16::ToPixels(value));
    };
    sync(m_hBar, GetMaxScrollX(), Width, GetScrollPosX());
    sync(m_vBar, GetMaxScrollY(), Height, GetScrollPosY());
    m_syncing = false;
}

void CGUIScrollView::OnBarChanged(CGUIScrollBar& bar) {
    if (m_syncing || m_content == nullptr) {
        return;
    }
    // Only the axis of the changed bar takes the bar's whole-pixel value; the other keeps its
    // exact offset.
    if (&bar == m_vBar) {
        ScrollTo(GetScrollPosX(), Fixed16::FromPixels(bar.GetValue()));
    } else if (&bar == m_hBar) {
        ScrollTo(Fixed16::FromPixels(bar.GetValue()), GetScrollPosY());
    }
}

void CGUIScrollView::UpdateLayout() {
    if (m_content == nullptr) {
        return;
    }
    // The container is resized first to cover its children. The bars lie over the content, so
    // showing one does not reduce the visible size used to decide about the other.
    m_content->SetWidth(GetContentWidth());
    m_content->SetHeight(GetContentHeight());
    const bool hNeeded = GetMaxScrollX() > 0 && ScrollAxis != 2;
    const bool vNeeded = GetMaxScrollY() > 0 && ScrollAxis != 1;
    const bool hShown = m_hPolicy == SCROLLBAR_ALWAYS || (m_hPolicy == SCROLLBAR_WHEN_NEEDED && (hNeeded || !AutoHideScrollBars));
    const bool vShown = m_vPolicy == SCROLLBAR_ALWAYS || (m_vPolicy == SCROLLBAR_WHEN_NEEDED && (vNeeded || !AutoHideScrollBars));
    const int32_t t = ScrollBarThickness;
    if (m_vBar != nullptr) {
        m_vBar->SetInvisible(!vShown);
        // Only a bar without a width gets the default thickness; one supplied with its own width
        // keeps it.
        if (m_vBar->GetWidth() == 0) {
            m_vBar->SetWidth(t);
        }
        m_vBar->SetXPos(Width - m_vBar->GetWidth());
        m_vBar->SetYPos(0);
        // Leaves the corner free when both bars show: in a view 100 px high with thickness 8 px,
        // the vertical bar is 92 px high.
        m_vBar->SetHeight(hShown ? Height - t : Height);
    }
    if (m_hBar != nullptr) {
        m_hBar->SetInvisible(!hShown);
        if (m_hBar->GetHeight() == 0) {
            m_hBar->SetHeight(t);
        }
        m_hBar->SetXPos(0);
        m_hBar->SetYPos(Height - m_hBar->GetHeight());
        m_hBar->SetWidth(vShown ? Width - t : Width);
    }
    // Keep the offsets inside the (possibly smaller) content.
    const int32_t x = std::clamp(GetScrollPosX(), 0, GetMaxScrollX());
    const int32_t y = std::clamp(GetScrollPosY(), 0, GetMaxScrollY());
    // If the content shrinks from 500 to 300 px in a 200 px view, an offset of 250 px drops to
    // 100. PlaceContent also updates the bars, so the other branch does only that.
    if (x != GetScrollPosX() || y != GetScrollPosY()) {
        PlaceContent(x, y);
    } else {
        SyncBarsFromContent();
    }
}

void CGUIScrollView::SetWidth(int32_t width) {
    // The base setter runs first because UpdateLayout works from the view's size.
    CGUICompositeObject::SetWidth(width);
    UpdateLayout();
}

void CGUIScrollView::SetHeight(int32_t height) {
    CGUICompositeObject::SetHeight(height);
    UpdateLayout();
}

bool CGUIScrollView::DoDraw() {
    if (m_content != nullptr) {
        // Measures again at each draw, since children can move or grow without the view being
        // told. Bar visibility and placement are left to UpdateLayout.
        m_content->SetWidth(GetContentWidth());
        m_content->SetHeight(GetContentHeight());
    }
    SyncBarsFromContent();
    return OnPaint();
}

bool CGUIScrollView::DoMouseWheel(int32_t, int32_t, int16_t amount) {
    const int32_t step = ScrollStepSize > 0 ? ScrollStepSize : Fixed16::FromPixels(20);
    // An amount of 120 makes one step, and a positive amount scrolls back towards the origin: -60
    // with the default 20 px step moves 10 px forward. The product is formed in 64 bits because
    // the step is 16.16.
    const int32_t delta = static_cast<int32_t>(-static_cast<int64_t>(amount) * step / 120);
    if (CanScrollVertically()) {
        ScrollBy(0, delta);
        return true;
    }
    if (CanScrollHorizontally()) {
        ScrollBy(delta, 0);
        return true;
    }
    // With nothing to scroll on either axis the wheel is reported as not handled.
    return false;
}
