/*
 * Takes one still picture from a movie near a given time. copyFrame() seeks to a key frame,
 * decodes the first frame it can, scales it to RGBA and then turns it upright. Because scaling
 * comes before turning, the size is worked out for the upright picture and swapped back for the
 * scaler when the turn is a quarter or three quarters.
 */
#include "platform/media/movie_frame.h"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/libav.h"

namespace media {
namespace {

using namespace libav;

// Quarter turns (clockwise, as the picture is shown) the stream's display matrix asks for.
int quarterTurnsOf(const AVStream& stream) {
  std::size_t size = 0;
  const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!data || size < 9 * sizeof(int32_t)) return 0;
  int32_t matrix[9];
  std::memcpy(matrix, data, sizeof(matrix));
  // FFmpeg gives the angle counterclockwise, hence the minus sign. It is NaN when the matrix has
  // no usable scale.
  const double degrees = -av_display_rotation_get(matrix);
  if (std::isnan(degrees)) return 0;
  const long turns = std::lround(degrees / 90.0);
  // The remainder can be negative in C++, so -1 is brought to 3: a quarter turn left equals three
  // to the right.
  return static_cast<int>(((turns % 4) + 4) % 4);
}

// The first frame that decodes from where the file is read next; none at the end.
Frame firstDecodedFrame(AVFormatContext& input, AVCodecContext& decoder, int stream) {
  Packet packet = makePacket();
  Frame frame = makeFrame();
  if (!packet || !frame) return nullptr;
  while (av_read_frame(&input, packet.get()) >= 0) {
    const bool ours = packet->stream_index == stream;
    // A send error is not fatal: the packet yields no frame and the next one is tried.
    if (ours) avcodec_send_packet(&decoder, packet.get());
    av_packet_unref(packet.get());
    if (ours && avcodec_receive_frame(&decoder, frame.get()) >= 0) return frame;
  }
  // Decoders may hold frames back to reorder them, so a very short movie can reach its end before
  // giving one. The null packet makes the decoder release them.
  avcodec_send_packet(&decoder, nullptr);
  if (avcodec_receive_frame(&decoder, frame.get()) >= 0) return frame;
  return nullptr;
}

// `picture` turned clockwise by `turns` quarter turns.
MovieFrame turned(const MovieFrame& picture, int turns) {
  if (turns == 0) return picture;
  MovieFrame out;
  const bool quarter = turns % 2 == 1;
  out.width = quarter ? picture.height : picture.width;
  out.height = quarter ? picture.width : picture.height;
  out.rgba.resize(picture.rgba.size());
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int tx = x;
      int ty = y;
      // In a 3 × 2 picture turned once, the top left pixel moves to x = 1, y = 0, the top right of
      // the 2 × 3 result.
      if (turns == 1) {
        tx = picture.height - 1 - y;
        ty = x;
      } else if (turns == 2) {
        tx = picture.width - 1 - x;
        ty = picture.height - 1 - y;
      } else {
        tx = y;
        ty = picture.width - 1 - x;
      }
      const auto from = (static_cast<std::size_t>(y) * picture.width + x) * 4;
      const auto to = (static_cast<std::size_t>(ty) * out.width + tx) * 4;
      std::memcpy(&out.rgba[to], &picture.rgba[from], 4);
    }
  }
  return out;
}

}  // namespace

std::optional<MovieFrame> MovieFrameGrabber::copyFrame(const std::string& path, double seconds, int maxWidth,
                                                       int maxHeight) {
  const Input input = openInput(path);
  if (!input || maxWidth < 1 || maxHeight < 1) return std::nullopt;
  const int index = videoStreamOf(*input);
  if (index < 0) return std::nullopt;
  AVStream& stream = *input->streams[index];
  const Codec decoder = openDecoder(stream);
  if (!decoder) return std::nullopt;

  // 2.5 seconds in a 1/600 time base is 1500. Streams need not start at zero, so a start time of
  // 300 makes the target 1800.
  int64_t target = av_rescale_q(std::llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream.time_base);
  if (stream.start_time != AV_NOPTS_VALUE) target += stream.start_time;
  // Without a key frame before the moment the file is read from its start.
  if (av_seek_frame(input.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0) {
    av_seek_frame(input.get(), index, stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0, AVSEEK_FLAG_BACKWARD);
  }
  const Frame frame = firstDecodedFrame(*input, *decoder, index);
  if (!frame || frame->width < 1 || frame->height < 1) return std::nullopt;

  const int turns = quarterTurnsOf(stream);
  const bool quarter = turns % 2 == 1;
  // As shown: the stored width times its pixels' shape; the picture made has square pixels.
  const double shownWidth = shownWidthOf(*input, stream, frame->width, frame.get());
  const double uprightWidth = quarter ? frame->height : shownWidth;
  const double uprightHeight = quarter ? shownWidth : frame->height;
  // A 1920 × 1080 frame with a quarter turn is 1080 × 1920 upright. In a 100 × 100 box it becomes
  // 56 × 100, so the scaler makes 100 × 56 and turned() swaps the sides.
  const double scale = std::min({1.0, maxWidth / uprightWidth, maxHeight / uprightHeight});
  const int width = fittedSide(uprightWidth, scale, 1);
  const int height = fittedSide(uprightHeight, scale, 1);
  MovieFrame picture;
  picture.width = quarter ? height : width;
  picture.height = quarter ? width : height;
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  const Scaler scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     picture.width, picture.height, AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr,
                                     nullptr));
  if (!scaler) return std::nullopt;
  // RGBA is packed into a single plane, so the other entries stay empty and a row takes four bytes
  // per pixel.
  uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {picture.width * 4, 0, 0, 0};
  sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
  return turned(picture, turns);
}

}  // namespace media
