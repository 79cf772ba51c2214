#include "servicecore/source/QVprotobuf/group/PageWalk.h"

#include <gtest/gtest.h>

namespace {

using qvproto::PageWalk;

std::string nextOrEnd(PageWalk& walk, const std::vector<std::string>& ids) {
  return walk.next(ids).value_or("end");
}

TEST(PageWalk, GoesOnFromTheLastEntryUntilAnEmptyPage) {
  PageWalk walk;
  EXPECT_EQ(nextOrEnd(walk, {"a", "b"}), "b");  // shorter than a page: not the end
  EXPECT_EQ(nextOrEnd(walk, {"c"}), "c");
  EXPECT_EQ(nextOrEnd(walk, {}), "end");
}

TEST(PageWalk, EndsAtAPageThatBringsNothingNew) {
  PageWalk repeated;
  EXPECT_EQ(nextOrEnd(repeated, {"a", "b"}), "b");
  EXPECT_EQ(nextOrEnd(repeated, {"a", "b"}), "end");

  PageWalk cycling;
  EXPECT_EQ(nextOrEnd(cycling, {"a"}), "a");
  EXPECT_EQ(nextOrEnd(cycling, {"b"}), "b");
  EXPECT_EQ(nextOrEnd(cycling, {"a"}), "end");

  PageWalk overlapping;
  EXPECT_EQ(nextOrEnd(overlapping, {"a", "b"}), "b");
  EXPECT_EQ(nextOrEnd(overlapping, {"b", "c"}), "c");
}

TEST(PageWalk, EndsWhenTheLastEntryHasNoId) {
  PageWalk walk;
  EXPECT_EQ(nextOrEnd(walk, {"a", ""}), "end");
}

}  // namespace
