/*
 * Times the voice codecs, the audio processing, the RTP transport and a whole voice channel, on
 * short pieces of one synthetic voice. A row builds its codec, processor or channels before the
 * timed loop, so setup is not measured, and then takes the next 160 samples from packetAt() in
 * each iteration. The loopback RTP row sends a constant payload instead and reports how many
 * packets came back. The channel row moves a clock of its own, so it does not wait for real time
 * to pass.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include "media/amrvoice_encoder.h"
#include "media/testing/free_ports.h"
#include "media/engine/audio_device/synthetic_voice.h"
#include "media/engine/audio_processing/audio_processor.h"
#include "media/engine/codecs/amr_interface.h"
#include "media/engine/codecs/g711.h"
#include "media/engine/codecs/g729_interface.h"
#include "media/engine/transport/rtp_transport.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/voice_channel.h"
#include "platform/base/clock.h"

// Every audio benchmark processes 20 ms of 8 kHz voice per iteration and reports "x_realtime":
// seconds of audio handled per second of run time. The "Bare" rows call the codec library
// directly and are the baselines of the interface rows above them.
namespace {

// 160 samples at 8000 a second are 20 ms, the value of kPacketSeconds.
constexpr int kPacketSamples = 160;
constexpr double kPacketSeconds = 0.02;

// Made on the first call and kept for the whole process; packetAt() hands out pointers into it.
const std::vector<int16_t>& benchVoice() {
  static const std::vector<int16_t> voice = mediaengine::SyntheticVoice().take(8000);
  return voice;
}

// An iteration of 1 ms for 0.02 seconds of audio gives an x_realtime of 20.
void reportRealtime(benchmark::State& state, double secondsPerIteration) {
  state.counters["x_realtime"] =
      benchmark::Counter(secondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

// The media clock of a channel the benchmark runs faster than real time: 20 ms a packet.
class SteppedClock final : public foundation::Clock {
 public:
  double now() const override { return now_; }
  // Returns at once and leaves the time alone: only advance() moves this clock, so a waiting
  // caller is never held up.
  bool sleepUntil(double) override { return true; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 1000.0;
};

// The remainder keeps a full packet behind the returned pointer. For a voice of 8000 samples the
// start is taken modulo 7840, so packet 48 starts at 7680 and packet 49 is back at 0. The voice
// must be longer than one packet.
const int16_t* packetAt(size_t iteration) {
  const auto& voice = benchVoice();
  return voice.data() + (iteration * kPacketSamples) % (voice.size() - kPacketSamples);
}

void BM_G711EncodeDecode(benchmark::State& state) {
  // G.711 codes a sample in one byte, so both buffers have the same number of elements.
  uint8_t bytes[kPacketSamples];
  int16_t back[kPacketSamples];
  size_t n = 0;
  for (auto _ : state) {
    mediaengine::g711::encodeUlaw(packetAt(n++), kPacketSamples, bytes);
    mediaengine::g711::decodeUlaw(bytes, kPacketSamples, back);
    benchmark::DoNotOptimize(back);
  }
  reportRealtime(state, kPacketSeconds);
}
BENCHMARK(BM_G711EncodeDecode);

void BM_G729EncodeDecode(benchmark::State& state) {
  G729EncInst* encoder = nullptr;
  G729DecInst* decoder = nullptr;
  G729Interface_CreateEncoder(&encoder);
  G729Interface_InitEncoder(encoder, 0);
  G729Interface_CreateDecoder(&decoder);
  G729Interface_InitDecoder(decoder);
  uint8_t bytes[20];
  int16_t back[kPacketSamples];
  int16_t speechType = 0;
  size_t n = 0;
  for (auto _ : state) {
    const int16_t* in = packetAt(n++);
    // A G.729 frame turns 80 samples (10 ms) into 10 bytes, so a 20 ms packet is two frames and 20
    // bytes. The second frame uses samples from 80 and bytes from 10.
    for (int f = 0; f < 2; ++f) {
      G729Interface_Encode(encoder, in + 80 * f, 80, bytes + 10 * f);
      G729Interface_Decode(decoder, bytes + 10 * f, 10, back + 80 * f, &speechType);
    }
    benchmark::DoNotOptimize(back);
  }
  reportRealtime(state, kPacketSeconds);
  G729Interface_FreeEncoder(encoder);
  G729Interface_FreeDecoder(decoder);
}
BENCHMARK(BM_G729EncodeDecode);

void BM_G729EncodeDecodeBare(benchmark::State& state) {
  // 0 turns voice activity detection off, so each frame comes out as a full 10-byte speech frame,
  // as the fixed offsets below assume.
  auto* encoder = initBcg729EncoderChannel(0);
  auto* decoder = initBcg729DecoderChannel();
  uint8_t bytes[20];
  uint8_t length = 0;
  int16_t back[kPacketSamples];
  size_t n = 0;
  for (auto _ : state) {
    const int16_t* in = packetAt(n++);
    for (int f = 0; f < 2; ++f) {
      bcg729Encoder(encoder, in + 80 * f, bytes + 10 * f, &length);
      // The three zeros mark the frame as received, not a silence description and not RFC 3389
      // comfort noise.
      bcg729Decoder(decoder, bytes + 10 * f, 10, 0, 0, 0, back + 80 * f);
    }
    benchmark::DoNotOptimize(back);
  }
  reportRealtime(state, kPacketSeconds);
  closeBcg729EncoderChannel(encoder);
  closeBcg729DecoderChannel(decoder);
}
BENCHMARK(BM_G729EncodeDecodeBare);

// The RTP form: mode request, then the storage frame.
void BM_Amr122EncodeDecode(benchmark::State& state) {
  AmrEncInst* encoder = nullptr;
  AmrDecInst* decoder = nullptr;
  AmrInterface_CreateEncoder(&encoder);
  AmrInterface_InitEncoder(encoder, 0);
  AmrInterface_CreateDecoder(&decoder);
  // The first byte is the mode request; its upper four bits, 15, mean that no particular mode is
  // asked for. The encoder writes behind it, so it stays the same for all packets.
  uint8_t packet[1 + kAmrMaxStorageFrameBytes] = {0xF0};
  int16_t back[kPacketSamples];
  size_t n = 0;
  for (auto _ : state) {
    // Mode 7 is AMR 12.2 kbit/s, the MR122 of the bare row. The length passed to the decoder is
    // one more than the encoder returns, for the mode request byte.
    const int16_t bytes = AmrInterface_Encode(encoder, packetAt(n++), kPacketSamples, packet + 1, 7);
    AmrInterface_Decode(decoder, packet, static_cast<int16_t>(bytes + 1), back, nullptr);
    benchmark::DoNotOptimize(back);
  }
  reportRealtime(state, kPacketSeconds);
  AmrInterface_FreeEncoder(encoder);
  AmrInterface_FreeDecoder(decoder);
}
BENCHMARK(BM_Amr122EncodeDecode);

void BM_Amr122EncodeDecodeBare(benchmark::State& state) {
  void* encoder = Encoder_Interface_init(0);
  void* decoder = Decoder_Interface_init();
  uint8_t frame[kAmrMaxStorageFrameBytes];
  int16_t in[kPacketSamples];
  int16_t back[kPacketSamples];
  size_t n = 0;
  for (auto _ : state) {
    std::memcpy(in, packetAt(n++), sizeof in);
    // The library's storage frame goes straight to the decoder, without the mode request byte of
    // the row above. The decoder's last argument, 0, says that the frame is good.
    Encoder_Interface_Encode(encoder, MR122, in, frame, 0);
    Decoder_Interface_Decode(decoder, frame, back, 0);
    benchmark::DoNotOptimize(back);
  }
  reportRealtime(state, kPacketSeconds);
  Encoder_Interface_exit(encoder);
  Decoder_Interface_exit(decoder);
}
BENCHMARK(BM_Amr122EncodeDecodeBare);

// Noise suppression at 16 kHz, then AMR 12.2: one clip block per iteration.
void BM_VoiceClipEncode(benchmark::State& state) {
  // These functions take no handle, so the encoder is shared state: it has to be created and
  // initialised before the loop and freed after it.
  amrvoice_encoder_create();
  amrvoice_encoder_init(0);
  uint8_t frame[kAmrMaxStorageFrameBytes];
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(amrvoice_encode_frame(packetAt(n++), 160, frame, 7));
  reportRealtime(state, kPacketSeconds);
  amrvoice_encoder_free();
}
BENCHMARK(BM_VoiceClipEncode);

void BM_Apm8kNsAecmAgc(benchmark::State& state) {
  mediaengine::AudioProcessor processor;
  processor.setNs(true, mediaengine::kNsVeryHighSuppression);
  processor.setEc(true, mediaengine::kEcAecm);
  processor.setAgc(true, mediaengine::kAgcAdaptiveDigital);
  int16_t farEnd[kPacketSamples], nearEnd[kPacketSamples];
  size_t n = 0;
  for (auto _ : state) {
    // The processor gets copies, because the voice is shared by other rows. The near end runs 7
    // packets (140 ms) ahead of the far end, so the two signals differ.
    std::memcpy(farEnd, packetAt(n), sizeof farEnd);
    std::memcpy(nearEnd, packetAt(n + 7), sizeof nearEnd);
    ++n;
    // Works in blocks of 80 samples, 10 ms each. The far end goes in first, so that the echo
    // control knows what was played before it sees the matching capture block.
    for (int half = 0; half < 2; ++half) {
      processor.processRender(farEnd + 80 * half);
      processor.processCapture(nearEnd + 80 * half, 40);
    }
    benchmark::DoNotOptimize(nearEnd);
  }
  reportRealtime(state, kPacketSeconds);
}
BENCHMARK(BM_Apm8kNsAecmAgc);

// oRTP on 127.0.0.1: one 160-byte packet sent and received per iteration.
void BM_RtpLoopbackSendReceive(benchmark::State& state) {
  const std::vector<std::pair<int, int>> payloads = {{0, 8000}};
  mediaengine::RtpTransport sender(payloads), receiver(payloads);
  const int sendPort = freeEvenPortPair(), receivePort = freeEvenPortPair();
  // Stops at the first step that fails; the sender gets its destination only after both sides are
  // bound.
  if (sender.bind("127.0.0.1", sendPort, sendPort + 1) != 0 ||
      receiver.bind("127.0.0.1", receivePort, receivePort + 1) != 0 ||
      sender.setDestination("127.0.0.1", receivePort, receivePort + 1) != 0) {
    state.SkipWithError("no loopback ports");
    return;
  }
  uint8_t payload[160] = {};
  std::vector<mediaengine::RtpPacket> packets;
  uint32_t timestamp = 0;
  size_t received = 0;
  for (auto _ : state) {
    sender.send(0, false, timestamp += 160, payload, sizeof payload);
    packets.clear();
    // Reads once without waiting for the packet. One that comes late is counted in a later
    // iteration or not at all, which is why the row reports the share received.
    receiver.receive(packets);
    received += packets.size();
  }
  // The lower limit of 1 avoids a division by zero.
  state.counters["received_share"] =
      static_cast<double>(received) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RtpLoopbackSendReceive);

// The engine's per-channel work for 20 ms of a G.729 call: two capture blocks encoded and sent
// over loopback, the peer's packet received, placed and played out. Baseline: the bare G.729
// row (codec work only).
void BM_VoiceChannelLoopG729(benchmark::State& state) {
  auto clock = std::make_shared<SteppedClock>();
  // Only the receiving channel gets the stepped clock; the sender is told the time with each
  // block.
  mediaengine::VoiceChannel a(0, "127.0.0.1", nullptr),
      b(1, "127.0.0.1", nullptr, mediaengine::MediaClock(clock));
  const int portA = freeEvenPortPair(), portB = freeEvenPortPair();
  const auto codec = *mediaengine::findAudioCodec("G729", 8000);
  // The call runs one way: a only sends and b only receives and plays. Ports, destination and
  // codecs are set before the channels are switched on.
  if (a.setLocalReceiver(portA, portA + 1) != 0 || b.setLocalReceiver(portB, portB + 1) != 0 ||
      a.setSendDestination(portB, "127.0.0.1", portB + 1) != 0 || a.setSendCodec(codec) != 0 ||
      b.setReceivePayloadType(codec) != 0 || a.setSending(true) != 0 || b.setReceiving(true) != 0 ||
      b.setPlaying(true) != 0) {
    state.SkipWithError("channel setup failed");
    return;
  }
  int16_t out[80];
  size_t n = 0;
  for (auto _ : state) {
    const double now = clock->now();
    const int16_t* in = packetAt(n++);
    // Two blocks of 80 samples make up the 20 ms, both stamped with the time at the start of the
    // iteration.
    a.sendBlock(in, now);
    a.sendBlock(in + 80, now);
    mediaengine::ChannelCallbacks callbacks;
    b.receiveWaiting(now, callbacks);
    b.playoutBlock(out, now);
    // The second block plays 10 ms after the first: at 1000.00 and 1000.01 in the first iteration,
    // after which the clock moves to 1000.02.
    b.playoutBlock(out, now + kPacketSeconds / 2);
    clock->advance(kPacketSeconds);
    benchmark::DoNotOptimize(out);
  }
  reportRealtime(state, kPacketSeconds);
}
BENCHMARK(BM_VoiceChannelLoopG729);

}  // namespace
