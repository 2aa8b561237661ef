// The renderer model and its fronts: installation, the rounding of blits and clips, colours with
// the global alpha, the frame styles of the default control look, and texts without fonts.

#include "objects/shapes/ShapeCanvas.h"
#include "platform/lq/DataModelData.h"
#include "rendering/DefaultResources.h"
#include "rendering/DrawRenderer.h"
#include "rendering/GraphicsWrapper.h"
#include "rendering/RenderPrimitiveeGML.h"
#include "utility/UpdateObserver.h"
#include "tests/rendering/RenderingFixture.h"

#include "platform/kit/gfx/CFntWrapFreeTypeeGML.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using RenderingTest::RenderingWorld;

// Converts to 16.16 fixed point: Px(10.5) is 688128. The cast truncates, so a fraction such as
// 20.3 lands just below its exact value.
constexpr int32_t Px(double pixels)
{
    return static_cast<int32_t>(pixels * 65536.0);
}

constexpr uint32_t kRed = 0xFFFF0000;

// A solid red picture of 4 x 4 pixels, written as PNG.
int32_t RedPicture(const std::filesystem::path& folder)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const std::string path = (folder / "red.png").string();
    // The context is already released here, but the surface keeps the painted pixels until its own
    // reference is dropped below.
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    auto& resources = CGUIResourceManager::GetInstance();
    // The id belongs to the resource manager singleton. RenderingWorld resets that manager in its
    // constructor, so the world has to exist before the picture is registered.
    const int32_t id = resources.RegisterImage(path);
    resources.RequestImageResource(id);
    return id;
}

TEST(RendererInstallTest, SecondInstallationIsRefusedAndKeepsTheFirstWithItsFronts)
{
    RenderingWorld world;
    Rnd::RendererModel* first = Rnd::GetRendererModel();
    Rnd::DrawRenderer* draw = GetDrawRenderer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(GetFontRenderer(), nullptr);

    // This model is built without a module, so the only thing that could install it is the
    // explicit call below.
    auto other = std::make_shared<Rnd::RendererModelVRN>(std::make_shared<RenderingTest::HeadlessDisplay>(8, 8));
    EXPECT_FALSE(Rnd::InstallRenderer(other));
    EXPECT_EQ(Rnd::GetRendererModel(), first);
    EXPECT_EQ(GetDrawRenderer(), draw);
    other.reset();

    // The module's end takes down the model and both fronts together. The world's destructor later
    // resets an already empty pointer, which does nothing.
    world.module.reset();
    EXPECT_EQ(Rnd::GetRendererModel(), nullptr);
    EXPECT_EQ(GetDrawRenderer(), nullptr);
    EXPECT_EQ(GetFontRenderer(), nullptr);
}

// A four-pixel picture is blitted at a fractional position and must keep its size: at x = 10.5 it
// covers columns 11 to 14, so 10 and 15 stay free. A half rounds up, while 10.49 falls back to 10.
TEST(RendererRoundingTest, BlitDestinationRoundsToTheNearestPixel)
{
    struct Case {
        double x;
        int firstRedColumn;
    };
    for (const Case c : {Case{10.5, 11}, Case{10.49, 10}, Case{3.0, 3}}) {
        SCOPED_TRACE(c.x);
        // Each case gets a fresh world, so red left by an earlier blit cannot satisfy a later
        // check.
        RenderingWorld world;
        TestSupport::TempDir dir;
        const int32_t picture = RedPicture(dir.Path());
        GetDrawRenderer()->BlitImage(picture, 0, 0, Px(4), Px(4), Px(c.x), Px(20.3), Px(4), Px(4), 255, 0, 0x8000,
                                     0x8000);
        EXPECT_NE(world.Pixel(c.firstRedColumn - 1, 21), kRed);
        EXPECT_EQ(world.Pixel(c.firstRedColumn, 21), kRed);
        EXPECT_EQ(world.Pixel(c.firstRedColumn + 3, 21), kRed);
        EXPECT_NE(world.Pixel(c.firstRedColumn + 4, 21), kRed);
        // 20.3 rounds to 20.
        EXPECT_EQ(world.Pixel(c.firstRedColumn, 20), kRed);
        EXPECT_NE(world.Pixel(c.firstRedColumn, 19), kRed);
    }
}

