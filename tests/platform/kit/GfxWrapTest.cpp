/*
 * Small object trees and pictures are drawn through the graphics wrapper, and the resulting pixels
 * are read back from the back buffer or from what the window was given to present. Draw counters
 * on the test objects show which of them a frame really visited, which pixels alone could not
 * tell. The blit tests encode their pictures in memory, register and load them, then draw them
 * over a plain background. Colours are written as alpha, red, green, blue, and drawing coordinates
 * are 16.16 fixed point, so 10 << 16 is pixel 10.
 */
#include "ImageEncoders.h"
#include "KitTestSupport.h"

#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using KitTest::MemoryWindow;
using KitTest::TestRoot;

// Fills its rectangle with one colour and counts its draws. With extra set it paints past its own
// edges, to show whether the caller clips.
class FillObject : public CGUIObject {
public:
    FillObject(CGUICompositeObject* parent, int x, int y, int w, int h, uint32_t colour)
        : CGUIObject(parent, CGUIRect::FromPixels(x, y, x + w, y + h)), color(colour) {}
    bool DoDraw() override {
        ++draws;
        // The absolute rectangle is used, so the object paints in the right place under a nested
        // parent too.
        const CGUIRect r = GetAbsRect();
        CGfxWrap::GetInstance()->SetForegroundColor(color);
        CGfxWrap::GetInstance()->FilledRect(r.x1 - extra, r.y1 - extra, r.x2 + extra, r.y2 + extra);
        return true;
    }
    uint32_t color;
    int draws = 0;
    // Fixed point like the rectangle it widens: ten pixels are 655360, not 10.
    int32_t extra = 0;
};

class GfxWrapTest : public ::testing::Test {
protected:
    // The window is declared before the world here because the world is given its address.
    GfxWrapTest() : window(160, 100), world(&window, 160, 100), root(160, 100) {}
    CGfxWrap& Gfx() { return *world.gfx; }

    MemoryWindow window;
    KitTest::World world;
    TestRoot root;
};

// The screen memory a window had prepared ahead is the back buffer, once, and only for its size;
// a screen without it is cleared to opaque black as well.
TEST(PreparedScreenTest, AWindowsPreparedMemoryBecomesTheScreenOnceAndOnlyForItsSize) {
    MemoryWindow window(64, 40);
    window.SetPreparedFrame(eGML_Screen::PrepareBlackAhead(64, 40), 64, 40);
    // A request for another width gets nothing and leaves the 64 by 40 memory for the screen
    // created below.
    EXPECT_EQ(window.TakeFrameMemory(63, 40).Data(), nullptr);
    CGfxWrapeGMLwin gfx(&window);
    gfx.CreateScreen(64, 40);
    const eGML_Screen& screen = *gfx.GetScreen();
    // The first pixel, the last one and one in the middle, so a clear that stops early is noticed.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 39}, {31, 20}}) {
        EXPECT_EQ(screen.GetPixel(x, y), 0xFF000000u) << x << "," << y;
    }
    // Empty now even for the right size, because CreateScreen has taken the memory.
    EXPECT_EQ(window.TakeFrameMemory(64, 40).Data(), nullptr);

    // A window whose memory was prepared for another size: the screen makes and clears its own.
    MemoryWindow other(32, 20);
    other.SetPreparedFrame(eGML_Screen::PrepareBlackAhead(16, 20), 16, 20);
    CGfxWrapeGMLwin otherGfx(&other);
    otherGfx.CreateScreen(32, 20);
    EXPECT_EQ(otherGfx.GetScreen()->GetPixel(31, 19), 0xFF000000u);
    // The 32 by 20 screen did not fit this memory, so the window still has it.
    EXPECT_NE(other.TakeFrameMemory(16, 20).Data(), nullptr);

    const PixelMemory black = eGML_Screen::PrepareBlack(3, 2);
    // The size is checked first, as the loop below reads four bytes at a time up to it.
    ASSERT_EQ(black.Size(), eGML_Bitmap::BytesFor(3, 2, eGML_FORMAT_ARGB32));
    for (std::size_t i = 0; i < black.Size(); i += 4) {
        uint32_t pixel = 0;
        // Copied rather than read through a cast pointer, which keeps alignment and aliasing rules
        // out of the way.
        std::memcpy(&pixel, black.Data() + i, 4);
        EXPECT_EQ(pixel, 0xFF000000u) << i;
    }
}

