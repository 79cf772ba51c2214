/*
 * Follows a profile reply into a model and out again by three ways: the dictionary form, the
 * archive and the copy. modelObjectWithDictionary reads the reply, the getters put fallbacks in
 * place of missing values, and dictionaryRepresentation writes out what the getters show. The
 * archive and the copy keep fewer fields than the dictionary form, so the last test compares what
 * they keep with the profile and all the rest with a blank model.
 */
#include "app/shell/models/PersonInfoModel.h"

#include <gtest/gtest.h>

#include "tests/app/shell/shell_fixture.h"

namespace {

using foundation::Value;

using PersonInfo = Shell;

// A whole "velqo/friendinfo/" reply.
Value friendInfoReply() {
  // The value types are mixed so that reading has to convert them: user_id is a number but is read
  // as text, is_my_fans is the text "true", is_in_my_black is a real boolean and charm_level has a
  // fraction. The number of keys counts too, as a test below compares it with the size of the
  // dictionary form.
  return Value{{"result", 1},
               {"msg", "成功"},
               {"user_id", 10086},
               {"head_image", "http://img.velqo.cn/h.png"},
               {"occupation", "设计师"},
               {"sex", 2},
               {"fans_count", 12},
               {"tags", "旅行,音乐"},
               {"chat_coin", 30},
               {"level", 5},
               {"vip_level", 2},
               {"signature", "你好"},
               {"distance", 1234.5},
               {"nick_name", "小红"},
               {"is_fans", 1},
               {"is_my_fans", "true"},
               {"is_in_black", 0},
               {"is_in_my_black", false},
               {"kind", 3},
               {"could_call", 1},
               {"is_friend_disabled", 0},
               {"watchman_id", 20010},
               {"watchman_nick_name", "守护者"},
               {"watchman_head_image", "http://img.velqo.cn/g.png"},
               {"birthday", "1995-05-20"},
               {"charm_level", 3.7},
               {"Is_authened", 1},
               {"audio_sign_visit_path", "http://img.velqo.cn/v.mp3"}};
}

TEST_F(PersonInfo, GettersFallBackWhenTheReplyHasNoValue) {
  struct Case {
    const char* name;
    Value reply;
    const char* nickName;
    const char* occupation;
    const char* signature;
    double level;
    const char* fins;
  };
  // The sex picks the fallback nickname: 1 gives the male one, while 2, the text "2" and no sex
  // give the female one. Null and empty texts count as missing, and so does a reply that is not a
  // dictionary. Level 0 is raised to 1, and 2.9 fans are cut to "2人", not rounded up.
  const Case cases[] = {
      {"empty reply, no sex", Value::object(), "Velqo女神", "未知", "这个人很懒，什么也没说……", 1, "暂无粉丝"},
      {"male", Value{{"sex", 1}, {"nick_name", ""}}, "Velqo男神", "未知", "这个人很懒，什么也没说……", 1, "暂无粉丝"},
      {"female", Value{{"sex", "2"}, {"nick_name", nullptr}}, "Velqo女神", "未知", "这个人很懒，什么也没说……", 1,
       "暂无粉丝"},
      {"empty texts", Value{{"occupation", ""}, {"signature", ""}, {"level", 0}, {"fans_count", 2.9}}, "Velqo女神",
       "未知", "这个人很懒，什么也没说……", 1, "2人"},
      {"values", Value{{"nick_name", "小红"}, {"occupation", "医生"}, {"signature", "嗨"}, {"level", 7},
                       {"fans_count", 12}},
       "小红", "医生", "嗨", 7, "12人"},
      {"not a dictionary", Value("velqo"), "Velqo女神", "未知", "这个人很懒，什么也没说……", 1, "暂无粉丝"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = PersonInfoModel::modelObjectWithDictionary(c.reply);
    EXPECT_EQ(model->nickName(), c.nickName);
    EXPECT_EQ(model->occupation(), c.occupation);
    EXPECT_EQ(model->signature(), c.signature);
    EXPECT_EQ(model->level(), c.level);
    EXPECT_EQ(model->getFins(), c.fins);
    // No row carries a head image; unlike the nickname it has no fallback text and reads as empty.
    EXPECT_EQ(model->headImage(), "");
    const Value form = model->dictionaryRepresentation();
    EXPECT_EQ(foundation::get(form, "nick_name"), c.nickName) << "getter defaults show in the dictionary form";
    EXPECT_EQ(foundation::get(form, "occupation"), c.occupation);
    EXPECT_EQ(foundation::get(form, "signature"), c.signature);
    EXPECT_EQ(foundation::get(form, "level"), c.level);
    EXPECT_FALSE(form.contains("msg")) << "a text without value is left out";
  }
}

TEST_F(PersonInfo, ReadsEveryFieldOfTheReply) {
  const auto model = PersonInfoModel::modelObjectWithDictionary(friendInfoReply());
  EXPECT_EQ(model->userId(), "10086");
  EXPECT_EQ(model->guardID(), "20010");
  // 3.7 in the reply is cut to 3, not rounded to 4.
  EXPECT_EQ(model->charmLevel(), 3);
  EXPECT_EQ(model->isAuthened(), 1);
  EXPECT_TRUE(model->isFans());
  EXPECT_TRUE(model->isMyFans());
  EXPECT_FALSE(model->isInblack());
  EXPECT_TRUE(model->couldPhone());
  EXPECT_EQ(model->kind(), 3);
  EXPECT_EQ(model->distance(), 1234.5);
  EXPECT_EQ(model->voiceUrl(), "http://img.velqo.cn/v.mp3");

  const Value form = model->dictionaryRepresentation();
  EXPECT_EQ(foundation::get(form, "charm_level"), 3) << "written back whole";
  // The type is checked apart from the value, so that a floating 3.0 does not pass for the whole
  // number.
  EXPECT_TRUE(foundation::get(form, "charm_level").is_number_integer());
  EXPECT_EQ(foundation::get(form, "user_id"), "10086");
  EXPECT_EQ(foundation::get(form, "is_my_fans"), true);
  EXPECT_EQ(form.size(), friendInfoReply().size()) << "every key of the reply, none other";

  // Keys are matched by case, so the lower-case spelling leaves the field at 0.
  const auto lowerCase = PersonInfoModel::modelObjectWithDictionary(Value{{"is_authened", 1}});
  EXPECT_EQ(lowerCase->isAuthened(), 0) << "only \"Is_authened\" fills it";
}

TEST_F(PersonInfo, ArchiveKeepsTheProfileAndCopyAlsoTheUserId) {
  const auto model = PersonInfoModel::modelObjectWithDictionary(friendInfoReply());
  // These are the fields that both the archive and the copy must carry. Numbers stand as floating
  // values here, though the reply gave most of them as whole ones.
  const Value profile{{"head_image", "http://img.velqo.cn/h.png"},
                      {"occupation", "设计师"},
                      {"sex", 2.0},
                      {"fans_count", 12.0},
                      {"tags", "旅行,音乐"},
                      {"chat_coin", 30.0},
                      {"level", 5.0},
                      {"signature", "你好"},
                      {"result", 1.0},
                      {"distance", 1234.5},
                      {"msg", "成功"}};
  // What a model without any reply shows apart from the profile: the fallback nickname,
  // false, 0, and no texts.
  const auto withoutProfile = [](Value form) {
    // user_id goes as well, though it is not in the profile: the copy keeps it and the archive
    // does not, so it would spoil the shared comparison. It is checked by itself at the end.
    for (const char* key : {"head_image", "occupation", "sex", "fans_count", "tags", "chat_coin", "level",
                            "signature", "result", "distance", "msg", "user_id"}) {
      form.erase(key);
    }
    return form;
  };
  // A null reply gives a model with defaults only. Once the profile is taken out, a kept form must
  // equal this one, which shows that fields such as vip_level 2 or the birthday were dropped.
  const Value blank = withoutProfile(PersonInfoModel::modelObjectWithDictionary(Value())->dictionaryRepresentation());

  const auto restored = foundation::archive::unarchive<PersonInfoModel>(foundation::archive::archivedData(*model));
  ASSERT_TRUE(restored);
  const auto copy = model->copyWithZone();
  // Both results go through the same checks; the braced list compiles only while unarchive and
  // copyWithZone return the same type.
  for (const auto& [name, kept] : {std::pair{"archive", restored}, std::pair{"copy", copy}}) {
    SCOPED_TRACE(name);
    const Value form = kept->dictionaryRepresentation();
    for (const auto& [key, value] : profile.items()) EXPECT_EQ(foundation::get(form, key), value) << key;
    // The kept sex 2 picks this female fallback in place of 小红 from the reply.
    EXPECT_EQ(kept->nickName(), "Velqo女神") << "the nickname is not kept; its getter falls back";
    EXPECT_EQ(withoutProfile(form), blank);
  }
  EXPECT_EQ(restored->userId(), "");
  // An empty user id is left out of the dictionary form altogether, not written as an empty text.
  EXPECT_FALSE(restored->dictionaryRepresentation().contains("user_id"));
  EXPECT_EQ(copy->userId(), "10086");
}

}  // namespace
