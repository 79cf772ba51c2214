/*
 * Writes small movies with FFmpeg's encoders and MP4 muxer, and reads files back to report what
 * they hold. A Writer has to be used in order: open, add the streams, begin, write the pictures or
 * the tone, end. The header written by begin describes the streams, so they must exist by then,
 * and each write call flushes its encoder, so it can run once per stream. Reading goes the other
 * way, from the container's stream parameters to decoding one picture as proof that the data is
 * usable.
 */
#include "tests/platform/media/movie_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <numbers>

#include "platform/ui/bitmap.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"

namespace testmovie {
namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kSampleRate = 44100;

// The file handle is closed first because avformat_free_context does not close it. It is null when
// writing stopped before begin opened the file.
struct OutputDeleter {
  void operator()(AVFormatContext* context) const {
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct CodecDeleter {
  // FFmpeg's free functions take the pointer's address so they can null it; here that is the
  // deleter's own copy.
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Limited-range BT.601, as decoders turn it back into colours.
uint8_t lumaOf(Rgb c) { return static_cast<uint8_t>(std::lround(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255)); }
// Pure red gives luma 81, blue difference 90 and red difference 240; white gives 235, 128 and 128.
uint8_t blueDiffOf(Rgb c) { return static_cast<uint8_t>(std::lround(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255)); }
uint8_t redDiffOf(Rgb c) { return static_cast<uint8_t>(std::lround(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255)); }

// With an odd side the middle column or row belongs to the right or bottom: of 321 columns, 0 to
// 159 are left and 160 to 320 right.
Rgb quarterAt(int x, int y, int width, int height) {
  const bool right = x >= width / 2;
  if (y < height / 2) return right ? kTopRight : kTopLeft;
  return right ? kBottomRight : kBottomLeft;
}

// A file being written: its streams' encoders and the muxer.
class Writer {
 public:
  bool open(const std::string& path) {
    AVFormatContext* context = nullptr;
    // The format is named outright, so a path ending in ".mov" or ".m4a" still gets the MP4 muxer.
    if (avformat_alloc_output_context2(&context, nullptr, "mp4", path.c_str()) < 0) return false;
    output_.reset(context);
    return true;
  }

  // Needs open first, since the stream is created inside the output. The encoder is opened before
  // its parameters are copied, because opening it fills in the codec headers that the container
  // has to store.
  bool addVideo(int width, int height, bool quarterTurn, AVRational pixelAspect) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    video_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!video_) return false;
    video_->width = width;
    video_->height = height;
    // Halved colour planes need even sides: an odd side keeps them whole.
    video_->pix_fmt = width % 2 == 0 && height % 2 == 0 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
    video_->sample_aspect_ratio = pixelAspect;
    video_->time_base = {1, kFramesPerSecond};
    video_->framerate = {kFramesPerSecond, 1};
    video_->thread_count = 1;
    // MP4 keeps the codec headers once in the container, not in front of the key frames.
    video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video_->priv_data, "preset", "ultrafast", 0);
    if (avcodec_open2(video_.get(), codec, nullptr) < 0) return false;
    videoStream_ = avformat_new_stream(output_.get(), nullptr);
    if (!videoStream_ || avcodec_parameters_from_context(videoStream_->codecpar, video_.get()) < 0) return false;
    // Only a wish: writing the header may change the stream's time base, so encode converts each
    // packet's times.
    videoStream_->time_base = video_->time_base;
    videoStream_->sample_aspect_ratio = pixelAspect;
    if (quarterTurn) {
      // The matrix is nine 32-bit integers in memory that belongs to the stream, so nothing is
      // freed here.
      auto* matrix = reinterpret_cast<int32_t*>(
          av_stream_new_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
      if (!matrix) return false;
      av_display_rotation_set(matrix, 90);  // tkhd (0, 1, -1, 0): shown a quarter clockwise
    }
    return true;
  }

  bool addAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    audio_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!audio_) return false;
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = kSampleRate;
    av_channel_layout_default(&audio_->ch_layout, 1);
    audio_->bit_rate = 64000;
    // One tick is one sample, so the timestamps in writeTone are plain sample counts.
    audio_->time_base = {1, kSampleRate};
    audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(audio_.get(), codec, nullptr) < 0) return false;
    audioStream_ = avformat_new_stream(output_.get(), nullptr);
    if (!audioStream_ || avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()) < 0) return false;
    audioStream_->time_base = audio_->time_base;
    return true;
  }

  bool begin(const std::string& path) {
    // The muxer writes through this handle, so it must be open before the header. From here on the
    // output's deleter closes it.
    return avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
           avformat_write_header(output_.get(), nullptr) >= 0;
  }

  bool writePictures(int frames) {
    for (int n = 0; n < frames; ++n) {
      FramePtr frame(av_frame_alloc());
      // av_frame_get_buffer sizes the planes from the format, width and height, so these are set
      // before it.
      frame->format = video_->pix_fmt;
      frame->width = video_->width;
      frame->height = video_->height;
      if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
      // Each plane row by row, its left and right halves in their quarters' values.
      for (int plane = 0; plane < 3; ++plane) {
        // In 4:2:0 the two colour planes have half the width and height: 640x360 for a 1280x720
        // picture. In 4:4:4 they are full size.
        const int shift = plane == 0 || video_->pix_fmt == AV_PIX_FMT_YUV444P ? 0 : 1;
        const int width = frame->width >> shift;
        for (int y = 0; y < frame->height >> shift; ++y) {
          // Rows may be padded for alignment, so the step is linesize and not the width.
          uint8_t* row = frame->data[plane] + static_cast<std::ptrdiff_t>(y) * frame->linesize[plane];
          for (const bool right : {false, true}) {
            // The shift turns a plane's row back into a picture row: colour row 180 of a 720-high
            // picture is row 360, the first of the lower half.
            const Rgb c = quarterAt(right ? frame->width - 1 : 0, y << shift, frame->width, frame->height);
            const uint8_t value = plane == 0 ? lumaOf(c) : plane == 1 ? blueDiffOf(c) : redDiffOf(c);
            // The right half takes the odd column: 321 is filled as 160 and 161.
            std::memset(row + (right ? width / 2 : 0), value, static_cast<std::size_t>(right ? width - width / 2 : width / 2));
          }
        }
      }
      frame->pts = n;
      if (!encode(*video_, *videoStream_, frame.get())) return false;
    }
    // A null frame flushes the encoder, which may still hold pictures back; without it they would
    // be missing from the file.
    return encode(*video_, *videoStream_, nullptr);
  }

  bool writeTone(double seconds) {
    const int frameSize = audio_->frame_size;
    // Whole frames are written, so the tone runs slightly over: with AAC's 1024 samples a frame,
    // 0.2 s is 8820 samples, or 8.6 frames, and 9 are written.
    const int frames = static_cast<int>(std::ceil(seconds * kSampleRate / frameSize));
    for (int n = 0; n < frames; ++n) {
      FramePtr frame(av_frame_alloc());
      frame->format = AV_SAMPLE_FMT_FLTP;
      frame->nb_samples = frameSize;
      frame->sample_rate = kSampleRate;
      if (av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) {
        return false;
      }
      auto* samples = reinterpret_cast<float*>(frame->data[0]);
      for (int i = 0; i < frameSize; ++i) {
        // The phase counts from the start of the tone, not of the frame, so the wave has no jump
        // between frames.
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * (n * frameSize + i) / kSampleRate));
      }
      frame->pts = static_cast<int64_t>(n) * frameSize;
      if (!encode(*audio_, *audioStream_, frame.get())) return false;
    }
    return encode(*audio_, *audioStream_, nullptr);
  }

  // The trailer step completes the movie's index, without which the file cannot be read.
  bool end() { return av_write_trailer(output_.get()) >= 0; }

 private:
  // One frame in may give no packet or several, so packets are taken until the encoder wants more
  // input or is drained. A null frame starts the draining.
  bool encode(AVCodecContext& encoder, AVStream& stream, AVFrame* frame) {
    if (avcodec_send_frame(&encoder, frame) < 0) return false;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    while (avcodec_receive_packet(&encoder, packet.get()) >= 0) {
      // Without durations the last frame would have none, and a one-frame movie no length.
      if (packet->duration == 0) packet->duration = encoder.codec_type == AVMEDIA_TYPE_VIDEO ? 1 : encoder.frame_size;
      // If the muxer chose 1/12800 for the pictures, frame 2 would go from tick 2 to tick 1024.
      av_packet_rescale_ts(packet.get(), encoder.time_base, stream.time_base);
      packet->stream_index = stream.index;
      // The muxer sorts packets by time, so writeMovie can hand over the pictures before the
      // sound. It also takes the packet's data and leaves the packet blank for the next round.
      if (av_interleaved_write_frame(output_.get(), packet.get()) < 0) return false;
    }
    return true;
  }

  std::unique_ptr<AVFormatContext, OutputDeleter> output_;
  // audio_ stays null unless addAudio ran, and writeTone relies on it.
  CodecPtr video_, audio_;
  AVStream* videoStream_ = nullptr;  // Not owned: the muxer's.
  AVStream* audioStream_ = nullptr;  // Not owned: the muxer's.
};

}  // namespace

