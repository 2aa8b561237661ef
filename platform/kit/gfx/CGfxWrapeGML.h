#pragma once
// The graphics wrapper on the eGML layer: owns the eGML screen (the 32-bit back buffer).

#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <memory>
#include <string>

class CGfxWrapeGML : public CGfxWrap {
public:
    CGfxWrapeGML() = default;
    ~CGfxWrapeGML() override;

    // Builds the back buffer; throws CGUIException for a size that cannot be made.
    virtual void CreateScreen(int32_t width, int32_t height);

    int32_t GetScreenWidth() const override { return m_screen ? m_screen->GetWidth() : 0; }
    int32_t GetScreenHeight() const override { return m_screen ? m_screen->GetHeight() : 0; }
    eGML_Screen* GetScreen() const override { return m_screen.get(); }

    // Registers the image file with the resource manager and loads it; 0 when it cannot be loaded.
    ImageResource_t LoadImg(const std::string& path);

protected:
    // As CreateScreen, over memory of eGML_Screen::PrepareBlack when it is of that size.
    void InstallScreen(int32_t width, int32_t height, PixelMemory prepared);

private:
    std::unique_ptr<eGML_Screen> m_screen;
};
