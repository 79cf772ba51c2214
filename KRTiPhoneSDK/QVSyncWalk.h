#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QVMsgVersionDBManager;

// Which versions the next sync request asks for, and what each answer tells of them;
// QVDevice+Sync.cpp sends the requests and reads the answers. Parse queue only.
//
// Every request asks one run of up to ten consecutive versions, lowest first. A version is given
// up only on what its own answers said: at its third miss (580005, or an answer that read and did
// not bring it, or one that did not read), each asked again 2 s after its miss and before anything
// new; at once when a 200 answer without text says none of its page is held. A failed answer is
// one miss of the versions it named, no more.
//
// - Sweep: the versions never asked are asked from the lowest up, without waiting, at most
//   kSweepAhead above the lowest version waiting to be asked again, so that what lies above a
//   hole is handed over as soon as the hole is given up.
// - Every version up to kNearSpan above a message held, or a version the server said it holds,
//   is asked. A stretch beyond that (a version announced far ahead of every message) is crossed:
//   runs of ten at doubling distances above its start (probes) up to its end, the next version
//   held or said to be (else the highest waiting). Below the lowest message found (or the
//   end), runs of ten are asked down for as long as they bring any version: the walk down
//   ends at a run its own counts give up whole. Once every version asked in the stretch is
//   settled, what lies in it unasked below the first message found (or the whole stretch, when
//   none was) is given up unasked: the only versions given up without being asked, reported as
//   such.
//
// Cost: every version near a message costs up to three requests a page (one when answers carry
// no text); a crossing of w versions about log2(w / 10) probes of up to three requests each, and
// one or two more to find where the messages above it begin.
class QVSyncWalk {
 public:
  static constexpr std::size_t kPage = 10;
  static constexpr uint64_t kNearSpan = 2000;
  static constexpr uint64_t kSweepAhead = 100;
  static constexpr int64_t kGiveUpAfter = 3;
  // The pause before a missed version is asked again (and, after a failed answer, anything).
  static constexpr double kRetrySeconds = 2.0;
  // A version due at a moment goes when the clock reads that moment, whatever rounding the timer
  // that woke the sync had.
  static constexpr double kDueSlack = 1e-6;

  // The versions of one request: consecutive, ascending, at most kPage.
  struct Page {
    std::vector<uint64_t> versions;
  };
  // What an answer said of a page: the versions of the page it brought, and whether it came
  // without any text (the server holds none of them).
  struct Outcome {
    std::vector<uint64_t> brought;
    bool emptied = false;
  };
  struct Range {
    uint64_t first = 0;
    uint64_t last = 0;
    bool unasked = false;  // given up by a crossing, without its own answers
  };
  // Misses per version (580005, or an answer that did not bring it); the request registry's.
  using Misses = std::map<uint64_t, int64_t>;

  // Starts afresh when the store's gap bookkeeping was forgotten since the last call; true
  // then (the misses belong to the old gaps too).
  bool follow(uint64_t gapsGeneration);
  // The next request, if any may go `now`; `lastMessage` is the last message delivered (or where
  // the delivery started). Drops misses of versions no longer waiting; a crossing that ends here
  // gives up what it crossed (takeGivenUp()).
  std::optional<Page> next(QVMsgVersionDBManager& store, Misses& misses, double now, uint64_t lastMessage);
  // When a version waiting to be asked again may next go; nothing when none waits.
  std::optional<double> nextRetryAt(const Misses& misses) const;
  // Takes an answer to `page`: counts its misses and gives up the versions that reached the count.
  void onAnswer(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses, double now);
  // What was given up since the last call, in the order given up.
  std::vector<Range> takeGivenUp();

 private:
  struct Crossing {
    Crossing(uint64_t first, uint64_t past) : floor(first), end(past) {}
    uint64_t floor;  // the stretch is [floor, end)
    uint64_t end;
    int probes = 0;  // doublings asked so far
    bool galloped = false;  // the probes reached the end, or found a message
    std::map<uint64_t, uint64_t> asked;  // the runs the crossing asked, first to last
  };

  std::optional<Page> retryPage(QVMsgVersionDBManager& store, Misses& misses, double now);
  std::optional<Page> sweepPage(QVMsgVersionDBManager& store, const Misses& misses, uint64_t lastMessage);
  // The crossing's next run; nothing while it waits for the counts of what it asked, or once it
  // has ended (crossing_ then empty).
  std::optional<Page> crossingPage(QVMsgVersionDBManager& store, const Misses& misses, uint64_t lastMessage);
  std::optional<Page> probePage(QVMsgVersionDBManager& store, const Misses& misses);
  // Gives up what the crossing left unasked, but for the versions near a message held below it.
  void endCrossing(QVMsgVersionDBManager& store, uint64_t lastMessage);
  void giveUp(QVMsgVersionDBManager& store, uint64_t first, uint64_t last, bool unasked, Misses& misses);

  uint64_t generation_ = 0;
  bool followed_ = false;
  std::optional<Crossing> crossing_;
  std::map<uint64_t, double> retryAt_;  // missed versions: when they may be asked again
  std::vector<Range> givenUp_;
};