TEST(RendererRoundingTest, IntersectClipRoundsOutwardAndKeepsTheClipInForce)
{
    RenderingWorld world;
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    draw.SetClipRect(CGUIRect(Px(0), Px(0), Px(40), Px(5)));
    CGUIRect saved;
    // Outward rounding turns 1.2 into 1 and 5.1 into 6. The clip in force then cuts the bottom
    // from 6 to 5, which gives (1, 1, 6, 5). The previous clip is handed back in saved, so that
    // the caller can restore it.
    draw.IntersectClipRect(CGUIRect(Px(1.2), Px(1.2), Px(5.1), Px(5.1)), saved);
    EXPECT_EQ(saved, CGUIRect(Px(0), Px(0), Px(40), Px(5)));
    CGUIRect clip;
    draw.GetClipRect(clip);
    EXPECT_EQ(clip, CGUIRect(Px(1), Px(1), Px(6), Px(5)));

    // The fill covers the whole screen, so the painted area is the clip itself. Its right and
    // bottom are exclusive: column 5 and row 4 are the last ones painted.
    draw.FillRect(0, 0, Px(64), Px(48), kRed);
    EXPECT_NE(world.Pixel(0, 1), kRed);
    EXPECT_EQ(world.Pixel(1, 1), kRed);
    EXPECT_EQ(world.Pixel(5, 4), kRed);
    EXPECT_NE(world.Pixel(6, 4), kRed);
    EXPECT_NE(world.Pixel(5, 5), kRed);

    // An empty intersection still clips: nothing is drawn.
    draw.SetClipRect(saved);
    draw.IntersectClipRect(CGUIRect(Px(50), Px(30), Px(60), Px(40)), saved);
    draw.FillRect(0, 0, Px(64), Px(48), 0xFF00FF00);
    // (1, 1) lies in the restored clip and (55, 35) in the new rectangle, so green would show up
    // if either one were used alone instead of their intersection.
    EXPECT_EQ(world.Pixel(1, 1), kRed);
    EXPECT_NE(world.Pixel(55, 35), 0xFF00FF00);
}

// The global alpha is a 16.16 factor: 0x8000 is one half and turns alpha 0x80 into 0x40, while
// 0x10000 is one and leaves 0xFF as it is. The red, green and blue bytes pass through unchanged,
// and GetColor reports the scaled value.
TEST(RendererStateTest, ColourAlphaIsScaledByTheGlobalAlpha)
{
    RenderingWorld world;
    world.Model().Wrapper().SetGlobalAlpha(0x8000);
    world.Model().SetColor(0x80123456);
    EXPECT_EQ(world.Model().GetColor(), 0x40123456u);
    world.Model().Wrapper().SetGlobalAlpha(0x10000);
    world.Model().SetColor(0xFF123456);
    EXPECT_EQ(world.Model().GetColor(), 0xFF123456u);
}

TEST(RendererStateTest, PaddingOfTheThreeFrameStyles)
{
    RenderingWorld world;
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    // One pixel of outer line plus two pixels of bevel.
    EXPECT_EQ(draw.GetPaddingValue(0), Px(3));
    EXPECT_EQ(draw.GetPaddingValue(1), Px(3));
    // Style 2 has no outer line: only its thin bevel.
    EXPECT_EQ(draw.GetPaddingValue(2), Px(1));
    // Indexes outside the three styles, on either side, give no padding.
    EXPECT_EQ(draw.GetPaddingValue(3), 0);
    EXPECT_EQ(draw.GetPaddingValue(-1), 0);
}

TEST(RendererStateTest, DefaultFrameStyleOneIsABlackLineWithAWhiteAndGreyBevel)
{
    RenderingWorld world;
    // Right and bottom are exclusive, so the outer line runs at 10 and 29, and the two-pixel
    // bevels lie at 11 to 12 and 27 to 28.
    GetDrawRenderer()->DrawBorder(CGUIRect(Px(10), Px(10), Px(30), Px(30)), 1);
    EXPECT_EQ(world.Pixel(10, 20), 0xFF000000u); // outer line, left
    EXPECT_EQ(world.Pixel(29, 20), 0xFF000000u); // outer line, right
    EXPECT_EQ(world.Pixel(11, 20), 0xFFFFFFFFu); // bevel, left, two pixels wide
    EXPECT_EQ(world.Pixel(12, 20), 0xFFFFFFFFu);
    EXPECT_EQ(world.Pixel(20, 12), 0xFFFFFFFFu); // bevel, top
    EXPECT_EQ(world.Pixel(28, 20), 0xFF808080u); // bevel, right
    EXPECT_EQ(world.Pixel(20, 27), 0xFF808080u); // bevel, bottom
    EXPECT_NE(world.Pixel(20, 20), 0xFFFFFFFFu); // the inside is left alone
    EXPECT_NE(world.Pixel(20, 20), 0xFF808080u);
}

