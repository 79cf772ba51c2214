#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/object.h"

// A voice change of a clip: tempo and rate in percent (-50 half speed, +100 double), pitch in
// semitones, from the source clip to the target file.
class QVSountTouchConfig : public foundation::Object {
  FOUNDATION_CLASS(QVSountTouchConfig)

 public:
  int32_t tempoChange() const { return tempoChange_; }
  void setTempoChange(int32_t tempoChange) { tempoChange_ = tempoChange; }
  int32_t pitch() const { return pitch_; }
  void setPitch(int32_t pitch) { pitch_ = pitch; }
  int32_t rate() const { return rate_; }
  void setRate(int32_t rate) { rate_ = rate; }
  const std::string& srcVoice() const { return srcVoice_; }
  void setSrcVoice(std::string path) { srcVoice_ = std::move(path); }
  const std::string& dstVoice() const { return dstVoice_; }
  void setDstVoice(std::string path) { dstVoice_ = std::move(path); }

 private:
  int32_t tempoChange_ = 0;
  int32_t pitch_ = 0;
  int32_t rate_ = 0;
  std::string srcVoice_;
  std::string dstVoice_;
};
