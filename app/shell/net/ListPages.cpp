/*
 * Gives every first-page request a new generation number and judges each answer by the generation
 * and page on its ticket.
 */
#include "app/shell/net/ListPages.h"

ListPages::Ticket ListPages::request(int page) {
  if (page <= 1) ++generation_;
  return {page, generation_};
}

ListPages::Landing ListPages::land(const Ticket& ticket, bool ok) {
  if (ticket.generation != generation_) return Landing::Stale;
  if (ticket.page <= 1) {
    // Set even when the page failed: the old rows become the current list again, so with three
    // pages shown page 4 can still be appended.
    shownGeneration_ = generation_;
    if (!ok) return Landing::Keep;
    shownPages_ = 1;
    return Landing::Replace;
  }
  // The generation test holds back a page 2 that overtakes its own page 1, which would otherwise
  // join the old rows.
  if (ok && shownGeneration_ == generation_ && ticket.page == shownPages_ + 1) {
    shownPages_ = ticket.page;
    return Landing::Append;
  }
  return Landing::Keep;
}

int ListPages::lastPage() const { return shownGeneration_ == generation_ ? shownPages_ : 1; }
