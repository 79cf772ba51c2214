/*
 * Checks how ReplyModel turns a server reply into typed objects and back. Two small models declare
 * their fields in a table that ties a reply key to a member and says whether archives and copies
 * keep it. The tests build a model from a dictionary, then compare its getters, its dictionary
 * form, its archive and its copy. The last two cover TempModel and values attached to an object
 * under undeclared keys.
 */
#include "app/shell/net/ReplyModel.h"

#include <gtest/gtest.h>

#include "app/shell/categories/Object+aa.h"
#include "app/shell/models/TempModel.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/json.h"

namespace {

using foundation::Value;

class GiftItem : public ReplyModel<GiftItem> {
  FOUNDATION_CLASS(GiftItem)

 public:
  std::string giftName() const { return giftName_.value_or(""); }
  double price() const { return price_; }

 private:
  // Lets the base class reach the private field table.
  friend ReplyModel<GiftItem>;
  static const reply::Fields<GiftItem>& replyFields() {
    using F = reply::Field<GiftItem>;
    // Built on first use and then shared by all objects; the function can hand out a reference
    // because the table is static.
    static const reply::Fields<GiftItem> fields{
        F::text("gift_name", &GiftItem::giftName_),
        F::number("price", &GiftItem::price_),
    };
    return fields;
  }

  ReplyText giftName_;
  double price_ = 0;
};

// One field of every kind, kept in every way.
class GiftList : public ReplyModel<GiftList> {
  FOUNDATION_CLASS(GiftList)

 public:
  const ReplyText& title() const { return title_; }
  // Gives "无" while the member itself stays without a value.
  std::string shown() const { return reply::textOr(shown_, "无"); }
  const ReplyText& ownerId() const { return ownerId_; }
  double result() const { return result_; }
  bool isNew() const { return isNew_; }
  std::int64_t count() const { return count_; }
  const std::vector<std::shared_ptr<GiftItem>>& items() const { return items_; }

 private:
  friend ReplyModel<GiftList>;
  static const reply::Fields<GiftList>& replyFields() {
    using F = reply::Field<GiftList>;
    using reply::Kept;
    // "shown" is also given a getter, so its dictionary form carries the getter's fallback, not
    // the bare member. "copied" is left out of archives but goes into copies; "transient" goes
    // into neither.
    static const reply::Fields<GiftList> fields{
        F::text("title", &GiftList::title_),
        F::text("shown", &GiftList::shown_, &GiftList::shown),
        F::id("owner_id", &GiftList::ownerId_),
        F::number("result", &GiftList::result_),
        F::boolean("is_new", &GiftList::isNew_),
        F::integer("count", &GiftList::count_),
        F::list("items", &GiftList::items_),
        F::text("copied", &GiftList::copied_, Kept::CopyOnly),
        F::text("transient", &GiftList::transient_, Kept::Neither),
    };
    return fields;
  }

  // A text without a value differs from an empty one: the dictionary form leaves out the first and
  // keeps the second.
  ReplyText title_;
  ReplyText shown_;
  ReplyText ownerId_;
  double result_ = 0;
  bool isNew_ = false;
  std::int64_t count_ = 0;
  std::vector<std::shared_ptr<GiftItem>> items_;
  ReplyText copied_;
  ReplyText transient_;
};

class ReplyModels : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::ClassRegistry::add<GiftItem>();
    foundation::ClassRegistry::add<GiftList>();
    foundation::ClassRegistry::add<TempModel>();
  }
};

