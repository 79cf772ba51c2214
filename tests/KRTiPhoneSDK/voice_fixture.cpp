#include "tests/KRTiPhoneSDK/voice_fixture.h"

#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>

#include "servicecore/source/QVVoiceClipEncoder.h"

namespace voicetest {
namespace {

std::mutex encoderLock;
void* encoderState = nullptr;
int budget = -1;
int encoded = 0;

int createEncoder() {
  std::lock_guard lock(encoderLock);
  if (!encoderState) encoderState = Encoder_Interface_init(0);
  return encoderState ? 0 : -1;
}
int freeEncoder() {
  std::lock_guard lock(encoderLock);
  if (encoderState) Encoder_Interface_exit(encoderState);
  encoderState = nullptr;
  return 0;
}
int resetEncoder(int32_t dtx) {
  std::lock_guard lock(encoderLock);
  if (!encoderState) return -1;
  Encoder_Interface_exit(encoderState);
  encoderState = Encoder_Interface_init(dtx);
  return 0;
}
int encodeFrame(const int16_t* pcm, int16_t samples, uint8_t* out, int16_t mode) {
  std::lock_guard lock(encoderLock);
  if (!encoderState || samples != 160) return -1;
  if (budget >= 0 && encoded >= budget) return 0;
  ++encoded;
  std::array<short, 160> copy{};
  std::memcpy(copy.data(), pcm, sizeof copy);
  return Encoder_Interface_Encode(encoderState, static_cast<Mode>(mode), copy.data(), out, 0);
}

}  // namespace

void installClipEncoder(int frameBudget) {
  {
    std::lock_guard lock(encoderLock);
    budget = frameBudget;
    encoded = 0;
  }
  static const QVVoiceClipEncoder encoder{createEncoder, freeEncoder, resetEncoder, encodeFrame};
  qvcore_set_voice_clip_encoder(&encoder);
}

void uninstallClipEncoder() {
  qvcore_set_voice_clip_encoder(nullptr);
  freeEncoder();
}

int clipFramesEncoded() {
  std::lock_guard lock(encoderLock);
  return encoded;
}

std::vector<int16_t> sine(double hz, double peak, std::size_t samples, std::size_t start) {
  std::vector<int16_t> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    out[i] = static_cast<int16_t>(std::lrint(peak * 32767 * std::sin(2 * M_PI * hz * static_cast<double>(start + i) / 8000)));
  }
  return out;
}

std::string bytesOf(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

std::vector<int16_t> samplesOf(std::string_view bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

double zeroCrossingsPerSecond(const std::vector<int16_t>& samples) {
  std::size_t crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return samples.empty() ? 0 : static_cast<double>(crossings) * 8000 / static_cast<double>(samples.size());
}

}  // namespace voicetest
