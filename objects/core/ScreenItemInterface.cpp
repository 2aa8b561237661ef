#include "objects/core/ScreenItemInterface.h"

#include "platform/kit/CGUIObject.h"

#include <algorithm>
#include <cstdint>

ScreenItemInterface* AsScreenItem(CGUIObject* kitObject)
{
    auto* item = dynamic_cast<ScreenItemInterface*>(kitObject);
    return item != nullptr && item->GetObjectTag() == ScreenItemInterface::kObjectTag ? item : nullptr;
}

void SetObjectRect(CGUIObject& kitObject, const CGUIRect& rect)
{
    // All four at once: the areas before and after are invalidated once each, not once per field
    // (a screen read from its file sets the rectangle of every object). A file's rectangle can
    // span more than 32 bits of 16.16; its width and height are cut to the largest value.
    kitObject.SetRelRect(rect);
}
