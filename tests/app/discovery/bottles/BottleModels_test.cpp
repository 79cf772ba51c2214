/*
 * Feeds hand-made server answers to the drift-bottle models and checks what their fields hold. No
 * screen or server is involved: each model is built from a dictionary and read back at once. The
 * cases centre on loose input, such as numbers sent as text, missing keys, lists with stray
 * entries and answers that are no dictionary, for which the models give plain defaults instead of
 * failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/discovery/bottles/BottleMD.h"
#include "app/discovery/bottles/DriftDetailsMD.h"
#include "app/discovery/bottles/DriftItems.h"
#include "app/discovery/bottles/DriftMD.h"
#include "platform/foundation/value.h"

namespace {

using foundation::Value;

TEST(BottleModels, IdsReadAsTextWhetherSentAsNumbersOrTextAndAMissingOneReadsNull) {
  struct Case {
    Value id;
    std::string stored;
  };
  for (const Case& c : {Case{15, "15"}, Case{"15", "15"}, Case{Value(), "(null)"}, Case{"0", "0"}}) {
    Value answer{{"result", 1}};
    // An empty id stands for a key that is absent, so the answer is then left with its result
    // alone.
    if (!c.id.is_null()) {
      answer["id"] = c.id;
      answer["sender_id"] = c.id;
      // The same value goes under all three keys, so one answer serves all the models, whichever
      // key each reads.
      answer["catcher_id"] = c.id;
    }
    auto bottle = BottleMD::modelObjectWithDictionary(answer);
    EXPECT_EQ(bottle->internalBaseClassIdentifier(), c.stored) << c.id.dump();
    EXPECT_EQ(bottle->senderId(), c.stored);
    auto details = DriftDetailsMD::modelObjectWithDictionary(answer);
    EXPECT_EQ(details->internalBaseClassIdentifier(), c.stored);
    EXPECT_EQ(details->catcherId(), c.stored);
    EXPECT_EQ(DriftItems::modelObjectWithDictionary(answer)->itemsIdentifier(), c.stored);
  }
}

TEST(BottleModels, ItemsMayBeAListOrOneDictionaryAndAnythingElseGivesNoRows) {
  const Value row{{"id", 3}, {"is_read", 0}};
  struct Case {
    Value items;
    size_t rows;
  };
  // In the mixed list 5 and "x" are skipped and both rows kept, which gives 2. A bare dictionary
  // counts as a list of one.
  for (const Case& c : {Case{Value::array({row, 5, "x", row}), 2}, Case{row, 1}, Case{Value(), 0}, Case{"rows", 0}}) {
    Value answer{{"result", 1}, {"msg", "成功"}};
    if (!c.items.is_null()) answer["items"] = c.items;
    EXPECT_EQ(DriftMD::modelObjectWithDictionary(answer)->items().size(), c.rows) << c.items.dump();
  }
  // An explicit null is a case of its own, because the loop above leaves the key out instead.
  EXPECT_TRUE(DriftMD::modelObjectWithDictionary(Value{{"items", nullptr}})->items().empty());
}

TEST(BottleModels, TextNumbersAndTheReplyLandWhereTheScreensReadThem) {
  const Value answer{{"sex", "2"},          {"sender_sex", "2"}, {"reply_content", "谢谢你的瓶子"},
                     {"is_read", "0"},      {"result", 232.0},   {"bottle_image", "http://img/b.jpg"},
                     {"bottle_text", "你好"}};
  EXPECT_EQ(DriftItems::modelObjectWithDictionary(answer)->sex(), 2);
  EXPECT_EQ(DriftItems::modelObjectWithDictionary(answer)->replyContent(), "谢谢你的瓶子");
  EXPECT_EQ(DriftItems::modelObjectWithDictionary(answer)->isRead(), 0);
  auto details = DriftDetailsMD::modelObjectWithDictionary(answer);
  EXPECT_EQ(details->replyText(), "谢谢你的瓶子");
  EXPECT_EQ(details->senderSex(), 2);
  // The result arrives as 232.0 and is read as a whole number.
  EXPECT_EQ(BottleMD::modelObjectWithDictionary(answer)->result(), 232);

  const Value written = details->dictionaryRepresentation();
  // Writing uses the server's key names, so the reply goes back under reply_content although the
  // model calls it replyText. The id was not in the answer, and its "(null)" text is written out
  // as it stands.
  EXPECT_EQ(written["reply_content"], "谢谢你的瓶子");
  EXPECT_EQ(written["id"], "(null)");
  EXPECT_EQ(written["sender_sex"], 2);
  EXPECT_FALSE(written.contains("replyText"));
}

TEST(BottleModels, AnAnswerThatIsNoDictionaryLeavesEveryFieldEmpty) {
  auto bottle = BottleMD::modelObjectWithDictionary(Value::array({1, 2}));
  // Number fields fall back to 0 and text fields to the empty string, so callers need no null
  // check.
  EXPECT_EQ(bottle->result(), 0);
  EXPECT_EQ(bottle->bottleText(), "");
  EXPECT_TRUE(DriftMD::modelObjectWithDictionary("items")->items().empty());
}

}  // namespace
