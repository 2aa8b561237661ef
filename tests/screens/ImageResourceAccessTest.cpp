// The screen loading's image resources: requests and frees reach the kit's resource manager by
// kit id with their reference counts, picture files registered "with option" stay in the image
// cache only while caching is not suspended (plain registrations never), the image cache's
// prefetch requests through the same resources, and the GUI runtime is offered them while the
// load manager lives.

#include "objects/reading/ObjectReaderTable.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "screens/ScreenLoadManager.h"
#include "tests/screens/ScreensTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ScreensTest;

namespace {

// A 4 x 4 picture file.
std::string AccessPictureFile(const std::filesystem::path& folder, const std::string& name)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    const std::string path = (folder / name).string();
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

// The test project with pictures for the prefetch and a record of the offered image resources.
class AccessTestProject final : public ForwardingTestProject {
public:
    using ForwardingTestProject::ForwardingTestProject;

    ImageCacheProject MakeImageCacheProject() const override
    {
        ImageCacheProject images;
        images.displayWidth = kWidth;
        images.displayHeight = kHeight;
        images.noPrefetch = pictures.empty();
        images.imageCount = static_cast<uint32_t>(pictures.size());
        images.pictureSize = [](uint32_t) { return std::pair<uint32_t, uint32_t>{8, 8}; };
        images.imageId = [this](uint32_t n) { return pictures.at(n); };
        return images;
    }
    void OfferImageResources(ImageResourcesAbs* resources) override { offered.push_back(resources); }

    // Kit ids of the project pictures the prefetch finds; none: no prefetch.
    std::vector<int32_t> pictures;
    std::vector<ImageResourcesAbs*> offered;
};

class ImageResourceAccessTest : public testing::Test {
protected:
    ImageResourceAccessTest() : world(nullptr, kWidth, kHeight), inner(dir.Path()), project(inner), screens(kWidth, kHeight)
    {
        CGUIImageCache::Delete();
        picture = AccessPictureFile(dir.Path(), "pump.png");
    }
    ~ImageResourceAccessTest() override { CGUIImageCache::Delete(); }

    std::unique_ptr<ScreenLoadManager> MakeLoads()
    {
        return std::make_unique<ScreenLoadManager>(project, readers, screens);
    }
    static CGUIResourceManager& Kit() { return CGUIResourceManager::GetInstance(); }
    // Whether the decoded picture stays once its last reference went.
    static bool KeptAfterUse(ScreenLoadManager& loads, int32_t kitImage)
    {
        EXPECT_TRUE(loads.RequestImage(kitImage));
        loads.FreeImage(kitImage);
        const bool kept = Kit().GetImage(kitImage) != nullptr;
        Kit().DropImageData(kitImage);
        return kept;
    }

    TestSupport::TempDir dir;
    KitTest::World world;
    TestProject inner;
    AccessTestProject project;
    ObjectReaderTable readers;
    KitTest::TestRoot screens;
    std::string picture;
};

} // namespace

TEST_F(ImageResourceAccessTest, RequestsAndFreesReachTheKitByIdWithTheirReferences)
{
    auto loads = MakeLoads();
    const int32_t id = loads->RequestImageByNameWithOption(picture);
    ASSERT_NE(id, 0);
    EXPECT_EQ(loads->RequestImageByNameWithOption(picture), id) << "one file, one registration";
    EXPECT_EQ(loads->RequestImageByName(picture), id);
    EXPECT_EQ(Kit().GetImageReferences(id), 0) << "registering loads nothing";

    EXPECT_TRUE(loads->RequestImage(id));
    EXPECT_TRUE(loads->RequestImage(id));
    EXPECT_EQ(Kit().GetImageReferences(id), 2);
    ASSERT_NE(Kit().GetImage(id), nullptr);
    loads->FreeImage(id);
    EXPECT_EQ(Kit().GetImageReferences(id), 1);
    loads->FreeImage(id);
    loads->FreeImage(id);
    EXPECT_EQ(Kit().GetImageReferences(id), 0) << "a free without a reference changes nothing";

    EXPECT_FALSE(loads->RequestImage(0));
    const int32_t missing = loads->RequestImageByName((dir.Path() / "missing.png").string());
    EXPECT_FALSE(loads->RequestImage(missing));
    EXPECT_EQ(Kit().GetImageReferences(missing), 0);
}

TEST_F(ImageResourceAccessTest, FilesRegisteredWithOptionStayCachedOnlyWhileCachingIsNotSuspended)
{
    auto loads = MakeLoads();
    ASSERT_TRUE(CGUIImageCache::Exists());
    const ImageResourceAccess& access = dynamic_cast<ImageResourceAccess&>(loads->GetImageAccess());
    EXPECT_EQ(access.CurrentOption(), 1);
    int32_t id = loads->RequestImageByNameWithOption(picture);
    EXPECT_TRUE(KeptAfterUse(*loads, id));

    loads->SuspendCaching();
    EXPECT_EQ(access.CurrentOption(), 0);
    id = loads->RequestImageByNameWithOption(picture);
    EXPECT_FALSE(KeptAfterUse(*loads, id)) << "registered while caching is suspended";

    loads->ResumeCaching();
    EXPECT_EQ(access.CurrentOption(), 1);
    id = loads->RequestImageByNameWithOption(picture);
    EXPECT_TRUE(KeptAfterUse(*loads, id));

    // A file whose content changes never stays.
    id = loads->RequestImageByName(picture);
    EXPECT_FALSE(KeptAfterUse(*loads, id));
}

TEST_F(ImageResourceAccessTest, ThePrefetchRequestsThroughTheAccessOfferedToTheRuntimeWhileTheManagerLives)
{
    const int32_t first = Kit().RegisterImage(picture);
    const int32_t second = Kit().RegisterImage(AccessPictureFile(dir.Path(), "valve.png"));
    project.pictures = {first, second};

    auto loads = MakeLoads();
    ASSERT_EQ(project.offered.size(), 1u);
    EXPECT_EQ(project.offered[0], &loads->GetImageAccess());
    // Decoded into the cache and let go again.
    EXPECT_NE(Kit().GetImage(first), nullptr);
    EXPECT_NE(Kit().GetImage(second), nullptr);
    EXPECT_EQ(Kit().GetImageReferences(first), 0);
    EXPECT_EQ(Kit().GetImageReferences(second), 0);

    loads.reset();
    EXPECT_EQ(project.offered, (std::vector<ImageResourcesAbs*>{project.offered[0], nullptr}));
}
