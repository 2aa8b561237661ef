/*
 * Runs a picture as a pair: the kit object on the screen and its common member, which refers back
 * to it. Tag changes, screen activation and edit values arrive at the member and go on to the
 * picture's virtual hooks, where a derived picture can step in. Drawing goes the other way, from
 * the picture to the member.
 */
#include "objects/PictureObject.h"

#include "objects/ObjectCanvas.h"
#include "objects/PageTextTarget.h"

PictureObjectMember::PictureObjectMember(PictureObject& picture, TagBinderAbs* tagBinder, DisplayableValue* holder,
                             bool touchable, bool longClickMode, bool doubleClickMode)
    : ScreenObjectCommonTagRef(&picture, tagBinder, holder, touchable, longClickMode, doubleClickMode),
      m_picture(picture)
{
}

void PictureObjectMember::Refresh(DataModel::DataAbs* changed)
{
    // The default OnRefresh comes back through RefreshAsTagRef, which names the base class's
    // Refresh and so does not loop into this one.
    m_picture.OnRefresh(changed);
}

void PictureObjectMember::RunHelperIfVisible(intptr_t a, intptr_t b)
{
    // A hidden picture still follows its value, so that it is right when it shows again.
    CallHelper(a, b);
    RefreshPageItems();
}

void PictureObjectMember::OnScreenActivating()
{
    m_picture.OnScreenActivating();
}

void PictureObjectMember::ShowEditValue(DisplayableValue* value)
{
    m_picture.ShowEditValue(value);
}

void PictureObjectMember::EndShowEditValue()
{
    m_picture.EndShowEditValue();
}

bool PictureObjectMember::HasDirectEntry() const
{
    return m_picture.HasDirectEntry();
}

PictureObject::PictureObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                             DisplayableValue* tagRefHolder)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0)),
      m_common(*this, tagBinder, tagRefHolder, header.TouchMode() != 0, header.TouchMode() == 2,
               header.TouchMode() == 3)
{
    // Touch mode 0 takes the picture out of hit testing; 2 selects long click and 3 double click.
    NotHitTestable = header.TouchMode() == 0 ? 1 : 0;
    SetObjectRect(*this, header.Rect());
}

bool PictureObject::DoClick(int32_t, int32_t)
{
    if (NotHitTestable != 0 || !m_common.IsTouchable()) {
        return false;
    }
    // The click counts as handled even when no release action is set.
    if (m_releaseAction) {
        m_releaseAction->Execute(0, 0);
    }
    return true;
}

bool PictureObject::DrawDecorations()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

bool PictureObject::DoDraw()
{
    KitCanvas canvas;
    return m_common.Draw(canvas);
}

void ImageObject::SetPageText(uint32_t page, const std::string& text)
{
    // The cast gives null for a missing item as well as for a non-text one; the text is then
    // dropped.
    if (auto* target = dynamic_cast<PageTextTarget*>(Common().LastItemOfPage(page))) {
        target->SetText(text);
    }
    Invalidate();
}
