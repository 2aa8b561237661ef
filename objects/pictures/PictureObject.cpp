#include "objects/pictures/PictureObject.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/text/PageTextTarget.h"
#include "platform/kit/CGUIEventHandler.h"

PictureObjectMember::PictureObjectMember(PictureObject* picture, CGUIObject* owner, TagBinderAbs* tagBinder,
                                         DisplayableValue* holder, bool touchable, bool longClickMode,
                                         bool doubleClickMode)
    : ScreenObjectCommonTagRef(owner, tagBinder, holder, touchable, longClickMode, doubleClickMode),
      m_picture(picture)
{
}

void PictureObjectMember::Refresh(DataModel::DataAbs* changed)
{
    m_picture->OnRefresh(changed);
}

void PictureObjectMember::RunHelperIfVisible(intptr_t a, intptr_t b)
{
    // A hidden picture still follows its value, so that it is right when it shows again.
    CallHelper(a, b);
    RefreshPageItems();
}

void PictureObjectMember::OnScreenActivating()
{
    m_picture->OnScreenActivating();
}

void PictureObjectMember::ShowEditValue(DisplayableValue* value)
{
    m_picture->ShowEditValue(value);
}

void PictureObjectMember::EndShowEditValue()
{
    m_picture->EndShowEditValue();
}

bool PictureObjectMember::HasDirectEntry() const
{
    return m_picture->HasDirectEntry();
}

PictureObject::PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                             DisplayableValue* tagRefHolder)
    : ClickableObjectBase(parent, tagBinder, header, tagRefHolder,
                          [this](CGUIObject* owner, TagBinderAbs* binder, DisplayableValue* holder, bool touchable,
                                 bool longClick, bool doubleClick) {
                              return std::make_unique<PictureObjectMember>(this, owner, binder, holder, touchable,
                                                                           longClick, doubleClick);
                          })
{
    m_member = &static_cast<PictureObjectMember&>(ClickableObjectBase::Common());
}

PictureObject::~PictureObject()
{
    if (m_leaveNotice) {
        m_leaveNotice();
    }
}

bool PictureObject::OnTouch(int32_t dx, int32_t dy, int32_t x, int32_t y)
{
    if (IsTouchIgnored()) {
        return false;
    }
    const CGUIRect box = GetAbsRect();
    const bool inside = box.x1 <= x && x < box.x2 && box.y1 <= y && y < box.y2 && box.x1 < box.x2 && box.y1 < box.y2;
    if (inside && !IsHeld()) {
        RestartRepeat();
        if (m_momentary) {
            OnButtonDown(x, y);
        }
        SetHeld(true, false);
        Invalidate();
    } else if (!inside && IsHeld()) {
        StopRepeat();
        if (m_momentary) {
            OnButtonUp(x, y);
        }
        SetHeld(false, true);
        Invalidate();
    }
    if (IsKeepParentInView()) {
        const auto* container = dynamic_cast<const SubscribedControl*>(m_member->GetTagBinder());
        if (container != nullptr && container->IsDraggable()) {
            DragParent(dx, dy);
        } else if (!m_member->IsLongClickMode() && !m_member->IsDoubleClickMode()) {
            // Lifting the finger after the drag still releases the picture.
            m_member->SetClickArmed(true);
        }
    }
    return true;
}

void PictureObject::DragParent(int32_t dx, int32_t dy)
{
    CGUIObject* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    parent->SetXPos(parent->GetRelXPos() + dx);
    parent->SetYPos(parent->GetRelYPos() + dy);
    parent->Invalidate();
}

void PictureObject::SetInvisible(bool invisible)
{
    ClickableObjectBase::SetInvisible(invisible);
    if (invisible) {
        CancelPressIfMomentary();
    }
}

void PictureObject::SetDisabled(bool disabled)
{
    ClickableObjectBase::SetDisabled(disabled);
    if (disabled) {
        CancelPressIfMomentary();
    }
}

void PictureObject::DoNotification(bool value)
{
    if (value) {
        CancelPressIfMomentary();
    }
}

void PictureObject::CancelPressIfMomentary()
{
    if (m_momentary && CGUIEventHandler::GetInstance().GetPressedObject() == this) {
        CancelPress();
    }
}

void PictureObject::CancelPress()
{
    OnButtonUp(-1, -1);
    // The kit forgets the press quietly: the release has run already.
    CGUIEventHandler& events = CGUIEventHandler::GetInstance();
    const bool ignoring = events.IsIgnoringEvents();
    events.SetIgnoreEvents(true);
    events.ClearPressedObject();
    events.SetIgnoreEvents(ignoring);
}

void ImageObject::SetPageText(uint32_t page, const std::string& text)
{
    if (auto* target = dynamic_cast<PageTextTarget*>(Common().LastItemOfPage(page))) {
        target->SetText(text);
    }
    Invalidate();
}
