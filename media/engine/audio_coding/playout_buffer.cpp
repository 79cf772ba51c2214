#include "media/engine/audio_coding/playout_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mediaengine {
namespace {

// Sound this far off the play head is the sender's clock jumping, or a stray packet.
constexpr int64_t kFarSamples = 3200;
// A packet holds at most this much sound (120 ms): how far back a read looks for one.
constexpr int64_t kLongestPacketSamples = 960;
// Played sound kept behind the play head: growing the delay plays some of it again.
constexpr int64_t kHistorySamples = 240;
// Transits are remembered this long at least and at most (2 s, 10 s).
constexpr int64_t kMinWindowSamples = 16000;
constexpr int64_t kMaxWindowSamples = 80000;
// The play head moves by a pitch period of 2.5 to 15 ms, found over 10 ms of sound.
constexpr int kMinPeriod = 20;
constexpr int kMaxPeriod = 120;
constexpr int kMatchSamples = 80;
// Below this level (about -54 dBFS) sound counts as silence: the head moves by plain samples.
constexpr double kSilenceRms = 64.0;
// Shrinking waits for sound this alike one period apart, but no longer than kShrinkPatience
// blocks.
constexpr double kShrinkSimilarity = 0.5;
constexpr int kShrinkPatience = 50;
// Shrinking starts once the delay is 15 ms above what is wanted (a packet read a block earlier
// or later is no reason to move) and goes on until it is within a period of it.
constexpr int64_t kStartShrinkSamples = 120;

double energyOf(const int16_t* samples, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum;
}

// Normalised correlation of two runs of samples; 0 when either is silent.
double similarity(const int16_t* a, const int16_t* b, int count) {
  double cross = 0.0;
  for (int i = 0; i < count; ++i) cross += static_cast<double>(a[i]) * b[i];
  const double energy = energyOf(a, count) * energyOf(b, count);
  return energy > 0.0 ? cross / std::sqrt(energy) : 0.0;
}

bool silent(const int16_t* samples, int count) {
  return energyOf(samples, count) < kSilenceRms * kSilenceRms * count;
}

struct Period {
  int samples = 0;
  double similarity = -1.0;
};

// The period in [kMinPeriod, longest] at which the kMatchSamples samples at `base` best match
// those `direction` * period samples away.
Period bestPeriod(const int16_t* base, int direction, int longest) {
  Period best;
  for (int period = kMinPeriod; period <= longest; ++period) {
    const double alike = similarity(base, base + direction * period, kMatchSamples);
    if (alike > best.similarity) best = {period, alike};
  }
  return best;
}

}  // namespace

void PlayoutBuffer::reset() { *this = PlayoutBuffer(); }

int64_t PlayoutBuffer::unwrap(uint32_t timestamp) const {
  if (!hasReference_) return timestamp;
  return reference_ + static_cast<int32_t>(timestamp - static_cast<uint32_t>(reference_));
}

void PlayoutBuffer::forgetTransits() {
  slowest_.clear();
  quickest_.clear();
  lastPeakAt_.reset();
  window_ = kMinWindowSamples;
}

void PlayoutBuffer::forgetOldTransits() {
  const int64_t window = std::max(window_, kMinWindowSamples);
  while (!slowest_.empty() && clock_ - slowest_.front().at > window) slowest_.pop_front();
  while (!quickest_.empty() && clock_ - quickest_.front().at > window) quickest_.pop_front();
}

void PlayoutBuffer::arrived(uint32_t timestamp) {
  const int64_t unwrapped = unwrap(timestamp);
  reference_ = unwrapped;
  hasReference_ = true;
  const int64_t transit = clock_ - unwrapped;
  forgetOldTransits();
  if (!quickest_.empty()) {
    const int64_t quickest = quickest_.front().samples;
    if (std::abs(transit - quickest) > kFarSamples) return;  // placement sorts that out
    if (transit > quickest + kMinDelaySamples) {
      if (lastPeakAt_ && clock_ - *lastPeakAt_ <= kMaxWindowSamples)
        window_ = std::clamp(2 * (clock_ - *lastPeakAt_), kMinWindowSamples, kMaxWindowSamples);
      else
        window_ = kMinWindowSamples;
      lastPeakAt_ = clock_;
    }
  }
  while (!slowest_.empty() && slowest_.back().samples <= transit) slowest_.pop_back();
  slowest_.push_back({clock_, transit});
  while (!quickest_.empty() && quickest_.back().samples >= transit) quickest_.pop_back();
  quickest_.push_back({clock_, transit});
  lastQuickest_ = quickest_.front().samples;
}

std::optional<int64_t> PlayoutBuffer::wantedLag() const {
  if (quickest_.empty()) return std::nullopt;
  const int64_t quickest = quickest_.front().samples;
  return std::clamp(slowest_.front().samples, quickest + kMinDelaySamples,
                    quickest + kMaxDelaySamples);
}