TEST(RendererStateTest, ProjectColoursReachTheFrameStyles)
{
    // The defaults must be filled in before the world is built, because the module receives them
    // in its constructor. The index is one below the colour's number: colour 5 is fields[4].
    ControlDefaults defaults;
    defaults.fields[0] = 0xFF0000FF; // colour 1: outer line of style 0
    defaults.fields[4] = 0xFF00FF00; // colour 5: upper-left bevel of style 0
    defaults.fields[9] = 1;          // width 1: one-pixel bevel
    RenderingWorld world(defaults);
    GetDrawRenderer()->DrawBorder(CGUIRect(Px(10), Px(10), Px(30), Px(30)), 0);
    EXPECT_EQ(world.Pixel(10, 20), 0xFF0000FFu);
    EXPECT_EQ(world.Pixel(11, 20), 0xFF00FF00u);
    EXPECT_NE(world.Pixel(12, 20), 0xFF00FF00u);
    // This colour was not set above, so the lower-right bevel shows its default grey. At a width
    // of one the bevel lies directly inside the outer line at 29.
    EXPECT_EQ(world.Pixel(28, 20), 0xFFC0C0C0u); // colour 7
    // One pixel of outer line and the one-pixel bevel set above, against three pixels with the
    // default width.
    EXPECT_EQ(GetDrawRenderer()->GetPaddingValue(0), Px(2));
}

TEST(RendererStateTest, KitDrawingModeDrawsAliasedLines)
{
    RenderingWorld world;
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    // Counts pixels whose red is neither empty nor full. On a black ground only a partly covered
    // edge pixel of the red line gives such a value, so the count measures anti-aliasing.
    const auto blended = [&world] {
        int count = 0;
        for (int x = 0; x < 64; ++x) {
            for (int y = 0; y < 48; ++y) {
                const uint32_t red = (world.Pixel(x, y) >> 16) & 0xFF;
                count += red != 0 && red != 0xFF ? 1 : 0;
            }
        }
        return count;
    };
    world.Model().GetScreenBitmap()->Clear(0xFF000000);
    draw.DrawLine(Px(2), Px(2), Px(40), Px(30), kRed, Px(1));
    EXPECT_GT(blended(), 0) << "the anti-aliased line blends its edges";

    // Without this clear, the blended edges of the first line would still be counted.
    world.Model().GetScreenBitmap()->Clear(0xFF000000);
    draw.SetKitDrawingMode(true);
    EXPECT_TRUE(draw.GetKitDrawingMode());
    draw.DrawLine(Px(2), Px(2), Px(40), Px(30), kRed, Px(1));
    EXPECT_EQ(blended(), 0);
    // A count of zero would also come from an empty screen, so this shows that the line was drawn.
    EXPECT_EQ(world.Pixel(2, 2), kRed);
}

TEST(RendererStateTest, TextOperationsDoNothingWithoutTheFontWrapper)
{
    RenderingWorld world;
    // Lives to the end of the test, because the calls below pass -1 as the font and measure with
    // the built-in one.
    Rnd::DefaultResources builtIn;
    Rnd::FontRenderer& fonts = *GetFontRenderer();
    int32_t width = 0;
    int32_t height = 0;
    fonts.MeasureText(ToEcString("0g"), width, height, static_cast<uint32_t>(-1));
    EXPECT_GT(height, 0) << "the built-in font measures while the wrapper exists";

    // The average character width: the width over the characters, rounded to a pixel; an empty
    // text has none (and divides by nothing).
    const int32_t ten = fonts.GetTextWidth(static_cast<uint32_t>(-1), ToEcString("0000000000"));
    EXPECT_EQ(fonts.GetAverageCharWidth(static_cast<uint32_t>(-1), ToEcString("0000000000")),
              Rnd::RoundToPixel(ten / 10));
    EXPECT_EQ(fonts.GetAverageCharWidth(static_cast<uint32_t>(-1), EcString()), 0);

    // From here on the font front has no wrapper to work with, although the renderer and the
    // built-in resources are still there.
    CFntWrapFreeTypeeGML::DeleteInstance();
    // Marker values: MeasureText must leave both outputs untouched rather than set them to zero. A
    // caller therefore has to give them a sensible start value.
    width = 7;
    height = 9;
    fonts.MeasureText(ToEcString("0g"), width, height, static_cast<uint32_t>(-1));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(fonts.GetFontMetric(static_cast<uint32_t>(-1)), 0);
    fonts.DrawText(ToEcString("x"), 0, 0, static_cast<uint32_t>(-1), kRed);
    EXPECT_NE(world.Pixel(2, 5), kRed);
}

