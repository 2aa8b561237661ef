/*
 * Writes bitmaps through BmpWriter and checks them byte by byte after reading them back from a
 * sandbox folder. Pixels come either from the 800x480 screen, set one by one, or from a drawn
 * document saved through Renderer::ScreenShot. File size, header fields and pixel positions are
 * worked out by hand here, so a change in layout, row order or strip seams shows up. Refusals are
 * checked by the missing file and by the messages a recording observer collects from the
 * process-wide dispatcher.
 */
#include "tests/rendering/RenderTestSupport.h"

#include "platform/kit/CGUICompositeObject.h"
#include "rendering/BmpWriter.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/services/RecordingObserver.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace Rnd;

using RenderTest::World;

// A file that cannot be opened gives an empty vector, so the size assertion in the caller fails
// before any byte is indexed.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian, with no bounds check: callers assert the file size first. The top byte is widened
// to unsigned before the shift, because 0x80 or more shifted by 24 does not fit a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t offset) {
    return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) | (static_cast<uint32_t>(b[offset + 3]) << 24);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t offset) {
    return static_cast<uint16_t>(b[offset] | (b[offset + 1] << 8));
}

// Red in its upper half, green in its lower half.
class TwoColourDocument : public CGUIObject {
public:
    // Sizes are passed shifted left by 16 bits, so 2000 becomes 2000 * 65536; 32768 or more would
    // not fit int32_t.
    TwoColourDocument(int32_t width, int32_t height) : CGUIObject(nullptr, 0, 0, width << 16, height << 16) {}
    bool DoDraw() override {
        CGfxWrap* gfx = CGfxWrap::GetInstance();
        const CGUIRect r = GetAbsRect();
        gfx->SetForegroundColor(0xFFFF0000u);
        gfx->PlainFilledRect(r.x1, r.y1, r.x2, r.y1 + r.GetHeight() / 2);
        gfx->SetForegroundColor(0xFF00FF00u);
        gfx->PlainFilledRect(r.x1, r.y1 + r.GetHeight() / 2, r.x2, r.y2);
        return true;
    }
};

class BmpWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Observers are static state shared by the process, so leftovers of another test are
        // dropped before this test counts messages.
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(messages);
    }
    void TearDown() override { SystemMessage::Dispatcher::RemoveAllObservers(); }
    std::string Path(const std::string& name) const { return (sandbox.Root() / name).string(); }

    TestSupport::DeviceSandbox sandbox;
    std::shared_ptr<TestSupport::RecordingObserver> messages = std::make_shared<TestSupport::RecordingObserver>();
    World world{800, 480};
};

TEST_F(BmpWriterTest, ScreenShotOfAnEightHundredByFourHundredEightyScreen) {
    world.gfx->GetScreen()->Clear(0xFF000000u);
    world.gfx->GetScreen()->SetPixel(0, 0, 0xFFFF0000u);     // top left: red
    world.gfx->GetScreen()->SetPixel(799, 479, 0xFF0000FFu); // bottom right: blue
    world.gfx->GetScreen()->SetPixel(0, 153, 0xFF00FF00u);   // first row of the lower strip: green
    // 800 pixels at 2, 3 or 4 bytes give rows already divisible by four, so no padding enters
    // rowBytes. A requested depth of 8 yields a 32-bit file.
    const struct {
        uint16_t depth;
        uint32_t rowBytes;
        uint32_t compression;
        uint32_t redMask;
    } cases[] = {{16, 1600, 3, 0xF800}, {24, 2400, 0, 0xFF0000}, {32, 3200, 3, 0xFF0000}, {8, 3200, 3, 0xFF0000}};
    for (const auto& c : cases) {
        const std::string path = Path("shot" + std::to_string(c.depth) + ".bmp");
        BmpWriter record(c.depth);
        record.Write(path);
        EXPECT_EQ(record.width, 800);
        EXPECT_EQ(record.height, 480);
        const std::vector<uint8_t> file = ReadAll(path);
        const uint16_t bits = c.depth == 8 ? 32 : c.depth;
        // 66 is the 14-byte file header, the 40-byte info header and three 4-byte colour masks;
        // the 24-bit file keeps the masks too, though its compression is 0.
        ASSERT_EQ(file.size(), 66u + 480u * c.rowBytes) << c.depth;
        EXPECT_EQ(U32(file, 2), file.size());
        EXPECT_EQ(U32(file, 10), 66u);
        EXPECT_EQ(U16(file, 28), bits);
        EXPECT_EQ(U32(file, 30), c.compression);
        EXPECT_EQ(U32(file, 54), c.redMask);
        const size_t bytes = bits / 8;
        const size_t bottomRight = 66 + 799 * bytes;         // the first row is the screen's last
        const size_t topLeft = 66 + 479 * size_t{c.rowBytes}; // the last row is the screen's first
        // Screen row 153 lies 326 rows into the file, the last of the 327 rows in the lower strip,
        // so a slip at the seam would move it.
        const size_t green = 66 + (479 - 153) * size_t{c.rowBytes};
        if (bits == 16) {
            EXPECT_EQ(U16(file, bottomRight), 0x001F);
            EXPECT_EQ(U16(file, topLeft), 0xF800);
            EXPECT_EQ(U16(file, green), 0x07E0);
        } else {
            EXPECT_EQ(file[bottomRight], 0xFF); // blue byte first
            EXPECT_EQ(file[topLeft + 2], 0xFF); // red byte third
            EXPECT_EQ(file[topLeft], 0x00);
            EXPECT_EQ(file[green + 1], 0xFF);
        }
    }
    EXPECT_TRUE(messages->Messages().empty());
}

