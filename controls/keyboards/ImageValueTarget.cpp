#include "controls/keyboards/ImageValueTarget.h"

#include "objects/PictureObject.h"
#include "objects/ScreenObjectCommon.h"

CGUIObject* ImageValueTarget::GetKitObject() const { return m_child.GetKitObject(); }

void ImageValueTarget::SetPageText(uint32_t page, const std::string& text)
{
    if (auto* image = dynamic_cast<ImageObject*>(m_child.GetKitObject())) {
        image->SetPageText(page, text);
    }
}

void ImageValueTarget::OnUpdate(DataModel::DataAbs*)
{
    if (auto* common = dynamic_cast<ScreenObjectCommon*>(&m_child)) {
        common->CallHelper();
    }
}
