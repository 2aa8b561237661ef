// Touches from the X server's input extension: the first finger is the kit's pointer (press,
// drag, release) and no later finger moves it; two fingers pinch and a fast lifted finger flicks
// through the same tracker as the SDL back-end.

#include "platform/display/X11TouchInput.h"
#include "platform/kit/KitMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KitDisplay::X11TouchInput;
using X11Phase = X11TouchInput::Phase;

// "down x,y", "move x,y", "up x,y" for the pointer, then "pinch" / "end" / "flick" per gesture.
std::string DescribeX11Touch(const X11TouchInput::Result& result)
{
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    for (const X11TouchInput::PointerMessage& m : result.pointer) {
        const std::string at = std::to_string(KitMsgId::PointX(m.lParam)) + "," + std::to_string(KitMsgId::PointY(m.lParam));
        const bool held = (m.wParam & KitMsgId::LeftButtonFlag) != 0;
        add(m.message == KitMsgId::LButtonDown ? "down " + at
            : m.message == KitMsgId::MouseMove ? (held ? "drag " : "move ") + at
                                               : "up " + at);
    }
    for (const CGUIGestureRecord& g : result.gestures) {
        add(g.phase == 1 ? "pinch" : g.phase == 2 ? "flick" : "end");
    }
    return text;
}

TEST(X11TouchTest, TheFirstFingerIsThePointerAndTwoFingersPinch)
{
    X11TouchInput touch;
    const struct {
        X11Phase phase;
        uint32_t id;
        int32_t x, y;
        uint32_t ms;
        const char* expected;
    } steps[] = {
        {X11Phase::Begin, 7, 100, 100, 0, "down 100,100"},
        {X11Phase::Update, 7, 110, 100, 500, "drag 110,100"},
        {X11Phase::Begin, 9, 200, 100, 510, "pinch"},
        {X11Phase::Update, 9, 220, 100, 520, "pinch"},
        {X11Phase::Update, 7, 105, 100, 530, "drag 105,100 pinch"},
        {X11Phase::End, 9, 220, 100, 540, "end"},
        {X11Phase::Update, 9, 230, 100, 550, ""},
        {X11Phase::End, 7, 105, 100, 900, "up 105,100"},
        // A later touch is the pointer again; lifted fast and far, it flicks.
        {X11Phase::Begin, 11, 100, 50, 1000, "down 100,50"},
        {X11Phase::Update, 11, 160, 50, 1050, "drag 160,50"},
        {X11Phase::End, 11, 160, 50, 1060, "up 160,50 flick"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(DescribeX11Touch(touch.Touch(s.phase, s.id, s.x, s.y, s.ms)), s.expected)
            << "touch " << s.id << " at " << s.ms << " ms";
    }
}

TEST(X11TouchTest, ThePointersFingerLiftedFirstLeavesTheOtherOffThePointer)
{
    X11TouchInput touch;
    touch.Touch(X11Phase::Begin, 1, 10, 10, 0);
    touch.Touch(X11Phase::Begin, 2, 50, 10, 10);
    EXPECT_EQ(DescribeX11Touch(touch.Touch(X11Phase::End, 1, 10, 10, 400)), "up 10,10 end");
    EXPECT_EQ(DescribeX11Touch(touch.Touch(X11Phase::Update, 2, 60, 10, 410)), "") << "no press of its own";
    EXPECT_EQ(DescribeX11Touch(touch.Touch(X11Phase::End, 2, 60, 10, 800)), "");
    EXPECT_EQ(DescribeX11Touch(touch.Touch(X11Phase::Begin, 3, 5, 5, 900)), "down 5,5");
}

} // namespace
