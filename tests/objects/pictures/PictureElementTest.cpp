// Picture elements: where an image is placed in its area, zoom and pan over the view of an
// animated picture with its zoom steps on the kit timer, the frames of an image player on the
// fake tick with loop counts and run tags, and the check of an image file before it is shown.

#include "tests/objects/pictures/PictureSupport.h"

#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/ImagePlayer.h"
#include "objects/pictures/PictureFileCheck.h"
#include "platform/kit/CGUITimer.h"
#include "platform/os/DeviceConfig.h"
#include "platform/os/Tick.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace ObjectsTest;
using PictureTest::TableImages;

// The factor 1.0 in 16.16 fixed point, the form in which zoom factors are passed and reported.
constexpr int32_t kElementOne = 0x10000;

class PictureElementTest : public ::testing::Test {
protected:
    // The fake tick is set before a test creates a player or starts a zoom, so timers begin from
    // 1000 and move on only through Tick().
    PictureElementTest() : root(nullptr, CGUIRect(0, 0, 800 * kPx, 600 * kPx))
    {
        Os::SetFakeTick(1000);
        owner = new ScreenObjectBase(&root, &binder);
        SetObjectRect(*owner, CGUIRect::FromSize(0, 0, 100 * kPx, 50 * kPx));
    }
    ~PictureElementTest() override { Os::SetFakeTick(std::nullopt); }

    // Moves the clock by the whole span and then processes the timers once. A test that counts
    // timer steps therefore ticks one period at a time.
    void Tick(uint32_t ms)
    {
        Os::AdvanceFakeTick(ms);
        CGUITimer::GetInstance().Process();
    }

    // An animated picture of a 200 x 100 image fitted into the owner's 100 x 50 area, drawn once.
    std::unique_ptr<AnimatedPicture> FittedPicture()
    {
        // The size has to be in the table before the picture asks for image 103. Drawing 200 x 100
        // into 100 x 50 then gives a target that fills the area and a zoom factor of 2.0, which
        // the zoom and pan tests start from.
        images.sizes[103] = {200, 100};
        PictureStyle style;
        style.image = 103;
        style.scaleMode = 2;
        auto picture = std::make_unique<AnimatedPicture>(&owner->Common(), nullptr, style, images, nullptr);
        picture->Draw(canvas);
        return picture;
    }

    // The animation a style names must be in the image table before this is called, because the
    // player looks it up during creation or the first draw. Frame times in the tests count from
    // the return of this function, as the fake tick stands still meanwhile.
    std::unique_ptr<ImagePlayer> Player(PictureStyle style)
    {
        auto player = std::make_unique<ImagePlayer>(&owner->Common(), nullptr, style, images, nullptr);
        player->Draw(canvas);
        return player;
    }

    // Declared first, so it is destroyed last and the tick override outlives the other members.
    Os::TickOverrideScope tick;
    TagTable tags;
    DirectBinder binder;
    RecordingServices services;
    RecordingCanvas canvas;
    TableImages images;
    CGUICompositeObject root;
    ScreenObjectBase* owner;
};

