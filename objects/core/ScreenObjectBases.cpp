/*
 * Builds the kit objects that carry a common member and passes the kit's draw calls on to that
 * member. A plain object paints its items, state painters and decorations in one DoDraw. A
 * composite paints only its items there and leaves the painters to DoPostDraw. The constructors
 * also turn the touchable setting into the kit's hit-test flag, so the two agree from the start.
 */
#include "objects/core/ScreenObjectBases.h"

#include "objects/style/FrameStyles.h"

// The common member's constructor only stores the owner pointer, so it can be given this before
// the object is complete. The rectangle starts empty and has to be set afterwards.
ScreenObjectBase::ScreenObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0)), m_common(this, tagBinder, false, false, false)
{
    NotHitTestable = m_common.IsTouchable() ? 0 : 1;
}

bool ScreenObjectBase::DrawDecorations()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

bool ScreenObjectBase::DoDraw()
{
    KitCanvas canvas;
    return m_common.Draw(canvas);
}

// The header supplies only the touch mode here, not the position: the rectangle stays empty until
// the derived class sets it, as FrameObject does.
ScreenObjectBaseWithTagRef::ScreenObjectBaseWithTagRef(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                                       const ObjectHeader& header, DisplayableValue* tagRefHolder,
                                                       const TagRefMemberMaker& makeMember)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0))
{
    // A mode of 1 gives a touchable object with neither long click nor double click.
    const bool touchable = header.TouchMode() != 0;
    const bool longClick = header.TouchMode() == 2;
    const bool doubleClick = header.TouchMode() == 3;
    if (makeMember) {
        // The maker must return an object: the getters and both draw methods use m_common without
        // testing it.
        m_common = makeMember(this, tagBinder, tagRefHolder, touchable, longClick, doubleClick);
    } else {
        m_common = std::make_unique<ScreenObjectCommonTagRef>(this, tagBinder, tagRefHolder, touchable, longClick,
                                                              doubleClick);
    }
    NotHitTestable = touchable ? 0 : 1;
}

// Unlike the header variant, this one places the object at once and offers no long-click or
// double-click mode.
ScreenObjectBaseWithTagRef::ScreenObjectBaseWithTagRef(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                                       const CGUIRect& rect, DisplayableValue* tagRefHolder,
                                                       bool touchable, const TagRefMemberMaker& makeMember)
    : CGUIObject(parent, rect)
{
    if (makeMember) {
        m_common = makeMember(this, tagBinder, tagRefHolder, touchable, false, false);
    } else {
        m_common = std::make_unique<ScreenObjectCommonTagRef>(this, tagBinder, tagRefHolder, touchable, false, false);
    }
    NotHitTestable = touchable ? 0 : 1;
}

bool ScreenObjectBaseWithTagRef::DrawDecorations()
{
    KitCanvas canvas;
    return m_common->DrawDecorations(canvas);
}

bool ScreenObjectBaseWithTagRef::DoDraw()
{
    KitCanvas canvas;
    return m_common->Draw(canvas);
}

CompositeScreenObject::CompositeScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                             const CGUIRect& rect, bool touchable, bool longClick, bool doubleClick)
    : CompositeScreenObjectBase(parent, rect), m_common(this, tagBinder, touchable, longClick, doubleClick)
{
    NotHitTestable = touchable ? 0 : 1;
}

CompositeScreenObject::CompositeScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, int32_t x,
                                             int32_t y, int32_t width, int32_t height)
    : CompositeScreenObject(parent, tagBinder, CGUIRect::FromSize(x, y, width, height), false, false, false)
{
}

CompositeScreenObject::CompositeScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder)
    : CompositeScreenObject(parent, tagBinder, CGUIRect(0, 0, 0, 0), false, false, false)
{
}

// For a composite owner Draw leaves out the state painters and decorations; DoPostDraw adds them,
// so nothing is painted twice.
bool CompositeScreenObject::DoDraw()
{
    KitCanvas canvas;
    return m_common.Draw(canvas);
}

bool CompositeScreenObject::DoPostDraw()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

CompositeScreenObjectTagRef::CompositeScreenObjectTagRef(CGUICompositeObject* parent, const CGUIRect& rect,
                                                         TagBinderAbs* tagBinder, DisplayableValue* tagRefHolder,
                                                         bool touchable, bool longClick, bool doubleClick)
    : CompositeScreenObjectBase(parent, rect),
      m_common(this, tagBinder, tagRefHolder, touchable, longClick, doubleClick)
{
    NotHitTestable = touchable ? 0 : 1;
}

bool CompositeScreenObjectTagRef::DoDraw()
{
    KitCanvas canvas;
    return m_common.Draw(canvas);
}

bool CompositeScreenObjectTagRef::DoPostDraw()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

FrameObject::FrameObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                         DisplayableValue* tagRefHolder, const ControlDefaults& style)
    : ScreenObjectBaseWithTagRef(parent, tagBinder, header, tagRefHolder)
{
    // The base constructor left the rectangle empty.
    SetObjectRect(*this, header.Rect());
    // Common() can be used here because the base constructor has already made the member. The
    // member takes ownership of the painter.
    Common().SetFramePainter(FrameStyleFactory::Create(&Common(), style, header.frameStyle, true));
    Common().SetRefreshTextsWithHelper(true);
}
