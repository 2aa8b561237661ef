/*
 * Draws small shapes on a 40 by 20 eGML_Screen and checks single pixels and pixel counts, so that
 * edge rules, blending, clipping, rotation and format conversion are fixed to exact values. Tests
 * set the colour and other render states first, build a primitive from points, and then draw it,
 * since drawing uses the states the screen holds at that moment. The last tests check the zeroed
 * memory of PixelMemory and a new bitmap's starting contents.
 */
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/PixelMemory.h"
#include "platform/kit/eGML/eGML_Screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

// Pixels to 16.16 fixed point, cut towards zero: P(2.5) is 163840.
constexpr int32_t P(double pixels) { return static_cast<int32_t>(pixels * 65536.0); }

class EGMLTest : public ::testing::Test {
protected:
    // Opaque black is the background the tests take as untouched.
    EGMLTest() : screen(40, 20) { screen.Clear(0xFF000000u); }

    // Takes x, y, x, y and so on, two values for each vertex, so the list must have an even
    // length. The points are written between Lock and Commit.
    std::unique_ptr<eGML_Primitive> Polygon(std::initializer_list<double> xy) {
        auto primitive = screen.CreatePrimitive(static_cast<uint32_t>(xy.size() / 2));
        int32_t* points = primitive->Lock();
        for (double v : xy) {
            *points++ = P(v);
        }
        primitive->Commit();
        return primitive;
    }
    // The top byte of the colour is also set as the alpha state: 0x80FFFFFF gives 0x80.
    void Colour(uint32_t argb, bool blending) {
        screen.SetRenderState(eGML_RS_COLOR, screen.ToNativeColor(argb));
        screen.SetRenderState(eGML_RS_ALPHA, argb >> 24);
        screen.SetRenderState(eGML_RS_BLENDING, blending ? 1 : 0);
    }
    int CountPixels(uint32_t argb) const {
        int n = 0;
        for (int y = 0; y < screen.GetHeight(); ++y) {
            for (int x = 0; x < screen.GetWidth(); ++x) {
                n += screen.GetPixel(x, y) == argb ? 1 : 0;
            }
        }
        return n;
    }

    eGML_Screen screen;
};

TEST_F(EGMLTest, FilledQuadrilateralCoversExactlyItsPixels) {
    Colour(0xFF2040C0u, false);
    // The right and bottom edges are outside the shape: columns 2 to 11 and rows 3 to 7 make 10 *
    // 5 = 50 pixels.
    Polygon({2, 3, 12, 3, 12, 8, 2, 8})->Draw(&screen, 12);
    EXPECT_EQ(screen.GetPixel(2, 3), 0xFF2040C0u);
    EXPECT_EQ(screen.GetPixel(11, 7), 0xFF2040C0u);
    EXPECT_EQ(screen.GetPixel(12, 7), 0xFF000000u);
    EXPECT_EQ(screen.GetPixel(11, 8), 0xFF000000u);
    EXPECT_EQ(CountPixels(0xFF2040C0u), 50);
}

TEST_F(EGMLTest, TranslucentQuadIsBlendedOnceEverywhere) {
    // The wrapper's translucent line of width 3 from x 0 to 10 at y 5: x 0-11, y 5-8.
    Colour(0x80FFFFFFu, true);
    Polygon({0, 5, 11, 5, 11, 8, 0, 8})->Draw(&screen, 12);
    const uint32_t once = screen.GetPixel(0, 5);
    EXPECT_NEAR(static_cast<int>(once & 0xFF), 128, 2);
    // 11 * 3 pixels of the same value. A pixel blended twice would be near 192 instead of 128 and
    // would be missing from the count.
    EXPECT_EQ(CountPixels(once), 33);
    EXPECT_EQ(screen.GetPixel(11, 5), 0xFF000000u);
    EXPECT_EQ(screen.GetPixel(0, 8), 0xFF000000u);
}

TEST_F(EGMLTest, FillAlphaComesFromTheColourWordWhenItCarriesOne) {
    screen.SetRenderState(eGML_RS_COLOR, 0x40FF0000u);
    screen.SetRenderState(eGML_RS_BLENDING, 0);
    Polygon({0, 0, 4, 0, 4, 4, 0, 4})->Draw(&screen, 12);
    // 0x40 is 64, so full red over black comes out near 64, although blending is off and no alpha
    // state was set.
    EXPECT_NEAR(static_cast<int>((screen.GetPixel(1, 1) >> 16) & 0xFF), 64, 2);
}