TEST(PicturePlacementTest, ImagePlacesByScaleModeAlignmentAndMargins)
{
    struct Case {
        const char* what;
        PictureStyle style;
        CGUIRect owner;
        int32_t width, height;
        CGUIRect expected;
    };
    // Scale mode 0 keeps the natural size. The default alignment centres it: 20 x 10 in 100 x 100
    // leaves (100 - 20) / 2 = 40 at the left and (100 - 10) / 2 = 45 at the top.
    PictureStyle natural;
    natural.scaleMode = 0;
    PictureStyle topLeft = natural;
    topLeft.alignment = 0;
    PictureStyle bottomRight = natural;
    // The alignment holds two fields of two bits, one for each direction. 0 places the image at
    // the left or top and 2 at the right or bottom, so 2 in both gives 10.
    bottomRight.alignment = 2 | (2 << 2);
    PictureStyle percentTop;
    // With the percent flag the margin is a share of the owner's height: 10 % of 200 is 20 pixels.
    // The style keeps its default scale mode, which stretches the image over what is left.
    percentTop.marginTop = 10;
    percentTop.styleFlags = PictureStyle::kTopPercent;
    PictureStyle fitted;
    fitted.scaleMode = 2;
    const CGUIRect square = CGUIRect::FromPixels(0, 0, 100, 100);
    const Case cases[] = {
        {"natural size centred", natural, square, 20, 10, CGUIRect::FromPixels(40, 45, 60, 55)},
        {"top left", topLeft, square, 20, 10, CGUIRect::FromPixels(0, 0, 20, 10)},
        {"bottom right", bottomRight, square, 20, 10, CGUIRect::FromPixels(80, 90, 100, 100)},
        {"10% top margin of 200 is 20 pixels", percentTop, CGUIRect::FromPixels(0, 0, 100, 200), 20, 10,
         CGUIRect::FromPixels(0, 20, 100, 200)},
        {"fitted keeps the aspect ratio", fitted, CGUIRect::FromPixels(0, 0, 300, 300), 100, 50,
         CGUIRect::FromPixels(0, 75, 300, 225)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument is true for the natural size cases alone. In the fitted case 100 x 50
        // grows three times to 300 x 150, and the spare height is split into 75 above and 75
        // below.
        EXPECT_EQ(PlaceImage(c.style, c.owner, c.owner, c.width, c.height, c.style.scaleMode == 0), c.expected);
    }
    // FitRect takes the image size in kit units, whereas PlaceImage above is given it in pixels.
    EXPECT_EQ(FitRect(CGUIRect::FromPixels(0, 0, 300, 300), 100 * kPx, 50 * kPx), CGUIRect::FromPixels(0, 75, 300, 225));
}

TEST_F(PictureElementTest, ZoomKeepsThePointUnderTheFingerAndStopsAtItsLimits)
{
    auto picture = FittedPicture();
    ASSERT_EQ(picture->LastTarget(), CGUIRect::FromPixels(0, 0, 100, 50));
    EXPECT_EQ(picture->ZoomFactor(), 2 * kElementOne) << "the image is shown at half its size";

    // The factor is the width of the view divided by the width on the screen, so a smaller factor
    // is a closer view. The finger at (50, 25) lies over image point (100, 50). Halving 2.0 to 1.0
    // leaves a view of 100 x 50 around that point, from (50, 25) to (150, 75).
    ASSERT_TRUE(picture->ZoomAt(50 * kPx, 25 * kPx, kElementOne / 2));
    EXPECT_EQ(picture->View(), CGUIRect(50 * kPx, 25 * kPx, 150 * kPx, 75 * kPx)) << "half the view, same centre";
    EXPECT_EQ(picture->ZoomFactor(), kElementOne);
    EXPECT_TRUE(picture->IsZoomed());

    // From 1.0 the two steps give 0.5 and 0.25. The limit is tested before a step and not on its
    // result, so the third step may still go below 0.2 to 0.125, and the fourth is refused.
    EXPECT_TRUE(picture->ZoomAt(0, 0, kElementOne / 2));
    EXPECT_TRUE(picture->ZoomAt(0, 0, kElementOne / 2));
    EXPECT_FALSE(picture->CannotZoomIn()) << "0.25 is still above 0.2";
    EXPECT_TRUE(picture->ZoomAt(0, 0, kElementOne / 2));
    EXPECT_TRUE(picture->CannotZoomIn()) << "0.125: at 0.2 or less zooming in ends";
    EXPECT_FALSE(picture->ZoomAt(0, 0, kElementOne / 2));

    // 0.125 * 64 would be 8.0, but the view is cut to the whole image. The call still succeeds
    // because the view changed. The next one finds nothing left to change and returns false.
    EXPECT_TRUE(picture->ZoomAt(0, 0, 64 * kElementOne));
    EXPECT_EQ(picture->View().GetWidth(), 200 * kPx) << "never more than the whole image";
    EXPECT_EQ(picture->View().GetHeight(), 100 * kPx);
    EXPECT_TRUE(picture->CannotZoomOut());
    EXPECT_FALSE(picture->ZoomAt(0, 0, 2 * kElementOne));
}

TEST_F(PictureElementTest, PanMovesTheViewInsideTheImageOnly)
{
    auto picture = FittedPicture();
    // Zooming at the corner keeps the corner in place, so the view is the top left 100 x 50 of the
    // 200 x 100 image. A pan to the left or up then has nowhere to go and returns false.
    ASSERT_TRUE(picture->ZoomAt(0, 0, kElementOne / 2));
    const CGUIRect start = picture->View();
    ASSERT_EQ(start.x1, 0);
    EXPECT_FALSE(picture->PanBy(PictureElement::kPanLeft | PictureElement::kPanUp, 3, 2)) << "already at the top left";
    ASSERT_TRUE(picture->PanBy(PictureElement::kPanRight | PictureElement::kPanDown, 3, 2));
    EXPECT_EQ(picture->View(), start.Moved(3 * kPx, 2 * kPx)) << "steps times the zoom factor 1.0";
    // 500 steps are far more than the room left. The view stops with its right edge at the end of
    // the image, and the result is true because it moved part of the way.
    ASSERT_TRUE(picture->PanBy(PictureElement::kPanRight, 500, 0));
    EXPECT_EQ(picture->View().x2, 200 * kPx);
}

TEST_F(PictureElementTest, ZoomInGestureRunsFourStepsOnTheKitTimer)
{
    auto picture = FittedPicture();
    picture->StartZoomIn(50 * kPx, 25 * kPx);
    int32_t expected = 2 * kElementOne;
    for (int step = 0; step < 4; ++step) {
        Tick(AnimatedPicture::kZoomPeriodMs);
        // Repeats the element's fixed point step. The product needs 64 bits: 2.0 times 1.0 is
        // already 2 to the power of 33. The shift drops the fraction, so a few units of difference
        // are allowed in the comparison.
        expected = static_cast<int32_t>((int64_t{expected} * AnimatedPicture::kZoomInStep) >> 16);
    }
    EXPECT_NEAR(picture->ZoomFactor(), expected, 4);
    EXPECT_TRUE(picture->IsAnimationTimerRunning());
    Tick(AnimatedPicture::kZoomPeriodMs);
    EXPECT_FALSE(picture->IsAnimationTimerRunning()) << "the fifth tick ends the gesture";
    EXPECT_NEAR(picture->ZoomFactor(), expected, 4);

    picture->StartZoomOut(50 * kPx, 25 * kPx);
    // The number of steps back to the fitted view is not fixed here. The limit of 20 ends the loop
    // if the timer should fail to stop, and the check after it then reports this.
    for (int step = 0; step < 20 && picture->IsAnimationTimerRunning(); ++step) {
        Tick(AnimatedPicture::kZoomPeriodMs);
    }
    EXPECT_FALSE(picture->IsAnimationTimerRunning());
    EXPECT_EQ(picture->View(), CGUIRect(0, 0, 200 * kPx, 100 * kPx)) << "back at the fitted view";
    EXPECT_FALSE(picture->IsZoomed());
}

TEST_F(PictureElementTest, PlayerShowsEachFrameForItsTimeAtLeastFiftyMilliseconds)
{
    // Frame times of 20, 100 and 0 ms are played as 50, 100 and 50, because a time below 50 is
    // raised to 50.
    images.animations[105] = {{201, 202, 203}, {20, 100, 0}};
    PictureStyle style;
    style.image = 105;
    auto player = Player(style);
    ASSERT_TRUE(player->ImagesLoaded());
    EXPECT_EQ(images.requests[201] + images.requests[202] + images.requests[203], 3);

    // Waits add up: 49 + 1 reaches the 50 ms of frame 0, 99 + 1 the 100 ms of frame 1, and 49 + 1
    // the 50 ms of frame 2, after which frame 0 follows again. Each change is checked one
    // millisecond before it is due and when it is due.
    const struct {
        uint32_t wait;
        uint16_t frame;
    } steps[] = {{49, 0}, {1, 1}, {99, 1}, {1, 2}, {49, 2}, {1, 0}};
    for (const auto& step : steps) {
        Tick(step.wait);
        EXPECT_EQ(player->CurrentFrame(), step.frame) << "after " << step.wait << " ms more";
    }

    player->ReleaseImages();
    EXPECT_FALSE(player->IsAnimationTimerRunning());
    EXPECT_EQ(images.frees[201] + images.frees[202] + images.frees[203], 3);
}

TEST_F(PictureElementTest, PlayerWithALoopCountStopsOnTheFirstFrame)
{
    images.animations[105] = {{201, 202, 203}, {100, 100, 100}};
    PictureStyle style;
    style.image = 105;
    // Two rounds of three frames take six ticks. The sixth returns to frame 0 and ends the run, so
    // the last two ticks change nothing.
    style.loopCount = 2;
    auto player = Player(style);
    std::vector<uint16_t> shown{player->CurrentFrame()};
    for (int i = 0; i < 8; ++i) {
        Tick(100);
        shown.push_back(player->CurrentFrame());
    }
    EXPECT_EQ(shown, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 0, 0, 0}));
    EXPECT_FALSE(player->IsAnimationTimerRunning());
}

