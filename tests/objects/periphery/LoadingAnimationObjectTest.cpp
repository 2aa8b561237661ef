// Where the picture of a loading animation goes: a square at the given area's corner, or a tenth
// of the display's smaller side in the middle when no area is given.

#include "objects/periphery/LoadingAnimationObject.h"

#include <gtest/gtest.h>

#include <vector>

TEST(LoadingAnimationSquareTest, SquareAtTheAreaOrInTheMiddleOfTheParent)
{
    struct Case {
        const char* name;
        LoadingArea area;
        int32_t parentWidth;
        int32_t parentHeight;
        LoadingArea square;
    };
    const std::vector<Case> cases = {
        {"no area on 800 x 480", {}, 800, 480, {376, 216, 424, 264}},
        {"an area 100 wide and 40 high", {10, 20, 110, 60}, 800, 480, {10, 20, 50, 60}},
        {"an area higher than wide", {0, 0, 30, 90}, 800, 480, {0, 0, 30, 30}},
        {"an inverted area counts as none", {50, 50, 40, 60}, 320, 240, {148, 108, 172, 132}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadingArea square = LoadingAnimationObject::PictureSquare(c.area, c.parentWidth, c.parentHeight);
        EXPECT_EQ(square.x1, c.square.x1);
        EXPECT_EQ(square.y1, c.square.y1);
        EXPECT_EQ(square.x2, c.square.x2);
        EXPECT_EQ(square.y2, c.square.y2);
    }
}
