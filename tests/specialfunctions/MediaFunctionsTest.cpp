// The webcam, video player and HTML viewer functions: the control looked up by argument 1, the
// missing control and the missing capture or video folder reported.

#include "controls/lists/ListItemSource.h"
#include "controls/lists/SelectionListCommand.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "objects/periphery/WebcamControlAbs.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIObject.h"
#include "platform/os/DeviceConfig.h"
#include "specialfunctions/MediaFunctions.h"
#include "specialfunctions/ScreenOperations.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The lookup hands the webcam out as a CGUIObject, while the functions drive it through
// WebcamControlAbs, so the fake has to be both. Each call is kept as one line of text, which lets
// a test compare order and arguments in one step.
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

// Records what the player asks of its decoder; every file opens.
class FakeDecoder final : public VideoDecoderAbs {
public:
    // The log belongs to the caller and is held by reference, so it outlasts a single decoder and
    // collects the calls of each decoder the player has made for it.
    explicit FakeDecoder(std::vector<std::string>& calls) : m_calls(calls) {}
    bool Open(const std::string& path) override
    {
        m_calls.push_back("open " + path);
        return true;
    }
    void Play() override
    {
        m_calls.emplace_back("play");
        m_playing = true;
    }
    void Pause() override
    {
        m_calls.emplace_back("pause");
        m_playing = false;
    }
    void Stop() override
    {
        m_calls.emplace_back("stop");
        m_playing = false;
    }
    // Follows the last Play, Pause or Stop, so the fake reports a playing state that matches the
    // calls in its log.
    bool IsPlaying() const override { return m_playing; }
    // No frame is ever delivered; the tests look at the calls alone and not at a picture.
    bool TakeFrame(VideoFrame&) override { return false; }
    void SetFrameReady(std::function<void()>) override {}
    void SetVolume(int) override {}

private:
    std::vector<std::string>& m_calls;
    bool m_playing = false;
};

// The player's folder is the device root, with one video ("b.mp4") in it; the player plays it
// from the start.
class Screens final : public SF::ScreenOperationsNull {
public:
    // The order matters: the device root is set and the video written before the player exists,
    // and Start comes last. It leaves "open" and "play" in decoderCalls, so a test that wants only
    // its own calls clears the log first.
    Screens()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(dir.Path());
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the player looks for it.
        std::ofstream(dir.Path() / "b.mp4") << "bytes";
        player = std::make_unique<VideoPlayerControl>(
            nullptr, &binder, CGUIRect(0, 0, 300 * ObjectsTest::kPx, 200 * ObjectsTest::kPx), VideoPlayerRecord{},
            dir.Path().string() + "/", "b.mp4", true, [this] { return std::make_unique<FakeDecoder>(decoderCalls); });
        player->Start();
    }
    // The device root lives in a process-wide singleton; without the reset later tests would
    // resolve paths against a deleted folder.
    ~Screens() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }
    // Webcam and player have different ids, so 5 given to a video function, or 4 given to either
    // kind, is a missing control.
    CGUIObject* FindWebcam(std::int32_t id) override { return id == 5 ? &webcam : nullptr; }
    CGUIObject* FindVideoPlayer(std::int32_t id) override { return id == 6 ? player.get() : nullptr; }
    void PostOpenKeyboardForValue(std::uint16_t keyboard, DisplayableValue& value) override
    {
        // The address is kept, not the text, so that a test can check that the keyboard was opened
        // for the very value of the webcam.
        valueKeyboards.emplace_back(keyboard, &value);
    }
    std::vector<std::pair<std::uint16_t, DisplayableValue*>> valueKeyboards;
    FakeWebcam webcam;
    TestSupport::TempDir dir;
    ObjectsTest::DirectBinder binder;
    std::vector<std::string> decoderCalls;
    // Declared last and therefore destroyed first: the player holds the binder's address, and its
    // decoders write to decoderCalls, so both must still exist when it goes.
    std::unique_ptr<VideoPlayerControl> player;
};

