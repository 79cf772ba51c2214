/*
 * Holds back audio packets while lost ones are requested again, then passes them on in time stamp
 * order. IncomingPacket either delivers at once or, when recent loss is high or packets are
 * already held, puts the packet into store_. A periodic caller asks TimeUntilNextProcess and runs
 * Process, which walks store_, sends the missing numbers to the NACK sender and releases the
 * packets that need not wait any longer. Both paths move the play position, against which later
 * arrivals and gaps are judged. Shared state is guarded by lock_.
 */
#include "media/engine/audio_coding/audio_coding_module.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/clock.h"

namespace mediaengine {
namespace {

constexpr uint16_t kMaxWaitMs = 5000;
constexpr int kLossWaitThreshold = 40;  // of 255: 20 received out of 24 or more numbers
constexpr uint32_t kProcessIntervalMs = 10;

// Inserts behind the newest element with a smaller time stamp (at the front when none has one).
template <typename List, typename Value, typename Timestamp>
void insertByTimestamp(List& list, Value value, Timestamp timestampOf) {
  // Searching from the back is short because packets mostly arrive in order. With 10, 20, 40 held,
  // a 30 goes before 40; an equal time stamp goes in front of the one already there.
  const uint32_t timestamp = timestampOf(value);
  auto position = list.end();
  while (position != list.begin()) {
    auto before = std::prev(position);
    if (timestampOf(*before) < timestamp) break;
    position = before;
  }
  list.insert(position, std::move(value));
}

}  // namespace

AudioCodingModuleImpl::AudioCodingModuleImpl(Deliver deliver) : deliver_(std::move(deliver)) {}

AudioCodingModuleImpl::~AudioCodingModuleImpl() = default;

uint32_t AudioCodingModuleImpl::NowMs() {
  // Whole microseconds first, so that a time stamp a hair below a millisecond is not cut down.
  const auto microseconds = static_cast<uint64_t>(std::llround(foundation::clock().now() * 1e6));
  // The value is cut to 32 bits and wraps. Ages stay right across the wrap because they are
  // computed as unsigned differences, so compare differences, never two times directly.
  return static_cast<uint32_t>(microseconds / 1000);
}

bool AudioCodingModuleImpl::retransmissionEnabled() const {
  std::lock_guard guard(lock_);
  return enabled_;
}
size_t AudioCodingModuleImpl::heldPackets() const {
  std::lock_guard guard(lock_);
  return store_.size();
}
uint16_t AudioCodingModuleImpl::mostWaitTimeMs() const {
  std::lock_guard guard(lock_);
  return mostWaitTime_;
}
int32_t AudioCodingModuleImpl::playPacketSequence() const {
  std::lock_guard guard(lock_);
  return playPacketSequence_;
}
uint32_t AudioCodingModuleImpl::playPacketTimestamp() const {
  std::lock_guard guard(lock_);
  return playPacketTimestamp_;
}

void AudioCodingModuleImpl::RegisterNackSender(AudioNackSender* sender) {
  std::lock_guard guard(lock_);
  nackSender_ = sender;
}

void AudioCodingModuleImpl::setPlayoutDeadline(DueIn dueIn) {
  std::lock_guard guard(lock_);
  dueIn_ = std::move(dueIn);
}

// Sequences that share a slot overwrite each other, hence the comparison of the number. The count
// tells a real request for sequence 0 from an unused slot.
bool AudioCodingModuleImpl::requested(uint16_t sequence) const {
  std::lock_guard guard(lock_);
  const RequestEntry& entry = requests_[sequence % kRequestTableSize];
  return entry.sequence == sequence && entry.count > 0;
}

// Two limits end a wait: the packet's age, and, when a playout deadline is set, less than
// kReleaseBeforeDueMs left before it is due.
bool AudioCodingModuleImpl::waitIsOver(const RetransPacket& held, uint32_t now) const {
  if (now - held.arriveTime > mostWaitTime_) return true;
  return dueIn_ && dueIn_(held.packet.timestamp) < kReleaseBeforeDueMs;
}

// A wait of 350 ms gives (350 - 200) / 3 = 50 ms between requests. Below 200 the result is
// negative and the cast makes it huge: 110 gives -30, stored as 65506. With a deadline set, the
// round trip plus 10 ms, or kMinRepeatMs if larger, caps it.
uint16_t AudioCodingModuleImpl::repeatInterval() const {
  const auto interval = static_cast<uint16_t>((static_cast<int>(mostWaitTime_) - 200) / 3);
  if (!dueIn_) return interval;
  return std::min<uint16_t>(interval, static_cast<uint16_t>(std::max(kMinRepeatMs, rttMs_ + 10)));
}

int AudioCodingModuleImpl::EnableLostRetrans(bool enable) {
  std::lock_guard guard(lock_);
  enabled_ = enable;
  if (!enable) {  // held packets are dropped, not played
    store_.clear();
    lastProcessTime_ = 0;
    // 0 and -1 mean that nothing has been played: IncomingPacket then accepts any time stamp, and
    // Process takes the first waiting packet as its starting point.
    playPacketTimestamp_ = 0;
    playPacketSequence_ = -1;
  }
  return 0;
}

// Answers -1 when Process is due and 1 otherwise. Asking also stamps lastProcessTime_, so a second
// call right after a -1 gets 1; act on the first answer.
int AudioCodingModuleImpl::TimeUntilNextProcess() {
  std::lock_guard guard(lock_);
  const uint32_t now = NowMs();
  if (!store_.empty() && now - lastProcessTime_ > kProcessIntervalMs) {
    lastProcessTime_ = now;
    return -1;
  }
  return 1;
}

// Decides whether this packet should wait, from the spread of sequence numbers over the newest
// kHistorySize packets. Until the history is full, or for a packet no newer than its oldest entry,
// the answer is no.
bool AudioCodingModuleImpl::estimateWait(const RtpPacket& packet) {
  if (!history_.empty() && packet.timestamp <= history_.front().timestamp) return false;
  insertByTimestamp(history_, SequenceEntry{packet.sequence, packet.timestamp},
                    [](const SequenceEntry& entry) { return entry.timestamp; });
  while (history_.size() > static_cast<size_t>(kHistorySize)) history_.pop_front();
  if (history_.size() != static_cast<size_t>(kHistorySize)) return false;
  const int oldest = history_.front().sequence;
  const int newest = history_.back().sequence;
  const bool wrapped = (oldest < 255 && newest > 65280) || (oldest > 65280 && newest < 255);
  const int span = wrapped ? 65536 - oldest + newest : newest - oldest + 1;
  if (span <= kHistorySize) return false;
  // With 20 packets from 100 to 123 the span is 24 and the loss 255 * 4 / 24 = 42, above the
  // threshold. A span of 23 gives 33, and nothing waits.
  const int loss = ((255 * (span - kHistorySize)) / span) & 0xFF;
  return loss > kLossWaitThreshold;
}

int AudioCodingModuleImpl::IncomingPacket(const RtpPacket& packet, uint16_t rttMs) {
  {
    std::lock_guard guard(lock_);
    if (enabled_) {
      // Too late: something newer has already been passed on, so the packet is refused. An equal
      // time stamp still passes.
      if (playPacketTimestamp_ != 0 && packet.timestamp < playPacketTimestamp_) return -1;
      rttMs_ = rttMs;
      // A round trip of 0 keeps the previous wait. 100 ms gives 350; 2000 ms would give 6050 and
      // is capped at 5000.
      if (rttMs != 0) {
        const int wait = static_cast<uint16_t>(3 * rttMs + 50);
        mostWaitTime_ = static_cast<uint16_t>(wait > kMaxWaitMs ? kMaxWaitMs : wait);
      }
      const bool wait = estimateWait(packet);
      // Once anything is held, later packets must queue too, even those that need not wait, or
      // they would overtake it.
      if (wait || !store_.empty()) {
        insertByTimestamp(store_, RetransPacket{packet, wait, NowMs()},
                          [](const RetransPacket& held) { return held.packet.timestamp; });
        return 0;
      }
    }
  }
  // Reached after the block has released lock_, which deliverDirect takes itself.
  return deliverDirect(packet);
}

int AudioCodingModuleImpl::deliverDirect(const RtpPacket& packet) {
  {
    std::lock_guard guard(lock_);
    playPacketSequence_ = packet.sequence;
    playPacketTimestamp_ = packet.timestamp;
  }
  return deliver_ ? deliver_(packet) : 0;
}

void AudioCodingModuleImpl::request(uint16_t sequence, uint32_t now, uint16_t interval,
                                    std::vector<uint16_t>& list, bool& waiting,
                                    const RetransPacket*& play, const RetransPacket& current) {
  // The list, waiting and play belong to the walk in Process, which this method changes through
  // references.
  if (list.size() == static_cast<size_t>(kMaxRequestsPerRun)) {
    // Too much is missing: waiting for it all is pointless, play what we have.
    play = &current;
    list.clear();
    waiting = false;
    return;
  }
  RequestEntry& entry = requests_[sequence % kRequestTableSize];
  // A number not on record is requested at once. A repeat needs more than interval since the last
  // request and fewer than kMaxRequestsPerSequence so far.
  if (entry.sequence != sequence || entry.count == 0) {
    list.push_back(sequence);
    entry = RequestEntry{sequence, 1, now};
  } else if (entry.count < static_cast<uint32_t>(kMaxRequestsPerSequence) &&
             now - entry.lastTime > interval) {
    list.push_back(sequence);
    ++entry.count;
    entry.lastTime = now;
  }
}

// Walks the held packets from oldest to newest, comparing each with its predecessor, or with the
// play position for the first. play ends up at the last packet that may go, and everything up to
// it is released together; waiting blocks later packets behind an open gap. Returns -1 when
// deliver_ refuses a packet.
int AudioCodingModuleImpl::Process() {
  std::vector<RtpPacket> toDeliver;
  {
    std::lock_guard guard(lock_);
    if (store_.empty()) return 0;
    const uint32_t now = NowMs();
    int32_t prev = playPacketSequence_;
    const uint16_t interval = repeatInterval();
    std::vector<uint16_t> list;
    list.reserve(kMaxRequestsPerRun);
    bool waiting = false;
    const RetransPacket* play = nullptr;
    for (const RetransPacket& held : store_) {
      const int32_t sequence = held.packet.sequence;
      if (!held.playWaitRetrans) {
        if (!waiting) play = &held;
      } else {
        if (prev == -1) prev = sequence;
        // Sequence numbers start again after 65535, so a small number behind a large one is a step
        // forward, not back.
        const bool wrapped = sequence < 255 && prev > 65280;
        const bool overdue = waitIsOver(held, now);
        if (wrapped && sequence == 0 && prev == 65535) {
          if (!waiting) play = &held;
        } else if (wrapped) {
          // An overdue packet gives up the gaps before it: it becomes the release point, and the
          // requests gathered so far are pointless.
          if (overdue) {
            play = &held;
            waiting = false;
            list.clear();
          } else {
            waiting = true;
            // The gap has two parts: from 65533 to 2, this loop asks for 0 and 1, and the one
            // below for 65534 and 65535.
            for (int32_t m = 0; m < sequence; ++m)
              request(static_cast<uint16_t>(m), now, interval, list, waiting, play, held);
            if (prev != 65535)
              for (int32_t m = prev + 1; m <= 65535; ++m)
                request(static_cast<uint16_t>(m), now, interval, list, waiting, play, held);
          }
        } else {
          const int32_t distance = sequence - prev;
          if (distance == 0 || distance == 1) {
            if (!waiting) play = &held;
          } else if (overdue) {
            play = &held;
            list.clear();
            waiting = false;
          } else {
            waiting = true;
            // From 10 to 14 the distance is 4, and 11, 12 and 13 are requested.
            for (int32_t m = prev + 1; m <= prev + distance - 1; ++m)
              request(static_cast<uint16_t>(m), now, interval, list, waiting, play, held);
          }
        }
      }
      prev = sequence;
    }
    if (enabled_ && !list.empty() && nackSender_)
      nackSender_->sendNack(list.data(), static_cast<int>(list.size()));
    if (!enabled_) play = &store_.back();
    if (play) {
      // The position is read before the loop, which moves the packet out and destroys the element
      // play points to.
      playPacketTimestamp_ = play->packet.timestamp;
      playPacketSequence_ = play->packet.sequence;
      for (;;) {
        // Compared before pop_front, since afterwards the front is a different element and the
        // stopping point would be missed.
        const bool last = &store_.front() == play;
        toDeliver.push_back(std::move(store_.front().packet));
        store_.pop_front();
        if (last) break;
      }
    }
    // The jitter buffer takes the packets under the module lock: a packet arriving meanwhile
    // must not overtake them.
    for (const RtpPacket& packet : toDeliver)
      if (deliver_ && deliver_(packet) != 0) return -1;
  }
  return 0;
}

}  // namespace mediaengine
