// The video decoder on generated files (red, then green, then blue): the frames follow the video's
// colours, playing ends on the last frame and stop returns to the first, broken and cut files are
// refused without a crash, and the player control shows the frames on the headless display.

#include "media/VideoDecoder.h"
#include "media/VideoFile.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "platform/display/HeadlessDisplay.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using KTN::Media::VideoDecoder;
using KTN::Media::VideoFile;

namespace {

// A limit for failing runs only: the waits end as soon as their condition holds.
constexpr auto kFailSafe = std::chrono::seconds(60);

enum class Hue { Red, Green, Blue, Other };

// One channel must be above 180 and the other two below 80, which leaves room for the losses of
// the video coding. Black, white and mixed colours come out as Other.
Hue HueOf(uint32_t argb)
{
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    if (r > 180 && g < 80 && b < 80) {
        return Hue::Red;
    }
    if (g > 180 && r < 80 && b < 80) {
        return Hue::Green;
    }
    if (b > 180 && r < 80 && g < 80) {
        return Hue::Blue;
    }
    return Hue::Other;
}

Hue CentreOf(const VideoFrame& frame) { return HueOf(frame.At(frame.width / 2, frame.height / 2)); }

// Three colours of 0.4 s each at 25 frames per second, made once for the suite.
class GeneratedVideo {
public:
    // The first call runs ffmpeg; later calls get the same object, whose directory member keeps
    // the files in place between tests.
    static const GeneratedVideo& Get()
    {
        static const GeneratedVideo video;
        return video;
    }
    std::filesystem::path path;
    std::filesystem::path cut;
    // Stays false when ffmpeg is missing or fails, and the fixture then skips its tests.
    bool made = false;

private:
    GeneratedVideo()
    {
        path = dir.Path() / "colours.mp4";
        cut = dir.Path() / "cut.mp4";
        // 0.4 s at 25 frames per second is 10 frames a colour, so the joined video has 30.
        const std::string colour = ":s=64x48:r=25:d=0.4";
        // The middle colour is lime because ffmpeg's "green" is only 128 strong and would miss the
        // 180 that HueOf asks for.
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=c=red" + colour +
                                    " -f lavfi -i color=c=lime" + colour + " -f lavfi -i color=c=blue" + colour +
                                    " -filter_complex concat=n=3:v=1 -c:v mpeg4 -q:v 2 -pix_fmt yuv420p " +
                                    path.string();
        made = std::system(command.c_str()) == 0 && std::filesystem::exists(path);
        if (made) {
            // The first half: the index that lies at the end is missing.
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The temporary stream is closed at the end of this statement, so the cut file is
            // complete on disk before a test opens it.
            std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
        }
    }
    TestSupport::TempDir dir;
};

class VideoTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!GeneratedVideo::Get().made) {
            GTEST_SKIP() << "ffmpeg could not make the test video";
        }
    }
    // Initialised while the fixture is constructed, so the videos are generated before SetUp looks
    // at the result.
    const GeneratedVideo& video = GeneratedVideo::Get();
};

TEST_F(VideoTest, FramesFollowTheVideosColoursInOrder)
{
    VideoFile file;
    ASSERT_TRUE(file.OpenPath(video.path.string()));
    EXPECT_EQ(file.Width(), 64);
    EXPECT_EQ(file.Height(), 48);
    std::vector<Hue> hues;
    VideoFrame frame;
    double seconds = 0.0;
    // Below zero, so that a first frame at 0.0 s also counts as later than the one before.
    double last = -1.0;
    while (file.Next(frame, seconds)) {
        EXPECT_GT(seconds, last);
        last = seconds;
        // Runs of one hue collapse into a single entry: 30 frames give three. A frame of a mixed
        // colour would add an entry and fail the comparison.
        if (hues.empty() || hues.back() != CentreOf(frame)) {
            hues.push_back(CentreOf(frame));
        }
    }
    EXPECT_EQ(hues, (std::vector<Hue>{Hue::Red, Hue::Green, Hue::Blue}));
    // The 30th frame starts after 29 others: 29 / 25 = 1.16 s.
    EXPECT_NEAR(last, 1.16, 0.05);
    // Rewinding must also work after Next has reported the end.
    ASSERT_TRUE(file.Rewind());
    ASSERT_TRUE(file.Next(frame, seconds));
    EXPECT_EQ(CentreOf(frame), Hue::Red);
}

TEST_F(VideoTest, BrokenInputIsRefusedOrEndsWithoutACrash)
{
    VideoFile file;
    EXPECT_FALSE(file.OpenPath((video.path.parent_path() / "missing.mp4").string()));
    const std::vector<uint8_t> noise(5000, 0x5A);
    EXPECT_FALSE(file.OpenBytes(noise.data(), noise.size()));
    EXPECT_FALSE(file.OpenBytes(nullptr, 0));
    // A cut file either does not open or ends early; never more frames than the whole.
    if (file.OpenPath(video.cut.string())) {
        VideoFrame frame;
        double seconds = 0.0;
        int frames = 0;
        while (file.Next(frame, seconds)) {
            ++frames;
        }
        EXPECT_LE(frames, 30);
    }
    // The decoder is held to more than the file reader above: it must refuse the cut file
    // outright.
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open(video.cut.string()));
    EXPECT_FALSE(decoder.IsPlaying());
}

