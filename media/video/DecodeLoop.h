#pragma once

#include <functional>

struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace KTN::Media {

// One stream of an opened file as the decode loop drives it: the picture and the sound of a
// video are read by the same loop, each from a file context of its own.
struct DecodeStream {
    AVFormatContext* format;
    AVCodecContext* codec;
    AVPacket* packet;
    AVFrame* frame;
    int stream;
    bool& draining;
};

// Reads and decodes until `take` accepts the frame the decoder just gave (true), or the stream
// has ended or failed (false). A frame `take` refuses is dropped and the next one is read; a
// damaged packet is skipped rather than ending the stream.
bool DecodeNextFrame(const DecodeStream& s, const std::function<bool()>& take);

// The decoder for a stream's parameters, opened on the caller's thread alone; null (nothing left
// allocated) when it cannot be opened.
AVCodecContext* OpenStreamDecoder(const AVCodec* decoder, const AVCodecParameters* parameters);

// Back to the stream's start, with the decoder emptied.
bool RewindStream(const DecodeStream& s);

} // namespace KTN::Media