// Suspension holds a refresh back without losing it: the invalidated rectangle stays in the
// wrapper's list, and the first refresh after resuming consumes it. The request goes in through
// the drawing front while the refresh is asked of the model, so both must reach the same wrapper.
TEST(RendererStateTest, SuspendedRefreshDrawsNothingUntilResumed)
{
    RenderingWorld world;
    Rnd::GraphicsWrapper& wrapper = world.Model().Wrapper();
    wrapper.InvalidateRect(CGUIRect(0, 0, Px(10), Px(10)));
    GetDrawRenderer()->SuspendRefresh();
    world.Model().Refresh();
    EXPECT_EQ(wrapper.GetInvalidatedRectCount(), 1u);
    GetDrawRenderer()->ResumeRefresh();
    world.Model().Refresh();
    EXPECT_EQ(wrapper.GetInvalidatedRectCount(), 0u);
}

} // namespace

namespace {

// Every pixel of the back buffer, to compare two drawings whole.
std::vector<uint32_t> AllPixels(RenderingWorld& world)
{
    std::vector<uint32_t> pixels;
    // 48 and 64 repeat the size of the fixture's display, as the blended count above does, so
    // these numbers must change together.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            pixels.push_back(world.Pixel(x, y));
        }
    }
    return pixels;
}

// Two drawings are compared pixel by pixel, so the screen is refilled with white before each one.
// The styled line must then match the plain line exactly, including its blended edges.
TEST(RendererFrontTest, AStyledLineWithoutDashOrCapsIsThePlainLineAndRoundShapesFill)
{
    RenderingWorld world;
    Rnd::DrawRenderer& draw = *GetDrawRenderer();
    draw.FillRect(0, 0, Px(64), Px(48), 0xFFFFFFFF);
    draw.DrawLine(Px(4), Px(4), Px(60), Px(40), kRed, Px(3));
    const std::vector<uint32_t> plain = AllPixels(world);
    draw.FillRect(0, 0, Px(64), Px(48), 0xFFFFFFFF);
    const int32_t none = 0;
    draw.DrawStyledLine(Px(4), Px(4), Px(60), Px(40), none, none, none, kRed, Px(3));
    EXPECT_EQ(AllPixels(world), plain);

    const int32_t dashed = 5;
    draw.FillRect(0, 0, Px(64), Px(48), 0xFFFFFFFF);
    draw.DrawStyledLine(Px(4), Px(4), Px(60), Px(40), dashed, none, none, kRed, Px(3));
    EXPECT_NE(AllPixels(world), plain) << "a dash style leaves gaps";

    draw.FillRect(0, 0, Px(64), Px(48), 0xFFFFFFFF);
    // The first colour is the border and the second the fill. With a radius of 6 the corner pixel
    // (10, 10) lies outside the shape and keeps the white ground.
    draw.FillRoundRect(CGUIRect(Px(10), Px(10), Px(50), Px(40)), Px(6), Px(6), kRed, 0xFF0000FF, Px(1));
    EXPECT_EQ(world.Pixel(30, 25), 0xFF0000FFu) << "the fill";
    EXPECT_EQ(world.Pixel(10, 10), 0xFFFFFFFFu) << "a rounded corner";
    // This call paints a bordered ellipse, with the fill colour before the border colour. Its
    // centre is (10, 10), the pixel just seen to be white, so the green there can only come from
    // this call.
    draw.BlitImageScaled(CGUIRect(Px(0), Px(0), Px(20), Px(20)), Px(1), 0xFF00FF00, kRed);
    EXPECT_EQ(world.Pixel(10, 10), 0xFF00FF00u) << "the ellipse's fill";

    // The caller owns the new shape, which is released at the end of the test.
    std::unique_ptr<Rnd::RenderPrimitiveeGML> shape = draw.CreateShape();
    ASSERT_NE(shape, nullptr);
}

} // namespace