TEST_F(ReplyModels, ValuesOfEveryKindAreReadTheSameWay) {
  struct Case {
    const char* name;
    Value value;
    ReplyText title;
    ReplyText ownerId;
    double result;
    bool isNew;
    std::int64_t count;
  };
  // Numbers are read from the front of a text, so "12.7kg" gives 12.7 and, cut to an integer, 12.
  // Integers are cut towards zero: -0.5 gives count 0, yet is_new is true because the value is not
  // zero. " Yes" is true despite the leading space. An unusable value leaves a text without a
  // value but makes an id "".
  const Case cases[] = {
      {"missing", Value(), std::nullopt, "", 0, false, 0},
      {"text", "12.7kg", "12.7kg", "12.7kg", 12.7, true, 12},
      {"whole number", 10086, "10086", "10086", 10086, true, 10086},
      {"fraction", 3.7, "3.7", "3.7", 3.7, true, 3},
      {"negative fraction", -0.5, "-0.5", "-0.5", -0.5, true, 0},
      {"true", true, "1", "1", 1, true, 1},
      {"false", false, "0", "0", 0, false, 0},
      {"yes text", " Yes", " Yes", " Yes", 0, true, 0},
      {"no text", "no", "no", "no", 0, false, 0},
      {"zero text", "0", "0", "0", 0, false, 0},
      {"array", Value::array({1}), std::nullopt, "", 0, false, 0},
      {"dictionary", Value{{"a", 1}}, std::nullopt, "", 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Value reply = Value::object();
    // One value goes under five keys, so each row shows how the different field kinds read the
    // same input.
    for (const char* key : {"title", "owner_id", "result", "is_new", "count"}) reply[key] = c.value;
    if (c.value.is_null()) reply = Value{{"title", nullptr}};  // JSON null and a missing key alike
    const auto model = GiftList::modelObjectWithDictionary(reply);
    EXPECT_EQ(model->title(), c.title);
    EXPECT_EQ(model->ownerId(), c.ownerId);
    EXPECT_DOUBLE_EQ(model->result(), c.result);
    EXPECT_EQ(model->isNew(), c.isNew);
    EXPECT_EQ(model->count(), c.count);
  }
}

TEST_F(ReplyModels, ListsTakeDictionariesOnly) {
  const Value gift{{"gift_name", "玫瑰"}, {"price", 10}};
  struct Case {
    const char* name;
    Value value;
    std::size_t count;
  };
  // In the array the text and the number 7 are skipped, leaving 2 of 4 entries. A dictionary on
  // its own is taken as a list of one.
  const Case cases[] = {
      {"array", Value::array({gift, "text", 7, gift}), 2},
      {"single dictionary", gift, 1},
      {"text", "x", 0},
      {"missing", Value(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = GiftList::modelObjectWithDictionary(Value{{"items", c.value}});
    ASSERT_EQ(model->items().size(), c.count);
    for (const auto& item : model->items()) EXPECT_EQ(item->giftName(), "玫瑰");
  }
}

TEST_F(ReplyModels, TheDictionaryFormShowsGettersAndLeavesOutTextsWithoutValue) {
  // Covers three edge cases at once: 2.9 is cut to 2, the empty title is kept, and the item has no
  // gift_name, so its dictionary holds only the price.
  const auto model = GiftList::modelObjectWithDictionary(
      Value{{"count", 2.9}, {"items", Value::array({Value{{"price", 5}}})}, {"title", ""}});
  const Value expected{{"title", ""},  {"shown", "无"},   {"owner_id", ""},
                       {"result", 0.0}, {"is_new", false}, {"count", 2},
                       {"items", Value::array({Value{{"price", 5.0}}})}};
  EXPECT_EQ(model->dictionaryRepresentation(), expected);
  EXPECT_EQ(model->description(), foundation::json::compact(expected));

  // An array is not a reply dictionary, so no field is read. That is why owner_id has no value
  // here, while a dictionary merely lacking the key gives "".
  const auto empty = GiftList::modelObjectWithDictionary(Value::array({1, 2}));
  EXPECT_EQ(empty->ownerId(), std::nullopt) << "no reply at all: even ids have no value";
  EXPECT_EQ(empty->dictionaryRepresentation(),
            (Value{{"shown", "无"}, {"result", 0.0}, {"is_new", false}, {"count", 0}, {"items", Value::array()}}));
}

TEST_F(ReplyModels, ArchivesAndCopiesCarryTheirFields) {
  const Value reply{{"title", "礼物"},      {"owner_id", 42},  {"result", 1},         {"is_new", "YES"},
                    {"count", 3},           {"copied", "c"},   {"transient", "t"},
                    {"items", Value::array({Value{{"gift_name", "玫瑰"}, {"price", 10}}})}};
  const auto model = GiftList::modelObjectWithDictionary(reply);

  const auto restored = foundation::archive::unarchive<GiftList>(foundation::archive::archivedData(*model));
  ASSERT_TRUE(restored);
  // Starts from the full dictionary form and drops the two fields that an archive does not keep.
  Value expected = model->dictionaryRepresentation();
  expected.erase("transient");
  expected.erase("copied");
  EXPECT_EQ(restored->dictionaryRepresentation(), expected);
  ASSERT_EQ(restored->items().size(), 1u);
  // Compares pointers: the restored list holds a new item, not the original one.
  EXPECT_NE(restored->items()[0], model->items()[0]);

  const auto copy = model->copyWithZone();
  EXPECT_NE(copy, model);
  // Put back because a copy keeps this field; "transient" stays out.
  expected["copied"] = "c";
  EXPECT_EQ(copy->dictionaryRepresentation(), expected);
}

TEST_F(ReplyModels, TempModelKeepsItsTwoTexts) {
  // The undeclared key "other" is dropped, and username, which is missing, does not appear.
  const auto model = TempModel::modelObjectWithDictionary(Value{{"headurl", "http://x.cn/a.png"}, {"other", 1}});
  EXPECT_EQ(model->dictionaryRepresentation(), (Value{{"headurl", "http://x.cn/a.png"}}));
  // Set after the model was built, so the archive has to take the member's current value and not
  // the original reply.
  model->setUsername("小明");
  const auto restored = foundation::archive::unarchive<TempModel>(foundation::archive::archivedData(*model));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->headurl(), "http://x.cn/a.png");
  EXPECT_EQ(restored->username(), "小明");
  EXPECT_EQ(model->copyWithZone()->dictionaryRepresentation(), model->dictionaryRepresentation());
  EXPECT_EQ(TempModel::modelObjectWithDictionary("text")->dictionaryRepresentation(), Value::object());
}

TEST_F(ReplyModels, UndeclaredKeysAreKeptByKeyIdentity) {
  // Two arrays with equal text but different addresses. They have to be arrays: equal string
  // literals may share one address, which would make the lookup below succeed.
  static const char kKey[] = "badge";
  static const char kSameText[] = "badge";
  const auto model = foundation::make<TempModel>();
  aa::setValue(*model, std::string("3"), kKey);
  EXPECT_EQ(std::any_cast<std::string>(aa::valueForUndefinedKey(*model, kKey)), "3");
  EXPECT_FALSE(aa::valueForUndefinedKey(*model, kSameText).has_value());
  // An empty value removes the entry, so the next lookup finds nothing.
  aa::setValue(*model, {}, kKey);
  EXPECT_FALSE(aa::valueForUndefinedKey(*model, kKey).has_value());
}

}  // namespace
