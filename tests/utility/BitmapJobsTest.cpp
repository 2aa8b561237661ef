/*
 * Tests writing and reading BMP files through BitmapWriteJob and BitmapReadJob, and the header
 * they share. A write job is given its size and depth, then WriteFile, then WriteRows for bands of
 * rows from the bottom up; the tests end the job's scope before they look at the file on disk. The
 * fixture supplies a sandbox folder for the files and an observer that collects posted messages,
 * so a test can check both the bytes and what was reported.
 */
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "utility/SystemMessageDispatcher.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/services/RecordingObserver.h"
#include "utility/BitmapJobs.h"
#include "utility/MemoryDC.h"

#include "tests/fixtures/LittleEndian.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, which the size checks in the tests then catch.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dispatcher's observers are reached through static calls and outlast a test, so they are
// cleared on both sides of it: before, to drop what others registered, and after, so this observer
// gets no later messages.
class BitmapJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(m_messages);
    }
    void TearDown() override { SystemMessage::Dispatcher::RemoveAllObservers(); }

    // The jobs write through the device's file calls: Linux paths inside the device root.
    std::filesystem::path Path(const std::string& name) const { return m_sandbox.Root() / name; }

    TestSupport::DeviceSandbox m_sandbox;
    std::shared_ptr<TestSupport::RecordingObserver> m_messages = std::make_shared<TestSupport::RecordingObserver>();
};

// The pixels start at 66: 14 bytes of file header, 40 of info header and 12 for three colour
// masks. The masks are present at each depth tried, though only compression 3 (bit fields) makes a
// reader use them; 24 and 8 bits have compression 0.
TEST(BmpHeader, FieldsByDepth) {
    const struct {
        uint16_t bits;
        uint32_t compression;
        uint32_t red;
        uint32_t green;
        uint32_t blue;
    } cases[] = {{16, 3, 0xF800, 0x07E0, 0x001F},
                 {24, 0, 0x00FF0000, 0x0000FF00, 0x000000FF},
                 {32, 3, 0x00FF0000, 0x0000FF00, 0x000000FF},
                 {8, 0, 0x00FF0000, 0x0000FF00, 0x000000FF}};
    for (const auto& c : cases) {
        const BmpHeader header = BmpHeader::For(3, 2, c.bits);
        const std::vector<uint8_t> b(header.bytes.begin(), header.bytes.end());
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        const uint32_t imageSize = BmpImageSize(3, c.bits, 2);
        // The file size covers header and pixels: at 24 bits 24 + 66 = 90.
        EXPECT_EQ(U32(b, 2), imageSize + 66);
        EXPECT_EQ(U32(b, 6), 0u);
        EXPECT_EQ(U32(b, 10), 66u);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), 3u);
        EXPECT_EQ(U32(b, 22), 2u);
        EXPECT_EQ(U16(b, 26), 1);
        EXPECT_EQ(U16(b, 28), c.bits);
        EXPECT_EQ(U32(b, 30), c.compression) << c.bits;
        EXPECT_EQ(U32(b, 34), imageSize);
        EXPECT_EQ(U32(b, 38), 2835u);
        EXPECT_EQ(U32(b, 42), 2835u);
        EXPECT_EQ(U32(b, 46), 0u);
        EXPECT_EQ(U32(b, 50), 0u);
        EXPECT_EQ(U32(b, 54), c.red) << c.bits;
        EXPECT_EQ(U32(b, 58), c.green);
        EXPECT_EQ(U32(b, 62), c.blue);
    }
    EXPECT_EQ(BmpImageSize(3, 24, 2), 24u);   // rows of 9 bytes + 3 padding
    EXPECT_EQ(BmpImageSize(3, 24, -2), 24u);  // a negative height counts by its size
    // Rows are padded to four bytes: 6 become 8 at 16 bits, while the 12 at 32 bits need no
    // padding.
    EXPECT_EQ(BmpImageSize(3, 16, 2), 16u);
    EXPECT_EQ(BmpImageSize(3, 32, 2), 24u);
}