TEST_F(PictureElementTest, RunTagStartsAndStopsThePlayer)
{
    TagValue* run = tags.Make(7, 0);
    images.animations[105] = {{201, 202}, {100, 100}};
    PictureStyle style;
    style.image = 105;
    style.runTag = 7;
    style.pictureFlags = PictureStyle::kRunWhileTrue;
    auto player = Player(style);
    EXPECT_FALSE(player->IsAnimationTimerRunning()) << "the tag is 0";

    run->SetFromInt32(1);
    // The tag change reaches the player through the queued GUI calls. Without running them first,
    // the tick would find the player still stopped.
    RunGuiCalls();
    Tick(100);
    EXPECT_EQ(player->CurrentFrame(), 1);

    run->SetFromInt32(0);
    RunGuiCalls();
    EXPECT_EQ(player->CurrentFrame(), 0) << "a stop without keeping the frame goes back to the first";
    EXPECT_FALSE(player->IsAnimationTimerRunning());
    // Three frame times pass, so a timer left running would have moved the player off frame 0.
    Tick(300);
    EXPECT_EQ(player->CurrentFrame(), 0);

    player.reset();
    EXPECT_EQ(binder.bound, binder.unbound) << "the run tag is let go with the player";
}

TEST_F(PictureElementTest, UnknownAnimationIsReportedAndDrawsNothing)
{
    // The recorder has to exist before the player is made, since the message is issued while
    // Player() creates and draws it.
    TestSupport::MessageRecorder messages;
    PictureStyle style;
    style.image = 105;
    auto player = Player(style);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].id, 29u);
    EXPECT_NE(messages.Messages()[0].text.find("Animation not found. ID:"), std::string::npos);
    EXPECT_EQ(player->FrameCount(), 0u);
    EXPECT_FALSE(player->Draw(canvas));
}

