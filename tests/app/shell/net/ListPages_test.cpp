/*
 * Plays scripts of page requests and answers to settle which answers may change a list. request
 * hands out a ticket and land takes it back with the outcome, so answers can arrive in another
 * order than the requests. After each answer the test checks both what the list does with it and
 * which page comes last.
 */
#include "app/shell/net/ListPages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Landing = ListPages::Landing;

// One step of a script: ask for a page (under a name), or answer a named request.
struct Step {
  // The kind decides which of the other fields count; ask and answer fill the unused ones with
  // values that the loop does not read.
  enum Kind { Ask, Answer } kind;
  const char* request;
  int page;        // Ask: the page
  bool ok;         // Answer: whether it carried the rows
  Landing landing;  // Answer: what the list does
  int lastPage;     // Answer: the page a pull-up follows afterwards
};

Step ask(const char* request, int page) { return {Step::Ask, request, page, false, Landing::Keep, 0}; }
Step answer(const char* request, bool ok, Landing landing, int lastPage) {
  return {Step::Answer, request, 0, ok, landing, lastPage};
}

struct Script {
  const char* title;
  std::vector<Step> steps;
};

TEST(ListPages, AnswersLandOnThePagesTheyAskedFor) {
  // A first page replaces the list and the next page is appended. An answer is stale once a newer
  // page 1 was asked for after it, whichever of them arrives first. In the overtaking case p2 was
  // asked for after the new page 1, so it is not stale, but it has nothing to follow yet: the list
  // is kept and the last page stays 1. A failed page 1 leaves the old list usable, so p3 still
  // follows page 2.
  const Script scripts[] = {
      {"pages in order",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("p2", 2), answer("p2", true, Landing::Append, 2),
        ask("p3", 3), answer("p3", true, Landing::Append, 3)}},
      {"a pull-down starts again",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("p2", 2), answer("p2", true, Landing::Append, 2),
        ask("again", 1), answer("again", true, Landing::Replace, 1)}},
      {"a later page asked for before a pull-down is stale",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("p2", 2), ask("again", 1),
        answer("again", true, Landing::Replace, 1), answer("p2", true, Landing::Stale, 1)}},
      {"a stale answer that comes first changes nothing",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("p2", 2), ask("again", 1),
        answer("p2", true, Landing::Stale, 1), answer("again", true, Landing::Replace, 1)}},
      {"two first pages: only the newer counts",
       {ask("a", 1), ask("b", 1), answer("b", true, Landing::Replace, 1), answer("a", true, Landing::Stale, 1)}},
      {"a failed later page is asked for again",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("p2", 2), answer("p2", false, Landing::Keep, 1),
        ask("p2 again", 2), answer("p2 again", true, Landing::Append, 2)}},
      {"a page overtaking page 1 is left out",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("again", 1), ask("p2", 2),
        answer("p2", true, Landing::Keep, 1), answer("again", true, Landing::Replace, 1)}},
      {"a page after page 1 of the same list follows it",
       {ask("again", 1), ask("p2", 2), answer("again", true, Landing::Replace, 1),
        answer("p2", true, Landing::Append, 2)}},
      {"a refused first page keeps the list, which goes on",
       {ask("p1", 1), answer("p1", true, Landing::Replace, 1), ask("p2", 2), answer("p2", true, Landing::Append, 2),
        ask("again", 1), answer("again", false, Landing::Keep, 2), ask("p3", 3),
        answer("p3", true, Landing::Append, 3)}},
      {"a first load that fails leaves nothing to follow",
       {ask("p1", 1), answer("p1", false, Landing::Keep, 0), ask("p1 again", 1),
        answer("p1 again", true, Landing::Replace, 1)}},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.title);
    // Each script starts with a fresh list, where 0 means that no page has landed yet.
    ListPages pages;
    EXPECT_EQ(pages.lastPage(), 0);
    // Tickets are kept by name and not by page, as a script may ask for page 1 twice. A name used
    // again in one script would overwrite the earlier ticket.
    std::map<std::string, ListPages::Ticket> asked;
    for (const auto& step : script.steps) {
      SCOPED_TRACE(step.request);
      if (step.kind == Step::Ask) {
        asked[step.request] = pages.request(step.page);
        continue;
      }
      // at throws when a script answers a request it never made, so a misspelt name fails the test
      // instead of landing an empty ticket.
      EXPECT_EQ(pages.land(asked.at(step.request), step.ok), step.landing);
      EXPECT_EQ(pages.lastPage(), step.lastPage);
    }
  }
}

}  // namespace
