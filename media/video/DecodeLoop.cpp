/*
 * Drives FFmpeg's cycle of packets in and frames out for one stream. The decoder is asked for a
 * frame first and fed only when it needs input, because one packet may yield several frames or
 * none. The draining flag belongs to the caller and lasts between calls, until a rewind clears it.
 */
#include "media/video/DecodeLoop.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>

namespace KTN::Media {

bool DecodeNextFrame(const DecodeStream& s, const std::function<bool()>& take)
{
    for (;;) {
        const int received = avcodec_receive_frame(s.codec, s.frame);
        if (received == 0) {
            const bool taken = take();
            // Released whatever `take` answered, so `take` must copy what it wants to keep.
            av_frame_unref(s.frame);
            if (taken) {
                return true;
            }
            continue;
        }
        // EAGAIN means the decoder wants more input; once draining there is none to give.
        if (received != AVERROR(EAGAIN) || s.draining) {
            return false;
        }
        const int read = av_read_frame(s.format, s.packet);
        if (read < 0) {
            // The end (or a cut file): the decoder hands out what it still holds.
            s.draining = true;
            if (avcodec_send_packet(s.codec, nullptr) < 0) {
                return false;
            }
            continue;
        }
        if (s.packet->stream_index == s.stream) {
            const int sent = avcodec_send_packet(s.codec, s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(s.packet);
                return false;
            }
        }
        av_packet_unref(s.packet);
    }
}

AVCodecContext* OpenStreamDecoder(const AVCodec* decoder, const AVCodecParameters* parameters)
{
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr || avcodec_parameters_to_context(codec, parameters) < 0) {
        avcodec_free_context(&codec);
        return nullptr;
    }
    // Decoding threads of its own would only compete with the runtime's; one frame at a time.
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        return nullptr;
    }
    return codec;
}

bool RewindStream(const DecodeStream& s)
{
    if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(s.format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0) {
        return false;
    }
    // A drained decoder accepts no packets until it is flushed, so the flush and the cleared flag
    // belong together.
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    return true;
}

} // namespace KTN::Media