// Free memory and cache limit as a test sets them; notes flushes and new limits.
class TableMemory final : public PictureMemoryAbs {
public:
    uint64_t AvailableMemory() const override { return available; }
    uint64_t ImageCacheLimit() const override { return limit; }
    // Counts the flush but frees nothing: the available memory stays as the test set it. This is
    // how a case can be short of memory after the flush as well.
    void FlushCaches() override { ++flushes; }
    void SetImageCacheLimit(uint64_t bytes) override { limit = bytes; }

    uint64_t available = 1ull << 30;
    uint64_t limit = 8ull << 20;
    int flushes = 0;
};

std::vector<uint8_t> PngHead(uint32_t width, uint32_t height)
{
    // The PNG signature, then the header chunk with its length of 13 and its name. The file ends
    // after this chunk: the check reads the size from the header and does not decode, so no pixel
    // data is needed.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height}) {
        // PNG numbers have their highest byte first: 2000 becomes 00 00 07 D0.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    // The rest of the header chunk: 8 bits a channel, colour type 6 (RGB with alpha), three zero
    // method bytes, and four bytes in the place of the checksum. The checksum is left at zero and
    // is not a computed one.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

std::vector<uint8_t> BmpHead(int32_t width, int32_t height, uint16_t bits)
{
    // The 14 byte file header, the 40 byte info header and 4 bytes of pixel data.
    std::vector<uint8_t> bytes(58, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[14] = 40;
    for (int i = 0; i < 4; ++i) {
        // BMP numbers have their lowest byte first. The casts to unsigned come before the shift so
        // that a negative height, which marks a top-down BMP, keeps its bit pattern.
        bytes[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
        bytes[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    }
    bytes[26] = 1;
    // The low byte of the depth is enough for the 8 and 24 used here; the high byte stays zero.
    bytes[28] = static_cast<uint8_t>(bits);
    return bytes;
}

TEST(PictureFileCheckTest, FilesAreJudgedByKindDepthSizeAndMemoryBeforeDecoding)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t available;
        PictureFileVerdict verdict;
        int flushes;
    };
    // At five bytes a pixel, 2000 x 1000 needs 10,000,000 bytes. That is more than the cache limit
    // of 8 MiB (8,388,608), so the caches are flushed once. With 1 GiB available it then fits;
    // with 4 MiB it does not. The 16000 x 16000 case is given nearly unlimited memory so that the
    // pixel limit decides, and no flush happens.
    const Case cases[] = {
        {"PNG within memory", PngHead(100, 100), 1ull << 30, PictureFileVerdict::Accepted, 0},
        {"24-bit BMP", BmpHead(100, 100, 24), 1ull << 30, PictureFileVerdict::Accepted, 0},
        {"8-bit BMP", BmpHead(100, 100, 8), 1ull << 30, PictureFileVerdict::Unsupported, 0},
        {"a text file is no picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 1ull << 30,
         PictureFileVerdict::Unsupported, 0},
        {"empty file", {}, 1ull << 30, PictureFileVerdict::Unsupported, 0},
        // 65536 x 65536 x 5 wraps to 0 in 32 bits: it must not pass as a picture that needs nothing.
        {"size that wraps in 32 bits", PngHead(65536, 65536), 1ull << 30, PictureFileVerdict::TooLarge, 0},
        {"beyond the kit's pixel limit", PngHead(16000, 16000), ~0ull >> 1, PictureFileVerdict::TooLarge, 0},
        {"larger than the cache: flushed, then fits", PngHead(2000, 1000), 1ull << 30, PictureFileVerdict::Accepted, 1},
        {"no memory even after the flush", PngHead(2000, 1000), 4ull << 20, PictureFileVerdict::TooLarge, 1},
    };
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.Path() / "picture";
        ProjectWriter::WriteFileBytes(path, c.bytes);
        TableMemory memory;
        memory.available = c.available;
        EXPECT_EQ(CheckPictureFile(path.string(), 3u << 20, memory), c.verdict);
        EXPECT_EQ(memory.flushes, c.flushes);
    }
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
}

TEST_F(PictureElementTest, RefusedFileShowsTheBuiltInPictureOnce)
{
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    TestSupport::TempDir dir;
    const auto path = dir.Path() / "notes.txt";
    ProjectWriter::WriteFileBytes(path, {'n', 'o', 't', 'e', 's', ' ', 'a', 'n', 'd', ' ', 'm', 'o', 'r', 'e'});
    PictureStyle style;
    style.image = 103;
    AnimatedPicture picture(&owner->Common(), nullptr, style, images, nullptr);
    TableMemory memory;
    // Without SetCheckFile the file is not judged, so even a text file passes and the style keeps
    // image 103. Once the check is on, the same file is refused and the style's image is replaced
    // by the built-in one.
    EXPECT_TRUE(picture.CheckImageFile(memory, path.string())) << "no check asked for";
    picture.SetCheckFile(true);
    EXPECT_FALSE(picture.CheckImageFile(memory, path.string()));
    EXPECT_EQ(picture.Style().image, AnimatedPicture::kUnsupportedImage);
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
}

} // namespace

