#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QVMsgVersionDBManager;

// Which versions the next sync request asks for, and what each answer tells of the versions
// around them; QVDevice+Sync.cpp sends the requests and reads the answers. Parse queue only.
//
// - Sweep: the versions never asked are asked from the lowest up, a run of up to ten
//   consecutive versions a request, without waiting.
// - Hole: versions an answer did not bring, ended above by a version held or by the end of what
//   waits. Each is asked again 2 s after its miss, before anything new, and given up at its
//   third miss (at once when an answer without text says none is held). Meanwhile the sweep goes
//   on up to kSweepAhead above the hole, so that what lies above it is handed over as soon as it
//   is given up.
// - An empty run at the sweep's front is not asked again while the sweep goes on. Once it is
//   kPagedHole versions long it is crossed: probes at 10, 20, 40, ... versions above it, ten a
//   request, up to where the stretch ends (the next version held or said to be, else the
//   highest waiting). Once a probe brings a message, probes at 1, 2, 4, ... 512 below it, then
//   ten points a request between the lowest version held and the highest empty probe below it,
//   find the first version held. The run is given up up to there (its versions asked once, or
//   lying between empty probes) and the sweep goes on from it.
//
// So a hole up to kPagedHole wide, wherever it lies, has every version asked three times (once
// when the answers have no text), and an empty stretch of w versions costs 30 requests for its
// first 300 versions, log2(w / 10) / 10 (rounded up) to cross it, and 1 or 2 to find where the
// messages above it start when that is within 512 versions below the probe that found them,
// else about 1 + log11(w). A message inside a crossed stretch, between two empty probes, is
// given up with it: the price of a bound.
class QVSyncWalk {
 public:
  static constexpr std::size_t kPage = 10;
  static constexpr uint64_t kPagedHole = 300;
  // How far above a hole waiting to be asked again the sweep goes meanwhile.
  static constexpr uint64_t kSweepAhead = 100;
  static constexpr int64_t kGiveUpAfter = 3;
  // The pause before a missed version is asked again (and, after a failed answer, anything).
  static constexpr double kRetrySeconds = 2.0;
  // A version due at a moment goes when the clock reads that moment, whatever rounding the timer
  // that woke the sync had.
  static constexpr double kDueSlack = 1e-6;

  enum class Kind { kSweep, kRetry, kProbe };
  struct Page {
    Kind kind = Kind::kSweep;
    std::vector<uint64_t> versions;  // ascending, at most kPage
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
  };
  // Misses per version (580005, or an answer that did not bring it); the request registry's.
  using Misses = std::map<uint64_t, int64_t>;

  // Starts afresh when the store's gap bookkeeping was forgotten since the last call; true
  // then (the misses belong to the old gaps too).
  bool follow(uint64_t gapsGeneration);
  // The next request, if any may go `now`. Drops misses of versions no longer waiting.
  std::optional<Page> next(QVMsgVersionDBManager& store, Misses& misses, double now);
  // When a version waiting to be asked again may next go; nothing when none waits.
  std::optional<double> nextRetryAt(const Misses& misses) const;
  // Takes an answer to `page`: counts misses, gives up what the rule gives up (returned, so
  // that the delivery can pass it), moves the sweep and the crossing on.
  std::vector<Range> onAnswer(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses,
                              double now);

 private:
  struct Run {
    uint64_t first = 0;
    uint64_t last = 0;
  };
  struct Crossing {
    uint64_t runStart = 0;  // the run being crossed begins here
    uint64_t floor = 0;     // the lowest version the sweep did not ask
    uint64_t end = 0;       // held, or said to be: the stretch is [floor, end)
    uint64_t empty = 0;     // the highest version shown empty below `held`
    uint64_t held = 0;      // the lowest version found held; 0 while none is
    int doublings = 0;      // distances the gallop has asked
    bool backedOff = false;  // the probes back from `held` were asked
  };

  bool waitsForItsRun(uint64_t version) const;
  std::optional<Page> retryPage(QVMsgVersionDBManager& store, Misses& misses, double now);
  std::optional<Page> sweepPage(QVMsgVersionDBManager& store, Misses& misses);
  Page probePage() const;
  void onSweep(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses, double now,
               std::vector<Range>& givenUp);
  void onProbe(QVMsgVersionDBManager& store, const Page& page, const Outcome& outcome, Misses& misses,
               std::vector<Range>& givenUp);
  // Ends the crossing: the run below `held` is given up.
  void crossTo(QVMsgVersionDBManager& store, uint64_t held, Misses& misses, std::vector<Range>& givenUp);
  void giveUp(QVMsgVersionDBManager& store, uint64_t first, uint64_t last, Misses& misses,
              std::vector<Range>& givenUp);

  uint64_t generation_ = 0;
  bool followed_ = false;
  std::optional<Run> openRun_;      // the empty run at the sweep's front
  std::optional<Crossing> crossing_;
  std::map<uint64_t, double> retryAt_;  // missed versions: when they may be asked again
};
