/*
 * Passes blocks of call audio through the WebRTC audio processing module. The setters configure
 * the module's components and record what is on in three flags, which processRender and
 * processCapture read to skip blocks that need no work. Far-end blocks only serve as reference,
 * while microphone blocks are rewritten in place. One mutex guards the module, the flags and the
 * single AudioFrame that both directions share.
 */
#include "media/engine/audio_processing/audio_processor.h"

#include <algorithm>

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

namespace mediaengine {
namespace {

constexpr int kProcessorRate = 8000;
constexpr int kProcessorBlock = 80;

bool apmOk(int result) { return result == webrtc::AudioProcessing::kNoError; }

}  // namespace

// Defined here so that the header needs no WebRTC types.
struct AudioProcessor::Library {
  std::unique_ptr<webrtc::AudioProcessing> apm;
  webrtc::AudioFrame frame;
};

AudioProcessor::AudioProcessor() : library_(std::make_unique<Library>()) {
  library_->apm.reset(webrtc::AudioProcessing::Create());
  // Without a module the setters answer -1 and both process methods leave their blocks alone.
  if (!library_->apm) return;
  // Rate and channel count for capture input, capture output, reverse input and reverse output, in
  // that order.
  const webrtc::ProcessingConfig config = {{{kProcessorRate, 1},
                                            {kProcessorRate, 1},
                                            {kProcessorRate, 1},
                                            {kProcessorRate, 1}}};
  library_->apm->Initialize(config);
  // Takes effect only while some component is on, since processCapture otherwise returns before
  // the module runs.
  library_->apm->high_pass_filter()->Enable(true);
}

AudioProcessor::~AudioProcessor() = default;

int AudioProcessor::setNs(bool enable, NsModes mode) {
  std::lock_guard guard(lock_);
  if (!library_->apm) return -1;
  webrtc::NoiseSuppression* ns = library_->apm->noise_suppression();
  // kNsUnchanged keeps the level set earlier; a mode not tested below gets moderate.
  if (enable && mode != kNsUnchanged) {
    webrtc::NoiseSuppression::Level level = webrtc::NoiseSuppression::kModerate;
    if (mode == kNsLowSuppression) level = webrtc::NoiseSuppression::kLow;
    if (mode == kNsHighSuppression) level = webrtc::NoiseSuppression::kHigh;
    if (mode == kNsVeryHighSuppression) level = webrtc::NoiseSuppression::kVeryHigh;
    if (!apmOk(ns->set_level(level))) return -1;
  }
  if (!apmOk(ns->Enable(enable))) return -1;
  // Reached only after the library agreed, so a failed call leaves the flag as it was.
  ns_ = enable;
  return 0;
}

int AudioProcessor::setEc(bool enable, EcModes mode) {
  std::lock_guard guard(lock_);
  if (!library_->apm) return -1;
  webrtc::EchoControlMobile* mobile = library_->apm->echo_control_mobile();
  webrtc::EchoCancellation* full = library_->apm->echo_cancellation();
  // Only one of the two cancellers may run.
  const bool useMobile = mode == kEcAecm || mode == kEcUnchanged || mode == kEcDefault;
  if (!enable) {
    mobile->Enable(false);
    full->Enable(false);
  } else if (useMobile) {
    // The full canceller goes off first, because the library refuses to enable one while the other
    // is on.
    full->Enable(false);
    if (!apmOk(mobile->set_routing_mode(webrtc::EchoControlMobile::kLoudSpeakerphone)) ||
        !apmOk(mobile->Enable(true)))
      return -1;
  } else {
    mobile->Enable(false);
    if (!apmOk(full->Enable(true))) return -1;
  }
  ec_ = enable;
  return 0;
}

int AudioProcessor::setAgc(bool enable, AgcModes mode) {
  std::lock_guard guard(lock_);
  if (!library_->apm) return -1;
  webrtc::GainControl* agc = library_->apm->gain_control();
  if (enable) {
    // A mode other than the two tested below, kAgcUnchanged or a default included, ends up as
    // adaptive digital.
    webrtc::GainControl::Mode libraryMode = webrtc::GainControl::kAdaptiveDigital;
    if (mode == kAgcFixedDigital) libraryMode = webrtc::GainControl::kFixedDigital;
    if (mode == kAgcAdaptiveAnalog) libraryMode = webrtc::GainControl::kAdaptiveAnalog;
    if (!apmOk(agc->set_mode(libraryMode))) return -1;
    if (libraryMode == webrtc::GainControl::kAdaptiveAnalog) agc->set_analog_level_limits(0, 255);
  }
  if (!apmOk(agc->Enable(enable))) return -1;
  agc_ = enable;
  return 0;
}

bool AudioProcessor::anyEnabled() const {
  std::lock_guard guard(lock_);
  return ns_ || ec_ || agc_;
}

void AudioProcessor::processRender(int16_t* block) {
  std::lock_guard guard(lock_);
  // Echo control and gain control use the far end; noise suppression works on the microphone
  // signal alone.
  if (!library_->apm || !(ec_ || agc_)) return;
  webrtc::AudioFrame& frame = library_->frame;
  frame.UpdateFrame(0, 0, block, kProcessorBlock, kProcessorRate, webrtc::AudioFrame::kNormalSpeech,
                    webrtc::AudioFrame::kVadUnknown, 1);
  library_->apm->ProcessReverseStream(&frame);
}

void AudioProcessor::processCapture(int16_t* block, int delayMs) {
  std::lock_guard guard(lock_);
  if (!library_->apm || !(ns_ || ec_ || agc_)) return;
  webrtc::AudioFrame& frame = library_->frame;
  frame.UpdateFrame(0, 0, block, kProcessorBlock, kProcessorRate, webrtc::AudioFrame::kNormalSpeech,
                    webrtc::AudioFrame::kVadUnknown, 1);
  // The delay has to be given before every ProcessStream call while echo control is on, as the
  // library does not carry it over.
  library_->apm->set_stream_delay_ms(delayMs);
  // Adaptive analog mode likewise expects a level before each block; 255 is the top of the range
  // set in setAgc.
  if (agc_ && library_->apm->gain_control()->mode() == webrtc::GainControl::kAdaptiveAnalog)
    library_->apm->gain_control()->set_stream_analog_level(255);
  // The module works on the frame's copy, so on failure the block keeps its original microphone
  // samples.
  if (apmOk(library_->apm->ProcessStream(&frame)))
    std::copy(frame.data_, frame.data_ + kProcessorBlock, block);
}

}  // namespace mediaengine