TEST_F(EGMLTest, LineStripUsesTheLineWidthAttribute) {
    Colour(0xFFFFFFFFu, false);
    // The width is in fixed point as well. Three pixels centred on y 5.5 reach from 4 to 7, so
    // rows 4, 5 and 6 are filled.
    screen.SetRenderState(eGML_RS_LINEWIDTH, static_cast<uint32_t>(P(3)));
    Polygon({0, 5.5, 10, 5.5})->Draw(&screen, 10);
    EXPECT_EQ(screen.GetPixel(5, 4), 0xFFFFFFFFu);
    EXPECT_EQ(screen.GetPixel(5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(screen.GetPixel(5, 7), 0xFF000000u);
    EXPECT_EQ(screen.GetPixel(10, 5), 0xFF000000u) << "butt ends";
}

TEST_F(EGMLTest, ClosedOutlineAndKitModeDrawWithoutSmoothing) {
    Colour(0xFF00FF00u, false);
    screen.SetRenderState(eGML_RS_LINEWIDTH, static_cast<uint32_t>(P(1)));
    Polygon({2.5, 2.5, 10.5, 2.5, 10.5, 10.5, 2.5, 10.5})->Draw(&screen, 26);
    // This pixel lies on the side from the last vertex back to the first, which the point list
    // does not repeat.
    EXPECT_EQ(screen.GetPixel(2, 6), 0xFF00FF00u) << "closing edge drawn";
    EXPECT_EQ(screen.GetPixel(6, 6), 0xFF000000u) << "outline only";
    // A diagonal in kit mode leaves only full-colour or untouched pixels.
    screen.Clear(0xFF000000u);
    Polygon({0, 0, 19, 13})->Draw(&screen, 10 | eGML_DRAW_KITMODE);
    // A smoothed pixel would have a third colour and bring the sum below 800.
    EXPECT_EQ(CountPixels(0xFF00FF00u) + CountPixels(0xFF000000u), 40 * 20);
}

TEST_F(EGMLTest, FlatColouredTriangles) {
    auto primitive = Polygon({0, 0, 10, 0, 10, 10, 0, 10});
    // The two triangles share the diagonal from (0, 0) to (10, 10): the first is the upper right
    // half, the second the lower left. Their colours carry no alpha and still come out opaque.
    primitive->SetTriangles({0, 1, 2, 0, 2, 3}, {0x00FF0000u, 0x000000FFu});
    screen.SetRenderState(eGML_RS_BLENDING, 0);
    primitive->Draw(&screen, 100);
    EXPECT_EQ(screen.GetPixel(8, 2), 0xFFFF0000u);
    EXPECT_EQ(screen.GetPixel(2, 8), 0xFF0000FFu);
}

TEST_F(EGMLTest, TransformMapsPointsAndCommitDropsIt) {
    auto primitive = Polygon({1, 2, 3, 4});
    // Maps (x, y) to (y + 10, 20 - x), so the first point (1, 2) becomes (12, 19).
    eGML_Matrix2 rotate{0, 0x10000, -0x10000, 0};
    primitive->Transform(rotate, eGML_Vector2{P(10), P(20)});
    const int32_t* t = primitive->GetTransformedPositions();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], P(12));
    EXPECT_EQ(t[1], P(19));
    EXPECT_EQ(t[2], 0x10000);
    // Committing points makes earlier transformed positions stale, so they have to go.
    primitive->Commit();
    EXPECT_FALSE(primitive->HasTransformedPositions());
}

TEST_F(EGMLTest, ArcPrimitiveVertexCountsByMode) {
    const CGUIRect box = CGUIRect::FromPixels(0, 0, 100, 100);
    // A closed arc of 99 steps needs no repeated end point, an open one of 25 steps has 26 points,
    // and a sector adds the centre for 27.
    EXPECT_EQ(screen.CreateArcPrimitive(box, 99, 0, P(360), eGML_ARC_CLOSED)->GetVertexCount(), 99u);
    EXPECT_EQ(screen.CreateArcPrimitive(box, 25, 0, P(90), eGML_ARC_OUTLINE)->GetVertexCount(), 26u);
    auto sector = screen.CreateArcPrimitive(box, 25, 0, P(90), eGML_ARC_SECTOR);
    ASSERT_EQ(sector->GetVertexCount(), 27u);
    const int32_t* points = sector->GetPoints();
    EXPECT_EQ(points[0], P(50)) << "centre first";
    EXPECT_EQ(points[2], P(100)) << "0 degrees at 3 o'clock";
    // Index 53 is the y of the last of the 27 points, 26 * 2 + 1. The tolerance is 2 / 65536 of a
    // pixel.
    EXPECT_NEAR(points[53], 0, 2) << "90 degrees at 12 o'clock";
    EXPECT_EQ(screen.CreateArcPrimitive(box, 0, 0, P(90), eGML_ARC_OUTLINE), nullptr);
}

TEST_F(EGMLTest, ClipLimitsDrawing) {
    Colour(0xFFFFFFFFu, false);
    // 5.2 goes down to 5 and 9.1 up to 10, which leaves five columns.
    screen.SetClip(CGUIRect(P(5.2), P(0), P(9.1), P(20)));
    Polygon({0, 0, 40, 0, 40, 20, 0, 20})->Draw(&screen, 12);
    screen.ResetClip();
    EXPECT_EQ(CountPixels(0xFFFFFFFFu), 5 * 20) << "clip rounded outward to 5-10";
}