TEST_F(GfxWrapTest, InvalidatedRectanglesAreCutMergedAndKept) {
    // Start from an empty list, so that the counts below come from this test's calls alone.
    Gfx().ClearInvalidatedRects();
    Gfx().InvalidateRect(CGUIRect::FromPixels(10, 10, 20, 20));
    Gfx().InvalidateRect(CGUIRect::FromPixels(12, 12, 18, 18));
    EXPECT_EQ(Gfx().GetInvalidatedRectCount(), 1u) << "inside one listed";
    Gfx().InvalidateRect(CGUIRect::FromPixels(0, 0, 30, 30));
    EXPECT_EQ(Gfx().GetInvalidatedRectCount(), 1u) << "replaces those inside it";
    // The request reaches 400,400 on a screen of 160 by 100, so its right and bottom edges come
    // back as 160 and 100.
    Gfx().InvalidateRect(CGUIRect::FromPixels(150, 90, 400, 400));
    EXPECT_EQ(Gfx().GetInvalidatedRects().back(), CGUIRect::FromPixels(150, 90, 160, 100)) << "cut to the screen";
    // Wholly off the screen, so it adds no entry. The final count of 3 is the 30 by 30 area, the
    // cut corner and the thin strip.
    Gfx().InvalidateRect(CGUIRect::FromPixels(300, 300, 310, 310));
    // A strip from 40.2 to 40.3 touches pixel 40 only in part, yet the whole pixel from 40 to 41
    // must be redrawn.
    Gfx().InvalidateRect(CGUIRect(Fixed16::FromDouble(40.2), 0, Fixed16::FromDouble(40.3), 5 << 16));
    EXPECT_EQ(Gfx().GetInvalidatedRects().back(), CGUIRect::FromPixels(40, 0, 41, 5)) << "rounded outward";
    EXPECT_EQ(Gfx().GetInvalidatedRectCount(), 3u);
}

// Three frames are compared: everything dirty, one object dirty, nothing dirty. The recorded
// presents are cleared between them so that each frame is judged alone.
TEST_F(GfxWrapTest, RefreshRedrawsAndPresentsOnlyTheInvalidatedArea) {
    auto* a = new FillObject(&root, 0, 0, 50, 50, 0xFFFF0000u);
    auto* b = new FillObject(&root, 100, 0, 50, 50, 0xFF0000FFu);
    root.Invalidate();
    root.RunOnce();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    EXPECT_EQ(window.PresentedPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(window.PresentedPixel(110, 10), 0xFF0000FFu);
    EXPECT_EQ(window.PresentedPixel(75, 75), 0xFF000000u) << "cleared behind the objects";

    window.presented.clear();
    a->color = 0xFF00FF00u;
    a->Invalidate();
    root.RunOnce();
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 1) << "an object outside the dirty area is not drawn";
    // The outer list holds the presents and the inner one the rectangles of a present: one copy of
    // one 50 by 50 area.
    ASSERT_EQ(window.presented.size(), 1u);
    ASSERT_EQ(window.presented[0].size(), 1u);
    EXPECT_EQ(window.presented[0][0].x, 0);
    EXPECT_EQ(window.presented[0][0].width, 50);
    EXPECT_EQ(window.presented[0][0].height, 50);
    EXPECT_EQ(window.PresentedPixel(10, 10), 0xFF00FF00u);

    window.presented.clear();
    root.RunOnce();
    EXPECT_TRUE(window.presented.empty()) << "nothing invalidated, nothing copied";
}

// Draws, then runs a change of the tree (once): drawing may add, remove or reorder children.
class MutatingObject : public FillObject {
public:
    using FillObject::FillObject;
    bool DoDraw() override {
        // Drawn and counted before the change runs, so an object that removes itself still shows
        // one draw.
        FillObject::DoDraw();
        if (change) {
            // Taken out and reset before the call, so a second draw does not run it again. The
            // reset is needed because a moved-from std::function need not be empty.
            auto run = std::move(change);
            change = nullptr;
            run();
        }
        return true;
    }
    std::function<void()> change;
};