bool PlayoutBuffer::insert(uint32_t timestamp, std::vector<int16_t> samples) {
  if (samples.empty()) return false;
  const int64_t start = unwrap(timestamp);
  reference_ = start;
  hasReference_ = true;
  const auto size = static_cast<int64_t>(samples.size());
  const bool far = start - playHead_ > kFarSamples || start + size < playHead_ - kFarSamples;
  if (started_ && far) {
    // One stray packet is dropped; a second that goes with it means the sender's clock jumped.
    const bool confirmed = jumpCandidate_ && std::abs(start - *jumpCandidate_) <= kFarSamples;
    jumpCandidate_ = start;
    if (!confirmed) {
      if (start + size <= playHead_) ++late_;
      return false;
    }
    sound_.clear();
    forgetTransits();
    started_ = false;
  }
  jumpCandidate_.reset();
  if (!started_) {
    started_ = true;
    const auto wanted = wantedLag();
    playHead_ = wanted ? std::min(clock_ - *wanted, start) : start - kMinDelaySamples;
  }
  if (start + size <= playHead_) {
    ++late_;
    return false;
  }
  sound_[start] = std::move(samples);
  return true;
}

void PlayoutBuffer::read(int64_t from, int count, int16_t* out) const {
  std::fill(out, out + count, int16_t{0});
  const int64_t to = from + count;
  for (auto it = sound_.lower_bound(from - kLongestPacketSamples);
       it != sound_.end() && it->first < to; ++it) {
    const int64_t start = it->first;
    const int64_t end = start + static_cast<int64_t>(it->second.size());
    for (int64_t at = std::max(start, from); at < std::min(end, to); ++at)
      out[at - from] = it->second[static_cast<size_t>(at - start)];
  }
}

int64_t PlayoutBuffer::planMove() {
  forgetOldTransits();
  const auto wanted = wantedLag();
  if (!wanted) return 0;
  const int64_t lag = clock_ - playHead_;
  // The sound around the play head: kHistorySamples before it, what may be skipped after it.
  constexpr int kBefore = static_cast<int>(kHistorySamples);
  int16_t around[kBefore + kMatchSamples + kMaxPeriod + kBlockSamples];
  const int aroundCount = static_cast<int>(std::size(around));
  const int16_t* head = around + kBefore;
  if (*wanted > lag) {
    // Grow: play the last period again. Later than wanted is worse than a less perfect joint.
    const int64_t need = *wanted - lag;
    read(playHead_ - kBefore, aroundCount, around);
    if (silent(around, aroundCount)) return std::min<int64_t>(need, kBlockSamples);
    const int longest = static_cast<int>(std::clamp<int64_t>(need, kMinPeriod, kMaxPeriod));
    return bestPeriod(head - kMatchSamples, -1, longest).samples;
  }
  const int64_t excess = lag - *wanted;
  if (excess < kMinPeriod) {
    shrinking_ = false;
    shrinkWaited_ = 0;
    return 0;
  }
  if (!shrinking_ && excess < kStartShrinkSamples) return 0;
  shrinking_ = true;
  if (shrinkPause_ > 0) {
    --shrinkPause_;
    return 0;
  }
  // Shrink: skip a period whose end sounds like its start.
  read(playHead_ - kBefore, aroundCount, around);
  if (silent(head, aroundCount - kBefore)) return -std::min<int64_t>(excess, kBlockSamples);
  const int longest = static_cast<int>(std::min<int64_t>(excess, kMaxPeriod));
  const Period period = bestPeriod(head, 1, longest);
  if (period.similarity < kShrinkSimilarity && ++shrinkWaited_ < kShrinkPatience) return 0;
  shrinkWaited_ = 0;
  shrinkPause_ = 1;  // no faster than a period every 20 ms
  return -period.samples;
}

void PlayoutBuffer::play(int16_t* block) {
  if (!started_) {
    std::fill(block, block + kBlockSamples, int16_t{0});
    clock_ += kBlockSamples;
    return;
  }
  const int64_t move = planMove();
  read(playHead_ - move, kBlockSamples, block);
  if (move != 0) {
    // Cross-fade from where the head was into where it goes.
    const int fade = static_cast<int>(std::min<int64_t>(std::abs(move), kBlockSamples));
    int16_t before[kBlockSamples];
    read(playHead_, fade, before);
    for (int i = 0; i < fade; ++i) {
      const double weight = (i + 0.5) / fade;
      block[i] = static_cast<int16_t>(std::lround((1.0 - weight) * before[i] + weight * block[i]));
    }
    playHead_ -= move;
  }
  playHead_ += kBlockSamples;
  clock_ += kBlockSamples;
  while (!sound_.empty()) {
    const auto first = sound_.begin();
    const int64_t end = first->first + static_cast<int64_t>(first->second.size());
    if (end > playHead_ - kHistorySamples) break;
    sound_.erase(first);
  }
}

int64_t PlayoutBuffer::samplesUntilDue(uint32_t timestamp) const {
  return started_ ? unwrap(timestamp) - playHead_ : 0;
}

int PlayoutBuffer::delayMs() const {
  if (!started_ || !lastQuickest_) return kMinDelaySamples / 8;
  return static_cast<int>((clock_ - playHead_ - *lastQuickest_) / 8);
}

int PlayoutBuffer::targetDelayMs() const {
  const auto wanted = wantedLag();
  if (!wanted) return kMinDelaySamples / 8;
  return static_cast<int>((*wanted - quickest_.front().samples) / 8);
}

}  // namespace mediaengine
