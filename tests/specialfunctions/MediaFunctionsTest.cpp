// The webcam and video player functions: the control looked up by argument 1, the missing
// control and the missing capture folder reported.

#include "objects/WebcamControlAbs.h"
#include "platform/kit/CGUIObject.h"
#include "specialfunctions/MediaFunctions.h"
#include "specialfunctions/ScreenOperations.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FakeWebcam final : public CGUIObject, public WebcamControlAbs {
public:
    FakeWebcam() : CGUIObject(nullptr, CGUIRect(0, 0, 0, 0)) {}
    void StartCamera(int kind) override { calls.push_back("start " + std::to_string(kind)); }
    void StopCamera(int kind) override { calls.push_back("stop " + std::to_string(kind)); }
    void CapturePicture(const std::string& path) override { calls.push_back("capture " + path); }
    void SetCaptureFolder(const std::string& folder) override { calls.push_back("folder " + folder); }
    DisplayableValue& GetCaptureNameValue() override { return name; }
    std::vector<std::string> calls;
    DisplayableValue name{CreateLocalStringValue(100, DataModel::StrEncoding::Utf8), false, 0};
};

class Screens final : public SF::ScreenOperationsNull {
public:
    CGUIObject* FindWebcam(std::int32_t id) override { return id == 5 ? &webcam : nullptr; }
    CGUIObject* FindVideoPlayer(std::int32_t id) override { return id == 6 ? &webcam : nullptr; }
    FakeWebcam webcam;
};

std::int32_t CallMedia(const SF::Functor& function, std::uint16_t id, std::uint32_t object, const std::string& text = {})
{
    SF::Completion completion;
    const SF::Argument first = SF::Argument::FromText(object, {});
    const SF::Argument second = SF::Argument::FromText(0, text);
    return function({id, first, second, nullptr, -1, 1, &completion});
}

TEST(MediaFunctions, WebcamFunctionsActOnTheControlOfArgumentOne)
{
    TestSupport::MessageRecorder messages;
    Screens screens;
    EXPECT_EQ(CallMedia(SF::WebcamStartStop(&screens), 0x1300, 5), 1);
    EXPECT_EQ(CallMedia(SF::WebcamStartStop(&screens), 0x1301, 5), 1);
    EXPECT_EQ(CallMedia(SF::WebcamCaptureImage(&screens), 0x1302, 5, "\\shots\\a"), 1);
    EXPECT_EQ(screens.webcam.calls, (std::vector<std::string>{"start 0", "stop 0", "capture \\shots\\a"}));
    EXPECT_TRUE(messages.Texts().empty());

    struct Case {
        SF::Functor function;
        std::uint16_t id;
        std::uint32_t object;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {SF::WebcamStartStop(&screens), 0x1300, 4, "", "Webcam control not found !"},
        {SF::WebcamCaptureAsImage(&screens), 0x1304, 4, "\\", "Webcam control not found !"},
        {SF::WebcamCaptureAsImage(&screens), 0x1304, 5, "\\no such folder here",
         "Protected or invalid path defined (\\no such folder here) !"},
        {SF::VideoPlayerStartStopPause(&screens), 0x1400, 5, "", "Video Player control not found !"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallMedia(c.function, c.id, c.object, c.text), 0) << c.message;
        EXPECT_EQ(messages.Texts().back(), c.message);
    }
    EXPECT_EQ(CallMedia(SF::VideoPlayerStartStopPause(&screens), 0x1402, 6), 1);
}

} // namespace
