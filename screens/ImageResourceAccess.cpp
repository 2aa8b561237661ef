#include "screens/ImageResourceAccess.h"

#include "platform/kit/CGUIResourceManager.h"
#include "screens/ScreenCachePolicy.h"

bool ImageResourceAccess::RequestImage(int32_t kitImage)
{
    return kitImage != 0 && CGUIResourceManager::GetInstance().RequestImageResource(kitImage);
}

void ImageResourceAccess::FreeImage(int32_t kitImage)
{
    if (kitImage != 0) {
        CGUIResourceManager::GetInstance().FreeImageResource(kitImage);
    }
}

int32_t ImageResourceAccess::RequestImageByName(const std::string& path)
{
    return CGUIResourceManager::GetInstance().RegisterImage(path, 0);
}

int32_t ImageResourceAccess::RequestImageByNameWithOption(const std::string& path)
{
    return CGUIResourceManager::GetInstance().RegisterImage(path, CurrentOption());
}

int32_t ImageResourceAccess::CurrentOption() const
{
    const ImageCacheSetup* images = m_policy.GetImagePolicy();
    return images == nullptr || images->InUse() ? 1 : 0;
}
