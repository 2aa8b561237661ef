/*
 * Turns project image numbers into kit image ids, and loads, frees and measures the kit images.
 * The base class goes straight to the kit's shared resources. The runner-backed variant looks the
 * GUI runner up anew on every call that needs it, so it keeps no pointer to it, and falls back to
 * the base when the runner or its resources are not there.
 */
#include "objects/pictures/PictureImages.h"

#include "gui/ImageResourcesAbs.h"
#include "gui/RunnerGUIImpl.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/image/CGUIImageData.h"
#include "project/ProjectRoot.h"

#include <algorithm>

bool PictureImagesAbs::RequestImage(int32_t kitImage)
{
    return KitImageResources().RequestImage(kitImage);
}

void PictureImagesAbs::FreeImage(int32_t kitImage)
{
    KitImageResources().FreeImage(kitImage);
}

int32_t PictureImagesAbs::RequestImageByName(const std::string& path)
{
    return KitImageResources().RequestImageByName(path);
}

int32_t PictureImagesAbs::ImageWidth(int32_t kitImage) const
{
    const CGUIImageData* data = CGUIResourceManager::GetInstance().GetImage(kitImage);
    return data != nullptr ? data->GetWidth() : 0;
}

int32_t PictureImagesAbs::ImageHeight(int32_t kitImage) const
{
    const CGUIImageData* data = CGUIResourceManager::GetInstance().GetImage(kitImage);
    return data != nullptr ? data->GetHeight() : 0;
}

int32_t RunnerPictureImages::GetImage(int32_t projectImage, bool request)
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    // Without a runner the id is 0, the same answer as for an image the project does not have.
    return runner != nullptr ? runner->GetImage(projectImage, request) : 0;
}

namespace {

ImageResourcesAbs* RunnerImageResources()
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr ? runner->GetImageResources() : nullptr;
}

} // namespace

bool RunnerPictureImages::RequestImage(int32_t kitImage)
{
    ImageResourcesAbs* resources = RunnerImageResources();
    // The qualified name calls the base version directly; a plain call would dispatch to this
    // override again and never end.
    return resources != nullptr ? resources->RequestImage(kitImage) : PictureImagesAbs::RequestImage(kitImage);
}

void RunnerPictureImages::FreeImage(int32_t kitImage)
{
    if (ImageResourcesAbs* resources = RunnerImageResources()) {
        resources->FreeImage(kitImage);
    } else {
        PictureImagesAbs::FreeImage(kitImage);
    }
}

int32_t RunnerPictureImages::RequestImageByName(const std::string& path)
{
    ImageResourcesAbs* resources = RunnerImageResources();
    return resources != nullptr ? resources->RequestImageByName(path) : PictureImagesAbs::RequestImageByName(path);
}

std::optional<AnimationFrames> RunnerPictureImages::FindAnimation(int32_t kitImage)
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    const ImageSequenceRecord* record = runner != nullptr ? runner->FindImageEntry(kitImage) : nullptr;
    // A missing runner also leaves the record null, so past this check the runner can be used
    // without another test.
    if (record == nullptr) {
        return std::nullopt;
    }
    AnimationFrames frames;
    // The shorter list decides, which keeps both result vectors equally long: five images with
    // four display times give four frames.
    const std::size_t count = std::min(record->images.size(), record->frames.size());
    for (std::size_t i = 0; i < count; ++i) {
        frames.images.push_back(runner->GetImage(static_cast<int32_t>(record->images[i]), false));
        frames.durationsMs.push_back(record->frames[i]);
    }
    return frames;
}

PictureImagesAbs& DefaultPictureImages()
{
    static RunnerPictureImages images;
    return images;
}
