/*
 * Draws pictures through a renderer that stores its calls instead of painting, then compares the
 * stored rectangles with expected ones. The fixture installs that renderer globally, DoDraw sends
 * it a white fill and, where there is an image to show, a blit, and the tests read both lists
 * back. An image's size has to be entered before the draw.
 */
#include "platform/kit/CGUICompositeObject.h"
#include "utility/ScaledPictureObject.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Coordinates carry 16 fraction bits, so Px / 2 is an exact half; int32_t overflows from 32768 *
// Px on.
constexpr int32_t Px = 1 << 16;

// Records the drawing front's calls; knows the sizes of a few images.
class RecordingRenderer : public DrawRendererAbs {
public:
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb) override {
        fills.push_back({CGUIRect(left, top, right, bottom), argb});
    }
    // Counting first keeps a mere question from adding a map entry, as operator[] would; an
    // unknown image measures 0.
    int32_t GetImageWidth(ImageResource_t image) override { return sizes.count(image) ? sizes[image].first : 0; }
    int32_t GetImageHeight(ImageResource_t image) override { return sizes.count(image) ? sizes[image].second : 0; }
    void BlitImageInRect(ImageResource_t image, const CGUIRect& rect, bool stretch, uint8_t alpha) override {
        blits.push_back({image, rect, stretch, alpha});
    }

    struct Fill {
        CGUIRect rect;
        uint32_t argb;
    };
    struct Blit {
        ImageResource_t image;
        CGUIRect rect;
        bool stretch;
        uint8_t alpha;
    };
    std::map<ImageResource_t, std::pair<int32_t, int32_t>> sizes;
    std::vector<Fill> fills;
    std::vector<Blit> blits;
};

class ScaledPictureObjectTest : public ::testing::Test {
protected:
    void SetUp() override { SetDrawRenderer(&m_renderer); }
    // The renderer dies with the fixture, so the global pointer must not outlive it.
    void TearDown() override { SetDrawRenderer(nullptr); }

    RecordingRenderer m_renderer;
    CGUICompositeObject m_page{nullptr, 0, 0, 1000 * Px, 1000 * Px};
};

TEST_F(ScaledPictureObjectTest, FitsCentresAndKeepsTheAspectRatio) {
    // First row: the scales 100 / 40 and 50 / 40 differ, the smaller (1.25) gives 50 x 50, centred
    // from 10 + 25 = 35 to 85. The 7 x 7 row agrees with rounding down twice: 458752 / 3 * 3 =
    // 458751, half of it is 229375, and the centre 229376 less and plus that gives 1 and 7 * Px -
    // 1.
    const struct {
        int32_t x, y, w, h;
        int32_t imageWidth, imageHeight;
        CGUIRect expected;
    } cases[] = {
        {10, 20, 100, 50, 40, 40, CGUIRect(35 * Px, 20 * Px, 85 * Px, 70 * Px)},
        {0, 0, 100, 100, 30, 40, CGUIRect(12 * Px + Px / 2, 0, 87 * Px + Px / 2, 100 * Px)},
        {0, 0, 100, 30, 30, 30, CGUIRect(35 * Px, 0, 65 * Px, 30 * Px)},
        {0, 0, 7, 7, 3, 3, CGUIRect(1, 1, 7 * Px - 1, 7 * Px - 1)}, // the odd last unit is lost
        {5, 5, 0, 40, 10, 10, CGUIRect(5 * Px, 25 * Px, 5 * Px, 25 * Px)}, // zero wide: a point
        {0, 0, 200, 100, 10, 10, CGUIRect(50 * Px, 0, 150 * Px, 100 * Px)}, // enlarged
    };
    ImageResource_t image = 1;
    for (const auto& c : cases) {
        m_renderer.sizes[image] = {c.imageWidth, c.imageHeight};
        auto* picture = new ScaledPictureObject(&m_page, CGUIRect::FromSize(c.x * Px, c.y * Px, c.w * Px, c.h * Px), image);
        m_renderer.fills.clear();
        m_renderer.blits.clear();
        EXPECT_TRUE(picture->DoDraw());
        ASSERT_EQ(m_renderer.fills.size(), 1u);
        EXPECT_EQ(m_renderer.fills[0].argb, 0xFFFFFFFFu);
        ASSERT_EQ(m_renderer.blits.size(), 1u);
        EXPECT_EQ(m_renderer.blits[0].rect, c.expected) << c.w << " x " << c.h;
        EXPECT_TRUE(m_renderer.blits[0].stretch);
        EXPECT_EQ(m_renderer.blits[0].alpha, 255);
        ++image;
    }
}

TEST_F(ScaledPictureObjectTest, WithoutAnImageOnlyTheWhiteRectangle) {
    auto* page = new CGUICompositeObject(&m_page, 100 * Px, 50 * Px, 300 * Px, 300 * Px);
    auto* none = new ScaledPictureObject(page, CGUIRect::FromSize(10 * Px, 10 * Px, 20 * Px, 20 * Px), 0);
    EXPECT_TRUE(none->DoDraw());
    ASSERT_EQ(m_renderer.fills.size(), 1u);
    EXPECT_EQ(m_renderer.fills[0].rect, CGUIRect(110 * Px, 60 * Px, 130 * Px, 80 * Px)); // absolute
    auto* unknown = new ScaledPictureObject(page, CGUIRect::FromSize(0, 0, 20 * Px, 20 * Px), 77);
    EXPECT_TRUE(unknown->DoDraw());
    // Covers both pictures: image 77 has no size in the renderer and is treated like image 0.
    EXPECT_TRUE(m_renderer.blits.empty());
    EXPECT_EQ(none->GetParent(), page);
    EXPECT_EQ(none->GetObjectTag(), 0xEA12EA45u);
}

} // namespace
