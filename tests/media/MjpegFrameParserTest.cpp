// Frames cut out of a multipart stream however its blocks are split.

#include "media/MjpegFrameParser.h"

#include <gtest/gtest.h>

#include <string>

using KTN::Controls::Webcam::MjpegFrameParser;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(MjpegFrameParser, EverySplitGivesTheSameFrames)
{
    // No boundary stands between the second and third frame, so there the parser has only the FF
    // D9 and FF D8 markers to part them.
    const std::string stream = "--b\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8" "one\xFF\xD9\r\n--b\r\n\r\n\xFF\xD8" "two\xFF"
                               "\xD9\xFF\xD8" "three\xFF\xD9--b";
    // Block sizes run from single bytes to the whole stream in one push, so splits also fall
    // inside markers, boundaries and headers.
    for (size_t block = 1; block <= stream.size(); ++block) {
        MjpegFrameParser parser;
        for (size_t at = 0; at < stream.size(); at += block) {
            const std::string piece = stream.substr(at, block);
            parser.Push(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
        }
        ASSERT_EQ(parser.ReadyCount(), 3u) << block;
        EXPECT_EQ(*parser.TakeFrame(), Bytes("\xFF\xD8" "one\xFF\xD9"));
        EXPECT_EQ(*parser.TakeFrame(), Bytes("\xFF\xD8" "two\xFF\xD9"));
        EXPECT_EQ(*parser.TakeFrame(), Bytes("\xFF\xD8" "three\xFF\xD9"));
        EXPECT_FALSE(parser.TakeFrame());
    }
}

TEST(MjpegFrameParser, CutAndOversizedFramesNeverShow)
{
    MjpegFrameParser parser(16);
    // With a limit of 16 bytes, the first frame has 2 + 40 + 2 = 44 and is dropped, the second has
    // 6 and passes, and the third lacks its end marker. The literal is broken before "cut" because
    // a hex escape would swallow the c.
    const std::string big = "\xFF\xD8" + std::string(40, 'x') + "\xFF\xD9\xFF\xD8" "ok\xFF\xD9\xFF\xD8" "cut";
    parser.Push(reinterpret_cast<const uint8_t*>(big.data()), big.size());
    ASSERT_EQ(parser.ReadyCount(), 1u);
    EXPECT_EQ(*parser.TakeFrame(), Bytes("\xFF\xD8" "ok\xFF\xD9"));
    EXPECT_FALSE(parser.HasFrame());
}

} // namespace