// A screen shot as the renderer makes one: the image drawn into a memory surface of the
// display's depth, handed over band by band from the bottom up.
TEST_F(BitmapJobsTest, ScreenShotIsABottomUpBmpForEachDepth) {
    // Indexed by y, then x, as ARGB: red, green and blue on top, white, black and grey below.
    const uint32_t colours[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF808080}};
    for (const uint16_t bits : {uint16_t{16}, uint16_t{24}, uint16_t{32}}) {
        // The screen's pixels are not used; it only lends its depth to the surface created from
        // it.
        eGML_Bitmap screen(8, 8, bits == 16 ? eGML_FORMAT_RGB565 : bits == 24 ? eGML_FORMAT_RGB24 : eGML_FORMAT_ARGB32);
        KitDeviceContext display(&screen);
        MemoryDC surface;
        ASSERT_TRUE(surface.Create(3, 2, &display));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                surface.GetBitmap()->SetPixel(x, y, colours[y][x]);
            }
        }
        const std::string path = Path(("shot" + std::to_string(bits) + ".bmp")).string();
        {
            // The inner scope ends the job first, so the bytes read below are what it leaves
            // behind.
            BitmapWriteJob job(3, 2, bits, path);
            ASSERT_TRUE(job.WriteFile());
            const uint8_t* pixels = surface.GetBitmap()->GetBuffer();
            const int32_t pitch = surface.GetPitch();
            // Two bands of one row, the lower one first.
            ASSERT_TRUE(job.WriteRows(bits, bits, 3, 1, pixels + pitch, static_cast<uint32_t>(pitch)));
            ASSERT_TRUE(job.WriteRows(bits, bits, 3, 1, pixels, static_cast<uint32_t>(pitch)));
        }
        const std::vector<uint8_t> file = ReadBytes(path);
        // Rounds the row up to whole 32-bit words: 48 bits give 8 bytes, 72 and 96 bits both give
        // 12.
        const uint32_t rowBytes = (3 * bits + 31) / 32 * 4;
        ASSERT_EQ(file.size(), 66 + 2 * rowBytes) << bits;
        EXPECT_EQ(U16(file, 28), bits);
        EXPECT_EQ(U32(file, 30), bits == 24 ? 0u : 3u);
        // The first row in the file is the bottom row of the image.
        const size_t bottomRed = 66 + 0;
        // The third pixel of the second row in the file: 66 + 8 + 4 = 78 at 16 bits. bottomRed, in
        // turn, is the offset of the first pixel in the file, which is white here.
        const size_t topBlue = 66 + rowBytes + 2 * (bits / 8);
        if (bits == 16) {
            EXPECT_EQ(U16(file, bottomRed), 0xFFFF);                // white
            EXPECT_EQ(U16(file, 66 + rowBytes), 0xF800);             // red, with the 5-6-5 masks
            EXPECT_EQ(U16(file, topBlue), 0x001F);
        } else {
            EXPECT_EQ(file[bottomRed], 0xFF);
            EXPECT_EQ(file[66 + rowBytes + 0], 0x00); // red as B, G, R bytes
            EXPECT_EQ(file[66 + rowBytes + 1], 0x00);
            EXPECT_EQ(file[66 + rowBytes + 2], 0xFF);
            EXPECT_EQ(file[topBlue], 0xFF);
            EXPECT_EQ(file[topBlue + 2], 0x00);
        }
        // Covers bytes 6 and 7 at 16 bits and 9 to 11 at 24; at 32 bits the loop has nothing to
        // do.
        for (uint32_t pad = 3 * (bits / 8); pad < rowBytes; ++pad) {
            EXPECT_EQ(file[66 + pad], 0) << "padding of " << bits;
        }
    }
    EXPECT_TRUE(m_messages->Messages().empty());
}

TEST_F(BitmapJobsTest, ThirtyTwoToTwentyFourDropsTheFourthByte) {
    const std::string path = Path("converted.bmp").string();
    // 99 marks the fourth byte of each pixel, so any that got through would show up in the result.
    const uint8_t rows[2][12] = {{1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99}, {11, 12, 13, 99, 14, 15, 16, 99, 17, 18, 19, 99}};
    {
        BitmapWriteJob job(3, 2, 24, path);
        ASSERT_TRUE(job.WriteFile());
        // Both rows go in as one band in top-down order; the job itself has to write the second
        // row first.
        ASSERT_TRUE(job.WriteRows(32, 24, 3, 2, &rows[0][0], sizeof rows));
    }
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 66u + 24u);
    const std::vector<uint8_t> pixels(file.begin() + 66, file.end());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0,
                                             1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
}

