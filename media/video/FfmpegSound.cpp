#include "media/VideoCodecAbs.h"
#include "media/video/DecodeLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace KTN::Media {

namespace {

void QuietAudioLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

template <class T>
T Load(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

int16_t FromFloat(double value)
{
    const double clamped = std::clamp(value, -1.0, 1.0);
    return static_cast<int16_t>(std::lround(clamped * 32767.0));
}

// One sample of the decoder's format, full scale at 1.
double SampleAt(const uint8_t* at, AVSampleFormat format)
{
    switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P: return (static_cast<double>(*at) - 128.0) / 128.0;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: return static_cast<double>(Load<int16_t>(at)) / 32768.0;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: return static_cast<double>(Load<int32_t>(at)) / 2147483648.0;
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_S64P: return static_cast<double>(Load<int64_t>(at)) / 9223372036854775808.0;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: return static_cast<double>(Load<float>(at));
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: return Load<double>(at);
    default: return 0.0;
    }
}

// What an input channel gives to the left and the right output when more than two are brought
// to two: the left and right ones to their side, the centre ones to both at -3 dB, the surround
// ones to their side at -3 dB, the low-frequency one nothing. Channels without a known place:
// the first two to left and right, the rest to both at half.
std::array<double, 2> DownmixWeights(const AVChannelLayout& layout, int index)
{
    constexpr double kMinus3dB = 0.7071;
    switch (av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(index))) {
    case AV_CHAN_FRONT_LEFT:
    case AV_CHAN_FRONT_LEFT_OF_CENTER:
    case AV_CHAN_TOP_FRONT_LEFT: return {1.0, 0.0};
    case AV_CHAN_FRONT_RIGHT:
    case AV_CHAN_FRONT_RIGHT_OF_CENTER:
    case AV_CHAN_TOP_FRONT_RIGHT: return {0.0, 1.0};
    case AV_CHAN_FRONT_CENTER:
    case AV_CHAN_BACK_CENTER:
    case AV_CHAN_TOP_CENTER:
    case AV_CHAN_TOP_FRONT_CENTER:
    case AV_CHAN_TOP_BACK_CENTER: return {kMinus3dB, kMinus3dB};
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_WIDE_LEFT:
    case AV_CHAN_TOP_BACK_LEFT: return {kMinus3dB, 0.0};
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_WIDE_RIGHT:
    case AV_CHAN_TOP_BACK_RIGHT: return {0.0, kMinus3dB};
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2: return {0.0, 0.0};
    default:
        if (index < 2) {
            return index == 0 ? std::array<double, 2>{1.0, 0.0} : std::array<double, 2>{0.0, 1.0};
        }
        return {0.5, 0.5};
    }
}

} // namespace

// The sound of a video file read piece by piece: the container's best audio stream (the one that
// belongs to its video) decoded into signed 16-bit samples, channels interleaved, mono and stereo
// staying as they are and more channels mixed down to stereo by their places.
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
    bool draining = false;
    // Per input channel, its share of the left and right output when more than two are mixed.
    std::vector<std::array<double, 2>> downmix;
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
    if (s.inChannels > 2) {
        for (int c = 0; c < s.inChannels; ++c) {
            s.downmix.push_back(DownmixWeights(s.codec->ch_layout, c));
        }
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    return s.packet != nullptr && s.frame != nullptr;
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
    const auto format = static_cast<AVSampleFormat>(in.format);
    const int bytes = av_get_bytes_per_sample(format);
    // A piece whose rate or channels changed midway would play at the wrong speed: left out.
    if (in.nb_samples <= 0 || bytes <= 0 || in.sample_rate != s.rate || in.ch_layout.nb_channels != s.inChannels) {
        return false;
    }
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const AVRational base = s.format->streams[s.stream]->time_base;
    chunk.seconds = in.best_effort_timestamp == AV_NOPTS_VALUE
                        ? s.nextSeconds
                        : static_cast<double>(in.best_effort_timestamp) * av_q2d(base);
    s.nextSeconds = chunk.seconds + static_cast<double>(in.nb_samples) / s.rate;
    chunk.samples.resize(static_cast<std::size_t>(in.nb_samples) * s.outChannels);
    int16_t* out = chunk.samples.data();
    const auto at = [&](int i, int c) {
        return SampleAt(planar ? in.extended_data[c] + static_cast<std::size_t>(i) * bytes
                               : in.extended_data[0] + (static_cast<std::size_t>(i) * s.inChannels + c) * bytes,
                        format);
    };
    for (int i = 0; i < in.nb_samples; ++i) {
        if (s.downmix.empty()) {
            for (int c = 0; c < s.outChannels; ++c) {
                *out++ = FromFloat(at(i, c));
            }
            continue;
        }
        double left = 0.0;
        double right = 0.0;
        for (int c = 0; c < s.inChannels; ++c) {
            const double value = at(i, c);
            left += value * s.downmix[static_cast<std::size_t>(c)][0];
            right += value * s.downmix[static_cast<std::size_t>(c)][1];
        }
        *out++ = FromFloat(left);
        *out++ = FromFloat(right);
    }
    return true;
}

std::unique_ptr<SoundStreamAbs> MakeFfmpegSound() { return std::make_unique<FfmpegSound>(); }

} // namespace KTN::Media
