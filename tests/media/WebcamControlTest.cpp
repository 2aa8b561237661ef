// The webcam control's start and stop state, its reports, the capture names it accepts and the
// record it is made from.

#include "tests/fixtures/TempDir.h"
#include "media/Webcam.h"
#include "objects/core/ObjectHeader.h"
#include "objects/pictures/PictureImages.h"
#include "utility/DrawRendererAbs.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "tests/gui/GuiTestFactory.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/kit/CGUICommand.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/media/TestCamera.h"
#include "objects/pictures/AnimatedPicture.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

using namespace KTN::Controls::Webcam;

namespace {

ObjectHeader Header(int16_t width, int16_t height)
{
    ObjectHeader header;
    header.objectId = 9;
    header.left = 0;
    header.top = 0;
    header.right = width;
    header.bottom = height;
    return header;
}

class WebcamControlTest : public ::testing::Test {
protected:
    WebcamControlTest() { CGUICommandHandler::GetInstance().Clear(); }
    ~WebcamControlTest() override { CGUICommandHandler::GetInstance().Clear(); }

    std::unique_ptr<Webcam> Make(const std::string& url = "http://127.0.0.1:1/x")
    {
        WebcamSetup setup;
        setup.url = url;
        WebcamAccessSettings settings;
        settings.pictureFolder = dir.Path().string();
        settings.timeoutMs = 300;
        return std::make_unique<Webcam>(nullptr, nullptr, Header(100, 80), setup, settings);
    }

    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
};

TEST_F(WebcamControlTest, StopWhileBusyWaitsForTheStartToFinish)
{
    auto webcam = Make();
    webcam->Start(0);
    EXPECT_TRUE(webcam->IsRunning());
    EXPECT_TRUE(webcam->IsBusy());
    EXPECT_TRUE(webcam->IsStarted());
    // A setting change while busy is kept; the operator's own stop is dropped.
    webcam->Stop(0);
    EXPECT_TRUE(webcam->IsRunning());
    webcam->Stop(1);
    EXPECT_TRUE(webcam->IsRunning());
    // The start's picture came: the waiting stop runs now.
    webcam->OnRequestDone(true, false, false, "");
    EXPECT_FALSE(webcam->IsRunning());
    EXPECT_FALSE(webcam->IsStarted());
    EXPECT_TRUE(webcam->IsBusy());
    webcam->OnRequestDone(false, false, true, "");
    EXPECT_FALSE(webcam->IsBusy());
}

TEST_F(WebcamControlTest, FailureStopClearsStartedAndACaptureNeedsAPicture)
{
    auto webcam = Make();
    webcam->Start(0);
    webcam->OnRequestDone(false, true, false, "");
    webcam->OnFailureStop();
    EXPECT_FALSE(webcam->IsRunning());
    EXPECT_FALSE(webcam->IsStarted());
    EXPECT_FALSE(webcam->IsImageValid());
}

TEST_F(WebcamControlTest, TypedCaptureNameMustStayInTheFolder)
{
    auto webcam = Make();
    // The screen's tag binder delivers a change of the value to the control's refresh.
    auto type = [&webcam](const std::string& text) {
        DisplayableValue& name = webcam->GetCaptureNameValue();
        name.SetFromText(text);
        webcam->Common().Refresh(name.GetValue()->GetData());
    };
    type("../before");
    EXPECT_TRUE(messages.Texts().empty()) << "nothing is captured before the first picture";
    webcam->OnRequestDone(true, false, false, "");
    webcam->SetCaptureFolder("\\captures");
    webcam->GetCaptureNameValue();
    EXPECT_TRUE(messages.Texts().empty()) << "emptying the name captures nothing";
    type("../x");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Protected or invalid path defined (../x) !"});
}

// The status square sits in the inner area's bottom right corner; a stopped camera shows two
// pause bars in it. An area of 18 pixels or less either way has no square.
TEST(WebcamOverlay, OnlyAnInnerAreaAbove18PixelsEachWayGetsTheStatusSquare)
{
    TestSupport::TempDir dir;
    KitDisplay::HeadlessDisplay display(64, 64);
    KitTest::World world(&display, 64, 64);
    CGUIInputWindows input(&display);
    CGUIInputWindows::SetCurrent(&input);
    struct Case {
        int16_t width;
        int16_t height;
        bool square;
    };
    for (const Case c : {Case{19, 40, true}, Case{18, 40, false}, Case{40, 19, true}, Case{40, 18, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        KitTest::TestRoot root(64, 64);
        WebcamAccessSettings settings;
        settings.pictureFolder = dir.Path().string();
        new Webcam(&root, nullptr, Header(c.width, c.height), WebcamSetup{}, settings);
        for (int i = 0; i < 10 && (i == 0 || display.GetQueue().HasPending()); ++i) {
            root.RunOnce();
        }
        // Inside the right pause bar, against a point far from the corner.
        const uint32_t bar = display.GetPixel(c.width - 6, c.height - 8) & 0xFFFFFF;
        const uint32_t away = display.GetPixel(1, 1) & 0xFFFFFF;
        if (c.square) {
            EXPECT_GT(bar & 0xFF, (away & 0xFF) + 0x40) << std::hex << bar << " " << away;
        } else {
            EXPECT_EQ(bar, away);
        }
        root.DeleteAllObjects();
        CGUICommandHandler::GetInstance().Clear();
    }
}

// The picture file is one kit image; each report decides whether the picture shows it.
class FileImages final : public PictureImagesAbs {
public:
    static constexpr int32_t kFileImage = 77;
    int32_t GetImage(int32_t, bool) override { return 0; }
    std::optional<AnimationFrames> FindAnimation(int32_t) override { return std::nullopt; }
    bool RequestImage(int32_t) override { return true; }
    void FreeImage(int32_t) override {}
    int32_t RequestImageByName(const std::string&) override { return kFileImage; }
};

TEST_F(WebcamControlTest, ThePictureStaysUntilAFailureOrTheClose)
{
    FileImages images;
    auto webcam = Make();
    webcam->Build(ControlDefaults{}, images, nullptr);
    webcam->OnImageFile("picture");
    struct ImageReport {
        const char* what;
        bool newImage;
        bool failed;
        bool closed;
        int32_t shown;
        bool captureAllowed;
    };
    const ImageReport reports[] = {
        {"a new picture", true, false, false, FileImages::kFileImage, true},
        {"one read while the last was not painted", false, false, false, FileImages::kFileImage, false},
        {"a failed request", false, true, false, 0, false},
        {"the next picture", true, false, false, FileImages::kFileImage, true},
        {"the close", false, false, true, 0, false},
    };
    for (const ImageReport& r : reports) {
        webcam->OnRequestDone(r.newImage, r.failed, r.closed, "");
        EXPECT_EQ(webcam->ShownImage(), r.shown) << r.what;
        EXPECT_EQ(webcam->IsImageValid(), r.captureAllowed) << r.what;
    }
}

// A 2 x 2 picture of 24 bits a pixel, as a camera might send it.
std::string SmallBmp()
{
    std::string bytes(54 + 16, '\0');
    auto put32 = [&bytes](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// The worker's picture file lies in the runtime's private folder, outside the device root: the
// check reads it there. A damaged file is not shown, and the check stays on until one passes.
TEST_F(WebcamControlTest, ThePictureFileIsCheckedWhereTheWorkerWroteIt)
{
    TestSupport::DeviceSandbox device;
    FileImages images;
    auto webcam = Make();
    webcam->Build(ControlDefaults{}, images, nullptr);
    const std::string file = (dir.Path() / "picture").string();
    webcam->OnImageFile(file);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t shown;
        bool captureAllowed;
    };
    const Case cases[] = {
        {"a page instead of a picture", "<html>no picture</html>", AnimatedPicture::kUnsupportedImage, false},
        {"a picture cut after its first bytes", SmallBmp().substr(0, 20), AnimatedPicture::kUnsupportedImage, false},
        {"a report without a new picture keeps the sign", "", AnimatedPicture::kUnsupportedImage, false},
        {"a sound picture", SmallBmp(), FileImages::kFileImage, true},
        {"once one passed, the next is not checked", "<html>", FileImages::kFileImage, true},
    };
    for (const Case& c : cases) {
        const bool newPicture = !c.bytes.empty();
        if (newPicture) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        }
        webcam->OnRequestDone(newPicture, false, false, file);
        EXPECT_EQ(webcam->ShownImage(), c.shown) << c.what;
        EXPECT_EQ(webcam->IsImageValid(), c.captureAllowed) << c.what;
    }
}

// Records the images blitted, in place of the GUI's renderer.
class BlitRecorder final : public DrawRendererAbs {
public:
    void FillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    int32_t GetImageWidth(ImageResource_t) override { return 0; }
    int32_t GetImageHeight(ImageResource_t) override { return 0; }
    void BlitImageInRect(ImageResource_t image, const CGUIRect& rect, bool, uint8_t alpha) override
    {
        blits.push_back({image, rect, alpha});
    }
    struct Blit {
        ImageResource_t image;
        CGUIRect rect;
        uint8_t alpha;
    };
    std::vector<Blit> blits;
};

// The project's busy image is kit image 55 (project image 9).
class BusyImages final : public PictureImagesAbs {
public:
    int32_t GetImage(int32_t projectImage, bool) override { return projectImage == 9 ? 55 : 0; }
    std::optional<AnimationFrames> FindAnimation(int32_t) override { return std::nullopt; }
    bool RequestImage(int32_t) override { return true; }
    void FreeImage(int32_t) override {}
    int32_t RequestImageByName(const std::string&) override { return 0; }
};

TEST_F(WebcamControlTest, TheBusySignIsTheProjectsImageCentredAndAtMost32Pixels)
{
    BlitRecorder recorder;
    SetDrawRenderer(&recorder);
    BusyImages images;
    struct Case {
        int16_t width;
        int16_t height;
        int32_t side;
    };
    for (const Case c : {Case{100, 80, 32}, Case{25, 60, 25}, Case{60, 20, 20}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        WebcamSetup setup;
        setup.url = "http://127.0.0.1:1/x";
        setup.busyImage = 9;
        WebcamAccessSettings settings;
        settings.pictureFolder = dir.Path().string();
        Webcam webcam(nullptr, nullptr, Header(c.width, c.height), setup, settings);
        webcam.Build(ControlDefaults{}, images, nullptr);
        recorder.blits.clear();
        webcam.DoDraw();
        EXPECT_TRUE(recorder.blits.empty()) << "not busy";
        webcam.Start(0);
        webcam.DoDraw();
        ASSERT_EQ(recorder.blits.size(), 1u);
        const BlitRecorder::Blit& blit = recorder.blits[0];
        EXPECT_EQ(blit.image, 55);
        EXPECT_EQ(blit.alpha, 255);
        EXPECT_EQ(blit.rect.GetWidth(), c.side << 16);
        EXPECT_EQ(blit.rect.GetHeight(), c.side << 16);
        EXPECT_EQ(blit.rect.GetX1(), ((c.width - c.side) << 16) / 2);
        EXPECT_EQ(blit.rect.GetY1(), ((c.height - c.side) << 16) / 2);
        webcam.OnRequestDone(false, true, false, "");
        recorder.blits.clear();
        webcam.DoDraw();
        EXPECT_TRUE(recorder.blits.empty()) << "the start ended";
        CGUICommandHandler::GetInstance().Clear();
    }
    SetDrawRenderer(nullptr);
}

// The test camera's single picture is a damaged JPEG (no frame header): through the worker, it
// shows the sign of a picture the kit cannot show (not the one of a picture too large), and the
// camera goes on delivering.
TEST_F(WebcamControlTest, ADamagedPictureFromTheCameraShowsTheUnsupportedSign)
{
    TestSupport::DeviceSandbox device;
    TestSupport::TestCamera camera(dir.Path() / "requests.log");
    ASSERT_NE(camera.Port(), 0);
    const auto pictures = dir.Path() / "pictures";
    std::filesystem::create_directory(pictures);
    BlitRecorder recorder;
    SetDrawRenderer(&recorder);
    FileImages images;
    WebcamSetup setup;
    setup.url = camera.Url("/pic.jpg");
    WebcamAccessSettings settings;
    settings.pictureFolder = pictures.string();
    settings.timeoutMs = 2000;
    Webcam webcam(nullptr, nullptr, Header(100, 80), setup, settings);
    webcam.Build(ControlDefaults{}, images, nullptr);
    webcam.Common().NotifyItemsA();
    webcam.Start(0);
    // Every new picture replaces the file, so each has a file number of its own.
    std::set<ino_t> files;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (files.size() < 3 && std::chrono::steady_clock::now() < end) {
        CGUICommandHandler::GetInstance().Process();
        webcam.DoDraw();
        for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
            struct stat info {};
            if (entry.path().extension() != ".part" && ::stat(entry.path().c_str(), &info) == 0) {
                files.insert(info.st_ino);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(files.size(), 3u);
    EXPECT_EQ(webcam.ShownImage(), AnimatedPicture::kUnsupportedImage);
    EXPECT_FALSE(webcam.IsImageValid());
    webcam.Common().NotifyItemsB();
    CGUICommandHandler::GetInstance().Clear();
    SetDrawRenderer(nullptr);
}

TEST(WebcamCaptureName, OnlyPlainFileNames)
{
    for (const char* good : {"shot", "shot.jpg", "a b-1"}) {
        EXPECT_TRUE(Webcam::IsPlainFileName(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "c:x", "a..b", "tab\there"}) {
        EXPECT_FALSE(Webcam::IsPlainFileName(bad)) << bad;
    }
}

TEST(WebcamSetupRecord, FlagsTimesAndCredentialsInTheUrl)
{
    std::array<uint8_t, 24> raw{};
    raw[0] = 0x20 | 0x04 | 0x80;
    const float seconds = 0.05F;
    std::memcpy(raw.data() + 12, &seconds, sizeof seconds);
    const WebcamSetup setup = WebcamSetup::Decode(raw, nullptr);
    EXPECT_EQ(setup.refreshMs, 50u);
    EXPECT_EQ(setup.AuthMode(), 2);
    EXPECT_NE(setup.flags & WebcamSetup::kAutostart, 0);
    EXPECT_EQ(setup.urlTag, WebcamSetup::kNoTag);

    // Bits 0, 1, 3 and 4 name tags; a tag id of -1 reads the field as its constant.
    raw[0] = 0x01 | 0x02 | 0x08 | 0x10;
    const uint32_t ids[] = {7, 0xFFFFFFFF, 9, 10};
    for (size_t i = 0; i < 4; ++i) {
        std::memcpy(raw.data() + 8 + 4 * i, &ids[i], 4);
    }
    const WebcamSetup tags = WebcamSetup::Decode(raw, nullptr);
    EXPECT_EQ(tags.refreshMs, 0u) << "read as the constant: all ones is no time (the worker makes it 50 ms)";
    EXPECT_EQ(tags.urlTag, 7u);
    EXPECT_EQ(tags.refreshTag, WebcamSetup::kNoTag);
    EXPECT_EQ(tags.userTag, 9u);
    EXPECT_EQ(tags.passwordTag, 10u);
}

TEST(WebcamSetupRecord, TheBusyImageIsTheProjectsSystemImage5)
{
    ProjectRoot root(false, false, false, false, std::make_shared<GuiTest::ModuleFactory>(), nullptr, nullptr, nullptr,
                     nullptr);
    std::array<uint8_t, 23 * 4> table{};
    table[5 * 4] = 42;
    table[4 * 4] = 41;
    root.SetImageIdTable(table.data());
    EXPECT_EQ(WebcamSetup::Decode(std::array<uint8_t, 24>{}, &root).busyImage, 42u);
    EXPECT_EQ(WebcamSetup::Decode(std::array<uint8_t, 24>{}, nullptr).busyImage, 0u);
}

TEST_F(WebcamControlTest, CredentialsGoIntoTheUrlEncodedOrAreReported)
{
    WebcamAccessSettings settings;
    settings.pictureFolder = dir.Path().string();
    WebcamSetup setup;
    setup.flags = WebcamSetup::kAuthInUrl;
    setup.url = "https://cam/x";
    setup.user = "u";
    setup.password = "p@ss:w";
    EXPECT_EQ(Webcam(nullptr, nullptr, Header(10, 10), setup, settings).EffectiveUrl(), "https://u:p%40ss%3Aw@cam/x");
    setup.user.clear();
    EXPECT_EQ(Webcam(nullptr, nullptr, Header(10, 10), setup, settings).EffectiveUrl(), "");
    setup.user = "u";
    setup.url = "rtsp://admin:secret@cam";
    EXPECT_EQ(Webcam(nullptr, nullptr, Header(10, 10), setup, settings).EffectiveUrl(), "");
    EXPECT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts().back(), "Can't find or read from file 'rtsp://cam' !");
}

// The camera's password from a tag is a secret: an operator who types it leaves "****" in the
// user action log, as for any password.
TEST_F(WebcamControlTest, ThePasswordTagIsSecretTheUserTagIsNot)
{
    constexpr uint32_t kUserTag = 0x1000001;
    constexpr uint32_t kPasswordTag = 0x1000002;
    TagRegistry& tags = TagRegistry::Instance();
    tags.AppendBucket(kUserTag, 2);
    for (const uint32_t id : {kUserTag, kPasswordTag}) {
        tags.SetValue(id, TagRegistry::ValueWord::Owned(CreateLocalStringValue(20, DataModel::StrEncoding::Utf8)));
    }
    WebcamSetup setup;
    setup.url = "http://127.0.0.1:1/x";
    setup.userTag = kUserTag;
    setup.passwordTag = kPasswordTag;
    WebcamAccessSettings settings;
    settings.pictureFolder = dir.Path().string();
    {
        Webcam camera(nullptr, nullptr, Header(10, 10), setup, settings);
        EXPECT_TRUE(tags.Find(kPasswordTag)->IsSensitive());
        EXPECT_FALSE(tags.Find(kUserTag)->IsSensitive());
    }
    tags.Clear();
}

} // namespace
