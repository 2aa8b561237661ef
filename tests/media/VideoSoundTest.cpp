// The videos' sound on generated files with a 440 Hz tone: the sample formats the decoders hand out
// come out as 16-bit samples of at most two channels, the decoder queues them scaled by its volume
// and holds them while paused (through a sink that records, and through SDL's "disk" driver, which
// writes what a device would play into a file), and without an audio device a video plays
// silently. The player takes its volume from system value 141 and keeps it in the configuration,
// and keeps its video in the project root over a screen change.

#include "media/AudioTrack.h"
#include "media/SdlAudioOutput.h"
#include "media/VideoDecoder.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "project/ProjectRoot.h"
#include "tags/StandAloneValues.h"
#include "tests/communication/FakeConfig.h"
#include "tests/fixtures/LeakCheckPause.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/gui/GuiTestFactory.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

using KTN::Media::AudioChunk;
using KTN::Media::AudioOutputAbs;
using KTN::Media::AudioSinkAbs;
using KTN::Media::AudioTrack;
using KTN::Media::SdlAudioOutput;
using KTN::Media::VideoDecoder;

namespace {

constexpr auto kSoundFailSafe = std::chrono::seconds(60);
// The tone generator's amplitude: an eighth of full scale.
constexpr int kTonePeak = 4096;

// Videos of a red picture with a tone, one per sound coding, made once for the suite.
class SoundVideos {
public:
    struct Kind {
        std::string file;
        std::string codec;
        int channels;
        // The tone's peak as it comes out: made from one channel, a stereo file has it on both
        // at -3 dB; the 5.1 file has it in its centre alone, which the resampling library's
        // matrix gives to both sides at -3 dB, scaled by 1 / (1 + 2 x 0.707) so that a full 5.1
        // cannot clip.
        int peak;
    };
    static const SoundVideos& Get()
    {
        static const SoundVideos videos;
        return videos;
    }
    static const std::vector<Kind>& Kinds()
    {
        static const std::vector<Kind> kinds{
            {"s16.mkv", "pcm_s16le", 1, 4096}, {"fltp.mp4", "aac", 2, 2896},      {"u8.avi", "pcm_u8", 1, 4096},
            {"s32.mkv", "pcm_s32le", 2, 2896}, {"six.mov", "pcm_s16le", 6, 1200},
        };
        return kinds;
    }
    std::filesystem::path Path(const std::string& file) const { return dir.Path() / file; }
    std::filesystem::path silent;
    bool made = true;

private:
    SoundVideos()
    {
        for (const Kind& kind : Kinds()) {
            made = made && Make(kind.file, kind.codec, kind.channels, 1.0);
        }
        made = made && Make("long.mkv", "pcm_s16le", 1, 4.0);
        silent = dir.Path() / "silent.mp4";
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=64x48:r=25:d=1 -c:v mpeg4 " +
                                    silent.string();
        made = made && std::system(command.c_str()) == 0;
    }
    bool Make(const std::string& file, const std::string& codec, int channels, double seconds) const
    {
        const std::string d = std::to_string(seconds);
        const std::string layout = channels == 6 ? "-af 'pan=5.1|FC=c0'" : "-ac " + std::to_string(channels);
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=64x48:r=25:d=" + d +
                                    " -f lavfi -i sine=frequency=440:sample_rate=8000:duration=" + d +
                                    " -c:v mpeg4 -c:a " + codec + " " + layout + " " + Path(file).string();
        return std::system(command.c_str()) == 0 && std::filesystem::exists(Path(file));
    }
    TestSupport::TempDir dir;
};

class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!videos.made) {
            GTEST_SKIP() << "ffmpeg could not make the test videos";
        }
    }
    const SoundVideos& videos = SoundVideos::Get();
};

int PeakOf(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (const int16_t sample : samples) {
        peak = std::max(peak, std::abs(int{sample}));
    }
    return peak;
}

TEST_F(SoundTest, EverySampleFormatBecomesSixteenBitsOfAtMostTwoChannels)
{
    for (const SoundVideos::Kind& kind : SoundVideos::Kinds()) {
        SCOPED_TRACE(kind.file);
        AudioTrack track;
        ASSERT_TRUE(track.OpenPath(videos.Path(kind.file).string()));
        EXPECT_EQ(track.Rate(), 8000);
        EXPECT_EQ(track.Channels(), std::min(kind.channels, 2));
        std::vector<int16_t> all;
        AudioChunk chunk;
        double last = -1.0;
        while (track.Next(chunk)) {
            EXPECT_GT(chunk.seconds, last);
            last = chunk.seconds;
            all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
        }
        const auto frames = static_cast<double>(all.size()) / track.Channels();
        EXPECT_NEAR(frames, 8000.0, 1100.0);
        // The tone is there at its level (8 bits lose a little, the lossy coding a bit more).
        EXPECT_NEAR(PeakOf(all), kind.peak, kind.peak * 0.1);
        if (kind.channels > 2) {
            // The centre reaches both sides alike.
            for (std::size_t i = 0; i + 1 < all.size(); i += 2) {
                ASSERT_EQ(all[i], all[i + 1]) << i;
            }
        }
        ASSERT_TRUE(track.Rewind());
        ASSERT_TRUE(track.Next(chunk));
        EXPECT_LT(chunk.seconds, 0.1);
    }
    AudioTrack none;
    EXPECT_FALSE(none.OpenPath(videos.silent.string()));
}

