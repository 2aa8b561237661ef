#include "media/VideoCodecAbs.h"
#include "media/video/DecodeLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <mutex>

namespace KTN::Media {

namespace {

void QuietAudioLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct ResamplerFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};


// The sound of a video file read piece by piece: the container's best audio stream (the one that
// belongs to its video) decoded into signed 16-bit samples, channels interleaved, mono and stereo
// staying as they are and more channels mixed down to stereo by FFmpeg's resampling library, with
// its own matrix.
class FfmpegSound final : public SoundStreamAbs {
public:
    bool OpenPath(const std::string& path) override;
    int Rate() const override;
    int Channels() const override;
    bool Next(AudioChunk& chunk) override;
    bool Rewind() override;

private:
    struct State;
    void Close() { m_state.reset(); }
    bool OpenDecoder();
    bool OpenConverter();
    bool Convert(AudioChunk& chunk);

    std::unique_ptr<State> m_state;
};

struct FfmpegSound::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int rate = 0;
    int inChannels = 0;
    int outChannels = 0;
    AVSampleFormat inFormat = AV_SAMPLE_FMT_NONE;
    bool draining = false;
    std::unique_ptr<SwrContext, ResamplerFree> converter;
    // Where the next piece starts when the decoder gives no time.
    double nextSeconds = 0.0;

    DecodeStream View() { return {format, codec, packet, frame, stream, draining}; }

    ~State()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

int FfmpegSound::Rate() const { return m_state ? m_state->rate : 0; }

int FfmpegSound::Channels() const { return m_state ? m_state->outChannels : 0; }

bool FfmpegSound::OpenPath(const std::string& path)
{
    QuietAudioLibrary();
    Close();
    m_state = std::make_unique<State>();
    // "file:" keeps a name that looks like another protocol or a device from being taken as one.
    const std::string url = "file:" + path;
    if (avformat_open_input(&m_state->format, url.c_str(), nullptr, nullptr) < 0) {
        m_state->format = nullptr;
        Close();
        return false;
    }
    if (avformat_find_stream_info(m_state->format, nullptr) < 0 || !OpenDecoder()) {
        Close();
        return false;
    }
    return true;
}

bool FfmpegSound::OpenDecoder()
{
    State& s = *m_state;
    const AVCodec* decoder = nullptr;
    const int video = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, video >= 0 ? video : -1, &decoder, 0);
    if (s.stream < 0 || decoder == nullptr) {
        return false;
    }
    // The picture is read by the video's own reader; this one skips it unread.
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        if (static_cast<int>(i) != s.stream) {
            s.format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    const AVCodecParameters* parameters = s.format->streams[s.stream]->codecpar;
    s.codec = OpenStreamDecoder(decoder, parameters);
    if (s.codec == nullptr) {
        return false;
    }
    s.rate = s.codec->sample_rate;
    s.inChannels = s.codec->ch_layout.nb_channels;
    if (s.rate <= 0 || s.rate > kMaxSoundRate || s.inChannels <= 0) {
        return false;
    }
    s.outChannels = std::min(s.inChannels, 2);
    s.inFormat = s.codec->sample_fmt;
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    return s.packet != nullptr && s.frame != nullptr && OpenConverter();
}

bool FfmpegSound::OpenConverter()
{
    State& s = *m_state;
    // A stream that names only its channel count gets the usual layout of that many.
    AVChannelLayout in{};
    if (s.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&in, s.inChannels);
    } else if (av_channel_layout_copy(&in, &s.codec->ch_layout) < 0) {
        return false;
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, s.outChannels);
    SwrContext* converter = nullptr;
    const int made = swr_alloc_set_opts2(&converter, &out, AV_SAMPLE_FMT_S16, s.rate, &in, s.inFormat, s.rate, 0,
                                         nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    s.converter.reset(converter);
    return made >= 0 && swr_init(s.converter.get()) >= 0;
}

bool FfmpegSound::Next(AudioChunk& chunk)
{
    if (!m_state) {
        return false;
    }
    return DecodeNextFrame(m_state->View(), [&] { return Convert(chunk); });
}

bool FfmpegSound::Rewind()
{
    if (!m_state || !RewindStream(m_state->View())) {
        return false;
    }
    m_state->nextSeconds = 0.0;
    return true;
}

bool FfmpegSound::Convert(AudioChunk& chunk)
{
    State& s = *m_state;
    const AVFrame& in = *s.frame;
    // A piece whose rate, format or channels changed midway would play at the wrong speed or
    // as noise: left out.
    if (in.nb_samples <= 0 || in.sample_rate != s.rate || in.format != s.inFormat ||
        in.ch_layout.nb_channels != s.inChannels) {
        return false;
    }
    const AVRational base = s.format->streams[s.stream]->time_base;
    chunk.seconds = in.best_effort_timestamp == AV_NOPTS_VALUE
                        ? s.nextSeconds
                        : static_cast<double>(in.best_effort_timestamp) * av_q2d(base);
    s.nextSeconds = chunk.seconds + static_cast<double>(in.nb_samples) / s.rate;
    // The rate stays, so the converter keeps nothing back between pieces.
    const int room = swr_get_out_samples(s.converter.get(), in.nb_samples);
    if (room <= 0) {
        return false;
    }
    chunk.samples.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(s.outChannels));
    uint8_t* out[] = {reinterpret_cast<uint8_t*>(chunk.samples.data())};
    const int made = swr_convert(s.converter.get(), out, room, const_cast<const uint8_t**>(in.extended_data),
                                 in.nb_samples);
    if (made <= 0) {
        return false;
    }
    chunk.samples.resize(static_cast<std::size_t>(made) * static_cast<std::size_t>(s.outChannels));
    return true;
}

} // namespace

std::unique_ptr<SoundStreamAbs> MakeFfmpegSound() { return std::make_unique<FfmpegSound>(); }

} // namespace KTN::Media
