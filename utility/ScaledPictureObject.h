#pragma once
// A kit object that shows one image in its rectangle for printouts: the rectangle is painted
// opaque white and the image drawn on it as large as fits, its aspect ratio kept, centred. It
// takes no input and binds nothing. GUI thread only; the page composite owns it.

#include "utility/DrawRendererAbs.h"
#include "platform/kit/CGUICompositeObject.h"

#include <cstdint>

class ScaledPictureObject final : public CGUIObject {
public:
    // The word every object of the runtime on the kit carries.
    static constexpr uint32_t ObjectTag = 0xEA12EA45;

    // Added to the parent at once; image 0 shows the white rectangle alone.
    ScaledPictureObject(CGUICompositeObject* parent, const CGUIRect& rect, ImageResource_t image);

    // The screen-item queries: no flag, type 0, and -1.
    bool GetFlag() const { return false; }
    uint32_t GetObjectTypeId() const { return 0; }
    int32_t GetThirdQuery() const { return -1; }
    uint32_t GetObjectTag() const { return m_tag; }

    // All in 16.16 integer arithmetic with 64-bit intermediates; always true.
    bool DoDraw() override;

    // Where the image goes in a rectangle (absolute 16.16) for an image of whole pixels.
    static CGUIRect FitImage(const CGUIRect& rect, int32_t imageWidth, int32_t imageHeight);

private:
    uint32_t m_tag = ObjectTag;
    DrawRendererAbs* m_renderer;
    ImageResource_t m_image;
};