TEST(SoundSamples, VolumeScalesLinearlyAndIsClamped)
{
    const struct {
        int percent;
        int16_t expected;
    } cases[] = {{100, -30000}, {50, -15000}, {0, 0}, {150, -30000}, {-20, 0}, {1, -300}};
    for (const auto& c : cases) {
        int16_t samples[] = {-30000, 30000};
        KTN::Media::ScaleSamples(samples, 2, c.percent);
        EXPECT_EQ(samples[0], c.expected) << c.percent;
        EXPECT_EQ(samples[1], -c.expected) << c.percent;
    }
}

// A sink that records what it is given and plays it in real time while it is not held.
class RecordingOutput final : public AudioOutputAbs {
public:
    struct Record {
        std::mutex mutex;
        int rate = 0;
        int channels = 0;
        std::vector<int16_t> samples;
        bool held = true;
        int holds = 0;
        int clears = 0;
        double played = 0.0;
        std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();

        // With the lock held.
        void Advance()
        {
            const auto now = std::chrono::steady_clock::now();
            if (!held) {
                played += std::chrono::duration<double>(now - since).count();
            }
            since = now;
            played = std::min(played, static_cast<double>(samples.size()) / (rate * channels));
        }
    };
    std::unique_ptr<AudioSinkAbs> OpenSink(int rate, int channels) override
    {
        auto record = std::make_shared<Record>();
        record->rate = rate;
        record->channels = channels;
        records.push_back(record);
        return std::make_unique<Sink>(record);
    }
    std::vector<std::shared_ptr<Record>> records;

private:
    class Sink final : public AudioSinkAbs {
    public:
        explicit Sink(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
        void Queue(const int16_t* samples, std::size_t frames) override
        {
            const std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->Advance();
            m_record->samples.insert(m_record->samples.end(), samples, samples + frames * m_record->channels);
        }
        double QueuedSeconds() const override
        {
            const std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->Advance();
            const double all = static_cast<double>(m_record->samples.size()) / (m_record->rate * m_record->channels);
            return all - m_record->played;
        }
        void Hold(bool held) override
        {
            const std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->Advance();
            m_record->held = held;
            m_record->holds += held ? 1 : 0;
        }
        void Clear() override
        {
            const std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->Advance();
            m_record->played = 0.0;
            m_record->samples.clear();
            ++m_record->clears;
        }

    private:
        std::shared_ptr<Record> m_record;
    };
};

template <class Predicate>
bool WaitFor(Predicate done)
{
    const auto end = std::chrono::steady_clock::now() + kSoundFailSafe;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Plays a file to its end at a volume and answers the samples the sink got.
std::vector<int16_t> PlayedSamples(const std::string& path, int volume)
{
    auto output = std::make_shared<RecordingOutput>();
    VideoDecoder decoder(output);
    decoder.SetVolume(volume);
    EXPECT_TRUE(decoder.Open(path));
    EXPECT_TRUE(decoder.HasSound());
    decoder.Play();
    EXPECT_TRUE(WaitFor([&] { return !decoder.IsPlaying(); }));
    if (output->records.size() != 1) {
        return {};
    }
    const std::lock_guard<std::mutex> lock(output->records[0]->mutex);
    return output->records[0]->samples;
}

TEST_F(SoundTest, TheDecoderQueuesTheSoundScaledByItsVolume)
{
    const std::string path = videos.Path("s16.mkv").string();
    const std::vector<int16_t> full = PlayedSamples(path, 100);
    const std::vector<int16_t> half = PlayedSamples(path, 50);
    const std::vector<int16_t> none = PlayedSamples(path, 0);
    // Nearly the whole second reaches the sink before the picture ends.
    EXPECT_GT(full.size(), 6000u);
    EXPECT_NEAR(PeakOf(full), kTonePeak, kTonePeak * 0.05);
    EXPECT_NEAR(PeakOf(half), kTonePeak / 2, kTonePeak * 0.05);
    EXPECT_GT(none.size(), 6000u);
    EXPECT_EQ(PeakOf(none), 0);
}

TEST_F(SoundTest, PauseHoldsTheSoundAndStopEmptiesIt)
{
    auto output = std::make_shared<RecordingOutput>();
    VideoDecoder decoder(output);
    ASSERT_TRUE(decoder.Open(videos.Path("long.mkv").string()));
    ASSERT_EQ(output->records.size(), 1u);
    RecordingOutput::Record& record = *output->records[0];
    const auto state = [&record](auto read) {
        const std::lock_guard<std::mutex> lock(record.mutex);
        return read(record);
    };
    decoder.Play();
    ASSERT_TRUE(WaitFor([&] { return state([](auto& r) { return !r.held && r.samples.size() > 2000; }); }));
    // Never much more than the buffer and the lead ahead of the picture.
    EXPECT_LT(state([](auto& r) { return r.samples.size(); }), 8000u * 1.5);
    decoder.Pause();
    ASSERT_TRUE(WaitFor([&] { return state([](auto& r) { return r.held; }); }));
    const std::size_t paused = state([](auto& r) { return r.samples.size(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(state([](auto& r) { return r.samples.size(); }), paused) << "nothing queued while paused";
    decoder.Play();
    ASSERT_TRUE(WaitFor([&] { return state([&](auto& r) { return !r.held && r.samples.size() > paused; }); }));
    decoder.Stop();
    ASSERT_TRUE(WaitFor([&] { return state([](auto& r) { return r.clears > 0 && r.held; }); }));
}

// SDL's audio driver chosen through its environment for one output's life.
class SdlDriver {
public:
    SdlDriver(const std::string& driver, const std::filesystem::path& file)
    {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~SdlDriver()
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    SdlDriver(const SdlDriver&) = delete;
    SdlDriver& operator=(const SdlDriver&) = delete;
};

TEST_F(SoundTest, SdlsDiskDriverGetsTheScaledSound)
{
    // SDL, loaded when the sound output first opens, brings D-Bus, which keeps blocks for the
    // whole process; leak checking is off while SDL's sound starts (as for its video).
    TestSupport::LeakCheckPause outsideOurCode;
    TestSupport::TempDir dir;
    const std::filesystem::path file = dir.Path() / "played.raw";
    {
        const SdlDriver driver("disk", file);
        auto output = std::make_shared<SdlAudioOutput>();
        VideoDecoder decoder(output);
        decoder.SetVolume(25);
        ASSERT_TRUE(decoder.Open(videos.Path("s16.mkv").string()));
        ASSERT_TRUE(decoder.HasSound()) << output->GetFailure();
        decoder.Play();
        ASSERT_TRUE(WaitFor([&] { return !decoder.IsPlaying(); }));
        // What is queued plays out after the picture's end.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        samples.push_back(sample);
    }
    const auto loud = std::count_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(int{s}) > 500; });
    EXPECT_GT(loud, 2000);
    EXPECT_NEAR(PeakOf(samples), kTonePeak / 4, kTonePeak * 0.05);
}

TEST_F(SoundTest, WithoutAnAudioDeviceVideosPlaySilently)
{
    // SDL, loaded when the sound output first opens, brings D-Bus, which keeps blocks for the
    // whole process; leak checking is off while SDL's sound starts (as for its video).
    TestSupport::LeakCheckPause outsideOurCode;
    TestSupport::TempDir dir;
    const SdlDriver driver("no-such-driver", dir.Path() / "unused.raw");
    auto output = std::make_shared<SdlAudioOutput>();
    for (int round = 0; round < 2; ++round) {
        VideoDecoder decoder(output);
        ASSERT_TRUE(decoder.Open(videos.Path("s16.mkv").string()));
        EXPECT_FALSE(decoder.HasSound());
        EXPECT_TRUE(output->HasFailed());
        decoder.Play();
        EXPECT_TRUE(WaitFor([&] { return !decoder.IsPlaying(); }));
    }
    // Given up once: the first reason stays, no device is asked again.
    EXPECT_FALSE(output->GetFailure().empty());
    EXPECT_EQ(output->OpenSink(8000, 1), nullptr);
}

// Records what the player asks of its decoder.
class VolumeDecoder final : public VideoDecoderAbs {
public:
    explicit VolumeDecoder(std::vector<std::string>& calls) : m_calls(calls) {}
    bool Open(const std::string& path) override
    {
        m_calls.push_back("open " + path);
        return true;
    }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    bool TakeFrame(VideoFrame&) override { return false; }
    void SetFrameReady(std::function<void()>) override {}
    void SetVolume(int percent) override { m_calls.push_back("volume " + std::to_string(percent)); }

private:
    std::vector<std::string>& m_calls;
};

class PlayerStateTest : public testing::Test {
protected:
    PlayerStateTest()
        : root(false, false, false, false, std::make_shared<GuiTest::ModuleFactory>(), nullptr, nullptr, nullptr, nullptr)
    {
        std::ofstream(dir.Path() / "a.mp4") << "a";
        std::ofstream(dir.Path() / "b.mp4") << "b";
        root.SetConfiguration(config);
        root.RegisterSystemValue(VideoPlayerControl::kVolumeValue, volume.get());
    }
    std::unique_ptr<VideoPlayerControl> Make(int32_t objectId)
    {
        VideoPlayerRecord record;
        auto player = std::make_unique<VideoPlayerControl>(
            nullptr, &binder, CGUIRect(0, 0, 300 * ObjectsTest::kPx, 200 * ObjectsTest::kPx), record, Folder(), "a.mp4",
            true, [this] { return std::make_unique<VolumeDecoder>(calls); }, &root);
        player->Common().SetHeaderValues(false, 1018, objectId);
        return player;
    }
    std::string Folder() const { return dir.Path().string() + "/"; }

    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    std::shared_ptr<CommTest::FakeConfig> config = std::make_shared<CommTest::FakeConfig>();
    std::unique_ptr<TagValue> volume = MakeNumericValueS32(0);
    ProjectRoot root;
    ObjectsTest::DirectBinder binder;
    std::vector<std::string> calls;
};

TEST_F(PlayerStateTest, TheVolumeComesFromTheRuntimeStateAndFollowsSystemValue141)
{
    config->audioVolume = 40;
    const auto player = Make(7);
    EXPECT_EQ(volume->AsInt32(), 40);
    EXPECT_EQ(calls, (std::vector<std::string>{"volume 40"}));
    const struct {
        int32_t value;
        int played;
    } cases[] = {{70, 70}, {0, 0}, {100, 100}, {250, 100}, {-5, 0}};
    for (const auto& c : cases) {
        calls.clear();
        volume->SetFromInt32(c.value);
        ObjectsTest::RunGuiCalls();
        // Kept as it was set, for the next run; played within 0-100.
        EXPECT_EQ(config->audioVolume, c.value);
        EXPECT_EQ(player->GetVolume(), c.played);
        EXPECT_EQ(calls, (std::vector<std::string>{"volume " + std::to_string(c.played)}));
    }
}

TEST_F(PlayerStateTest, TheChosenVideoComesBackAfterAScreenChange)
{
    const std::string a = Folder() + "a.mp4";
    const std::string b = Folder() + "b.mp4";
    {
        const auto player = Make(7);
        player->Common().NotifyItemsA(); // the screen is shown: nothing saved, the record's video
        EXPECT_EQ(player->GetVideoPath(), a);
        player->LoadVideo(b);
        player->SetSelectionFolder(dir.Path().string());
        player->Common().NotifyItemsC(); // the screen is left
    }
    std::string folder;
    std::string path;
    int32_t position = -1;
    int32_t mode = -1;
    ASSERT_TRUE(root.LoadVideoState(7, folder, path, position, mode));
    EXPECT_EQ(path, b);
    EXPECT_EQ(folder, Folder());
    // Saved while attached: position and mode as 0.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(mode, 0);

    calls.clear();
    const auto again = Make(7);
    again->Common().NotifyItemsA();
    EXPECT_EQ(again->GetVideoPath(), b);
    EXPECT_EQ(again->GetSelectionFolder(), Folder());
    EXPECT_EQ(calls, (std::vector<std::string>{"volume 0", "open " + b}));
    // Another player on another screen has its own.
    const auto other = Make(8);
    other->Common().NotifyItemsA();
    EXPECT_EQ(other->GetVideoPath(), a);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(PlayerStateTest, APlayerAttachesOnlyWhenItsDetachCountReachesZero)
{
    const auto player = Make(7);
    EXPECT_EQ(player->GetDetachCount(), 1);
    EXPECT_FALSE(player->IsAttached());
    player->Start();
    EXPECT_TRUE(player->IsAttached());
    EXPECT_NE(player->GetWindow(), nullptr);
    player->ReleasePlayer();
    player->ReleasePlayer();
    EXPECT_EQ(player->GetDetachCount(), 2);
    EXPECT_EQ(player->GetWindow(), nullptr);
    player->Start();
    EXPECT_EQ(player->GetDetachCount(), 1);
    EXPECT_EQ(player->GetWindow(), nullptr) << "released twice, started once: still detached";
    player->Start();
    EXPECT_TRUE(player->IsAttached());
    EXPECT_NE(player->GetWindow(), nullptr);
}

} // namespace