// Lets the test wait for a condition that the decoder's reports (frames, the end) may change.
// Made before the decoder, so that it outlives the decoder's thread.
class FrameWaiter {
public:
    // The returned function keeps a pointer to this waiter and is called from the decoder's
    // thread. It lets go of the lock before notifying, so the woken thread need not wait for it.
    std::function<void()> Callback()
    {
        return [this] {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_count;
            }
            m_changed.notify_all();
        };
    }
    template <class Predicate>
    bool WaitFor(Predicate done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kFailSafe, [&] {
            // The condition calls into the decoder, whose thread may at that moment be waiting for
            // this mutex in the callback. Keeping the lock here could block both threads, so it is
            // released for the call and taken again, as wait_for expects it held.
            lock.unlock();
            const bool result = done();
            lock.lock();
            return result;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

TEST_F(VideoTest, DecoderPlaysToTheLastFrameAndStopGoesBackToTheFirst)
{
    FrameWaiter waiter;
    VideoDecoder decoder;
    decoder.SetFrameReady(waiter.Callback());
    ASSERT_TRUE(decoder.Open(video.path.string()));
    VideoFrame frame;
    // Opening alone already provides the first frame, and taking it uses it up, so a second take
    // finds nothing.
    ASSERT_TRUE(decoder.TakeFrame(frame));
    EXPECT_EQ(CentreOf(frame), Hue::Red);
    EXPECT_FALSE(decoder.TakeFrame(frame)) << "nothing new before playing";

    decoder.Play();
    EXPECT_TRUE(decoder.IsPlaying());
    std::vector<Hue> seen;
    ASSERT_TRUE(waiter.WaitFor([&] {
        VideoFrame next;
        // One wake-up may stand for several reports, so everything ready is taken before the
        // playing state is read.
        while (decoder.TakeFrame(next)) {
            if (seen.empty() || seen.back() != CentreOf(next)) {
                seen.push_back(CentreOf(next));
            }
        }
        return !decoder.IsPlaying();
    }));
    EXPECT_EQ(seen.back(), Hue::Blue);

    decoder.Stop();
    // The first frame comes back some time after Stop returns, so it is waited for rather than
    // taken at once.
    ASSERT_TRUE(waiter.WaitFor([&] { return decoder.TakeFrame(frame); }));
    EXPECT_EQ(CentreOf(frame), Hue::Red);
}

class VideoPlayerControlTest : public VideoTest {
protected:
    VideoPlayerControlTest() : display(320, 240), world(&display, 320, 240), input(&display), root(320, 240)
    {
        CGUIInputWindows::SetCurrent(&input);
    }
    // The players use the binder and may report to the message recorder. Both are declared after
    // the root and so destroyed before it, which is why the players are deleted here, while both
    // still exist.
    ~VideoPlayerControlTest() override { root.DeleteAllObjects(); }

    VideoPlayerControl* Make(const std::string& name)
    {
        VideoPlayerRecord record;
        // Opaque black counts as Other, so the bare background cannot be mistaken for a video
        // frame.
        record.background = 0xFF000000u;
        // The folder needs its closing slash, since the file name is appended to it as it stands.
        const std::string folder = video.path.parent_path().string() + "/";
        auto* player = new VideoPlayerControl(&root, &binder, CGUIRect::FromSize(0, 0, 320 * kPx, 240 * kPx), record,
                                              folder, name, true, [] { return std::make_unique<VideoDecoder>(); });
        return player;
    }
    void Steps()
    {
        GuiCallQueue::Instance().RunAll();
        // Stops early once the display has nothing pending. The limit of 100 rounds keeps a queue
        // that is refilled all the time from hanging the test.
        for (int i = 0; i < 100; ++i) {
            root.RunOnce();
            if (!display.GetQueue().HasPending()) {
                break;
            }
        }
    }
    // Runs the GUI thread's work until the pixel at the centre shows the hue.
    bool CentreBecomes(Hue hue)
    {
        const auto end = std::chrono::steady_clock::now() + kFailSafe;
        // Polls because frames arrive by the clock from the decoder's thread. Each colour shows
        // for 0.4 s, so a round must be short enough not to step over one.
        while (std::chrono::steady_clock::now() < end) {
            Steps();
            if (HueOf(display.GetPixel(160, 120)) == hue) {
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

    static constexpr int32_t kPx = ObjectsTest::kPx;
    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    ObjectsTest::DirectBinder binder;
    TestSupport::MessageRecorder messages;
};

TEST_F(VideoPlayerControlTest, TheCentrePixelFollowsTheVideo)
{
    VideoPlayerControl* player = Make(video.path.filename().string());
    player->Start();
    EXPECT_TRUE(player->IsOpened());
    EXPECT_TRUE(CentreBecomes(Hue::Red));
    // Green is not asked for; the wait simply runs through it until the last colour shows.
    EXPECT_TRUE(CentreBecomes(Hue::Blue));
    player->StopVideo();
    // The centre was blue just before, so red here can only come from the return to the first
    // frame.
    EXPECT_TRUE(CentreBecomes(Hue::Red));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(VideoPlayerControlTest, MissingOrCutFilesAreReportedAsNotReadable)
{
    for (const std::string& name : {std::string("missing.mp4"), video.cut.filename().string()}) {
        VideoPlayerControl* player = Make(name);
        player->Start();
        EXPECT_FALSE(player->IsOpened());
        const std::string path = video.path.parent_path().string() + "/" + name;
        ASSERT_FALSE(messages.Texts().empty());
        // The recorder lives through both rounds, so the newest text is compared. If the second
        // player reported nothing, the first one's path would still be last and would not match.
        EXPECT_EQ(messages.Texts().back(), "Can't find or read from file '" + path + "' !");
        EXPECT_FALSE(player->IsPlaying());
    }
}

} // namespace
