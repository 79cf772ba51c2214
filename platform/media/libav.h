#pragma once

// Owning handles for the FFmpeg objects the movie exporter and the frame grabber use.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace media::libav {

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

// The movie file opened with its streams read; null when it is none FFmpeg can read.
Input openInput(const std::string& path);
// A decoder opened for that stream; null when there is none for its codec.
Codec openDecoder(const AVStream& stream);
// The index of the file's first video stream (a cover picture does not count), or -1.
int videoStreamOf(AVFormatContext& input);

// How wide `width` stored pixels of the stream are shown: times the shape of its pixels, by the
// container's word, else the picture's (`frame`, when one was decoded); unchanged when neither
// says.
double shownWidthOf(AVFormatContext& input, AVStream& stream, int width, AVFrame* frame = nullptr);
// A side of `shown` pixels scaled by `scale` (at most 1), to the nearest multiple of `step` (2
// for an encoder that takes even sides only), yet never longer than the shown side; at least
// `step`.
int fittedSide(double shown, double scale, int step);

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }

}  // namespace media::libav