// Builds the call as it comes without a pressed object: the control's id is the numeric part of
// the first argument, the path or file name is the text of the second. The completion lives only
// as long as this call, so the function's direct result is what the tests compare.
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
    // The path reaches the control as it was given, with its backslashes and without the device
    // root in front.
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
    // Two kinds of refusal, both answering 0. Ids 4, 5 and 6 are picked so that the lookup of that
    // function finds nothing; Screens has no HTML viewer lookup of its own, so 6 fails there too.
    // The two folder rows name an existing control, so the lookup succeeds and the path is what
    // fails; the message quotes the path as the caller wrote it.
    const Case cases[] = {
        {SF::WebcamStartStop(&screens), 0x1300, 4, "", "Webcam control not found !"},
        {SF::WebcamCaptureAsImage(&screens), 0x1304, 4, "\\", "Webcam control not found !"},
        {SF::WebcamCaptureAsImage(&screens), 0x1304, 5, "\\no such folder here",
         "Protected or invalid path defined (\\no such folder here) !"},
        {SF::VideoPlayerStartStopPause(&screens), 0x1400, 5, "", "Video Player control not found !"},
        {SF::VideoPlayerLoadVideo(&screens), 0x1403, 5, "a.mp4", "Video Player control not found !"},
        {SF::VideoPlayerSelectVideo(&screens), 0x1405, 6, "/no such folder here",
         "Protected or invalid path defined (/no such folder here) !"},
        {SF::HtmlViewerFunction(&screens), 0x1702, 6, "/", "HTML viewer control not found !"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallMedia(c.function, c.id, c.object, c.text), 0) << c.message;
        // The recorder keeps the messages of the earlier rows as well, so the newest one is
        // compared.
        EXPECT_EQ(messages.Texts().back(), c.message);
    }
    // A missing image control is reported with its id; the function still answers 1.
    EXPECT_EQ(CallMedia(SF::SelectImage(&screens), 0x1502, 77, "\\pictures"), 1);
    EXPECT_NE(messages.Texts().back().find("Image Control not found!"), std::string::npos) << messages.Texts().back();
}

// From a script or the PLC there is no pressed object: the name keyboard opens for the webcam's
// capture-name value alone.
TEST(MediaFunctions, TheCaptureNameKeyboardOpensAlsoForACallWithoutAnObject)
{
    Screens screens;
    // The folder has to exist before the call; otherwise the function would answer 0 with the
    // invalid path message, as in the test above.
    std::filesystem::create_directories(screens.dir.Path() / "shots");
    TestSupport::MessageRecorder messages;
    EXPECT_EQ(CallMedia(SF::WebcamCaptureAsImage(&screens), 0x1304, 5, "\\shots"), 1)
        << ::testing::PrintToString(messages.Texts());
    ASSERT_EQ(screens.valueKeyboards.size(), 1u);
    EXPECT_EQ(screens.valueKeyboards[0].first, 65200);
    // Compared by address: the keyboard must edit the object that GetCaptureNameValue returns, as
    // a copy would leave the webcam without the entered name.
    EXPECT_EQ(screens.valueKeyboards[0].second, &screens.webcam.name);
}

