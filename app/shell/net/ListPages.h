#pragma once

#include <cstdint>

// Which answers of a paged list to apply, so that each lands on the page it asked for.
// Answers may come late and in any order. A request for page 1 starts the list anew: answers
// to requests made before it are stale and dropped whatever they say. A later page is added
// only right after the page before it; one that fails, or comes before its predecessor, is
// left out and asked for again by the next pull-up. A refused first page keeps the list on
// show, which then goes on from its last page. Main thread only.
class ListPages {
 public:
  struct Ticket {
    int page = 1;
    std::uint64_t generation = 0;
  };
  enum class Landing {
    Replace,  // the rows become this page's
    Append,   // this page's rows follow the rows on show
    Keep,     // the rows stay as they are
    Stale,    // a newer first page was asked for since: nothing of this answer counts
  };

  // Before sending the request for a page.
  Ticket request(int page);
  // When its answer came; `ok` when it carries the page's rows.
  Landing land(const Ticket& ticket, bool ok);
  // The last page of the list on show, which a pull-up follows: 0 while nothing is shown; 1
  // while the first page of a new list is on its way.
  int lastPage() const;

 private:
  std::uint64_t generation_ = 0;       // of the newest first-page request
  std::uint64_t shownGeneration_ = 0;  // of the list on show
  int shownPages_ = 0;
};
