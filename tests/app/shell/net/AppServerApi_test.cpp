#include "app/shell/net/AppServerApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/shell/models/HomeModel.h"

namespace {

using foundation::Value;

struct ReplyResultCase {
  const char* name;
  Value reply;
  std::int64_t result;
};

// The screens read every reply through replyResult and compare it with the named codes; no reply,
// a missing or odd "result" must never read as a success.
TEST(AppServerApiReplies, ResultReadsNumbersAndNumericTextsAndZeroForAnythingElse) {
  const std::int64_t wide = (std::int64_t{1} << 32) | 1;  // an int32 reading would wrap it to 1
  const ReplyResultCase cases[] = {
      {"number", Value{{"result", 212}}, kResultCoinsShort},
      {"floating", Value{{"result", 1.0}}, kResultSuccess},
      {"text", Value{{"result", "1"}}, kResultSuccess},
      {"text after blanks", Value{{"result", " 204"}}, kResultProfileIncomplete},
      {"wider than 32 bits", Value{{"result", wide}}, wide},
      {"missing", Value{{"msg", "成功"}}, 0},
      {"null", Value{{"result", nullptr}}, 0},
      {"list", Value{{"result", Value::array({1})}}, 0},
      {"dictionary", Value{{"result", Value{{"code", 1}}}}, 0},
      {"no reply", Value(), 0},
      {"not a dictionary", Value::array({1}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(replyResult(c.reply), c.result) << c.name;
}

// A screen reads the result of the reply model it built, the client the reply's own: both must take
// a reply for a success, or not, alike.
TEST(AppServerApiReplies, AReplyModelsResultReadsAsTheClientReadsTheReply) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  const ReplyResultCase cases[] = {
      {"one", Value{{"result", 1}}, kResultSuccess},
      {"fraction above one", Value{{"result", 1.5}}, kResultSuccess},
      {"fraction in a text", Value{{"result", "1.9"}}, kResultSuccess},
      {"fraction below one", Value{{"result", 0.99}}, 0},
      {"negative fraction", Value{{"result", -1.5}}, -1},
      {"beyond 64 bits", Value{{"result", 1e300}}, kMost},
      {"below 64 bits", Value{{"result", -1e300}}, kLeast},
      {"coins short", Value{{"result", 212.0}}, kResultCoinsShort},
      {"missing", Value{{"msg", "成功"}}, 0},
      {"no reply", Value(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replyResult(c.reply), c.result) << c.name;
    EXPECT_EQ(resultCode(HomeModel::modelObjectWithDictionary(c.reply)->result()), c.result) << c.name;
  }
  EXPECT_EQ(resultCode(std::nan("")), 0);
}

}  // namespace
