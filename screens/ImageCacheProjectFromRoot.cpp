/*
 * Binds the running project and the runner to the plain ImageCacheProject that ImageCacheSetup
 * works on. The figures are read once, here; picture sizes and image ids are asked later, through
 * lambdas that open the picture's file or call the runner when prefetching wants them. The lambdas
 * hold references, so root and runner must outlive the returned value and its copies.
 */
#include "screens/ImageCacheProjectFromRoot.h"

#include "gui/RunnerGUIImpl.h"
#include "project/ProjectRoot.h"
#include "rendering/ProjectFileName.h"
#include "utility/ImageHeaderProbe.h"
#include "utility/MemoryProvider.h"

namespace {

class RootPictureFolder final : public KTN::Utility::ProjectImageFolderAbs {
public:
    explicit RootPictureFolder(const ProjectRoot& root) : m_root(root) {}
    std::string GetProjectDirectory() const override { return m_root.GetProjectDirectory(); }
    std::string GetImageFileName(uint32_t imageNumber) const override
    {
        const std::string& name = m_root.GetImageName(imageNumber);
        // A name that would leave the picture folder is treated as a picture of unknown size.
        return Rnd::IsNameBelowFolder(name) ? name : std::string();
    }

private:
    const ProjectRoot& m_root;
};

std::pair<uint32_t, uint32_t> PictureSizeFromHeader(const ProjectRoot& root, uint32_t imageNumber)
{
    const RootPictureFolder folder(root);
    // Checked before the open, as a refused name comes back empty; {0, 0} then counts as 0 bytes
    // in the prefetch.
    if (folder.GetImageFileName(imageNumber).empty()) {
        return {0, 0};
    }
    auto file = KTN::Utility::ImageFileProbe::OpenInBitmapFolder(imageNumber, folder);
    KTN::Utility::ImageHeaderProbe probe(*file);
    return {probe.GetWidth(), probe.GetHeight()};
}

} // namespace

ImageCacheProject ImageCacheProjectFromRoot(ProjectRoot& root, RunnerGUIImpl& runner)
{
    ImageCacheProject project;
    project.memory = &KTN::Utility::SystemMemory();
    project.displayWidth = root.GetDisplayWidth();
    project.displayHeight = root.GetDisplayHeight();
    project.imageCount = root.GetImageCount();
    project.noPrefetch = root.IsNoImagePrefetch() != 0;
    project.pictureSize = [&root](uint32_t n) { return PictureSizeFromHeader(root, n); };
    project.imageId = [&runner](uint32_t n) { return runner.GetImage(static_cast<int32_t>(n), false); };
    // requestImage and freeImage are still empty here; PrefetchImages skips an empty one, so it
    // decodes nothing until they are set.
    return project;
}
