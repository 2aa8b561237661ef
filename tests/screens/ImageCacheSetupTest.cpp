// The image policy: the cache size chosen from the free memory in steps of full-screen pictures
// (in 64 bits, so that a large display picks the right step), the refusal when memory is short,
// and the prefetch of the project's pictures, smallest first, within the cache.

#include "platform/kit/image/CGUIImageCache.h"
#include "screens/ImageCacheSetup.h"
#include "tests/fixtures/FakeMemoryProvider.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests the size choice as plain arithmetic, then runs the whole setup against a fake memory
// provider. The fixture stands in for a project: its callbacks hand out picture sizes from one
// vector and record requests and frees in two others. A test sets free memory and pictures first,
// then makes the setup and calls Start. The cache itself is reached through static functions and
// is shared by the process, so the fixture deletes it before and after each test.
constexpr uint64_t kMiB = 0x100000;

struct SizeCase {
    uint64_t available;
    uint64_t screen;
    uint64_t expected;
};

class ImageCacheSetupTest : public testing::Test {
protected:
    ImageCacheSetupTest()
    {
        CGUIImageCache::Delete();
        project.memory = &memory;
        project.displayWidth = 100;
        project.displayHeight = 100; // one screen: 40000 bytes
        // Uses at(), so asking for a picture beyond the list throws instead of reading past its
        // end.
        project.pictureSize = [this](uint32_t n) { return sizes.at(n); };
        // The offset keeps ids apart from indexes: picture 3 has id 103, so mixing up the two
        // shows in the recorded lists.
        project.imageId = [](uint32_t n) { return static_cast<int32_t>(n + 100); };
        project.requestImage = [this](int32_t id) {
            requested.push_back(id);
            return true;
        };
        project.freeImage = [this](int32_t id) { freed.push_back(id); };
    }
    ~ImageCacheSetupTest() override { CGUIImageCache::Delete(); }

    void SetPictures(std::vector<std::pair<uint32_t, uint32_t>> pictureSizes)
    {
        sizes = std::move(pictureSizes);
        project.imageCount = static_cast<uint32_t>(sizes.size());
    }

    TestSupport::MessageRecorder messages;
    ImageCacheProject project;
    TestSupport::FakeMemoryProvider memory;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    std::vector<int32_t> requested;
    std::vector<int32_t> freed;
};

} // namespace

TEST(ImageCacheSizeTest, StepsOfFullScreenPictures)
{
    constexpr uint64_t s = 1000;
    // A 3840 x 2160 display: 200 screens are more than 32 bits can count.
    constexpr uint64_t uhd = 3840ull * 2160 * 4;
    // The rows with + 1 sit just past a step: 2000 bytes still give one screen, 2001 give one and
    // a half. In the last two rows 200 screens are 6,635,520,000 bytes. Cut to 32 bits that would
    // be 2,340,552,704, and 5 GiB would wrongly reach the 80-screen step instead of 40.
    const SizeCase cases[] = {
        {0, s, 0},
        {s, s, s},               // "more than" is strict: the available memory itself
        {s + 1, s, s},
        {2 * s, s, s},
        {2 * s + 1, s, 1500},
        {5 * s + 1, s, 3 * s},
        {10 * s + 1, s, 6 * s},
        {20 * s + 1, s, 10 * s},
        {50 * s + 1, s, 20 * s},
        {100 * s + 1, s, 40 * s},
        {200 * s + 1, s, 80 * s},
        {5 * 1024 * kMiB, uhd, 40 * uhd},
        {7 * 1024 * kMiB, uhd, 80 * uhd},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(ImageCacheSetup::ChooseCacheSize(c.available, c.screen), c.expected)
            << "available " << c.available << ", screen " << c.screen;
    }
}

TEST_F(ImageCacheSetupTest, TooLittleFreeMemoryCreatesNoCacheAndSaysSo)
{
    memory.free = 3 * kMiB;
    ImageCacheSetup setup(project, 4 * kMiB);
    setup.Start();
    EXPECT_FALSE(CGUIImageCache::Exists());
    EXPECT_EQ(setup.GetCacheSize(), 0);
    EXPECT_EQ(setup.GetUsedBytes(), 0);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Cannot initiate image cache: Runtime running low on memory (free RAM) ! "}));
}

TEST_F(ImageCacheSetupTest, FreeMemoryAtTheThresholdGivesAnEmptyCache)
{
    // Exactly the threshold is not yet short: nothing is left above it, so the cache exists with
    // size 0.
    memory.free = 4 * kMiB;
    ImageCacheSetup setup(project, 4 * kMiB);
    setup.Start();
    ASSERT_TRUE(CGUIImageCache::Exists());
    EXPECT_EQ(setup.GetCacheSize(), 0);
    EXPECT_TRUE(setup.InUse());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ImageCacheSetupTest, PicturesThatFitAreAllPrefetchedSmallestFirstAndTheCacheShrinksToThem)
{
    memory.free = 4 * kMiB + 1000 * 40000; // far more than 200 screens
    SetPictures({{20, 10}, {10, 10}, {20, 10}, {0, 0}});
    ImageCacheSetup setup(project, 4 * kMiB);
    setup.Start();
    // 5 bytes a pixel: 1000 + 500 + 1000 + 0.
    EXPECT_EQ(setup.GetCacheSize(), 2500);
    // Index 3 needs 0 bytes and index 1 needs 500; indexes 0 and 2 tie at 1000 and keep their
    // order.
    EXPECT_EQ(requested, (std::vector<int32_t>{103, 101, 100, 102}));
    EXPECT_EQ(freed, requested);
    EXPECT_FALSE(setup.IsPrefetching());
}

TEST_F(ImageCacheSetupTest, WithoutPrefetchTheCacheIsMadeAndNothingIsRequested)
{
    memory.free = 4 * kMiB + 1000 * 40000;
    project.noPrefetch = true;
    SetPictures({{10, 10}});
    ImageCacheSetup setup(project, 4 * kMiB);
    setup.Start();
    // The one picture needs only 500 bytes, but without a prefetch the size stays at the chosen 80
    // screens.
    EXPECT_EQ(setup.GetCacheSize(), 80 * 40000);
    EXPECT_TRUE(requested.empty());
}
