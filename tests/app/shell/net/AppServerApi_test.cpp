#include "app/shell/net/AppServerApi.h"

#include <gtest/gtest.h>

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

}  // namespace
