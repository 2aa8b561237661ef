#include "platform/kit/gfx/CGfxWrapeGML.h"

#include "platform/kit/CGUIException.h"
#include "platform/kit/CGUIResourceManager.h"

#include <string>
#include <utility>

CGfxWrapeGML::~CGfxWrapeGML() {
    // GUI bitmaps and clip state refer to the screen; drop the screen last.
    SelectGUIBitmap(0);
}

void CGfxWrapeGML::CreateScreen(int32_t width, int32_t height) { InstallScreen(width, height, PixelMemory()); }

void CGfxWrapeGML::InstallScreen(int32_t width, int32_t height, PixelMemory prepared) {
    const uint8_t* preparedPixels = prepared.Data();
    auto screen = std::make_unique<eGML_Screen>(width, height, std::move(prepared));
    // Black already when the screen took the prepared memory (it does when that fits).
    const bool black = preparedPixels != nullptr && screen->GetBuffer() == preparedPixels;
    if (!screen->IsValid() || screen->GetSurface() == nullptr) {
        throw CGUIException("CGfxWrapeGML::CreateScreen: cannot create a screen of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels");
    }
    if (!black) {
        screen->Clear(0xFF000000u);
    }
    m_screen = std::move(screen);
    ApplyClipToTarget();
}

ImageResource_t CGfxWrapeGML::LoadImg(const std::string& path) {
    CGUIResourceManager& resources = CGUIResourceManager::GetInstance();
    const ImageResource_t id = resources.RegisterImage(path);
    if (id == 0 || !resources.RequestImageResource(id)) {
        return 0;
    }
    return id;
}
