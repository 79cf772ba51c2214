#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/engine/audio_device/audio_device.h"
#include "media/engine/audio_device/synthetic_voice.h"

namespace mediaengine {

// A sound device without hardware: the microphone reads a source (silence, synthetic voice or
// samples in memory, then silence), the loudspeaker writes to a sink (nothing, or memory). An
// optional echo loop feeds the played sound back into the microphone, delayed and attenuated.
// Recording is started and stopped on top of initialisation, as on a phone.
class FileAudioDevice final : public AudioDeviceModule {
 public:
  enum class Source { kSilence, kVoice, kMemory };
  struct Echo {
    int delayMs = 0;
    double gain = 0.0;  // 0: no echo
  };

  FileAudioDevice() = default;
  static std::unique_ptr<FileAudioDevice> voice() {
    auto device = std::make_unique<FileAudioDevice>();
    device->setSource(Source::kVoice);
    return device;
  }

  void setSource(Source source, std::vector<int16_t> samples = {});
  void setEcho(Echo echo);
  void keepPlayout(bool keep);

  // What the microphone gave and the loudspeaker got so far.
  std::vector<int16_t> recorded() const;
  std::vector<int16_t> played() const;

  int init() override;
  void terminate() override;
  int startRecording() override;
  void stopRecording() override;
  bool recordingInitialized() const override;
  void record(int16_t* block) override;
  void play(const int16_t* block) override;

 private:
  mutable std::mutex lock_;
  Source source_ = Source::kSilence;
  std::vector<int16_t> memory_;
  size_t memoryAt_ = 0;
  SyntheticVoice voice_;
  bool initialized_ = false;
  bool recording_ = false;
  bool keepPlayout_ = true;
  Echo echo_;
  std::vector<int16_t> echoLine_;
  std::vector<int16_t> recorded_;
  std::vector<int16_t> played_;
};

}  // namespace mediaengine
