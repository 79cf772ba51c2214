/*
 * Turns a source movie into an MP4 with H.264 video and, when the source has sound that decodes,
 * AAC audio. An Export object carries one job through run(): it opens the source, sets up encoders
 * and output, then routes packets by stream index. Pictures go from decoder through scaler to
 * encoder, while sound goes through a resampler and a FIFO that cuts it into encoder-sized frames.
 * Both paths meet in write(), which hands packets to the muxer. At the end each stage is flushed
 * in the order data flows, before the trailer is written.
 */
#include "platform/media/movie_exporter.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/media/libav.h"

namespace media {
namespace {

using namespace libav;

constexpr int kFallbackSampleRate = 44100;

struct OutputCloser {
  // avformat_free_context does not close the I/O handle, so that is done first. The handle is
  // still null when a job fails before openDestination().
  void operator()(AVFormatContext* context) const {
    if (!context) return;
    if (context->pb) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct ResamplerFreer {
  void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

// The movie as shown (`width` already times its pixels' shape) fitted into the preset's box with
// its aspect, in even sides, never larger than it is shown.
void fittedSize(double width, double height, int& outWidth, int& outHeight) {
  // The tighter side decides: 1920 × 1080 gives ratios 1/3 and 4/9, so 1/3 wins and the result is
  // 640 × 360. The 1.0 keeps small movies from growing, and 321 × 241 becomes 320 × 240 because
  // sides must be even.
  const double scale = std::min({1.0, MovieExporter::kMaxWidth / width, MovieExporter::kMaxHeight / height});
  outWidth = fittedSide(width, scale, 2);
  outHeight = fittedSide(height, scale, 2);
}

// The sample rate the encoder takes nearest to the movie's.
int encoderSampleRate(const AVCodec& codec, int wanted) {
  // A null list means the encoder names no restriction, so the movie's own rate is kept.
  if (!codec.supported_samplerates) return wanted;
  for (const int* rate = codec.supported_samplerates; *rate; ++rate) {
    if (*rate == wanted) return wanted;
  }
  // Reached when the zero-terminated list holds no exact match. The resampler is set up from the
  // encoder's rate, so it makes up the difference.
  return kFallbackSampleRate;
}

// A frame's length in the encoder's time base: one encoder frame of sound, or one picture at
// the movie's frame rate (a tick when it has none).
int64_t packetDuration(const AVCodecContext& encoder) {
  // The audio time base is one tick per sample, so a frame's sample count is also its duration.
  if (encoder.codec_type == AVMEDIA_TYPE_AUDIO) return std::max(encoder.frame_size, 1);
  if (encoder.framerate.num <= 0 || encoder.framerate.den <= 0) return 1;
  // At 30 frames a second in a 1/600 time base this gives 20 ticks. The lower bound covers a time
  // base too coarse for one picture, where rounding would give 0.
  return std::max<int64_t>(1, av_rescale_q(1, av_inv_q(encoder.framerate), encoder.time_base));
}

// One export: the source's video (and sound) decoded, re-encoded and written.
class Export {
 public:
  // Good for one call per object: the streams, timestamps and sample count it leaves behind are
  // not reset.
  bool run(const std::string& source, const std::string& destination);

 private:
  bool openSource(const std::string& source);
  bool openVideoEncoder();
  bool openAudioEncoder();
  bool openDestination(const std::string& destination);
  // Sends one packet of the source (null: the end) through decoding and encoding.
  bool transcodeVideo(const AVPacket* packet);
  bool transcodeAudio(const AVPacket* packet);
  bool encodeVideo(AVFrame* frame);
  bool encodeAudio(AVFrame* frame);
  // Encodes whole encoder frames from the sound waiting in the FIFO; at the end, the rest too.
  bool drainFifo(bool atEnd);
  bool write(AVCodecContext& encoder, AVStream& stream);

  Input input_;
  std::unique_ptr<AVFormatContext, OutputCloser> output_;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  Codec videoDecoder_, audioDecoder_, videoEncoder_, audioEncoder_;
  AVStream* videoOut_ = nullptr;  // Not owned: the output's.
  AVStream* audioOut_ = nullptr;  // Not owned: the output's.
  Scaler scaler_;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
  std::unique_ptr<AVAudioFifo, FifoFreer> fifo_;
  // Shared by transcodeVideo() and transcodeAudio(). Each unreferences it before asking its
  // decoder for more, so nothing carries over between the two.
  Frame decoded_ = makeFrame();
  Frame scaled_ = makeFrame();
  Packet encoded_ = makePacket();
  // Time of the last picture sent to the encoder, in the source stream's time base, which the
  // encoder shares.
  int64_t lastVideoPts_ = AV_NOPTS_VALUE;
  // Samples handed to the encoder so far, padding included; this is the next sound frame's
  // timestamp.
  int64_t audioSamplesOut_ = 0;
};

bool Export::openSource(const std::string& source) {
  input_ = openInput(source);
  if (!input_) return false;
  videoIndex_ = videoStreamOf(*input_);
  if (videoIndex_ < 0) return false;
  videoDecoder_ = openDecoder(*input_->streams[videoIndex_]);
  if (!videoDecoder_) return false;
  audioIndex_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
  // A sound stream that cannot be decoded is left out, as the phone leaves out what it cannot read.
  if (audioIndex_ >= 0) audioDecoder_ = openDecoder(*input_->streams[audioIndex_]);
  // Also folds av_find_best_stream's negative error codes into -1. No packet has that index, and
  // openAudioEncoder() then leaves audioEncoder_ null, which run() reads as a movie without sound.
  if (!audioDecoder_) audioIndex_ = -1;
  return true;
}

bool Export::openVideoEncoder() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) return false;
  videoEncoder_.reset(avcodec_alloc_context3(codec));
  if (!videoEncoder_) return false;
  AVStream& in = *input_->streams[videoIndex_];
  AVCodecContext& encoder = *videoEncoder_;
  // Fitted as it is shown, and written in square pixels: the scaler gives the picture its shape.
  fittedSize(shownWidthOf(*input_, in, videoDecoder_->width), videoDecoder_->height, encoder.width, encoder.height);
  encoder.pix_fmt = AV_PIX_FMT_YUV420P;
  encoder.sample_aspect_ratio = AVRational{1, 1};
  // Sharing the source's time base lets transcodeVideo() pass decoded timestamps on without
  // rescaling.
  encoder.time_base = in.time_base;
  encoder.framerate = av_guess_frame_rate(input_.get(), &in, nullptr);
  encoder.bit_rate = MovieExporter::kVideoBitRate;
  // One thread: the same movie always exports to the same bytes.
  encoder.thread_count = 1;
  // MP4 keeps codec setup data in its header rather than in the packets. The flag has to be set
  // before avcodec_open2, and the parameters are copied to the stream afterwards so that they
  // include that data.
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(encoder.priv_data, "preset", "veryfast", 0);
  if (avcodec_open2(&encoder, codec, nullptr) < 0) return false;
  videoOut_ = avformat_new_stream(output_.get(), nullptr);
  if (!videoOut_ || avcodec_parameters_from_context(videoOut_->codecpar, &encoder) < 0) return false;
  videoOut_->time_base = encoder.time_base;
  // The phone keeps the movie's turn as the track's display matrix.
  std::size_t size = 0;
  // Pictures are encoded in their stored orientation, so without this matrix a turned movie would
  // play on its side. The size was likewise fitted before any turn: 1920 × 1080 stored with a
  // quarter turn is written as 640 × 360 and shown as 360 × 640.
  if (const uint8_t* matrix = av_stream_get_side_data(&in, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
    if (uint8_t* copy = av_stream_new_side_data(videoOut_, AV_PKT_DATA_DISPLAYMATRIX, size)) {
      std::memcpy(copy, matrix, size);
    }
  }
  // These fields fix the scaler's target size in transcodeVideo(), and the one buffer made here is
  // used for every picture.
  scaled_->format = encoder.pix_fmt;
  scaled_->width = encoder.width;
  scaled_->height = encoder.height;
  return av_frame_get_buffer(scaled_.get(), 0) >= 0;
}

bool Export::openAudioEncoder() {
  // A movie without usable sound is still a success; only its video is exported.
  if (audioIndex_ < 0) return true;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return false;
  audioEncoder_.reset(avcodec_alloc_context3(codec));
  if (!audioEncoder_) return false;
  AVCodecContext& encoder = *audioEncoder_;
  const AVCodecContext& decoder = *audioDecoder_;
  encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder.sample_rate = encoderSampleRate(*codec, decoder.sample_rate);
  // Mono stays mono and anything wider becomes stereo, so six channels are mixed down to two by
  // the resampler.
  av_channel_layout_default(&encoder.ch_layout, decoder.ch_layout.nb_channels > 1 ? 2 : 1);
  encoder.bit_rate = MovieExporter::kAudioBitRate;
  encoder.time_base = AVRational{1, encoder.sample_rate};
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(&encoder, codec, nullptr) < 0) return false;
  audioOut_ = avformat_new_stream(output_.get(), nullptr);
  if (!audioOut_ || avcodec_parameters_from_context(audioOut_->codecpar, &encoder) < 0) return false;
  audioOut_->time_base = encoder.time_base;

  AVChannelLayout inLayout{};
  // Such a layout knows its channel count but not which speaker each channel is for, so the usual
  // layout for that count stands in.
  if (decoder.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&inLayout, decoder.ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&inLayout, &decoder.ch_layout) < 0) {
    return false;
  }
  SwrContext* resampler = nullptr;
  const int made = swr_alloc_set_opts2(&resampler, &encoder.ch_layout, encoder.sample_fmt, encoder.sample_rate,
                                       &inLayout, decoder.sample_fmt, decoder.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  // Taken over before the result is checked, so a failed setup is freed too.
  resampler_.reset(resampler);
  if (made < 0 || swr_init(resampler_.get()) < 0) return false;
  // The size is only a starting capacity, since av_audio_fifo_write grows the FIFO when needed.
  fifo_.reset(av_audio_fifo_alloc(encoder.sample_fmt, encoder.ch_layout.nb_channels, std::max(encoder.frame_size, 1)));
  return fifo_ != nullptr;
}

bool Export::openDestination(const std::string& destination) {
  // The handle is stored in output_, so OutputCloser closes it on success and failure alike.
  if (avio_open(&output_->pb, destination.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  AVDictionary* options = nullptr;
  // Optimised for network use: the index goes first, so a download plays as it arrives.
  av_dict_set(&options, "movflags", "+faststart", 0);
  const int written = avformat_write_header(output_.get(), &options);
  // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
  // whatever the outcome.
  av_dict_free(&options);
  return written >= 0;
}

bool Export::write(AVCodecContext& encoder, AVStream& stream) {
  // One frame sent may yield no packet or several. EAGAIN means the encoder wants more input, and
  // EOF that it has been flushed; neither is an error.
  for (;;) {
    const int received = avcodec_receive_packet(&encoder, encoded_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    // A packet without a duration would leave the last frame none, and a one-frame movie no
    // length at all.
    if (encoded_->duration == 0) encoded_->duration = packetDuration(encoder);
    // The muxer may pick another stream time base when the header is written, so times are
    // converted here. The duration above is set first because it is counted in encoder ticks.
    av_packet_rescale_ts(encoded_.get(), encoder.time_base, stream.time_base);
    encoded_->stream_index = stream.index;
    // The muxer takes over the packet's data and leaves encoded_ blank for the next round. It may
    // hold packets back to order sound and video by time.
    if (av_interleaved_write_frame(output_.get(), encoded_.get()) < 0) return false;
  }
}

// A null frame flushes the encoder, after which it accepts no more pictures.
bool Export::encodeVideo(AVFrame* frame) {
  return avcodec_send_frame(videoEncoder_.get(), frame) >= 0 && write(*videoEncoder_, *videoOut_);
}

bool Export::encodeAudio(AVFrame* frame) {
  return avcodec_send_frame(audioEncoder_.get(), frame) >= 0 && write(*audioEncoder_, *audioOut_);
}

bool Export::transcodeVideo(const AVPacket* packet) {
  if (avcodec_send_packet(videoDecoder_.get(), packet) < 0 && packet) return true;  // a broken packet is skipped
  for (;;) {
    const int received = avcodec_receive_frame(videoDecoder_.get(), decoded_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    const AVFrame& in = *decoded_;
    // sws_getCachedContext either returns the context it is given or frees it and makes a new one,
    // so ownership is released before the call. This also lets the source change size or pixel
    // format midway.
    scaler_.reset(sws_getCachedContext(scaler_.release(), in.width, in.height, static_cast<AVPixelFormat>(in.format),
                                       scaled_->width, scaled_->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                       nullptr, nullptr));
    // The encoder may still hold a reference to the previous picture's buffer; drawing into it
    // directly would change a picture not yet encoded.
    if (!scaler_ || av_frame_make_writable(scaled_.get()) < 0) return false;
    sws_scale(scaler_.get(), in.data, in.linesize, 0, in.height, scaled_->data, scaled_->linesize);
    // The encoder takes only rising times.
    int64_t pts = in.best_effort_timestamp;
    // Missing or repeated times are moved one tick past the last: 100, 100, 90 become 100, 101,
    // 102. A first picture without a time starts at 0.
    if (pts == AV_NOPTS_VALUE || (lastVideoPts_ != AV_NOPTS_VALUE && pts <= lastVideoPts_)) {
      pts = lastVideoPts_ == AV_NOPTS_VALUE ? 0 : lastVideoPts_ + 1;
    }
    lastVideoPts_ = pts;
    scaled_->pts = pts;
    av_frame_unref(decoded_.get());
    if (!encodeVideo(scaled_.get())) return false;
  }
}

bool Export::drainFifo(bool atEnd) {
  AVCodecContext& encoder = *audioEncoder_;
  // An encoder that reports no fixed frame size still gets its sound in blocks of this length.
  const int frameSize = encoder.frame_size > 0 ? encoder.frame_size : 1024;
  // With 2500 samples waiting and frames of 1024, two frames go out and 452 samples stay for the
  // next call. At the end those are sent as well, followed by 572 samples of silence.
  while (av_audio_fifo_size(fifo_.get()) >= frameSize || (atEnd && av_audio_fifo_size(fifo_.get()) > 0)) {
    Frame frame = makeFrame();
    frame->nb_samples = frameSize;
    frame->format = encoder.sample_fmt;
    frame->sample_rate = encoder.sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder.ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) {
      return false;
    }
    // The last frame is padded with silence to the encoder's size.
    av_samples_set_silence(frame->data, 0, frameSize, encoder.ch_layout.nb_channels, encoder.sample_fmt);
    const int read = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), frameSize);
    if (read <= 0) return false;
    // Sound is timed by counting samples, so frames follow one another without gaps or overlaps.
    frame->pts = audioSamplesOut_;
    audioSamplesOut_ += frameSize;
    if (!encodeAudio(frame.get())) return false;
  }
  return true;
}

bool Export::transcodeAudio(const AVPacket* packet) {
  if (avcodec_send_packet(audioDecoder_.get(), packet) < 0 && packet) return true;
  AVCodecContext& encoder = *audioEncoder_;
  for (;;) {
    const int received = avcodec_receive_frame(audioDecoder_.get(), decoded_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return drainFifo(false);
    if (received < 0) return false;
    // An upper bound that includes samples the resampler holds from earlier frames. The count
    // really produced is `made`, and only that many enter the FIFO.
    const int room = swr_get_out_samples(resampler_.get(), decoded_->nb_samples);
    if (room < 0) return false;
    Frame converted = makeFrame();
    converted->nb_samples = room;
    converted->format = encoder.sample_fmt;
    if (av_channel_layout_copy(&converted->ch_layout, &encoder.ch_layout) < 0 ||
        (room > 0 && av_frame_get_buffer(converted.get(), 0) < 0)) {
      return false;
    }
    // extended_data reaches every plane, also when planar sound has more channels than the frame's
    // data array has entries.
    const int made = swr_convert(resampler_.get(), converted->data, room,
                                 const_cast<const uint8_t**>(decoded_->extended_data), decoded_->nb_samples);
    av_frame_unref(decoded_.get());
    if (made < 0) return false;
    if (made > 0 && av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted->data), made) < made) {
      return false;
    }
  }
}

bool Export::run(const std::string& source, const std::string& destination) {
  if (!openSource(source) || !decoded_ || !scaled_ || !encoded_) return false;
  AVFormatContext* output = nullptr;
  if (avformat_alloc_output_context2(&output, nullptr, "mp4", destination.c_str()) < 0) return false;
  output_.reset(output);
  // The order matters: both encoders add their stream to output_, and the header that
  // openDestination() writes needs all streams in place.
  if (!openVideoEncoder() || !openAudioEncoder() || !openDestination(destination)) return false;

  Packet packet = makePacket();
  if (!packet) return false;
  while (av_read_frame(input_.get(), packet.get()) >= 0) {
    bool ok = true;
    if (packet->stream_index == videoIndex_) {
      ok = transcodeVideo(packet.get());
    } else if (packet->stream_index == audioIndex_) {
      ok = transcodeAudio(packet.get());
    }
    av_packet_unref(packet.get());
    if (!ok) return false;
  }
  // The decoder is emptied first, because the pictures it held back must reach the encoder before
  // that is flushed.
  if (!transcodeVideo(nullptr) || !encodeVideo(nullptr)) return false;
  if (audioEncoder_) {
    // What the resampler still holds, then the rest of the FIFO.
    if (!transcodeAudio(nullptr)) return false;
    for (;;) {
      uint8_t** data = nullptr;
      const int room = 4096;
      if (av_samples_alloc_array_and_samples(&data, nullptr, audioEncoder_->ch_layout.nb_channels, room,
                                             audioEncoder_->sample_fmt, 0) < 0) {
        return false;
      }
      // Null input asks the resampler for its remaining samples; a result of 0 ends the loop.
      const int made = swr_convert(resampler_.get(), data, room, nullptr, 0);
      if (made > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(data), made);
      av_freep(&data[0]);
      av_freep(&data);
      if (made <= 0) break;
    }
    // The padded last frame has to be sent before the null frame closes the encoder.
    if (!drainFifo(true) || !encodeAudio(nullptr)) return false;
  }
  return av_write_trailer(output_.get()) >= 0;
}

}  // namespace

bool MovieExporter::isCompatible(const std::string& path) {
  const Input input = openInput(path);
  if (!input) return false;
  const int video = videoStreamOf(*input);
  // Opening the decoder is the whole test; no frame is decoded here.
  return video >= 0 && openDecoder(*input->streams[video]) != nullptr;
}

bool MovieExporter::exportMovie(const std::string& source, const std::string& destination) {
  bool exported = false;
  {
    // The inner scope destroys the job, and with it the open output, before the file may be
    // removed below.
    Export job;
    exported = job.run(source, destination);
  }  // the output file is closed here
  if (!exported) {
    std::error_code ignored;
    // Deletes whatever is at the destination after a failure, including a file that was there
    // before. The error code keeps a missing file from throwing.
    std::filesystem::remove(destination, ignored);
  }
  return exported;
}

}  // namespace media
