// The webcam's MJPEG stream: frames per second taken through WebcamAccess::Request from the local
// test camera, against the rate the camera sends (the goal is at least 0.95 of it), and the
// cost of cutting frames out of a stream in memory. The video player's decoder: frames of a
// generated 640 x 480, 25 frames/s video decoded into kit pixels per second, against the 25 it
// plays (the goal is at least 4 times that), and the time to open the file and show its first
// frame. Each is checked, untimed: the stream gave every frame the camera sent; every decode gave
// the video's 250 frames of 640 x 480, each other than the one before; every open showed a first
// frame of that size. A run that fails prints no figure and the program ends with 1. A request
// waits at most 10 s for the camera's next byte, and each stream's requests end within 300 s in
// all (both streams below report.sh's 900 s for the program).

#include "bench/MedianReporter.h"
#include "bench/WaitBudget.h"
#include "media/MjpegFrameParser.h"
#include "media/VideoFile.h"
#include "media/WebcamAccess.h"
#include "platform/kit/CGUICommand.h"
#include "tests/media/TestCamera.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace KTN::Controls::Webcam;

void StreamFromTestCamera(benchmark::State& state)
{
    const int fps = static_cast<int>(state.range(0));
    const int frames = 2 * fps;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "media-bench";
    std::filesystem::create_directories(dir);
    TestSupport::TestCamera camera(dir / "requests.log");
    double ratio = 0;
    double taken = 0;
    const WaitBudget waits(std::chrono::seconds(300));
    for (auto _ : state) {
        WebcamAccessSettings settings;
        settings.pictureFolder = dir.string();
        WebcamAccess client(SharedStateHandle(), settings);
        client.Open(1, camera.Url("/stream?size=30000&frames=" + std::to_string(frames) + "&fps=" + std::to_string(fps)),
                    0);
        // Timed from the first frame to the last: the camera sends frame k at k / rate, so n
        // frames span n - 1 periods (counting from the request would add the connection's set-up
        // and one period too few).
        std::chrono::steady_clock::time_point first;
        int count = 0;
        for (; count < frames && !waits.Spent(); ++count) {
            client.SetFrameWanted(true);
            if (!client.Request()) {
                break;
            }
            if (count == 0) {
                first = std::chrono::steady_clock::now();
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
        taken = count > 1 ? (count - 1) / seconds : 0;
        ratio = taken / fps;
        CGUICommandHandler::GetInstance().Clear();
        if (count != frames) {
            FailCheck(state, "the stream gave " + std::to_string(count) + " of the " + std::to_string(frames) +
                                 " frames sent" + (waits.Spent() ? " before " + waits.SpentFault() : ""));
        }
    }
    state.counters["frames_per_s"] = taken;
    state.counters["of_sent_rate"] = ratio;
    std::filesystem::remove_all(dir);
}
BENCHMARK(StreamFromTestCamera)->Arg(25)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

void CutFramesInMemory(benchmark::State& state)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < 10; ++i) {
        const std::string head = "--b\r\nContent-Type: image/jpeg\r\n\r\n";
        stream.insert(stream.end(), head.begin(), head.end());
        stream.push_back(0xFF);
        stream.push_back(0xD8);
        stream.insert(stream.end(), 30000, 0x11);
        stream.push_back(0xFF);
        stream.push_back(0xD9);
    }
    for (auto _ : state) {
        MjpegFrameParser parser;
        for (size_t at = 0; at < stream.size(); at += 8192) {
            parser.Push(stream.data() + at, std::min<size_t>(8192, stream.size() - at));
        }
        benchmark::DoNotOptimize(parser.ReadyCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(CutFramesInMemory);

// Ten seconds of a moving test picture, made once with the ffmpeg tool.
std::string GeneratedVideo()
{
    static const std::string path = [] {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "media-bench-640x480.mp4";
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=10 "
                                    "-c:v mpeg4 -q:v 4 -pix_fmt yuv420p " +
                                    file.string();
        return std::system(command.c_str()) == 0 ? file.string() : std::string();
    }();
    return path;
}

constexpr int kVideoFrames = 250;
constexpr int32_t kVideoWidth = 640;
constexpr int32_t kVideoHeight = 480;

bool VideoSized(const VideoFrame& frame)
{
    return frame.width == kVideoWidth && frame.height == kVideoHeight &&
           frame.pixels.size() == static_cast<std::size_t>(kVideoWidth) * kVideoHeight;
}

uint64_t PixelsHash(const VideoFrame& frame)
{
    uint64_t hash = 1469598103934665603ull;
    for (const uint32_t pixel : frame.pixels) {
        hash = (hash ^ pixel) * 1099511628211ull;
    }
    return hash;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frames per second count the opening and the decoding, not the checks between the frames.
void DecodeVideoFrames(benchmark::State& state)
{
    const std::string path = GeneratedVideo();
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the video");
        return;
    }
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        KTN::Media::VideoFile file;
        auto start = std::chrono::steady_clock::now();
        const bool opened = file.OpenPath(path);
        seconds = SecondsSince(start);
        VideoFrame frame;
        double at = 0;
        frames = 0;
        int sized = 0;
        int changed = 0;
        uint64_t previous = 0;
        while (opened) {
            start = std::chrono::steady_clock::now();
            const bool next = file.Next(frame, at);
            seconds += SecondsSince(start);
            if (!next) {
                break;
            }
            Untimed(state, [&] {
                ++frames;
                sized += VideoSized(frame) ? 1 : 0;
                const uint64_t hash = VideoSized(frame) ? PixelsHash(frame) : 0;
                changed += hash != previous ? 1 : 0;
                previous = hash;
            });
        }
        if (!opened || frames != kVideoFrames || sized != frames || changed != frames) {
            FailCheck(state, opened ? "a decode gave " + std::to_string(frames) + " frames, " + std::to_string(sized) +
                                          " of 640 x 480, " + std::to_string(changed) + " other than the one before"
                                    : "the video does not open");
        }
    }
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["of_play_rate"] = frames / seconds / 25.0;
    state.counters["ms_per_frame"] = frames > 0 ? 1000.0 * seconds / frames : 0.0;
}
BENCHMARK(DecodeVideoFrames)->Iterations(3)->Unit(benchmark::kMillisecond);

void OpenVideoToFirstFrame(benchmark::State& state)
{
    const std::string path = GeneratedVideo();
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the video");
        return;
    }
    for (auto _ : state) {
        KTN::Media::VideoFile file;
        VideoFrame frame;
        double at = 0;
        const bool shown = file.OpenPath(path) && file.Next(frame, at);
        Untimed(state, [&] {
            if (!shown || !VideoSized(frame)) {
                FailCheck(state, "an open showed no first frame of 640 x 480");
            }
        });
    }
}
BENCHMARK(OpenVideoToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
