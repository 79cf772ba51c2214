#include "platform/media/libav.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>

namespace media::libav {
namespace {

// FFmpeg's own console chatter is of no use to the app's log.
void quietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

Input openInput(const std::string& path) {
  quietLibraries();
  AVFormatContext* context = nullptr;
  if (path.empty() || avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  Input input(context);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

Codec openDecoder(const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return nullptr;
  Codec context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
  // One thread: the same file always decodes the same way.
  context->thread_count = 1;
  context->pkt_timebase = stream.time_base;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

int videoStreamOf(AVFormatContext& input) {
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    const AVStream& stream = *input.streams[i];
    // A song's cover picture is no movie.
    if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        stream.codecpar->width > 0 && stream.codecpar->height > 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

double shownWidthOf(AVFormatContext& input, AVStream& stream, int width, AVFrame* frame) {
  const AVRational aspect = av_guess_sample_aspect_ratio(&input, &stream, frame);
  if (aspect.num <= 0 || aspect.den <= 0) return width;
  // Multiplied first: a whole shown width comes out whole.
  return static_cast<double>(width) * aspect.num / aspect.den;
}

int fittedSide(double shown, double scale, int step) {
  const auto nearest = static_cast<int>(std::lround(shown * scale / step)) * step;
  const auto longest = static_cast<int>(std::floor(shown / step)) * step;
  return std::max(step, std::min(nearest, longest));
}

}  // namespace media::libav
