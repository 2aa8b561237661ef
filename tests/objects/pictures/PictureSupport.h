#pragma once
// What the picture suites share: a table of project images and animations in place of the GUI
// runner's, and an owner object for picture elements.

#include "objects/core/ScreenObjectBases.h"
#include "objects/pictures/PictureImages.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <map>
#include <utility>

namespace PictureTest {

// Project image n is kit image 100 + n unless mapped otherwise; sizes and loads are noted.
class TableImages final : public PictureImagesAbs {
public:
    int32_t GetImage(int32_t projectImage, bool) override
    {
        const auto found = kitIds.find(projectImage);
        return found != kitIds.end() ? found->second : 100 + projectImage;
    }
    std::optional<AnimationFrames> FindAnimation(int32_t kitImage) override
    {
        const auto found = animations.find(kitImage);
        if (found == animations.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    bool RequestImage(int32_t kitImage) override
    {
        ++requests[kitImage];
        return useKit ? PictureImagesAbs::RequestImage(kitImage) : true;
    }
    void FreeImage(int32_t kitImage) override
    {
        ++frees[kitImage];
        if (useKit) {
            PictureImagesAbs::FreeImage(kitImage);
        }
    }
    int32_t ImageWidth(int32_t kitImage) const override
    {
        const auto found = sizes.find(kitImage);
        return found != sizes.end() ? found->second.first : PictureImagesAbs::ImageWidth(kitImage);
    }
    int32_t ImageHeight(int32_t kitImage) const override
    {
        const auto found = sizes.find(kitImage);
        return found != sizes.end() ? found->second.second : PictureImagesAbs::ImageHeight(kitImage);
    }

    std::map<int32_t, int32_t> kitIds;
    std::map<int32_t, AnimationFrames> animations;
    std::map<int32_t, std::pair<int32_t, int32_t>> sizes;
    std::map<int32_t, int> requests;
    std::map<int32_t, int> frees;
    // Load through the kit's resource manager (pixel tests with real files).
    bool useKit = false;
};

} // namespace PictureTest
