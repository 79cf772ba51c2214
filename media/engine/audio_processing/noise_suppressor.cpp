/*
 * Removes noise from mono audio with a WebRTC processing module that has its other components
 * switched off. create sets up the module, init then fixes the sample rate and with it the frame
 * size, and process handles one frame per call. The AudioFrame is reused and there is no lock, so
 * process calls on one instance must not overlap.
 */
#include "media/engine/audio_processing/noise_suppressor.h"

#include <algorithm>

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

namespace mediaengine {

struct NoiseSuppressor::Library {
  std::unique_ptr<webrtc::AudioProcessing> apm;
  webrtc::AudioFrame frame;
};

std::unique_ptr<NoiseSuppressor> NoiseSuppressor::create() {
  auto library = std::make_unique<Library>();
  library->apm.reset(webrtc::AudioProcessing::Create());
  if (!library->apm) return nullptr;
  // Only noise suppression: the voice clip keeps its level and has no far end.
  library->apm->high_pass_filter()->Enable(false);
  library->apm->gain_control()->Enable(false);
  library->apm->echo_cancellation()->Enable(false);
  library->apm->echo_control_mobile()->Enable(false);
  library->apm->voice_detection()->Enable(false);
  library->apm->level_estimator()->Enable(false);
  // If suppression cannot be switched on, the module is released and the caller gets null instead
  // of an instance that would do nothing.
  if (library->apm->noise_suppression()->Enable(true) != webrtc::AudioProcessing::kNoError)
    return nullptr;
  // make_unique cannot reach the private constructor, hence the plain new.
  return std::unique_ptr<NoiseSuppressor>(new NoiseSuppressor(std::move(library)));
}

NoiseSuppressor::NoiseSuppressor(std::unique_ptr<Library> library) : library_(std::move(library)) {}
NoiseSuppressor::~NoiseSuppressor() = default;

int NoiseSuppressor::init(int sampleRateHz) {
  // A refused rate returns before anything changes, so an earlier init stays in force.
  if (sampleRateHz != 8000 && sampleRateHz != 16000 && sampleRateHz != 32000 &&
      sampleRateHz != 48000)
    return -1;
  const webrtc::ProcessingConfig config = {{{sampleRateHz, 1},
                                            {sampleRateHz, 1},
                                            {sampleRateHz, 1},
                                            {sampleRateHz, 1}}};
  if (library_->apm->Initialize(config) != webrtc::AudioProcessing::kNoError) return -1;
  sampleRateHz_ = sampleRateHz;
  // 10 ms of samples, for example 480 at 48000 Hz.
  frameSamples_ = sampleRateHz / 100;
  return 0;
}

int NoiseSuppressor::setPolicy(int policy) {
  // The range check matters because the number is cast straight to the library's level, from kLow
  // at 0 to kVeryHigh at 3.
  if (policy < 0 || policy > 3) return -1;
  return library_->apm->noise_suppression()->set_level(
             static_cast<webrtc::NoiseSuppression::Level>(policy)) == webrtc::AudioProcessing::kNoError
             ? 0
             : -1;
}

int NoiseSuppressor::process(const int16_t* in, const int16_t* /*inHigh*/, int16_t* out,
                             int16_t* /*outHigh*/) {
  // A frame size of 0 means that init has not succeeded yet.
  if (!in || !out || frameSamples_ == 0) return -1;
  webrtc::AudioFrame& frame = library_->frame;
  // The input is copied into the frame before out is written, which is what lets both be one
  // buffer.
  frame.UpdateFrame(0, 0, in, static_cast<size_t>(frameSamples_), sampleRateHz_,
                    webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
  if (library_->apm->ProcessStream(&frame) != webrtc::AudioProcessing::kNoError) return -1;
  std::copy(frame.data_, frame.data_ + frameSamples_, out);
  return 0;
}

}  // namespace mediaengine