TEST(MediaFunctions, VideoFunctionsPlayLoadAndOfferTheFolder)
{
    TestSupport::MessageRecorder messages;
    Screens screens;
    const std::string video = (screens.dir.Path() / "b.mp4").string();
    // Loading is refused while the player plays; the name is a device path.
    EXPECT_EQ(CallMedia(SF::VideoPlayerLoadVideo(&screens), 0x1403, 6, "\\b.mp4"), 0);
    EXPECT_EQ(CallMedia(SF::VideoPlayerStartStopPause(&screens), 0x1402, 6), 1);
    EXPECT_EQ(CallMedia(SF::VideoPlayerLoadVideo(&screens), 0x1403, 6, "\\b.mp4"), 1);
    EXPECT_EQ(CallMedia(SF::VideoPlayerStartStopPause(&screens), 0x1401, 6), 1);
    EXPECT_EQ(CallMedia(SF::VideoPlayerStartStopPause(&screens), 0x1400, 6), 1);
    // The log from the start: "open" and "play" come from the fixture, nothing from the refused
    // load, "pause" from 0x1402. The accepted load gives "stop", "open" and "play", then 0x1401
    // adds "stop" and 0x1400 adds "play".
    EXPECT_EQ(screens.decoderCalls, (std::vector<std::string>{"open " + video, "play", "pause", "stop", "open " + video,
                                                              "play", "stop", "play"}));

    EXPECT_EQ(CallMedia(SF::VideoPlayerSelectVideo(&screens), 0x1405, 6, "\\"), 1);
    // A lone backslash is the device root itself; the folder is kept as a real path with a closing
    // slash, so a file name can be appended directly.
    EXPECT_EQ(screens.player->GetSelectionFolder(), screens.dir.Path().string() + "/");
    // The name the list writes into the player's value loads the video of that folder.
    screens.decoderCalls.clear();
    DisplayableValue& name = screens.player->GetVideoNameValue();
    name.SetFromText("b.mp4");
    // Setting the text and refreshing with the value's data are two steps here; the refresh is
    // given the data just written, and the load of "b.mp4" is expected after it.
    screens.player->Common().Refresh(name.GetValue()->GetData());
    EXPECT_EQ(screens.decoderCalls, (std::vector<std::string>{"stop", "open " + video, "play"}));

    // Released (its screen left), the player takes no video, and says nothing about it, until it
    // is started again.
    screens.player->Pause();
    screens.player->ReleasePlayer();
    screens.decoderCalls.clear();
    EXPECT_EQ(CallMedia(SF::VideoPlayerLoadVideo(&screens), 0x1403, 6, "\\b.mp4"), 0);
    EXPECT_TRUE(screens.decoderCalls.empty());
    screens.player->Start();
    // Paused once more after the start, because loading is refused while the player plays.
    screens.player->Pause();
    EXPECT_EQ(CallMedia(SF::VideoPlayerLoadVideo(&screens), 0x1403, 6, "\\b.mp4"), 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(MediaFunctions, PauseGoesOnWithAPausedVideoButLeavesAStoppedOneStopped)
{
    Screens screens;
    // Drops the "open" and "play" of the fixture, so the final comparison holds only what the
    // button calls cause.
    screens.decoderCalls.clear();
    // The same id serves for all three presses; what it does depends on the state the player is
    // in: playing becomes paused, paused becomes playing, stopped stays stopped.
    const auto pause = [&screens] { return CallMedia(SF::VideoPlayerStartStopPause(&screens), 0x1402, 6); };
    EXPECT_EQ(pause(), 1);
    EXPECT_FALSE(screens.player->IsPlaying());
    EXPECT_EQ(pause(), 1);
    EXPECT_TRUE(screens.player->IsPlaying()) << "a second Pause goes on playing";
    EXPECT_EQ(CallMedia(SF::VideoPlayerStartStopPause(&screens), 0x1401, 6), 1);
    EXPECT_EQ(pause(), 1);
    EXPECT_FALSE(screens.player->IsPlaying()) << "Pause does not start a stopped video";
    // Three entries for four calls: the Pause after the Stop must not reach the decoder at all.
    EXPECT_EQ(screens.decoderCalls, (std::vector<std::string>{"pause", "play", "stop"}));
}

// The file selection lists follow the project's order: here descending by name.
TEST(MediaFunctions, TheVideoListFollowsTheProjectsOrder)
{
    class Recording final : public SelectionListScreensAbs {
    public:
        // The source is moved out of the request, so the list can still be read after the command
        // that carried it is gone.
        void OpenSelectionList(SelectionListRequest request) override { sources.push_back(std::move(request.source)); }
        std::vector<std::unique_ptr<ListItemSource>> sources;
    } lists;
    // The command queue is shared by the process; commands left over from other tests would
    // otherwise run in Process below and could add their own lists.
    CGUICommandHandler::GetInstance().Clear();
    SelectionListScreensSlot::Install(&lists);
    TestSupport::MessageRecorder messages;
    Screens screens;
    // Added after the player was started, so the folder holds two videos and their order can be
    // seen.
    std::ofstream(screens.dir.Path() / "a.mp4") << "a";
    EXPECT_EQ(CallMedia(SF::VideoPlayerSelectVideo(&screens, SF::FileListOrder{false, true}), 0x1405, 6, "\\"), 1);
    // The function only queues the opening of the list; until the queue is processed, no request
    // has arrived.
    CGUICommandHandler::GetInstance().Process();
    // Removed before the assertions, since a failing ASSERT leaves the test at once and the slot
    // would keep pointing to a local object.
    SelectionListScreensSlot::Remove(&lists);
    ASSERT_EQ(lists.sources.size(), 1u);
    ASSERT_NE(lists.sources[0], nullptr);
    EXPECT_EQ(lists.sources[0]->ItemText(0, 0), "b.mp4");
    EXPECT_EQ(lists.sources[0]->ItemText(1, 0), "a.mp4");
}

} // namespace