TEST_F(EGMLTest, QuarterTurnCopiesArePixelExactAndClockwise) {
    eGML_Bitmap source(3, 2);
    source.SetPixel(0, 0, 0xFFFF0000u); // top-left
    source.SetPixel(2, 1, 0xFF0000FFu); // bottom-right
    // Turning the 3 by 2 source clockwise takes its top-left pixel to the top right of a 2 by 3
    // image, then to the bottom right of a 3 by 2 one, then to the bottom left.
    for (auto [angle, redX, redY] : {std::tuple{102870, 1, 0}, std::tuple{205740, 2, 1}, std::tuple{308610, 0, 2}}) {
        eGML_Bitmap target(4, 4);
        ASSERT_TRUE(source.RotatedCopy(target, 0, 0, 3, 2, 0, 0, angle, 0x10000, 0x10000, 255));
        EXPECT_EQ(target.GetPixel(redX, redY), 0xFFFF0000u) << angle;
    }
}

TEST_F(EGMLTest, CopiesConvertTo16And24BitBuffers) {
    screen.SetPixel(1, 0, 0xFFFF8000u);
    // The bitmaps write into these buffers, which are declared first so that they outlive them.
    std::vector<uint8_t> buffer16(4 * 2 * 2);
    std::vector<uint8_t> buffer24(4 * 4 * 2);
    auto b16 = screen.CreateBitmap(eGML_FORMAT_RGB565, 4, 2, buffer16.data(), 8);
    auto b24 = screen.CreateBitmap(eGML_FORMAT_RGB24, 4, 2, buffer24.data(), 12);
    ASSERT_TRUE(screen.CopyRect(*b16, 0, 0, 4, 2, 0, 0, 0x200000, 255));
    ASSERT_TRUE(screen.CopyRect(*b24, 0, 0, 4, 2, 0, 0, 0x200000, 255));
    // Pixel 1 starts at byte 2, low byte first: red 31 << 11 is 0xF800 and green 32 << 5 is
    // 0x0400, together 0xFC00. The 24-bit copy stores blue, green, red from byte 3.
    EXPECT_EQ(buffer16[2] | (buffer16[3] << 8), 0xFC00);
    EXPECT_EQ(buffer24[3], 0x00);
    EXPECT_EQ(buffer24[4], 0x80);
    EXPECT_EQ(buffer24[5], 0xFF);
    // Four pixels of three bytes need a pitch of at least 12.
    EXPECT_EQ(screen.CreateBitmap(eGML_FORMAT_RGB24, 4, 2, buffer24.data(), 4), nullptr) << "pitch too small";
}

} // namespace

namespace {

// Whether every byte is zero and can be written, over the sizes either side of the mapping's
// threshold.
TEST(PixelMemoryTest, EverySizeComesZeroedAndWritableAndMovesItsOwnership)
{
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, PixelMemory::kMappedFrom - 1,
                                   PixelMemory::kMappedFrom, std::size_t{800 * 480 * 4}, PixelMemory::kHugePage,
                                   std::size_t{1024 * 768 * 4}, PixelMemory::kHugePage * 2 + 1}) {
        for (const PixelMemory::Use use : {PixelMemory::Use::Whole, PixelMemory::Use::Parts}) {
            PixelMemory memory(size, use);
            ASSERT_NE(memory.Data(), nullptr) << size;
            const bool whole = use == PixelMemory::Use::Whole;
            // Memory for Parts is mapped at any size, while Whole is mapped only from the
            // threshold up, and then starts on a huge page boundary.
            EXPECT_EQ(memory.IsMapped(), !whole || size >= PixelMemory::kMappedFrom) << size;
            if (whole && memory.IsMapped()) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.Data()) % PixelMemory::kHugePage, 0u) << size;
            }
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < size; ++i) {
                nonZero += memory.Data()[i] != 0;
            }
            EXPECT_EQ(nonZero, 0u) << size;
            // Touching the first and last byte shows that the full length is writable.
            memory.Data()[0] = 1;
            memory.Data()[size - 1] = 2;

            // The move hands over the same bytes and leaves the source with a null pointer. The
            // assignment after it replaces a held block with a new, zeroed one.
            PixelMemory moved(std::move(memory));
            EXPECT_EQ(memory.Data(), nullptr);
            EXPECT_EQ(moved.Data()[size - 1], 2);
            moved = PixelMemory(16);
            EXPECT_EQ(moved.Data()[15], 0);
        }
    }
    // A size of zero gives a null pointer for either use.
    EXPECT_EQ(PixelMemory(0).Data(), nullptr);
    EXPECT_EQ(PixelMemory(0, PixelMemory::Use::Parts).Data(), nullptr);
}

TEST(PixelMemoryTest, AScreenSizedBitmapStartsTransparentBlack)
{
    eGML_Bitmap bitmap(1024, 768);
    ASSERT_TRUE(bitmap.IsValid());
    // Both far corners and a point inside, so the rows at the end of the memory are covered too.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1023, 767}, std::pair{512, 400}}) {
        EXPECT_EQ(bitmap.GetPixel(x, y), 0u);
    }
    bitmap.Clear(0xFF102030u);
    EXPECT_EQ(bitmap.GetPixel(1023, 767), 0xFF102030u);
}

} // namespace
