#include "media/engine/audio_coding/playout_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mediaengine {
namespace {

// Sound this far off the play head is the sender's clock jumping, or a stray packet (1 s).
constexpr int64_t kFarSamples = 8000;
// A packet holds at most this much sound (120 ms): how far back a read looks for one.
constexpr int64_t kLongestPacketSamples = 960;
// Played sound kept behind the play head: growing the delay plays some of it again.
constexpr int64_t kHistorySamples = 240;
// A pause in arrivals this long (100 ms), and then within as long packets more than the least
// delay behind the quickest, is a delay spike.
constexpr int64_t kSpikePauseSamples = 800;
// Spikes are remembered 10 s after a first one; once they recur, twice their spacing, from 2 s
// to 20 s. Spikes further apart are no pattern.
constexpr int64_t kFirstSpikeMemorySamples = 80000;
constexpr int64_t kMinSpikeMemorySamples = 16000;
constexpr int64_t kLongestSpikeSpacingSamples = 80000;
// The play head moves by a pitch period of 2.5 to 15 ms, found over 10 ms of sound.
constexpr int kMinPeriod = 20;
constexpr int kMaxPeriod = 120;
constexpr int kMatchSamples = 80;
// Below this level (about -54 dBFS) sound counts as silence: the head moves by plain samples.
constexpr double kSilenceRms = 64.0;
// A period the sound matches this well is a joint not heard. Growing waits for one while the
// play head is short of the wanted lag by no more than the late margin (no packet is late yet);
// shrinking waits for one, but no longer than kShrinkPatience blocks while 15 ms or more above
// the wanted lag, and stops when none fits closer to it.
constexpr double kMatchedPeriod = 0.8;
constexpr int kShrinkPatience = 50;
// Shrinking starts once the delay is 15 ms above what is wanted (a packet read a block earlier
// or later is no reason to move) and goes on until it is within a period of it.
constexpr int64_t kStartShrinkSamples = 120;
constexpr double kSampleRate = 8000.0;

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

int64_t PlayoutBuffer::samplesAt(double seconds) {
  if (!origin_) origin_ = seconds;
  const auto at = static_cast<int64_t>(std::llround((seconds - *origin_) * kSampleRate));
  latest_ = std::max(latest_, at);
  return at;
}

void PlayoutBuffer::forgetTransits() {
  quickest_.clear();
  slowest_.clear();
  lastArrival_.reset();
  pauseEndedAt_.reset();
  lastSpikeAt_.reset();
  spikeUntil_.reset();
  spikeHeight_ = 0;
}

void PlayoutBuffer::rememberSpike(int64_t at, int64_t height) {
  if (lastSpikeAt_ == at) {  // more of the same spike
    spikeHeight_ = std::max(spikeHeight_, height);
    return;
  }
  const bool remembered = spikeUntil_ && at < *spikeUntil_;
  int64_t memory = kFirstSpikeMemorySamples;
  if (lastSpikeAt_ && at - *lastSpikeAt_ <= kLongestSpikeSpacingSamples)
    memory = std::clamp(2 * (at - *lastSpikeAt_), kMinSpikeMemorySamples,
                        2 * kLongestSpikeSpacingSamples);
  spikeHeight_ = remembered ? std::max(spikeHeight_, height) : height;
  spikeUntil_ = at + memory;
  lastSpikeAt_ = at;
}

void PlayoutBuffer::arrived(uint32_t timestamp, double arrival) {
  const int64_t unwrapped = unwrap(timestamp);
  reference_ = unwrapped;
  hasReference_ = true;
  const int64_t at = samplesAt(arrival);
  const int64_t transit = at - unwrapped;
  if (const auto quickest = quickest_.over(at)) {
    if (std::abs(transit - *quickest) > kFarSamples) return;  // placement sorts that out
    // The packets that come at once after a pause, in whatever order, are one spike, however
    // many of them came late: its height is the latest's.
    if (lastArrival_ && at - *lastArrival_ >= kSpikePauseSamples) pauseEndedAt_ = at;
    const int64_t behind = transit - *quickest;
    if (pauseEndedAt_ && at - *pauseEndedAt_ < kSpikePauseSamples && behind > kMinDelaySamples)
      rememberSpike(*pauseEndedAt_, behind);
  }
  if (!lastArrival_ || at > *lastArrival_) lastArrival_ = at;
  quickest_.add(at, transit);
  slowest_.add(at, transit);
}

std::optional<int64_t> PlayoutBuffer::wantedLag() const {
  const auto quickest = quickest_.over(latest_);
  if (!quickest) return std::nullopt;
  const auto slowest = slowest_.over(latest_);
  int64_t need = std::max(*quickest + kMinDelaySamples, slowest.value_or(*quickest) + kLateMarginSamples);
  if (spikeUntil_ && latest_ < *spikeUntil_)
    need = std::max(need, *quickest + spikeHeight_ + kLateMarginSamples);
  return std::min(need, *quickest + kMaxDelaySamples);
}

bool PlayoutBuffer::insert(uint32_t timestamp, std::vector<int16_t> samples) {
  if (samples.empty()) return false;
  const int64_t start = unwrap(timestamp);
  reference_ = start;
  hasReference_ = true;
  const auto size = static_cast<int64_t>(samples.size());
  if (started_) {
    const bool far = start - playHead_ > kFarSamples || start + size < playHead_ - kFarSamples;
    if (far) {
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
    } else if (start + size <= playHead_) {
      jumpCandidate_.reset();
      ++late_;
      return false;
    }
  }
  jumpCandidate_.reset();
  if (sound_.size() >= kMaxHeldPackets && sound_.count(start) == 0) return false;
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
  const auto wanted = wantedLag();
  if (!wanted) return 0;
  const int64_t lag = playTime_ - playHead_;
  // The sound around the play head: kHistorySamples before it, what may be skipped after it.
  constexpr int kBefore = static_cast<int>(kHistorySamples);
  int16_t around[kBefore + kMatchSamples + kMaxPeriod + kBlockSamples];
  const int aroundCount = static_cast<int>(std::size(around));
  const int16_t* head = around + kBefore;
  if (*wanted > lag) {
    // Grow: play the last period again, a whole one the sound matches, even when less is
    // needed: the head then trails up to a period more than wanted, less than shrinking waits
    // for. Only when packets would come too late otherwise does a poor match do.
    shrinking_ = false;
    shrinkWaited_ = 0;
    const int64_t need = *wanted - lag;
    read(playHead_ - kBefore, aroundCount, around);
    if (silent(around, aroundCount)) return std::min<int64_t>(need, kBlockSamples);
    // Matched where the head leaves the sound, or with none there yet, where it was.
    const int16_t* match = silent(head, kMatchSamples) ? head - kMatchSamples : head;
    const Period period = bestPeriod(match, -1, kMaxPeriod);
    if (period.similarity < kMatchedPeriod && need <= kLateMarginSamples) return 0;
    return period.samples;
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
  if (period.similarity < kMatchedPeriod) {
    if (excess < kStartShrinkSamples) {
      shrinking_ = false;  // no period the sound matches fits: close enough
      shrinkWaited_ = 0;
      return 0;
    }
    if (++shrinkWaited_ < kShrinkPatience) return 0;
  }
  shrinkWaited_ = 0;
  shrinkPause_ = 1;  // no faster than a period every 20 ms
  return -period.samples;
}

void PlayoutBuffer::play(int16_t* block, double playTime) {
  // The device plays a block every 10 ms: a tick that runs late plays its block no later, so
  // the earliest play time of late, counted block for block, is when this one plays.
  const int64_t at = samplesAt(playTime);
  playOffsets_.add(at, at - blocks_ * kBlockSamples);
  playTime_ = blocks_ * kBlockSamples + playOffsets_.over(at).value_or(at - blocks_ * kBlockSamples);
  ++blocks_;
  if (!started_) {
    if (sound_.empty()) {
      std::fill(block, block + kBlockSamples, int16_t{0});
      playTime_ += kBlockSamples;
      return;
    }
    started_ = true;
    const auto wanted = wantedLag();
    const int64_t first = sound_.begin()->first;
    playHead_ = wanted ? std::min(playTime_ - *wanted, first) : first - kMinDelaySamples;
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
  playTime_ += kBlockSamples;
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
  const auto quickest = quickest_.over(latest_);
  if (!started_ || !quickest) return kMinDelaySamples / 8;
  return static_cast<int>((playTime_ - playHead_ - *quickest) / 8);
}

int PlayoutBuffer::targetDelayMs() const {
  const auto wanted = wantedLag();
  if (!wanted) return kMinDelaySamples / 8;
  return static_cast<int>((*wanted - *quickest_.over(latest_)) / 8);
}

}  // namespace mediaengine
