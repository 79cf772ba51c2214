#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace qvproto {

// The walk over a whole list that the service hands out page by page (the user's own groups, a
// group's members): the first request names no border, every later one the id of the last entry
// of the page before. A page shorter than the page size does not end the list; an empty page
// does. So does a page that brings no id not seen before: a service that repeats a page would
// otherwise keep the client asking for ever. One walk per list, used by one thread.
class PageWalk {
 public:
  static constexpr int32_t kPageSize = 20;

  // The border for the next request after a page whose entries have `ids`, in order; nothing
  // when the list is complete (or its last entry has no id to go on from).
  std::optional<std::string> next(const std::vector<std::string>& ids);

 private:
  std::unordered_set<std::string> seen_;
};

}  // namespace qvproto
