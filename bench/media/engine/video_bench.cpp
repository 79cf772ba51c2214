/*
 * Times H.264 and VP8 encoding and decoding, the H.264 RTP packetiser and parser, and the
 * reassembly of received pictures. The codec rows draw on one set of 30 test pictures that is made
 * once and shared. The decode and assembly rows first encode 120 pictures outside the timed loop
 * and keep them in function-level statics, since the benchmark library may call a row several
 * times while it settles on an iteration count. Codecs deliver through callback objects, which
 * have to be registered before the first picture goes in and must outlive its coding.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <x264.h>
}

#include "media/engine/rtp_video/frame_assembler.h"
#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/video_capture/test_frames.h"
#include "media/engine/video_coding/h264_decoder.h"
#include "media/engine/video_coding/h264_encoder.h"
#include "media/engine/video_coding/vp8_codec.h"

// Codec benchmarks handle one 15 fps picture per iteration and report "x_realtime": seconds of
// video handled per second of run time. BM_BareX264Encode calls x264 directly with the
// encoder's settings and is the baseline of BM_H264Encode; BM_Memcpy is the baseline of the
// packetiser and parser.
namespace {

using namespace mediaengine;

// One picture lasts about 66.7 ms, so a row that needs 10 ms per iteration reports an x_realtime
// of about 6.7.
constexpr double kFrameSeconds = 1.0 / 15;
constexpr int kBenchFrames = 30;

// The cache is chosen by width alone: 352 picks the first set, any other width the second, and a
// set keeps the size of the call that filled it. Callers therefore stay with 352x288 and 640x480.
// The reference stays valid because the sets are static.
const std::vector<I420Frame>& benchFrames(int width, int height) {
  static std::vector<I420Frame> cif, vga;
  auto& frames = width == 352 ? cif : vga;
  if (frames.empty()) {
    frames.resize(kBenchFrames);
    for (int i = 0; i < kBenchFrames; ++i) drawTestFrame(static_cast<uint32_t>(i), width, height, frames[i]);
  }
  return frames;
}

// The invariant rate multiplies the value by the iteration count and divides by the elapsed time,
// so it can be set once after the loop.
void reportRealtime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

VideoCodec benchCodec(VideoCodecType type, int width, int height) {
  VideoCodec codec;
  codec.codecType = type;
  codec.width = static_cast<uint16_t>(width);
  codec.height = static_cast<uint16_t>(height);
  // 300 at 352 pixels wide equals the bitrate BM_BareX264Encode gives x264, which keeps the two
  // rows comparable.
  codec.startBitrate = width == 352 ? 300 : 600;
  codec.maxBitrate = 1000;
  codec.maxFramerate = 15;
  return codec;
}

// Adds up the lengths without copying, so the encode rows time the codec and not the storing of
// its output.
class KeepEncoded final : public EncodedImageCallback {
 public:
  int Encoded(const EncodedImage& image, const CodecSpecificInfo*,
              const RTPFragmentationHeader*) override {
    bytes += image.length;
    return 0;
  }
  size_t bytes = 0;
};

// Each encoded image as it came: a VP8 frame, or an H.264 payload.
class KeepImages final : public EncodedImageCallback {
 public:
  int Encoded(const EncodedImage& image, const CodecSpecificInfo*,
              const RTPFragmentationHeader*) override {
    // Takes a copy, so the list does not depend on the encoder's buffer once the callback has
    // returned.
    list.emplace_back(image.buffer, image.buffer + image.length);
    return 0;
  }
  std::vector<std::vector<uint8_t>> list;
};

class DropDecoded final : public DecodedImageCallback {
 public:
  int Decoded(I420Frame&) override {
    ++pictures;
    return 0;
  }
  int pictures = 0;
};

void BM_H264Encode(benchmark::State& state) {
  // The argument is the width, and the height follows from it: 352 gives 288 and 640 gives 480.
  const int width = static_cast<int>(state.range(0)), height = width == 352 ? 288 : 480;
  tolvanewebrtc::H264Encoder encoder;
  KeepEncoded sink;
  const VideoCodec codec = benchCodec(kVideoCodecH264, width, height);
  encoder.InitEncode(&codec, 1, 1400);
  encoder.RegisterEncodeCompleteCallback(&sink);
  const auto& frames = benchFrames(width, height);
  size_t n = 0;
  // One encoder serves the whole loop, so its state carries over between pictures. After picture
  // 29 the input jumps back to picture 0.
  for (auto _ : state) encoder.Encode(frames[n++ % kBenchFrames], nullptr, nullptr);
  reportRealtime(state);
}
BENCHMARK(BM_H264Encode)->Arg(352)->Arg(640)->Unit(benchmark::kMillisecond);

void BM_BareX264Encode(benchmark::State& state) {
  const auto& frames = benchFrames(352, 288);
  x264_param_t param;
  // The preset fills in the whole structure, so it comes before the single settings; the profile
  // is applied last, to limit the result to what baseline allows.
  x264_param_default_preset(&param, "veryfast", "zerolatency");
  param.i_log_level = X264_LOG_NONE;
  param.i_threads = 1;
  param.i_width = 352;
  param.i_height = 288;
  param.i_fps_num = 15;
  param.i_fps_den = 1;
  // Limits a slice to 1300 bytes. Intra refresh spreads the intra blocks over several pictures
  // instead of sending periodic key pictures, and b_annexb = 0 puts a length in front of each NAL
  // unit instead of a start code.
  param.i_slice_max_size = 1300;
  param.b_intra_refresh = 1;
  param.b_annexb = 0;
  param.rc.i_rc_method = X264_RC_ABR;
  // With the buffer size equal to the peak rate, the rate control buffer holds one second of
  // video.
  param.rc.i_bitrate = param.rc.i_vbv_max_bitrate = param.rc.i_vbv_buffer_size = 300;
  x264_param_apply_profile(&param, "baseline");
  x264_t* encoder = x264_encoder_open(&param);
  x264_picture_t input, output;
  // Sets defaults but allocates no planes. The loop points them at the test picture's own memory,
  // so there is no picture to free afterwards.
  x264_picture_init(&input);
  input.img.i_csp = X264_CSP_I420;
  input.img.i_plane = 3;
  int64_t pts = 0;
  for (auto _ : state) {
    const I420Frame& frame = frames[pts % kBenchFrames];
    auto* base = const_cast<uint8_t*>(frame.buffer.data());
    input.img.plane[0] = base;
    // The planes lie one behind the other: 101376 bytes of Y, then 25344 of U, so V starts at
    // 126720. The chroma rows are half as long, 176 bytes.
    input.img.plane[1] = base + 352 * 288;
    input.img.plane[2] = base + 352 * 288 * 5 / 4;
    input.img.i_stride[0] = 352;
    input.img.i_stride[1] = input.img.i_stride[2] = 176;
    // The same counter picks the picture and supplies the timestamp, which has to keep rising even
    // when the pictures start over.
    input.i_pts = pts++;
    x264_nal_t* nals = nullptr;
    int count = 0;
    benchmark::DoNotOptimize(x264_encoder_encode(encoder, &nals, &count, &input, &output));
  }
  x264_encoder_close(encoder);
  reportRealtime(state);
}
BENCHMARK(BM_BareX264Encode)->Unit(benchmark::kMillisecond);

// Byte-stream pictures of the test sequence as the receive side hands them to the decoder.
std::vector<std::vector<uint8_t>> h264Pictures() {
  tolvanewebrtc::H264Encoder encoder;
  const VideoCodec codec = benchCodec(kVideoCodecH264, 352, 288);
  encoder.InitEncode(&codec, 1, 1400);
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < kBenchFrames * 4; ++i) {
    // One payload per callback: collect the units with their start codes.
    class Units final : public EncodedImageCallback {
     public:
      int Encoded(const EncodedImage& image, const CodecSpecificInfo*,
                  const RTPFragmentationHeader*) override {
        // Not every payload has to complete a unit; bytes are added only when parse() returns
        // true.
        H264Unit unit;
        if (parser.parse(image.buffer, image.length, unit))
          bytes.insert(bytes.end(), unit.bytes.begin(), unit.bytes.end());
        return 0;
      }
      H264RtpParser parser;
      std::vector<uint8_t> bytes;
    } units;
    // The collector lives for one pass of the loop, so it is registered anew before each Encode();
    // the one from the pass before is already gone. Its parser starts fresh with each picture too.
    encoder.RegisterEncodeCompleteCallback(&units);
    encoder.Encode(benchFrames(352, 288)[i % kBenchFrames], nullptr, nullptr);
    pictures.push_back(std::move(units.bytes));
  }
  return pictures;
}

// Decodes the pictures in a loop, starting over (with a fresh decoder state) at the first one.
void decodeLoop(benchmark::State& state, VideoDecoder& decoder, const VideoCodec& codec,
                const std::vector<std::vector<uint8_t>>& pictures) {
  DropDecoded sink;
  size_t n = 0;
  for (auto _ : state) {
    // With 120 pictures this happens at iterations 0, 120, 240 and so on. Later pictures build on
    // earlier ones, so going back to the first needs a reset. The cost of InitDecode() is part of
    // the measured time.
    if (n % pictures.size() == 0) {  // the first picture is a key picture
      decoder.InitDecode(&codec, 1);
      decoder.RegisterDecodeCompleteCallback(&sink);
    }
    const auto& picture = pictures[n++ % pictures.size()];
    EncodedImage image;
    // The image only borrows the stored picture; the cast is there because the buffer field is not
    // const.
    image.buffer = const_cast<uint8_t*>(picture.data());
    image.length = picture.size();
    decoder.Decode(image, false, nullptr, nullptr, 0);
  }
  reportRealtime(state);
}

void BM_H264Decode(benchmark::State& state) {
  static const auto pictures = h264Pictures();
  tolvanewebrtc::H264Decoder decoder;
  decodeLoop(state, decoder, benchCodec(kVideoCodecH264, 352, 288), pictures);
}
BENCHMARK(BM_H264Decode)->Unit(benchmark::kMillisecond);

void BM_Vp8Encode(benchmark::State& state) {
  Vp8Encoder encoder;
  KeepEncoded sink;
  const VideoCodec codec = benchCodec(kVideoCodecVP8, 352, 288);
  encoder.InitEncode(&codec, 1, 1400);
  encoder.RegisterEncodeCompleteCallback(&sink);
  const auto& frames = benchFrames(352, 288);
  size_t n = 0;
  for (auto _ : state) encoder.Encode(frames[n++ % kBenchFrames], nullptr, nullptr);
  reportRealtime(state);
}
BENCHMARK(BM_Vp8Encode)->Unit(benchmark::kMillisecond);

void BM_Vp8Decode(benchmark::State& state) {
  static const auto pictures = [] {
    Vp8Encoder encoder;
    KeepImages frames;
    const VideoCodec codec = benchCodec(kVideoCodecVP8, 352, 288);
    encoder.InitEncode(&codec, 1, 1400);
    encoder.RegisterEncodeCompleteCallback(&frames);
    // All images go into one list, because a VP8 picture arrives as one image. The H.264 functions
    // have to gather several payloads per picture instead.
    for (int i = 0; i < kBenchFrames * 4; ++i)
      encoder.Encode(benchFrames(352, 288)[i % kBenchFrames], nullptr, nullptr);
    return frames.list;
  }();
  Vp8Decoder decoder;
  decodeLoop(state, decoder, benchCodec(kVideoCodecVP8, 352, 288), pictures);
}
BENCHMARK(BM_Vp8Decode)->Unit(benchmark::kMillisecond);

// One 50 kB picture of slices: packetised into payloads and parsed back.
std::vector<uint8_t> benchNal(size_t size) {
  std::vector<uint8_t> nal(size);
  // The NAL header of a non-IDR slice: type 1 with a reference value of 2. The size must be at
  // least 1 for this write.
  nal[0] = 0x41;
  // Yields values from 3 to 252 (i = 1 gives 134, i = 2 gives 15), so the body never contains the
  // zero bytes of a start code.
  for (size_t i = 1; i < size; ++i) nal[i] = static_cast<uint8_t>(3 + (i * 131) % 250);
  return nal;
}

void BM_H264PacketiseParse(benchmark::State& state) {
  const auto nal = benchNal(static_cast<size_t>(state.range(0)));
  H264Packetizer packetizer;
  H264RtpParser parser;
  H264Unit unit;
  for (auto _ : state) {
    // Payloads are parsed right inside the packetiser's callback, so storing them in between adds
    // nothing to the time.
    packetizer.packetize(nal.data(), nal.size(), true, [&](const uint8_t* p, size_t n, bool) {
      parser.parse(p, n, unit);
    });
    benchmark::DoNotOptimize(unit.bytes.data());
  }
  // Counts the NAL unit once per iteration although it goes both ways; BM_Memcpy counts its two
  // copies the same way.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_H264PacketiseParse)->Arg(1300)->Arg(50000);

// The RTP payloads of the test sequence's pictures as our sender cuts them, one list a picture.
std::vector<std::vector<std::vector<uint8_t>>> h264PicturePayloads() {
  tolvanewebrtc::H264Encoder encoder;
  const VideoCodec codec = benchCodec(kVideoCodecH264, 352, 288);
  encoder.InitEncode(&codec, 1, 1400);
  KeepImages payloads;
  encoder.RegisterEncodeCompleteCallback(&payloads);
  std::vector<std::vector<std::vector<uint8_t>>> pictures;
  for (int i = 0; i < kBenchFrames * 4; ++i) {
    payloads.list.clear();
    encoder.Encode(benchFrames(352, 288)[i % kBenchFrames], nullptr, nullptr);
    // Copied and not moved, because the encoder keeps delivering into the same list.
    pictures.push_back(payloads.list);
  }
  return pictures;
}

// The receive path between the socket and the decoder, one picture an iteration: each payload
// is classified and put in sequence, the repair timers look for lost packets, and whole
// pictures are taken out and parsed into the byte stream, as the video channel does. Arg 1:
// every 7th packet comes behind the next 2 of its picture.
void BM_VideoReceiveAssembly(benchmark::State& state) {
  static const auto pictures = h264PicturePayloads();
  const bool reordered = state.range(0) != 0;
  FrameAssembler assembler;
  H264RtpParser parser;
  std::vector<uint8_t> stream;
  uint16_t sequence = 0;
  size_t n = 0, shown = 0;
  for (auto _ : state) {
    const auto& payloads = pictures[n % pictures.size()];
    // 6000 is one picture at 15 a second on the 90 kHz video clock. Time and sequence numbers run
    // on when the stored pictures repeat, so the assembler sees one continuous stream.
    const uint32_t timestamp = static_cast<uint32_t>(n) * 6000;
    const double now = static_cast<double>(n) * kFrameSeconds;
    ++n;
    std::vector<size_t> order(payloads.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Rotating three entries turns packets 0, 1, 2 into 1, 2, 0; the loop then skips past them. A
    // packet moves only if two more follow it in the same picture, so pictures never mix.
    if (reordered)
      for (size_t i = 0; i + 2 < order.size(); ++i)
        if ((sequence + i) % 7 == 0) {
          std::rotate(order.begin() + static_cast<long>(i), order.begin() + static_cast<long>(i) + 1,
                      order.begin() + static_cast<long>(i) + 3);
          i += 2;
        }
    for (const size_t i : order) {
      const auto& payload = payloads[i];
      AssembledPacket packet;
      packet.timestamp = timestamp;
      // Goes by the packet's place in the picture, not by arrival, so a reordered picture still
      // has its marker on the true last packet.
      packet.marker = i + 1 == payloads.size();
      packet.arrival = now;
      packet.frameStart = h264PayloadStartsPicture(payload.data(), payload.size());
      packet.keyStart = h264PayloadStartsKeyFrame(payload.data(), payload.size());
      packet.keyCandidate = h264PayloadMayStartKeyFrame(payload.data(), payload.size());
      packet.payload = payload;
      // The cast wraps the number at 65536, as RTP sequence numbers do.
      assembler.insert(static_cast<uint16_t>(sequence + i), std::move(packet));
      AssembledFrame frame;
      // One packet may complete no picture or several, so whole pictures are drained until none is
      // left. The parser is reset for each one, so that no leftover fragment joins the next
      // picture.
      while (assembler.pop(frame, now)) {
        stream.clear();
        parser.reset();
        for (const auto& piece : frame.payloads) {
          H264Unit unit;
          if (parser.parse(piece.data(), piece.size(), unit))
            stream.insert(stream.end(), unit.bytes.begin(), unit.bytes.end());
        }
        ++shown;
      }
      // Both checks run after every packet; DoNotOptimize keeps the compiler from dropping results
      // nobody reads.
      benchmark::DoNotOptimize(assembler.lost(100, now));
      benchmark::DoNotOptimize(assembler.needsKeyFrame());
    }
    sequence = static_cast<uint16_t>(sequence + payloads.size());
  }
  // Allows for one picture still waiting in the assembler at the end: after 100 pictures, 99 shown
  // passes and 98 does not.
  if (shown + 1 < n) state.SkipWithError("pictures were lost");
  reportRealtime(state);
}
BENCHMARK(BM_VideoReceiveAssembly)->Arg(0)->Arg(1);

void BM_Memcpy(benchmark::State& state) {
  const auto nal = benchNal(static_cast<size_t>(state.range(0)));
  // The second copy starts at offset 4, so its buffer needs 4 bytes more.
  std::vector<uint8_t> a(nal.size()), b(nal.size() + 4);
  for (auto _ : state) {
    std::memcpy(a.data(), nal.data(), nal.size());
    std::memcpy(b.data() + 4, a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(1300)->Arg(50000);

}  // namespace