TEST_F(BitmapJobsTest, ReadJobReadsTheHeaderAndThePixels) {
    const std::string path = Path("shot.bmp").string();
    const uint8_t row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    {
        BitmapWriteJob job(4, 1, 24, path);
        ASSERT_TRUE(job.WriteFile());
        ASSERT_TRUE(job.WriteRows(24, 24, 4, 1, row, sizeof row));
    }
    BitmapReadJob reader(path);
    // Before ReadFile the job holds a default header: 24 bits, no width, and a file size of 66 for
    // the header alone.
    EXPECT_EQ(reader.Header().BitCount(), 24);
    EXPECT_EQ(reader.Header().Width(), 0u);
    EXPECT_EQ(reader.Header().FileSize(), 66u);
    ASSERT_TRUE(reader.ReadFile());
    EXPECT_EQ(reader.Header().Width(), 4u);
    EXPECT_EQ(reader.Header().Height(), 1);
    uint8_t back[4] = {};
    // Reads 4 bytes at offset 8, counted from the start of the pixels and not of the file, so the
    // first is row[8], which is 9.
    ASSERT_TRUE(reader.ReadPixels(back, 4, 8));
    EXPECT_EQ(back[0], 9);
    // The image has 4 * 3 = 12 bytes of pixels, so offset 12 is the first one outside.
    EXPECT_FALSE(reader.ReadPixels(back, 4, 12)); // past the end
    Bitmap::Reader(reader);
    // One message in total after the failed read and the call that follows it. Id 2 is also what a
    // missing file gives in FailuresPostTheirMessageOnce.
    ASSERT_EQ(m_messages->Messages().size(), 1u);
    EXPECT_EQ(m_messages->Messages()[0].id, 2u);
}

// A placed file that cannot be written is named as every writer names it: its folder and the name
// below it, with nothing the opening alone reads.
TEST_F(BitmapJobsTest, APlacedFileIsNamedAsItIsInItsMessage) {
    const std::string folder = Path("data").string();
    // A folder where the snapshot wants its file: the file cannot take its name.
    std::filesystem::create_directories(Path("data") / "shot.bmp" / "x");
    {
        BitmapWriteJob job(1, 1, 24, KTN::Utility::PlacedFile{folder, "shot.bmp"});
        const std::uint8_t pixel[3] = {1, 2, 3};
        // Both calls succeed although a folder holds the final name, so the conflict shows only in
        // the message and not in a return value.
        EXPECT_TRUE(job.WriteFile());
        // Three bytes are enough for this row; the caller does not supply the padding to four.
        EXPECT_TRUE(job.WriteRows(24, 24, 1, 1, pixel, 3));
    }
    const auto messages = m_messages->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can't create or write to file '" + folder + "/shot.bmp' !");
    EXPECT_EQ(messages[0].text.find("/./"), std::string::npos);
}

TEST_F(BitmapJobsTest, FailuresPostTheirMessageOnce) {
    const std::string unwritable = (Path("missing") / "shot.bmp").string();
    BitmapWriteJob job(2, 2, 32, unwritable);
    // Here the folder itself is missing, so WriteFile already fails, unlike with the blocked name
    // in the test above.
    EXPECT_FALSE(job.WriteFile());
    BitmapReadJob reader(Path("none.bmp").string());
    EXPECT_FALSE(reader.ReadFile());
    const auto messages = m_messages->Messages();
    // One message for each failed call, in call order: id 11 for writing, id 2 for reading.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, 11u);
    EXPECT_EQ(messages[0].text, "Can't create or write to file '" + unwritable + "' !");
    EXPECT_EQ(messages[1].id, 2u);
}

} // namespace

namespace {

TEST_F(BitmapJobsTest, AnUnfinishedJobLeavesTheOldFileAsItWas) {
    const std::string path = Path("kept.bmp").string();
    {
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    const uint8_t row[12] = {};
    {
        BitmapWriteJob job(4, 2, 24, path);
        ASSERT_TRUE(job.WriteFile());
        // Two rows of 4 * 3 bytes need 24 bytes but only 12 are passed, so the call must refuse
        // and the job ends without its pixels.
        EXPECT_FALSE(job.WriteRows(24, 24, 4, 2, row, sizeof row)); // half the rows it claims
    }
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // Counts all entries in the sandbox root, so kept.bmp must be the only one there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_sandbox.Root()), {}), 1) << "no temporary file left";
}

} // namespace
