/*
 * Builds the placeholder object, which takes the record's rectangle and no focus, and wraps it in
 * a MadeControl whose two pointers refer to that one object, with touches off.
 */
#include "objects/reading/InertScreenObject.h"

#include "objects/reading/SerializedItem.h"

Deserialization::InertScreenObject::InertScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect)
    : ScreenObjectBase(parent, tagBinder)
{
    SetObjectRect(*this, rect);
    SetFocussable(false);
}

MadeControl MakeInertControl(const SerializedItemContext& context)
{
    const RecordRect& r = context.read.header.rect;
    auto* object = new Deserialization::InertScreenObject(context.parent, context.tagBinder,
                                         CGUIRect(r.FixedX1(), r.FixedY1(), r.FixedX2(), r.FixedY2()));
    return {&object->Common(), object, false};
}
