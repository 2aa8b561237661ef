#include "objects/core/ScreenItemInterface.h"

#include "platform/kit/CGUIObject.h"

#include <algorithm>
#include <cstdint>

ScreenItemInterface* AsScreenItem(CGUIObject* kitObject)
{
    auto* item = dynamic_cast<ScreenItemInterface*>(kitObject);
    return item != nullptr && item->GetObjectTag() == ScreenItemInterface::kObjectTag ? item : nullptr;
}

namespace {

// The extent between two 16.16 coordinates; a file's rectangle can span more than 32 bits of it.
int32_t ObjectRectExtent(int32_t from, int32_t to)
{
    const int64_t extent = static_cast<int64_t>(to) - from;
    return static_cast<int32_t>(std::clamp<int64_t>(extent, INT32_MIN, INT32_MAX));
}

} // namespace

void SetObjectRect(CGUIObject& kitObject, const CGUIRect& rect)
{
    kitObject.SetXPos(rect.GetX1());
    kitObject.SetYPos(rect.GetY1());
    kitObject.SetWidth(ObjectRectExtent(rect.GetX1(), rect.GetX2()));
    kitObject.SetHeight(ObjectRectExtent(rect.GetY1(), rect.GetY2()));
}
