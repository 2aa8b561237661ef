/*
 * Pins down the rounding, edge and splitting rules of the small value types: fixed-point numbers,
 * rectangles, strings and paths. The tests are plain calls with literal values, so they share no
 * state and need no window.
 */
#include "platform/kit/CGUIFileSysWrap.h"
#include "platform/kit/CGUIRect.h"
#include "platform/kit/EcString.h"
#include "platform/kit/FixedPoint.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    double pixels;
    int32_t expected;
};

TEST(FixedPointTest, RoundsToTheNearestPixelWithHalvesUp) {
    // Halves go up, not away from zero: -10.5 gives -10 and -0.5 gives 0, while -0.51 is past the
    // half and gives -1.
    const RoundCase cases[] = {{10.5, 11}, {10.49, 10}, {0.0, 0}, {-0.5, 0}, {-0.51, -1}, {-10.5, -10}};
    for (const RoundCase& c : cases) {
        EXPECT_EQ(Fixed16::RoundToInt(Fixed16::FromDouble(c.pixels)), c.expected) << c.pixels;
    }
}

TEST(FixedPointTest, ProductsAndQuotientsGoThroughSixtyFourBits) {
    EXPECT_EQ(Fixed16::Mul(Fixed16::FromPixels(30000), Fixed16::FromPixels(2)), Fixed16::FromPixels(60000));
    // One is 65536, and 65536 / 3 is 21845 with the rest cut off, which is 0x5555. Division by
    // zero yields 0 instead of trapping.
    EXPECT_EQ(Fixed16::Div(Fixed16::FromPixels(1), Fixed16::FromPixels(3)), 0x5555);
    EXPECT_EQ(Fixed16::Div(Fixed16::FromPixels(1), 0), 0);
}

TEST(CGUIRectTest, RoundsOutwardToWholePixels) {
    // The near edges go down from 1.2 to 1 and the far edges up from 5.1 to 6, so no partly
    // covered pixel is lost.
    const CGUIRect r(Fixed16::FromDouble(1.2), Fixed16::FromDouble(1.2), Fixed16::FromDouble(5.1), Fixed16::FromDouble(5.1));
    EXPECT_EQ(r.RoundedOutward(), CGUIRect::FromPixels(1, 1, 6, 6));
}

TEST(CGUIRectTest, ContainsIsHalfOpen) {
    const CGUIRect r = CGUIRect::FromPixels(10, 10, 20, 20);
    EXPECT_TRUE(r.Contains(Fixed16::FromPixels(10), Fixed16::FromPixels(10)));
    // The right and bottom edges are outside, so a point on the border of two adjoining rectangles
    // belongs to one of them only.
    EXPECT_FALSE(r.Contains(Fixed16::FromPixels(20), Fixed16::FromPixels(15)));
    EXPECT_FALSE(r.Contains(Fixed16::FromPixels(15), Fixed16::FromPixels(20)));
}

TEST(CGUIRectTest, EmptyIntersectionIsInvalidAndUnionSkipsInvalidSides) {
    const CGUIRect a = CGUIRect::FromPixels(0, 0, 10, 10);
    // The two share only the line x = 10, so their intersection has no width.
    const CGUIRect b = CGUIRect::FromPixels(10, 0, 20, 10);
    EXPECT_FALSE(a.Intersect(b).IsValid());
    EXPECT_EQ(a.Union(CGUIRect()), a);
    EXPECT_EQ(CGUIRect().Union(b), b);
    // Six pixels off either side of a width of ten puts the left edge at 6 and the right at 4.
    CGUIRect shrunk = a.Expanded(-Fixed16::FromPixels(6));
    EXPECT_FALSE(shrunk.IsValid());
}

TEST(EcStringTest, CountsCodePointsAndRoundTripsUtf8) {
    // Five letters, two spaces, a three-byte and a four-byte character: 16 bytes but 9 code
    // points.
    const std::string text = "Grüße \xE2\x82\xAC \xF0\x9F\x98\x80";
    const EcString s = ToEcString(text);
    EXPECT_EQ(s.GetLength(), 9u);
    EXPECT_EQ(FromEcString(s), text);
}

TEST(EcStringTest, ReplacesEachInvalidByte) {
    // A lead byte without its follower, a byte UTF-8 does not use, and a sequence cut short, which
    // counts as two. The literals are split because a hex escape would take the following b as
    // another digit.
    const EcString s = ToEcString(std::string("a\xC3") + "\xFF" + "b" + "\xE2\x82");
    EXPECT_EQ(s.GetCodePoints(), std::u32string(U"a\xFFFD\xFFFD" U"b\xFFFD\xFFFD"));
}

TEST(CGUIFileSysWrapTest, KeepsSlashesAndSplitsAtTheLastDot) {
    EXPECT_EQ(CGUIFileSysWrap::NormalizePath("appl\\bmp//./Pump.png"), "appl/bmp/Pump.png");
    // The folder keeps its closing slash, so a file name can be appended directly; a bare name
    // gives an empty folder.
    EXPECT_EQ(CGUIFileSysWrap::GetPathFolder("appl\\bmp\\Pump.png"), "appl/bmp/");
    EXPECT_EQ(CGUIFileSysWrap::GetPathFolder("Pump.png"), "");
    EXPECT_EQ(CGUIFileSysWrap::ToNativePath("\\"), "/");
    EXPECT_EQ(CGUIFileSysWrap::ToNativePath("a\\b/c"), "a/b/c");
    std::string base;
    std::string extension;
    // Only the file name is searched, so the dot in dir.v2 does not count, and of its two dots the
    // last one splits.
    CGUIFileSysWrap::SplitFileName("dir.v2/archive.tar.gz", base, extension);
    EXPECT_EQ(base, "archive.tar");
    EXPECT_EQ(extension, "gz");
    // The strings still hold the previous result, so this also shows that a missing extension
    // overwrites "gz" with nothing.
    CGUIFileSysWrap::SplitFileName("dir.v2/README", base, extension);
    EXPECT_EQ(base, "README");
    EXPECT_EQ(extension, "");
}

} // namespace
