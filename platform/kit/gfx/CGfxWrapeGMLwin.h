#pragma once
// The graphics wrapper with a window as its output: finished areas of the back buffer are
// presented on the window given at construction (none: nothing is shown, as in tests that only
// read the back buffer).

#include "platform/kit/gfx/CGfxWrapeGML.h"
#include "platform/kit/gfx/KitDeviceContext.h"

#include <memory>

class KitWindow;

class CGfxWrapeGMLwin : public CGfxWrapeGML {
public:
    explicit CGfxWrapeGMLwin(KitWindow* window);
    ~CGfxWrapeGMLwin() override;

    void CreateScreen(int32_t width, int32_t height) override;
    KitWindow* GetWindow() const { return m_window; }
    // The back buffer's device context for native text drawing (null before CreateScreen).
    KitDeviceContext* GetWrapperContext() const { return m_context.get(); }

protected:
    void PresentRects(const std::vector<CGUIRect>& rects) override;

private:
    KitWindow* m_window;
    std::unique_ptr<KitDeviceContext> m_context;
};
