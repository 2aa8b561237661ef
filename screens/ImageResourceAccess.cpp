/*
 * Registers picture files with option 1, or with 0 while there is an image policy whose use flag
 * is off.
 */
#include "screens/ImageResourceAccess.h"

#include "screens/ScreenCachePolicy.h"

int32_t ImageResourceAccess::RequestImageByNameWithOption(const std::string& path)
{
    return Register(path, CurrentOption());
}

int32_t ImageResourceAccess::CurrentOption() const
{
    const ImageCacheSetup* images = m_policy.GetImagePolicy();
    return images == nullptr || images->InUse() ? 1 : 0;
}