TEST_F(BmpWriterTest, StripsHoldAtLeastOneRow) {
    const struct {
        // The rows are 0x40000 divided by the width, rounded down: 262144 / 800 gives 327. Wider
        // than 0x40000 would round to 0, and a width of 0 cannot divide; both must give 1.
        int32_t width;
        int32_t rows;
    } cases[] = {{800, 327}, {1, 0x40000}, {0x40000, 1}, {0x40001, 1}, {0x7FFFFFFF, 1}, {0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(BmpWriter::StripRows(c.width), c.rows) << c.width;
    }
}

TEST_F(BmpWriterTest, UnsupportedDepthIsRefusedWithItsMessage) {
    BmpWriter record(24);
    // Set after construction because the constructor turns a depth of 8 into 32, which would be
    // written without complaint.
    record.fileDepth = 8;
    record.Write(Path("none.bmp"));
    EXPECT_FALSE(std::filesystem::exists(Path("none.bmp")));
    ASSERT_EQ(messages->Messages().size(), 1u);
    EXPECT_NE(messages->Messages()[0].text.find("Save Bitmap (BMP) is supported for 16bpp or 24bpp or 32bpp only !"),
              std::string::npos);
}

TEST_F(BmpWriterTest, DocumentTallerThanAStripIsSavedWhole) {
    TwoColourDocument document(2000, 300); // 131 rows a strip: three strips
    BmpWriter record(16);
    Renderer::ScreenShot(record, *world.gfx, document, "Page", Path("doc.bmp"));
    EXPECT_EQ(record.width, 2000);
    EXPECT_EQ(record.height, 300);
    const std::vector<uint8_t> file = ReadAll(Path("doc.bmp"));
    ASSERT_EQ(file.size(), 66u + 300u * 4000u);
    // Rows are stored bottom up: y 299 starts at byte 66, y 150 lies 149 rows of 4000 bytes
    // further on.
    const auto pixel = [&](int32_t x, int32_t y) { return U16(file, 66 + static_cast<size_t>(299 - y) * 4000 + x * 2); };
    for (const int32_t y : {0, 130, 131, 149}) {
        EXPECT_EQ(pixel(10, y), 0xF800) << y;
    }
    // The colour changes at 150, inside a strip. Rows 168 and 169 straddle the seam when 131-row
    // strips are counted from the bottom; 130, 131 and 262 are the seams counted from the top.
    for (const int32_t y : {150, 168, 169, 262, 299}) {
        EXPECT_EQ(pixel(1999, y), 0x07E0) << y;
    }
    EXPECT_TRUE(messages->Messages().empty());
}

TEST_F(BmpWriterTest, DocumentWithoutPixelsIsRefusedWithAMessage) {
    for (const auto& size : {std::pair{0, 100}, std::pair{100, 0}}) {
        // The observer keeps earlier messages across the loop, so each size is judged by the one
        // message it adds.
        const size_t before = messages->Messages().size();
        TwoColourDocument document(size.first, size.second);
        BmpWriter record(24);
        Renderer::ScreenShot(record, *world.gfx, document, "Empty", Path("empty.bmp"));
        EXPECT_FALSE(std::filesystem::exists(Path("empty.bmp")));
        EXPECT_EQ(messages->Messages().size(), before + 1);
    }
}

} // namespace
