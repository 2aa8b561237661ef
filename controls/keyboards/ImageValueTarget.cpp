#include "controls/keyboards/ImageValueTarget.h"

#include "objects/PictureObject.h"
#include "objects/ScreenObjectCommonTagRef.h"

CGUIObject* ImageValueTarget::GetKitObject() const { return m_child.GetKitObject(); }

UpdateObserver* ImageValueTarget::GetObserver() { return &m_child; }

void ImageValueTarget::UseTagRef(DisplayableValue* value)
{
    auto* common = dynamic_cast<ScreenObjectCommonTagRef*>(&m_child);
    if (common != nullptr && value != nullptr && common->GetTagRef() != value) {
        common->PushTagRef(value);
    }
}

void ImageValueTarget::SetPageText(uint32_t page, const std::string& text)
{
    if (auto* image = dynamic_cast<ImageObject*>(m_child.GetKitObject())) {
        image->SetPageText(page, text);
    }
}
