/*
 * Builds a display-sized screen around a touch scroll view, whose content is a composite of the
 * screen's full size. Once that inner composite exists, objects added to the screen are redirected
 * into it, and removals follow the same path.
 */
#include "objects/scroll/SubscribedScrollComposite.h"

#include "objects/scroll/TouchScrollView.h"

#include <algorithm>

namespace {

// Display sizes are multiplied by this in 32 bits, so they must stay below 32768 pixels.
constexpr int32_t kFixedOne = 0x10000;

CGUIRect DisplayPart(const CGUIRect& rect, int32_t displayWidth, int32_t displayHeight)
{
    return CGUIRect::FromSize(rect.x1, rect.y1, std::min(rect.GetWidth(), displayWidth * kFixedOne),
                              std::min(rect.GetHeight(), displayHeight * kFixedOne));
}

} // namespace

bool SubscribedScrollComposite::IsLargerThanDisplay(const CGUIRect& rect, int32_t displayWidth, int32_t displayHeight)
{
    // A display size of zero means no scrolling; without this test any screen with an extent would
    // count as larger.
    return displayWidth > 0 && displayHeight > 0 &&
           (rect.GetWidth() > displayWidth * kFixedOne || rect.GetHeight() > displayHeight * kFixedOne);
}

SubscribedScrollComposite::SubscribedScrollComposite(CGUICompositeObject* parent, ProjectRoot* projectRoot,
                                                     const CGUIRect& rect, uint16_t id, uint16_t kind,
                                                     int32_t displayWidth, int32_t displayHeight)
    : SubscribedComposite(parent, projectRoot, DisplayPart(rect, displayWidth, displayHeight), id, kind)
{
    // Height wins when both sides are too long: 1600x1200 on an 800x480 display scrolls vertically
    // only, and the width beyond 800 stays out of reach of a drag.
    const bool vertical = rect.GetHeight() > displayHeight * kFixedOne;
    const bool horizontal = !vertical && rect.GetWidth() > displayWidth * kFixedOne;
    const CGUIRect shown = CGUIRect::FromSize(0, 0, GetWidth(), GetHeight());
    m_view = new TouchScrollView(this, this, shown, false, vertical, TouchScrollView::kNoTag, TouchScrollView::kNoTag);
    m_view->SetHorizontalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    m_view->SetVerticalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    m_view->ScrollAxis = vertical ? 2 : horizontal ? 1 : 0;
    m_view->SetKineticScrolling(horizontal, vertical);
    // The view makes itself untouchable when constructed, so touch has to be switched on here,
    // after that.
    m_view->SetTouchEnabled(vertical || horizontal);
    m_inner = new CGUICompositeObject(m_view, 0, 0, rect.GetWidth(), rect.GetHeight());
    m_inner->NotHitTestable = 1;
}

SubscribedScrollComposite::~SubscribedScrollComposite()
{
    // Closed here, while the view still holds the objects: they are told, then deleted with the
    // view.
    Close();
    m_inner = nullptr;
    m_view = nullptr;
}

void SubscribedScrollComposite::AddObject(CGUIObject* object)
{
    // Until the inner composite exists, everything goes to the screen itself, which keeps the view
    // a direct child; redirecting the view or the inner composite would put them inside
    // themselves.
    if (m_inner == nullptr || object == m_view || object == m_inner) {
        SubscribedComposite::AddObject(object);
        return;
    }
    m_inner->AddObject(object);
    // The view's layout is brought up to date after each object added to its content.
    m_view->UpdateLayout();
}

void SubscribedScrollComposite::RemoveObject(CGUIObject* object)
{
    // Only direct children of the inner composite are taken out there; the view, null and others
    // go to the base class.
    if (m_inner != nullptr && object != nullptr && object->GetParent() == m_inner) {
        m_inner->RemoveObject(object);
        return;
    }
    SubscribedComposite::RemoveObject(object);
}
