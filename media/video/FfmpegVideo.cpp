#include "media/VideoCodecAbs.h"
#include "media/video/DecodeLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace KTN::Media {

namespace {

constexpr int kIoBufferSize = 32768;

// The library's own console output would flood the runtime's terminal with broken files.
void QuietVideoLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The bytes a video opened from memory is read from, with the reader's position.
struct MemoryInput {
    std::vector<uint8_t> bytes;
    std::size_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        auto* input = static_cast<MemoryInput*>(opaque);
        const std::size_t left = input->bytes.size() - input->position;
        if (left == 0) {
            return AVERROR_EOF;
        }
        const std::size_t count = std::min(left, static_cast<std::size_t>(size));
        std::memcpy(buffer, input->bytes.data() + input->position, count);
        input->position += count;
        return static_cast<int>(count);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* input = static_cast<MemoryInput*>(opaque);
        const auto size = static_cast<int64_t>(input->bytes.size());
        if ((whence & AVSEEK_SIZE) != 0) {
            return size;
        }
        int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target += static_cast<int64_t>(input->position); break;
        case SEEK_END: target += size; break;
        default: return -1;
        }
        if (target < 0 || target > size) {
            return -1;
        }
        input->position = static_cast<std::size_t>(target);
        return target;
    }
};


// One video file (or a video held in memory) read frame by frame: the container's first video
// stream is decoded and each frame converted into opaque 32-bit pixels of the kit's format.
class FfmpegVideo final : public VideoStreamAbs {
public:
    bool OpenPath(const std::string& path) override;
    bool OpenBytes(const uint8_t* data, std::size_t size) override;
    bool Next(VideoFrame& frame, double& seconds) override;
    bool Rewind() override;
    int32_t Width() const override;
    int32_t Height() const override;

private:
    struct State;
    void Close() { m_state.reset(); }
    bool OpenInput(const char* url);
    bool OpenDecoder();
    bool Convert(VideoFrame& frame);

    std::unique_ptr<State> m_state;
};

struct FfmpegVideo::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVIOContext* io = nullptr;
    std::unique_ptr<MemoryInput> memory;
    // Where the scaler writes before the rows go into the frame.
    std::vector<uint8_t> scratch;
    int stream = -1;
    bool draining = false;

    DecodeStream View() { return {format, codec, packet, frame, stream, draining}; }

    ~State()
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

bool FfmpegVideo::OpenPath(const std::string& path)
{
    Close();
    m_state = std::make_unique<State>();
    // "file:" keeps a name that looks like another protocol or a device from being taken as one.
    if (!OpenInput(("file:" + path).c_str()) || !OpenDecoder()) {
        Close();
        return false;
    }
    return true;
}

bool FfmpegVideo::OpenBytes(const uint8_t* data, std::size_t size)
{
    Close();
    m_state = std::make_unique<State>();
    m_state->memory = std::make_unique<MemoryInput>();
    m_state->memory->bytes.assign(data, data + size);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) {
        Close();
        return false;
    }
    m_state->io = avio_alloc_context(buffer, kIoBufferSize, 0, m_state->memory.get(), &MemoryInput::Read, nullptr,
                                     &MemoryInput::Seek);
    if (m_state->io == nullptr) {
        av_free(buffer);
        Close();
        return false;
    }
    m_state->format = avformat_alloc_context();
    if (m_state->format == nullptr) {
        Close();
        return false;
    }
    m_state->format->pb = m_state->io;
    if (!OpenInput(nullptr) || !OpenDecoder()) {
        Close();
        return false;
    }
    return true;
}

bool FfmpegVideo::OpenInput(const char* url)
{
    QuietVideoLibrary();
    State& s = *m_state;
    // On failure the library frees the context itself.
    if (avformat_open_input(&s.format, url, nullptr, nullptr) < 0) {
        s.format = nullptr;
        return false;
    }
    return avformat_find_stream_info(s.format, nullptr) >= 0;
}

bool FfmpegVideo::OpenDecoder()
{
    State& s = *m_state;
    const AVCodec* decoder = nullptr;
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s.stream < 0 || decoder == nullptr) {
        return false;
    }
    const AVCodecParameters* parameters = s.format->streams[s.stream]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 ||
        int64_t{parameters->width} * parameters->height > kMaxVideoPixels) {
        return false;
    }
    s.codec = OpenStreamDecoder(decoder, parameters);
    if (s.codec == nullptr) {
        return false;
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    return s.packet != nullptr && s.frame != nullptr;
}

int32_t FfmpegVideo::Width() const { return m_state ? m_state->codec->width : 0; }
int32_t FfmpegVideo::Height() const { return m_state ? m_state->codec->height : 0; }

bool FfmpegVideo::Next(VideoFrame& frame, double& seconds)
{
    if (!m_state) {
        return false;
    }
    State& s = *m_state;
    return DecodeNextFrame(s.View(), [&] {
        const AVRational base = s.format->streams[s.stream]->time_base;
        const int64_t stamp = s.frame->best_effort_timestamp;
        seconds = stamp == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(stamp) * av_q2d(base);
        return Convert(frame);
    });
}

bool FfmpegVideo::Rewind()
{
    return m_state && RewindStream(m_state->View());
}

bool FfmpegVideo::Convert(VideoFrame& frame)
{
    State& s = *m_state;
    const AVFrame& in = *s.frame;
    if (in.width <= 0 || in.height <= 0 || int64_t{in.width} * in.height > kMaxVideoPixels || in.format < 0) {
        return false;
    }
    s.scaler = sws_getCachedContext(s.scaler, in.width, in.height, static_cast<AVPixelFormat>(in.format), in.width,
                                    in.height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (s.scaler == nullptr) {
        return false;
    }
    // The scaler's vector paths write past a line's end up to their alignment, which in a buffer
    // of exactly the picture's size overwrote the heap (a damaged video of 7 x 4 pixels did): it
    // scales into an aligned, padded buffer of its own and the rows are copied out.
    constexpr std::size_t kAlign = 64;
    const std::size_t row = static_cast<std::size_t>(in.width) * 4;
    const std::size_t stride = (row + kAlign - 1) / kAlign * kAlign;
    s.scratch.resize(stride * (static_cast<std::size_t>(in.height) + 1) + 2 * kAlign);
    const auto address = reinterpret_cast<std::uintptr_t>(s.scratch.data());
    uint8_t* base = s.scratch.data() + ((kAlign - address % kAlign) % kAlign);
    uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
    int pitches[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(s.scaler, in.data, in.linesize, 0, in.height, planes, pitches) != in.height) {
        frame = VideoFrame{};
        return false;
    }
    frame.width = in.width;
    frame.height = in.height;
    frame.pixels.resize(static_cast<std::size_t>(in.width) * in.height);
    for (int y = 0; y < in.height; ++y) {
        std::memcpy(frame.pixels.data() + static_cast<std::size_t>(y) * in.width, base + static_cast<std::size_t>(y) * stride,
                    row);
    }
    // Formats without alpha may leave it 0; the kit's surfaces take the pixels as opaque.
    for (uint32_t& pixel : frame.pixels) {
        pixel |= 0xFF000000u;
    }
    return true;
}

} // namespace

std::unique_ptr<VideoStreamAbs> MakeFfmpegVideo() { return std::make_unique<FfmpegVideo>(); }

} // namespace KTN::Media
