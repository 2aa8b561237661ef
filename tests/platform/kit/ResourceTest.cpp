/*
 * Checks how pictures and fonts get their ids, how pictures are loaded, cached, dropped and
 * decoded in the background, and how mapped files serve as resources. A picture is registered
 * first, which gives an id, then requested by that id, and only then looked up with GetImage. The
 * resource manager, the file handler, the cache and the loader are reached through shared
 * instances, so state would leak from one test to the next. The fixture's World resets most of it
 * before and after each test, and the last test clears the file handler itself.
 */
#include "ImageEncoders.h"
#include "KitTestSupport.h"

#include "platform/kit/KitLog.h"
#include "platform/kit/ResourceBytes.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "platform/kit/image/CGUIImageData.h"
#include "platform/kit/image/CGUIImageLoader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/fixtures/TempDir.h"

namespace {

// The order of the members matters: world is built first, so its reset of the singletons comes
// before the pictures are handed to the file handler. There is no window, as these tests never
// present anything.
class ResourceTest : public ::testing::Test {
protected:
    ResourceTest() : world(nullptr, 64, 64) {
        // The sink keeps a pointer to this fixture and collects each line, so tests can count and
        // read the messages.
        KitLog::SetSink([this](std::string_view line) { logLines.emplace_back(line); });
        // 16 x 16 pictures: 1 KiB decoded each.
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            files.push_back({name, KitTest::EncodePng(KitTest::MakeImage(16, 16, [](int, int) { return 0xFF112233u; }))});
        }
        // Only the eight-byte PNG signature is right and no usable chunk follows, so the file is
        // found but cannot be decoded.
        files.push_back({"broken.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}});
        CGUIResourceFileHandler::GetInstance().SetResourceData(files);
    }
    // Runs before the members are destroyed. The sink must go first, since logLines is destroyed
    // before world, whose clean-up would otherwise still have a sink that writes to it.
    ~ResourceTest() override { KitLog::SetSink(nullptr); }

    CGUIResourceManager& Resources() { return CGUIResourceManager::GetInstance(); }

    KitTest::World world;
    std::vector<CGUIResourceFileHandler::ResourceFile> files;
    std::vector<std::string> logLines;
};

TEST_F(ResourceTest, IdsAreStablePerFileAndAvoidTheFixedOnes) {
    const ImageResource_t a = Resources().RegisterImage("a.png");
    // Given ids start at 100, which keeps them apart from fixed ids such as -61 and -1 below.
    EXPECT_GE(a, 100);
    EXPECT_EQ(Resources().RegisterImage("a.png"), a);
    EXPECT_NE(Resources().RegisterImage("b.png"), a);
    EXPECT_TRUE(Resources().RegisterImageWithId(-61, "c.png"));
    EXPECT_TRUE(Resources().RequestImageResource(-61));
    EXPECT_EQ(world.gfx->GetImgWidth(-61), 16);
    // Id 0 is refused even for a file that exists.
    EXPECT_FALSE(Resources().RegisterImageWithId(0, "c.png"));
    const FontResource_t f = Resources().RegisterFont(KitTest::kSansPath, 14, 0);
    EXPECT_EQ(Resources().RegisterFont(KitTest::kSansPath, 14, 0), f);
    // The style is part of a font's identity: the same file and size with another style gets
    // another id.
    EXPECT_NE(Resources().RegisterFont(KitTest::kSansPath, 14, 4), f);
    EXPECT_TRUE(Resources().RegisterFontWithId(-1, KitTest::kSansPath, 14, 0));
    EXPECT_EQ(Resources().GetFontSize(-1), 14);
}

TEST_F(ResourceTest, APictureThatCannotBeLoadedIsReportedAndStaysEmpty) {
    const ImageResource_t broken = Resources().RegisterImage("broken.png");
    EXPECT_FALSE(Resources().RequestImageResource(broken));
    EXPECT_EQ(world.gfx->GetImgWidth(broken), 0);
    const ImageResource_t missing = Resources().RegisterImage("/nonexistent/folder/x.png");
    EXPECT_FALSE(Resources().RequestImageResource(missing));
    // Each failed request logs one line, in the order of the requests, so the index tells which
    // picture a line is about.
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[0].find("broken.png"), std::string::npos) << logLines[0];
    EXPECT_NE(logLines[1].find("cannot be read"), std::string::npos) << logLines[1];
}

TEST_F(ResourceTest, FreedPicturesStayCachedWhileThereIsRoomAndNotWithoutACache) {
    const ImageResource_t a = Resources().RegisterImage("a.png");
    ASSERT_TRUE(Resources().RequestImageResource(a));
    Resources().FreeImageResource(a);
    EXPECT_EQ(Resources().GetImage(a), nullptr) << "no cache: dropped";

    // Room for exactly two decoded pictures: 16 x 16 x 4 = 1024 bytes each.
    CGUIImageCache& cache = CGUIImageCache::Create(2048);
    const ImageResource_t b = Resources().RegisterImage("b.png");
    const ImageResource_t c = Resources().RegisterImage("c.png");
    // Each picture is requested and freed at once, so neither is referenced and both may be
    // evicted. The order makes a the older one.
    for (ImageResource_t id : {a, b}) {
        ASSERT_TRUE(Resources().RequestImageResource(id));
        Resources().FreeImageResource(id);
    }
    EXPECT_NE(Resources().GetImage(a), nullptr);
    EXPECT_NE(Resources().GetImage(b), nullptr);
    EXPECT_EQ(cache.GetUse(), 2048u);
    // The cache is full at 2048 bytes, so c's 1024 need one picture to go. c is not freed
    // afterwards and so stays referenced.
    ASSERT_TRUE(Resources().RequestImageResource(c));
    EXPECT_EQ(Resources().GetImage(a), nullptr) << "the least recently used went first";
    EXPECT_NE(Resources().GetImage(b), nullptr);
    // c is referenced: the cache cannot shrink below it.
    EXPECT_FALSE(cache.SetSize(512));
    // A refused size leaves the old limit in force, although b was evicted in the attempt.
    EXPECT_EQ(cache.GetSize(), 2048u);
    EXPECT_EQ(Resources().GetImage(b), nullptr) << "what could be freed was freed";
    // 1024 is just what c takes, so this limit can be met with c still referenced.
    EXPECT_TRUE(cache.SetSize(1024));
    EXPECT_EQ(&CGUIImageCache::Create(99), &cache) << "an existing cache stays";
}

TEST_F(ResourceTest, DroppedDataIsReadAgainFromTheFile) {
    TestSupport::TempDir dir;
    const std::string path = (dir / "webcam").string();
    auto write = [&](uint32_t colour) {
        const auto bytes = KitTest::EncodePng(KitTest::MakeImage(4, 4, [colour](int, int) { return colour; }));
        // The temporary stream truncates the file on opening and closes it at the end of the
        // statement, so the whole picture is on disk before anything reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    };
    write(0xFFFF0000u);
    const ImageResource_t id = Resources().RegisterImage(path);
    ASSERT_TRUE(Resources().RequestImageResource(id));
    write(0xFF0000FFu);
    Resources().DropImageData(id);
    // No second request is made: after the drop, looking the picture up is enough to get the new
    // contents.
    ASSERT_NE(Resources().GetImage(id), nullptr);
    EXPECT_EQ(Resources().GetImage(id)->GetPixel(1, 1), 0xFF0000FFu) << "extension-less file read again";
}

TEST_F(ResourceTest, TheBackgroundLoaderDecodesOffTheGuiThread) {
    const ImageResource_t a = Resources().RegisterImage("a.png");
    const ImageResource_t broken = Resources().RegisterImage("broken.png");
    std::vector<std::pair<ImageResource_t, bool>> finished;
    CGUIImageLoader& loader = CGUIImageLoader::GetInstance();
    // The callback refers to a local vector, and the loader outlives the test, so it is removed
    // again at the end.
    loader.SetFinishedCallback([&](ImageResource_t id, bool ok) { finished.emplace_back(id, ok); });
    loader.Queue(a);
    loader.Queue(broken);
    ASSERT_TRUE(loader.WaitUntilDecoded(10000));
    EXPECT_EQ(Resources().GetImage(a), nullptr) << "installed only on the GUI thread";
    // A failed picture counts as delivered too, hence 2; the callback tells the two apart by its
    // flag.
    EXPECT_EQ(loader.DeliverFinished(), 2u);
    EXPECT_NE(Resources().GetImage(a), nullptr);
    EXPECT_EQ(finished, (std::vector<std::pair<ImageResource_t, bool>>{{a, true}, {broken, false}}));
    loader.SetFinishedCallback(nullptr);
}

} // namespace

namespace {

// A mapped resource reads as the file's bytes and wins over the bytes beside it; what cannot be
// mapped gives no data and a reason.
TEST(ResourceBytesTest, AMappedFileServesItsBytesAndWhatCannotBeMappedSaysWhy) {
    TestSupport::TempDir dir;
    const std::string text = "font bytes";
    std::ofstream(dir / "f.ttf", std::ios::binary) << text;
    std::ofstream(dir / "empty.ttf", std::ios::binary).flush();

    std::string reason;
    const auto mapped = ResourceBytes::MapFile((dir / "f.ttf").string(), reason);
    ASSERT_NE(mapped, nullptr) << reason;
    // Mapped bytes have no terminating zero to rely on, so the length comes from size().
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->data()), mapped->size()), text);

    CGUIResourceFileHandler::GetInstance().SetResourceData({{"f.ttf", mapped}, {"p.png", std::vector<uint8_t>{4, 5}}});
    const auto found = CGUIResourceFileHandler::GetInstance().FindBuiltIn("f.ttf");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size(), text.size());
    EXPECT_EQ(CGUIResourceFileHandler::GetInstance().FindBuiltIn("p.png")->size(), 2u);
    // There is no World here to reset the shared handler, so the test empties it itself.
    CGUIResourceFileHandler::GetInstance().Clear();

    for (const std::string name : {"missing.ttf", "empty.ttf", ""}) {
        // Cleared in each round, so that the reason of one failure cannot pass for that of the
        // next.
        reason.clear();
        EXPECT_EQ(ResourceBytes::MapFile((dir / name).string(), reason), nullptr) << name;
        EXPECT_FALSE(reason.empty()) << name;
    }
}

} // namespace
