// Project pictures by image index, image sequences, and the built-in control pictures and font.

#include "rendering/DefaultResources.h"
#include "rendering/ProjectImageList.h"
#include "tests/rendering/RenderingFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Gives the project ten pictures, pic0.png to pic9.png, and stands in for the kit through two
// callbacks that record each registration and each request.
class ProjectImageListTest : public testing::Test {
protected:
    ProjectImageListTest()
    {
        project.root->SetImageCount(10);
        for (uint32_t i = 0; i < 10; ++i) {
            project.root->GetImageNameTable().Insert(i, "pic" + std::to_string(i) + ".png");
        }
    }

    // Builds the list under test. Sequences are expanded when the list is built, so names and
    // sequences have to be set before this call. The callbacks hold the fixture's address, so the
    // list must not outlive it.
    Rnd::ProjectImageList MakeList()
    {
        return Rnd::ProjectImageList(
            *project.root,
            [this](const std::string& path) {
                registered.push_back(path);
                // A path without an entry answers 0, which the list takes as a failed load.
                // Testing with count first keeps the lookup from adding an entry.
                return kitIds.count(path) != 0 ? kitIds[path] : 0;
            },
            [this](int32_t id) { requested.push_back(id); });
    }

    std::string Bmp(const std::string& name) const { return project.root->GetProjectDirectory() + "appl/bmp/" + name; }

    RenderingTest::ProjectWorld project;
    std::map<std::string, int32_t> kitIds;
    std::vector<std::string> registered;
    std::vector<int32_t> requested;
};

TEST_F(ProjectImageListTest, PictureIsRegisteredOnceAndRequestedOnDemand)
{
    kitIds[Bmp("pic5.png")] = 105;
    auto list = MakeList();
    EXPECT_EQ(list.GetImage(5, false), 105);
    // The second argument asks for the picture's data as well. The kit id is known by now, so this
    // call adds a request but no second registration.
    EXPECT_EQ(list.GetImage(5, true), 105);
    EXPECT_EQ(registered, std::vector<std::string>{Bmp("pic5.png")});
    EXPECT_EQ(requested, std::vector<int32_t>{105});
    EXPECT_EQ(list.FindImageIndex(105), 5);
    EXPECT_EQ(list.FindImageIndex(999), -1);
    // 0 means that no picture was loaded, so it must not match any entry.
    EXPECT_EQ(list.FindImageIndex(0), -1);
}

TEST_F(ProjectImageListTest, IndicesOutsideTheListAndFailedLoads)
{
    auto list = MakeList();
    // Ten pictures have indices 0 to 9, so 10 is the first one outside. Neither it nor a negative
    // index reaches the kit.
    EXPECT_EQ(list.GetImage(10, true), 0);
    EXPECT_EQ(list.GetImage(-1, true), 0);
    EXPECT_TRUE(registered.empty());
    // A picture the kit could not load is tried again at the next call.
    EXPECT_EQ(list.GetImage(3, true), 0);
    EXPECT_EQ(list.GetImage(3, true), 0);
    EXPECT_EQ(registered.size(), 2u);
    EXPECT_TRUE(requested.empty());
}

TEST_F(ProjectImageListTest, PictureNameLeavingTheFolderIsNotOpened)
{
    project.root->GetImageNameTable().SetText(2, "../../secret.png");
    auto list = MakeList();
    EXPECT_EQ(list.GetImage(2, true), 0);
    // The name is refused before the kit is asked, so not even an attempt is recorded.
    EXPECT_TRUE(registered.empty());
}

TEST_F(ProjectImageListTest, SequenceFramesGetIndicesAfterTheProjectImages)
{
    project.root->GetImageNameTable().SetText(4, "P");
    // Three entries in the second list make three frames. The first keeps index 4 and the other
    // two are appended as 10 and 11, so the list grows from 10 to 12. The name "P" serves as both
    // folder and file prefix, as in P/P_1.png.
    project.root->GetImageSequences().push_back(ImageSequenceRecord{{4}, {100, 200, 300}});
    kitIds[Bmp("P/P_0.png")] = 140;
    auto list = MakeList();
    ASSERT_EQ(list.Size(), 12u);
    const ImageSequenceRecord& record = project.root->GetImageSequences().front();
    EXPECT_EQ(record.images, (std::vector<uint32_t>{4, 10, 11}));
    EXPECT_EQ(project.root->GetImageName(4), "P/P_0.png");
    EXPECT_EQ(project.root->GetImageName(10), "P/P_1.png");
    EXPECT_EQ(project.root->GetImageName(11), "P/P_2.png");
    list.GetImage(11, false);
    EXPECT_EQ(registered.back(), Bmp("P/P_2.png"));

    // The lookup goes by kit id, and the list learns that id only when GetImage registers the
    // picture.
    EXPECT_EQ(list.FindImageEntry(140), nullptr) << "nothing registered the base frame yet";
    EXPECT_EQ(list.GetImage(4, false), 140);
    EXPECT_EQ(list.FindImageEntry(140), &record);
}

TEST_F(ProjectImageListTest, SequenceWithoutFramesAddsNothing)
{
    // An empty second list means no frames, so the picture keeps its own name and the list its
    // size.
    project.root->GetImageSequences().push_back(ImageSequenceRecord{{4}, {}});
    auto list = MakeList();
    EXPECT_EQ(list.Size(), 10u);
    EXPECT_EQ(project.root->GetImageName(4), "pic4.png");
}

TEST(DefaultResourcesTest, BuiltInPicturesAndFontAreRegisteredWhileTheyLive)
{
    RenderingTest::ResetKit();
    auto& resources = CGUIResourceManager::GetInstance();
    {
        Rnd::DefaultResources defaults;
        EXPECT_EQ(resources.GetFontSize(Rnd::DefaultResources::kFontId), 14);
        ASSERT_NE(resources.GetFont(Rnd::DefaultResources::kFontId), nullptr) << "the built-in font has data";
        for (const auto& picture : Rnd::DefaultResources::kPictures) {
            SCOPED_TRACE(picture.name);
            const CGUIImageData* image = resources.GetImage(picture.kitId);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(resources.GetImageReferences(picture.kitId), 1);
        }
        // Small pictures: at most a 32 x 32 picture's pixels and its header each.
        for (const auto& file : Rnd::DefaultResources::BuildFiles()) {
            if (file.name != Rnd::DefaultResources::kFontName) {
                // 32 * 32 pixels of 4 bytes are 4096, and with 138 bytes for the header the limit
                // is 4234. The font is left out, since it is no picture.
                EXPECT_LE(file.data.size(), 32u * 32u * 4u + 138u) << file.name;
            }
        }
    }
    for (const auto& picture : Rnd::DefaultResources::kPictures) {
        EXPECT_EQ(resources.GetImageReferences(picture.kitId), 0) << picture.name;
    }
    RenderingTest::ResetKit();
}

} // namespace