namespace {

TEST_F(PictureElementTest, BlinkingPictureShowsItsOffImageAndBackgroundInTheOffPhase)
{
    PictureStyle style;
    style.image = 103;
    style.image2 = 104;
    style.styleFlags = PictureStyle::kImageBlinks | PictureStyle::kBackgroundBlinks;
    style.background = 0xFF112233;
    style.backgroundOff = 0xFF445566;
    AnimatedPicture picture(&owner->Common(), nullptr, style, images, nullptr);
    // Showing the page enters the owner into the blink group. The phase is then read at each draw,
    // which lets the loop below set it directly without a timer.
    picture.OnPageShown();
    EXPECT_EQ(services.blink.members.count(owner), 1u);

    for (const bool off : {false, true}) {
        SCOPED_TRACE(off);
        services.blink.phase = off;
        canvas.calls.clear();
        EXPECT_TRUE(picture.Draw(canvas));
        ASSERT_FALSE(canvas.calls.empty());
        // The background is the first call of a draw, before the image. Its colour follows the
        // same phase as the image because both blink flags are set.
        EXPECT_EQ(canvas.calls[0].colour, off ? 0xFF445566u : 0xFF112233u);
        EXPECT_EQ(picture.CurrentImage(), off ? 104 : 103);
    }
    EXPECT_EQ(images.requests[103], 1) << "each image is loaded once";
    EXPECT_EQ(images.requests[104], 1);
    picture.ReleaseImages();
    EXPECT_EQ(images.frees[103] + images.frees[104], 2);
}

TEST_F(PictureElementTest, StopThatKeepsTheFrameResumesWithThatFramesWholeTime)
{
    images.animations[105] = {{201, 202, 203}, {100, 300, 100}};
    PictureStyle style;
    style.image = 105;
    style.pictureFlags = PictureStyle::kStopKeepsFrame;
    auto player = Player(style);
    // Frame 1 begins exactly at this tick. It is stopped at once and no time passes until it is
    // resumed, so its full 300 ms are due: 299 ms leave it standing and one more brings frame 2.
    Tick(100);
    ASSERT_EQ(player->CurrentFrame(), 1);
    player->SetActive(false);
    EXPECT_EQ(player->CurrentFrame(), 1) << "the frame is kept";
    EXPECT_FALSE(player->IsAnimationTimerRunning());
    player->SetActive(true);
    Tick(299);
    EXPECT_EQ(player->CurrentFrame(), 1);
    Tick(1);
    EXPECT_EQ(player->CurrentFrame(), 2);
}

} // namespace
