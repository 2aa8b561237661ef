/*
 * Builds pictures from bound items and turns finger movement on them into press, release and drag.
 * Each picture has a common member, created through a maker while the base class is constructed,
 * which passes refresh, activation and edit calls back to the picture. The two factories fill that
 * member with image or text items, one image per page where a second image exists. Losing
 * visibility or being disabled goes through the same cancel path, which releases a momentary
 * picture that is still pressed.
 */
#include "objects/pictures/PictureObject.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/core/ControlTagBinding.h"
#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureStyle.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/text/PageTextTarget.h"
#include "objects/text/TextHolder.h"
#include "objects/text/TextStyle.h"
#include "platform/kit/CGUIEventHandler.h"
#include "rendering/FontRegistry.h"
#include "tags/DisplayableValue.h"

#include <typeinfo>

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
    // Runs after the helper, because the helper may switch the page and it is the texts of the
    // page then shown that must be read again.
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

// The base constructor calls the maker before this class's own fields are initialised. The maker
// therefore only passes the pointer on; setting m_member in it would be undone by that field's
// initialiser.
TagRefMemberMaker PictureObject::MemberMaker()
{
    return [this](CGUIObject* owner, TagBinderAbs* binder, DisplayableValue* holder, bool touchable, bool longClick,
                  bool doubleClick) {
        return std::make_unique<PictureObjectMember>(this, owner, binder, holder, touchable, longClick, doubleClick);
    };
}

PictureObject::PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                             DisplayableValue* tagRefHolder)
    : ClickableObjectBase(parent, tagBinder, header, tagRefHolder, MemberMaker())
{
    // The cast holds because MemberMaker creates nothing but PictureObjectMember. The base's
    // accessor is named explicitly since this class's own Common() reads m_member, which is still
    // null here.
    m_member = &static_cast<PictureObjectMember&>(ClickableObjectBase::Common());
}

PictureObject::PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                             bool autoRepeat, bool touchIgnored)
    : ClickableObjectBase(parent, tagBinder, rect, nullptr, autoRepeat, touchIgnored, MemberMaker())
{
    m_member = &static_cast<PictureObjectMember&>(ClickableObjectBase::Common());
}

PictureObject* PictureObject::LoadImages(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                         const ObjectHeader& header, int32_t objectId, const ImageButton& button,
                                         PictureImagesAbs& images, ConfigAbs* configuration)
{
    // The state value becomes the picture's own tag, which its member follows and lets go of.
    const bool followsState = button.secondImage != kNoImage && button.state != nullptr;
    auto* picture = new PictureObject(parent, tagBinder, header,
                                      followsState ? new DisplayableValue(button.state, 0, nullptr, 0, 0) : nullptr);
    PictureObjectMember& common = picture->Common();
    PictureStyle style;
    style.image = images.GetImage(button.firstImage, true);
    style.scaleMode = button.stretch ? 1 : 0;
    style.background = button.background;
    style.backgroundOff = button.background;
    common.AddBoundItem(
        std::make_unique<AnimatedPicture>(&common, common.GetFrameStyle(), style, images, configuration));
    if (button.secondImage != kNoImage) {
        // One image per page: the state value chooses the page.
        common.SetPageSize(1);
        // Only the image differs from the first page; scaling and background carry over in the
        // same style.
        style.image = images.GetImage(button.secondImage, true);
        common.AddBoundItem(
            std::make_unique<AnimatedPicture>(&common, common.GetFrameStyle(), style, images, configuration));
        common.ShowPage(0);
        if (followsState) {
            common.SetHelper(std::make_unique<ControlTagBinding>(common, nullptr));
        }
    }
    // Flag and type are written back as they were, so only the object id changes.
    common.SetHeaderValues(common.GetHeaderFlag(), common.GetTypeId(), objectId);
    return picture;
}

ImageObject* PictureObject::PictureObjectWithText(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                                  const ObjectHeader& header, int32_t objectId, const Caption& caption)
{
    auto* picture = new ImageObject(parent, tagBinder, header);
    PictureObjectMember& common = picture->Common();
    TextStyle style;
    Rnd::FontRequest request;
    request.fontIndex = caption.fontKey;
    request.size = caption.fontSize;
    style.fontId = LookUpRunnerFont(request);
    style.fontSize = caption.fontSize;
    style.textColour = caption.textColour;
    style.backgroundColour = caption.background;
    auto text = std::make_unique<TextHolder>(&common, common.GetFrameStyle(), style, false);
    // The caption goes in before the holder is moved into the member, as the local pointer is
    // empty afterwards.
    text->SetText(caption.text);
    common.AddBoundItem(std::move(text));
    common.SetHeaderValues(common.GetHeaderFlag(), common.GetTypeId(), objectId);
    return picture;
}

PictureObjectToggle::PictureObjectToggle(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                                         std::unique_ptr<ObjectAction> touchAction)
    : PictureObject(parent, tagBinder, rect, false, false)
{
    SetReleaseAction(std::move(touchAction));
}

PictureObject::~PictureObject()
{
    // Parts of derived classes are already destroyed at this point, so the notice may use the
    // object as a picture at most.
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
    // Left and top edges belong to the picture, right and bottom do not: a box from 0 to 10 pixels
    // ends at 655360 in 16.16, so 655359 is inside and 655360 is outside.
    const bool inside = box.x1 <= x && x < box.x2 && box.y1 <= y && y < box.y2 && box.x1 < box.x2 && box.y1 < box.y2;
    // Only crossing the border changes the state; further movement on the same side leaves hold
    // and repeat alone. A momentary picture thus runs its release when the finger slides out and
    // its press again when it slides back.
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
        // A binder that is no such container gives null here and takes the branch that arms the
        // click, as does a container that cannot be dragged.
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
    // The movement is added to the position relative to the parent's own parent, in 16.16: at 20
    // pixels a movement of 3 gives 0x140000 + 0x30000 = 0x170000, or 23 pixels. No limit is
    // applied here.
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
    // The test for the pressed object keeps hiding or disabling an untouched picture from running
    // a release that had no press.
    if (m_momentary && CGUIEventHandler::GetInstance().GetPressedObject() == this) {
        CancelPress();
    }
}

void PictureObject::CancelPress()
{
    OnButtonUp(-1, -1);
    // The kit forgets the press quietly: the release has run already.
    CGUIEventHandler& events = CGUIEventHandler::GetInstance();
    // The earlier setting is remembered and put back, so a caller that already had events ignored
    // still finds them ignored afterwards.
    const bool ignoring = events.IsIgnoringEvents();
    events.SetIgnoreEvents(true);
    events.ClearPressedObject();
    events.SetIgnoreEvents(ignoring);
}

void ImageObject::SetPageText(uint32_t page, const std::string& text)
{
    BoundItem* item = Common().LastItemOfPage(page);
    // Every value shown goes through here: the text holder (final) is told by its type, which
    // costs a fraction of the cross-cast that any other page text target still takes.
    if (item != nullptr && typeid(*item) == typeid(TextHolder)) {
        static_cast<TextHolder*>(item)->SetText(text);
    } else if (auto* target = dynamic_cast<PageTextTarget*>(item)) {
        target->SetText(text);
    }
    Invalidate();
}