namespace {

// The update hook does nothing, so that just the suspend and resume notifications matter in the
// tests below.
class NoUpdates final : public UpdateObserver {
protected:
    void OnUpdate(DataModel::DataAbs*) override {}
};

TEST(RendererFrontTest, AValuesRefreshSuspensionReachesTheInstalledRendererOnTheGuiThread)
{
    // Declared outside the inner scope so that it outlives the renderer and can still post after
    // the renderer is gone.
    NoUpdates observer;
    {
        RenderingWorld world;
        observer.PostSuspendRefresh();
        EXPECT_FALSE(world.Model().Wrapper().IsRefreshSuspended()) << "posted, not run yet";
        // Posting only queues the call; the wrapper's state changes when the queue is run, here on
        // the test's own thread.
        GuiCallQueue::Instance().RunAll();
        EXPECT_TRUE(world.Model().Wrapper().IsRefreshSuspended());
        observer.PostResumeRefresh();
        GuiCallQueue::Instance().RunAll();
        EXPECT_FALSE(world.Model().Wrapper().IsRefreshSuspended());
    }
    // Without a renderer the notification goes nowhere.
    observer.PostSuspendRefresh();
    // There is nothing to compare here: the test passes if the queued call copes with no renderer
    // being installed.
    GuiCallQueue::Instance().RunAll();
}

// A tag's data object tells its observers to hold and resume the screen's refresh; the renderer of
// the rendering module the module factory makes is the one that holds it.
TEST(RendererFrontTest, ADataObjectsRefreshSuspensionReachesTheFactoryMadeRenderer)
{
    // ProjectWorld leaves the kit singletons alone, so this test resets them itself, before and
    // after.
    RenderingTest::ResetKit();
    RenderingTest::ProjectWorld project;
    ControlDefaults defaults;
    auto window = std::make_shared<Wnd::WindowWin>(64, 48, "class", "title", 0, nullptr, false, true);
    std::shared_ptr<Rnd::ModuleAbs> module =
        Factory::VRN::Create(0)->CreateRenderModule(&window, defaults, *project.root, false);
    Rnd::RendererModel* model = Rnd::GetRendererModel();
    ASSERT_NE(model, nullptr);

    NoUpdates observer;
    DataModel::Data<int> value(0);
    // The observer is a local of this test and is only lent to the data object, so it is taken off
    // the list again below.
    value.AddObserver(DataModel::ObserverWord::Borrowed(&observer));
    // NotifySecond is the notification that suspends and NotifyThird the one that resumes. Both
    // end up in the GUI queue and take effect when it runs.
    value.NotifySecond();
    EXPECT_FALSE(model->Wrapper().IsRefreshSuspended()) << "only on the GUI thread";
    GuiCallQueue::Instance().RunAll();
    EXPECT_TRUE(model->Wrapper().IsRefreshSuspended());
    value.NotifyThird();
    GuiCallQueue::Instance().RunAll();
    EXPECT_FALSE(model->Wrapper().IsRefreshSuspended());
    value.RemoveObserver(&observer);
    // The module goes before the kit is reset and before the project root it was created with, the
    // same order as in the fixture's destructor.
    module.reset();
    RenderingTest::ResetKit();
}

// The ellipse objects draw on a shape canvas; with the runtime's renderer installed the canvas
// hands the filled ellipse to the drawing front, which draws the same fill and border.
TEST(RendererFrontTest, AShapeCanvasFillsItsEllipseThroughTheInstalledFront)
{
    RenderingWorld world;
    GetDrawRenderer()->FillRect(0, 0, Px(64), Px(48), 0xFFFFFFFF);
    {
        ShapeCanvas canvas;
        // The ellipse has its centre at (24, 24) and a radius of 20. In row 24 the three-pixel
        // border covers columns 4 to 6, so column 5 is red. The pixel (5, 5) is about 27 pixels
        // from the centre and therefore outside.
        canvas.FillEllipse(CGUIRect(Px(4), Px(4), Px(44), Px(44)), Px(3), 0xFF00FF00, kRed);
    }
    EXPECT_EQ(world.Pixel(24, 24), 0xFF00FF00u) << "the fill";
    EXPECT_EQ(world.Pixel(5, 24), kRed) << "the border";
    EXPECT_EQ(world.Pixel(5, 5), 0xFFFFFFFFu) << "outside the ellipse";
}

} // namespace
