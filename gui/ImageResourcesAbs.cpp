/*
 * Passes image calls straight to the kit's resource manager, with id 0 standing for no picture:
 * requesting it fails and freeing it does nothing.
 */
#include "gui/ImageResourcesAbs.h"

#include "platform/kit/CGUIResourceManager.h"

bool KitImageResources::RequestImage(int32_t kitImage)
{
    return kitImage != 0 && CGUIResourceManager::GetInstance().RequestImageResource(kitImage);
}

void KitImageResources::FreeImage(int32_t kitImage)
{
    if (kitImage != 0) {
        CGUIResourceManager::GetInstance().FreeImageResource(kitImage);
    }
}

int32_t KitImageResources::RequestImageByName(const std::string& path)
{
    return Register(path, 0);
}

int32_t KitImageResources::RequestImageByNameWithOption(const std::string& path)
{
    return Register(path, 1);
}

// Both registrations by name end here and differ only in the option handed on.
int32_t KitImageResources::Register(const std::string& path, int32_t option)
{
    return CGUIResourceManager::GetInstance().RegisterImage(path, option);
}
