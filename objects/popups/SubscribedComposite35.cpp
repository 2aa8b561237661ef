/*
 * Runs a modal pop-up over another screen and draws the shade that dims the display around it. The
 * base class places the pop-up, using the position store built here. While it is open, drags move
 * it freely, and a click or button release pulls it back inside the parent. EndEntry lets the base
 * store where it was left, and EndModal returns the focus saved by FocusDefaultChild.
 */
#include "objects/popups/SubscribedComposite35.h"

#include "objects/core/ScreenServices.h"

#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUIEventHandler.h"
#include "shell/ConfigAbs.h"

#include <algorithm>

SubscribedComposite35::SubscribedComposite35(CGUICompositeObject* parent, ProjectRoot* projectRoot,
                                             const CGUIRect& rect, uint16_t id, PopupPositionMap& positions,
                                             ConfigAbs* config)
    : SubscribedControlB(parent, projectRoot, rect, id, kModalPopup)
{
    // Both callbacks capture the raw config pointer, so config must outlive the pop-up.
    PopupPositionStore::LoadCallback load;
    PopupPositionStore::SaveCallback save;
    if (config != nullptr) {
        load = [config](int32_t key, uint16_t& x, uint16_t& y) {
            return config->GetDialogPos(static_cast<unsigned>(key), x, y);
        };
        save = [config](int32_t key, uint16_t x, uint16_t y) { config->SetDialogPos(static_cast<unsigned>(key), x, y); };
    }
    SetPositionStore(std::make_unique<PopupPositionStore>(positions, std::move(load), std::move(save)));
    // Until PlaceForOpening sets these two for an opening, RememberPosition stores nothing and
    // drags are refused.
    SetExplicitPlacement(true);
    SetDraggable(false);
    SetDisabled(false);
}

void SubscribedComposite35::FocusDefaultChild()
{
    auto& events = CGUIEventHandler::GetInstance();
    // Saved before the focus moves, because EndModal hands it back; the search then runs from the
    // last child to the first.
    m_focusReturn = events.GetFocussedObject();
    const auto& children = GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (events.CanTakeFocus(*it)) {
            events.RequestFocus(*it);
            return;
        }
    }
}

bool SubscribedComposite35::DoChar(char32_t character, uint32_t keyIdentifier, uint32_t modifiers)
{
    SubscribedControl* keyboard = ScreenServicesSlot::Get().GetTopKeyboard();
    // Passing the key to itself would recurse without end.
    if (keyboard == nullptr || keyboard == this) {
        return true;
    }
    return keyboard->DoChar(character, keyIdentifier, modifiers);
}

bool SubscribedComposite35::DoDrag(int32_t dx, int32_t dy, int32_t, int32_t)
{
    if (!IsDraggable()) {
        return false;
    }
    SetXPos(XPos + dx);
    SetYPos(YPos + dy);
    return true;
}

void SubscribedComposite35::KeepInsideParent()
{
    if (!IsDraggable() || GetParent() == nullptr) {
        return;
    }
    const CGUICompositeObject* parent = GetParent();
    // The lower bound is applied last, so a pop-up larger than its parent rests at 0: in a parent
    // 800 wide, x 600 becomes 500 for a width of 300 and 0 for a width of 900.
    SetXPos(std::max(0, std::min(XPos, parent->Width - Width)));
    SetYPos(std::max(0, std::min(YPos, parent->Height - Height)));
}

bool SubscribedComposite35::DoClick(int32_t, int32_t)
{
    KeepInsideParent();
    return true;
}

bool SubscribedComposite35::OnButtonUp(int32_t, int32_t)
{
    KeepInsideParent();
    return true;
}

FullScreenContainer::FullScreenContainer(CGUICompositeObject* parent, int32_t screenWidth, int32_t screenHeight)
    : CompositeScreenObjectBase(parent, CGUIRect(0, 0, 0, 0))
{
    SetObjectRect(*this, CGUIRect(0, 0, screenWidth * 0x10000, screenHeight * 0x10000));
    SetDisabled(true);
    SetInvisible(true);
}

void FullScreenContainer::ShowAround(const CGUIRect& clear)
{
    m_clear = clear;
    SetInvisible(false);
    if (GetParent() != nullptr) {
        GetParent()->BringObjectToFront(this);
    }
}

bool FullScreenContainer::DrawShade(ObjectCanvas& canvas)
{
    const CGUIRect a = GetAbsRect();
    const CGUIRect& c = m_clear;
    if (c.GetWidth() == 0 || c.GetHeight() == 0) {
        canvas.FillRect(a.GetX1(), a.GetY1(), a.GetX2(), a.GetY2(), kShade);
        return true;
    }
    // The side strips take the full height and the other two only the clear area's width, so no
    // part is dimmed twice. On 800 by 480 with 200,100 to 600,380 clear, the top strip is 200,0 to
    // 600,100.
    canvas.FillRect(a.GetX1(), a.GetY1(), c.GetX1(), a.GetY2(), kShade);
    canvas.FillRect(c.GetX2(), a.GetY1(), a.GetX2(), a.GetY2(), kShade);
    canvas.FillRect(c.GetX1(), a.GetY1(), c.GetX2(), c.GetY1(), kShade);
    canvas.FillRect(c.GetX1(), c.GetY2(), c.GetX2(), a.GetY2(), kShade);
    return true;
}

bool FullScreenContainer::DoDraw()
{
    KitCanvas canvas;
    return DrawShade(canvas);
}