TEST_F(GfxWrapTest, DrawingThatChangesTheChildListDrawsEveryRemainingChild) {
    // Child 1 changes the list of the five while it is drawn; the draws each child then gets.
    struct Case {
        const char* what;
        std::function<void(CGUICompositeObject&, std::vector<FillObject*>&)> change;
        std::vector<int> draws;
    };
    // The change happens while child 1 is drawn. Child 0 is already done, so removing it leaves
    // its count at 1, whereas child 3 is still to come and stays at 0. A child added now is drawn
    // in the same frame, which gives six counts.
    const Case cases[] = {
        {"removes itself", [](CGUICompositeObject& parent, auto& c) { parent.RemoveObject(c[1]); }, {1, 1, 1, 1, 1}},
        {"removes an earlier sibling", [](CGUICompositeObject& parent, auto& c) { parent.RemoveObject(c[0]); },
         {1, 1, 1, 1, 1}},
        {"removes a later sibling", [](CGUICompositeObject& parent, auto& c) { parent.RemoveObject(c[3]); },
         {1, 1, 1, 0, 1}},
        {"adds a child", [](CGUICompositeObject& parent, auto& c) { c.push_back(new FillObject(&parent, 0, 50, 20, 20, 0xFFFFFFFFu)); },
         {1, 1, 1, 1, 1, 1}},
        // Child 0 is on top now: drawn again after the others.
        {"brings an earlier sibling to the front",
         [](CGUICompositeObject& parent, auto& c) { parent.BringObjectToFront(c[0]); }, {2, 1, 1, 1, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<FillObject*> children;
        for (int i = 0; i < 5; ++i) {
            children.push_back(i == 1 ? new MutatingObject(&root, i * 30, 0, 25, 25, 0xFF00FF00u)
                                      : new FillObject(&root, i * 30, 0, 25, 25, 0xFF0000FFu));
        }
        // The cast holds because index 1 is the one created as MutatingObject. The captured
        // references stay valid, as the change runs inside RunOnce below.
        static_cast<MutatingObject*>(children[1])->change = [&] { test.change(root, children); };
        root.Invalidate();
        root.RunOnce();
        ASSERT_EQ(children.size(), test.draws.size());
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(children[i]->draws, test.draws[i]) << "child " << i;
        }
        // A removed child has no parent that would delete it, so the test does. This must come
        // before DeleteAllObjects: afterwards the other pointers are dead and GetParent could not
        // be asked.
        for (FillObject* child : children) {
            if (child->GetParent() == nullptr) {
                delete child;
            }
        }
        // Empties the root so that the next case starts with its own five children.
        root.DeleteAllObjects();
        root.RunOnce();
    }
}

// An object that claims to paint its whole rectangle and paints nothing: what lies below shows.
class OpaqueClaim : public CGUIObject {
public:
    OpaqueClaim(CGUICompositeObject* parent, int x, int y, int w, int h)
        : CGUIObject(parent, CGUIRect::FromPixels(x, y, x + w, y + h)) {}
    bool IsOpaque() const override { return true; }
};

TEST_F(GfxWrapTest, AreasAnOpaqueChildOfTheRootCoversAreNotClearedFirst) {
    // Puts known red pixels into the back buffer, so that a skipped clear can be told from a black
    // one.
    auto* red = new FillObject(&root, 0, 0, 160, 100, 0xFFFF0000u);
    root.Invalidate();
    root.RunOnce();
    // The red object leaves the tree without invalidating; the claim covers the left half only.
    root.RemoveObject(red);
    delete red;
    new OpaqueClaim(&root, 0, 0, 80, 100);
    // Drops whatever the tree changes left in the list. Only the two small areas are dirty then,
    // one inside the claimed half (x 0 to 80) and one outside it.
    Gfx().ClearInvalidatedRects();
    Gfx().InvalidateRect(CGUIRect::FromPixels(10, 10, 20, 20));
    Gfx().InvalidateRect(CGUIRect::FromPixels(100, 10, 110, 20));
    root.RunOnce();
    EXPECT_EQ(window.PresentedPixel(15, 15), 0xFFFF0000u) << "under the opaque object: not cleared";
    EXPECT_EQ(window.PresentedPixel(105, 15), 0xFF000000u) << "nothing opaque there: cleared to black";
}

TEST_F(GfxWrapTest, ChildrenAreClippedToTheirCompositeAndInvisibleSubtreesSkipped) {
    auto* box = new CGUICompositeObject(&root, CGUIRect::FromPixels(20, 20, 60, 60));
    auto* child = new FillObject(box, 0, 0, 40, 40, 0xFFFFFFFFu);
    // The child fills the box from 20 to 60 and now paints from 10 to 70. Pixel 15,25 lies in that
    // overshoot, so black there proves the clipping.
    child->extra = Fixed16::FromPixels(10);
    auto* hidden = new FillObject(&root, 100, 20, 20, 20, 0xFFFF0000u);
    hidden->Invisible = true;
    root.RunOnce();
    EXPECT_EQ(world.BackBufferPixel(25, 25), 0xFFFFFFFFu);
    EXPECT_EQ(world.BackBufferPixel(15, 25), 0xFF000000u) << "outside the composite";
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(world.BackBufferPixel(105, 25), 0xFF000000u);
}

TEST_F(GfxWrapTest, ObjectTreeDrawnIntoAGuiBitmapWithAnOffset) {
    auto* a = new FillObject(&root, 10, 40, 10, 10, 0xFF00FF00u);
    const uint32_t id = Gfx().CreateGUIBitmap(30, 20);
    ASSERT_NE(id, 0u);
    // Moving everything up by 35 pixels brings the object from y 40 to 50 to y 5 to 15. Row 7 of
    // the bitmap is then green, and row 3 is still the empty value 0.
    ASSERT_TRUE(Gfx().DrawObjectToGUIBitmap(id, root, 0, -Fixed16::FromPixels(35)));
    eGML_Bitmap* bitmap = Gfx().GetGUIBitmap(id);
    EXPECT_EQ(bitmap->GetPixel(12, 7), 0xFF00FF00u);
    EXPECT_EQ(bitmap->GetPixel(12, 3), 0u);
    EXPECT_EQ(Gfx().GetCurrentGUIBitmap(), 0u) << "back to the screen";
    EXPECT_EQ(a->draws, 1);
    Gfx().DeleteGUIBitmap(id);
    // The id is unknown after deletion, and the bitmap pointer fetched above must no longer be
    // used.
    EXPECT_EQ(Gfx().GetGUIBitmap(id), nullptr);
}

class BlitTest : public GfxWrapTest {
protected:
    // Turns a picture into a loaded image id. The whole list of files is handed over again with
    // the new one added, and this has to precede the request that loads by name. EXPECT_TRUE is
    // used because a fatal assertion cannot stand in a function that returns a value.
    ImageResource_t Register(const std::string& name, const KitDecodedImage& image) {
        files.push_back({name, KitTest::EncodePng(image)});
        CGUIResourceFileHandler::GetInstance().SetResourceData(files);
        CGUIResourceManager& resources = CGUIResourceManager::GetInstance();
        const ImageResource_t id = resources.RegisterImage(name);
        EXPECT_TRUE(resources.RequestImageResource(id));
        return id;
    }
    // Covers the whole 160 by 100 screen, wiping earlier blits so that the next check starts from
    // one known colour.
    void Background(uint32_t colour) {
        Gfx().SetForegroundColor(colour);
        Gfx().FilledRect(0, 0, 160 << 16, 100 << 16);
    }
    std::vector<CGUIResourceFileHandler::ResourceFile> files;
};

TEST_F(BlitTest, AlphaOfThePictureAndOfTheBlitBothBlend) {
    // Half-transparent blue has alpha 128 of 255, about 0.5. Over red this leaves 127 red and
    // gives 128 blue, hence 7F and 80.
    const ImageResource_t id = Register("half.png", KitTest::MakeImage(4, 4, [](int, int) { return 0x800000FFu; }));
    EXPECT_EQ(Gfx().GetImgWidth(id), 4);
    Background(0xFFFF0000u);
    Gfx().BlitImgExt(id, CGUIRect::FromPixels(10, 10, 14, 14));
    EXPECT_TRUE(KitTest::Near(world.BackBufferPixel(11, 11), 0xFF7F0080u, 3)) << std::hex << world.BackBufferPixel(11, 11);
    Background(0xFFFF0000u);
    // Both alphas multiply: 0.5 times 0.5 is about 0.25, so blue falls to 64 (40 hex) and red
    // stays at 191 (BF hex).
    Gfx().BlitImgExt(id, 10 << 16, 10 << 16, 4 << 16, 4 << 16, true, 128);
    EXPECT_TRUE(KitTest::Near(world.BackBufferPixel(11, 11), 0xFFBF0040u, 3)) << std::hex << world.BackBufferPixel(11, 11);
}

TEST_F(BlitTest, StretchCutAndRotation) {
    // Left column red, the rest green: shows the direction of a turn.
    const ImageResource_t id = Register("arrow.png", KitTest::MakeImage(4, 4, [](int x, int) {
        return x == 0 ? 0xFFFF0000u : 0xFF00FF00u;
    }));
    Background(0xFF000000u);
    // Twice the size: the picture ends at x 7, so column 8 must still be background.
    Gfx().BlitImgExt(id, 0, 0, 8 << 16, 8 << 16, true);
    EXPECT_EQ(world.BackBufferPixel(0, 4), 0xFFFF0000u) << "stretched (smoothly) to twice the size";
    EXPECT_EQ(world.BackBufferPixel(7, 7), 0xFF00FF00u);
    EXPECT_EQ(world.BackBufferPixel(8, 4), 0xFF000000u);

    Background(0xFF000000u);
    // Without stretching, a box 2 wide and 8 high shows the first two columns of the picture and
    // its four rows. Column 22 and row 5 stay black.
    Gfx().BlitImgExt(id, 20 << 16, 0, 2 << 16, 8 << 16, false);
    EXPECT_EQ(world.BackBufferPixel(21, 1), 0xFF00FF00u);
    EXPECT_EQ(world.BackBufferPixel(22, 1), 0xFF000000u) << "natural size, cut to the box";
    EXPECT_EQ(world.BackBufferPixel(20, 5), 0xFF000000u) << "not stretched";

    Background(0xFF000000u);
    // The source rectangle comes first, then the target at 40,40, the alpha and the angle in fixed
    // point degrees. A turn the other way would put the red column at the bottom, so checking rows
    // 40 and 43 tells the directions apart.
    Gfx().BlitImgExt(id, 0, 0, 4 << 16, 4 << 16, 40 << 16, 40 << 16, 4 << 16, 4 << 16, 255, 90 << 16);
    EXPECT_EQ(world.BackBufferPixel(41, 40), 0xFFFF0000u) << "90 degrees clockwise: the left column is on top";
    EXPECT_EQ(world.BackBufferPixel(41, 43), 0xFF00FF00u);
}

TEST_F(BlitTest, EveryFormatBlitsStretchedWithAlpha) {
    const KitDecodedImage blue = KitTest::MakeImage(4, 4, [](int, int) { return 0xFF0000FFu; });
    // Every pixel uses palette entry 1, the blue one, so the GIF shows the same picture as the
    // others.
    std::vector<uint8_t> indices(16, 1);
    const std::pair<const char*, KitTest::Bytes> pictures[] = {
        {"p.png", KitTest::EncodePng(blue)},
        {"p.jpg", KitTest::EncodeJpeg(blue, 100)},
        {"p.gif", KitTest::EncodeGif(4, 4, {0xFF000000u, 0xFF0000FFu}, indices, -1)},
        {"p.bmp", BmpCodec::Encode(blue, 24)},
    };
    for (const auto& [name, bytes] : pictures) {
        files.push_back({name, bytes});
    }
    CGUIResourceFileHandler::GetInstance().SetResourceData(files);
    for (const auto& [name, bytes] : pictures) {
        const ImageResource_t id = CGUIResourceManager::GetInstance().RegisterImage(name);
        ASSERT_TRUE(CGUIResourceManager::GetInstance().RequestImageResource(id)) << name;
        Background(0xFFFF0000u);
        Gfx().BlitImgExt(id, 10 << 16, 10 << 16, 12 << 16, 12 << 16, true, 128);
        // Opaque blue at blit alpha 128 over red gives 7F and 80 again. The tolerance is wider
        // than in the alpha test, since JPEG does not keep colours exactly.
        EXPECT_TRUE(KitTest::Near(world.BackBufferPixel(16, 16), 0xFF7F0080u, 6))
            << name << " " << std::hex << world.BackBufferPixel(16, 16);
        // The picture starts at 10 and is 12 wide, so 22 is the first column beyond it.
        EXPECT_EQ(world.BackBufferPixel(22, 16), 0xFFFF0000u) << name << ": 12 px wide";
    }
}

TEST_F(BlitTest, SizesAreZeroForNoUnknownOrUnloadedImages) {
    EXPECT_EQ(Gfx().GetImgWidth(0), 0);
    EXPECT_EQ(Gfx().GetImgWidth(12345), 0);
    // Registering gives an id without loading, so the size stays 0 until the image is requested.
    const ImageResource_t id = CGUIResourceManager::GetInstance().RegisterImage("not-loaded.png");
    EXPECT_EQ(Gfx().GetImgHeight(id), 0);
    Gfx().BlitImgExt(id, CGUIRect::FromPixels(0, 0, 10, 10)); // draws nothing, fails nothing
}

} // namespace