bool writeMovie(const std::string& path, const MovieOptions& options) {
  av_log_set_level(AV_LOG_QUIET);
  Writer writer;
  if (!writer.open(path) || !writer.addVideo(options.width, options.height, options.quarterTurn,
                                                     {options.pixelAspectWidth, options.pixelAspectHeight})) return false;
  if (options.withSound && !writer.addAudio()) return false;
  if (!writer.begin(path) || !writer.writePictures(options.frames)) return false;
  if (options.withSound && !writer.writeTone(0.2)) return false;
  return writer.end();
}

bool writeSoundOnly(const std::string& path) {
  av_log_set_level(AV_LOG_QUIET);
  Writer writer;
  return writer.open(path) && writer.addAudio() && writer.begin(path) && writer.writeTone(0.2) && writer.end();
}

std::optional<MovieInfo> probe(const std::string& path) {
  AVFormatContext* opened = nullptr;
  // On failure FFmpeg frees the context itself, so there is nothing to close yet.
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(opened, [](AVFormatContext* c) {
    avformat_close_input(&c);
  });
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
  MovieInfo info;
  int videoIndex = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters& parameters = *input->streams[i]->codecpar;
    // The first video stream counts, and likewise the first audio stream; later ones are passed
    // over.
    if (parameters.codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0) {
      videoIndex = static_cast<int>(i);
      info.width = parameters.width;
      info.height = parameters.height;
      info.videoCodec = avcodec_get_name(parameters.codec_id);
      const AVRational aspect = av_guess_sample_aspect_ratio(input.get(), input->streams[i], nullptr);
      // An unknown shape comes back as 0/1, and then the default of 1:1 stays.
      if (aspect.num > 0 && aspect.den > 0) {
        info.pixelAspectWidth = aspect.num;
        info.pixelAspectHeight = aspect.den;
      }
    } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO && info.audioCodec.empty()) {
      info.audioCodec = avcodec_get_name(parameters.codec_id);
    }
  }
  // Sound alone is still a result, with no size and no video codec; nullopt means the file could
  // not be read.
  if (videoIndex < 0) return info;
  const AVCodec* codec = avcodec_find_decoder(input->streams[videoIndex]->codecpar->codec_id);
  CodecPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
  if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[videoIndex]->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    return info;
  }
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  // Packets of other streams are read and dropped. The decoder may need several packets before it
  // gives a picture, so a failed receive just means going on.
  while (!info.firstFrameDecodes && av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == videoIndex) avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    info.firstFrameDecodes = avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
  }
  if (!info.firstFrameDecodes) {
    // A movie of a few frames can end while the decoder still holds its pictures; the null packet
    // makes it give them out.
    avcodec_send_packet(decoder.get(), nullptr);
    info.firstFrameDecodes = avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
  }
  return info;
}

bool showsColour(const ui::Image& image, int x, int y, Rgb expected) {
  const auto pixels = image.pixels();
  if (!pixels) return false;
  const ui::Color c = pixels->pixel(x, y);
  // Channels run from 0 to 1: for an expected 255, 0.91 is 232 and passes, while 0.90 is 229.5 and
  // does not.
  const auto close = [](double got, int want) { return std::abs(got * 255 - want) <= 24; };
  return close(c.r, expected.r) && close(c.g, expected.g) && close(c.b, expected.b);
}

}  // namespace testmovie
