/*
 * Maps one listed user's reply keys to members; the table is a function static, so the returned
 * reference stays valid.
 */
#include "app/shell/models/HomeUsers.h"

const reply::Fields<HomeUsers>& HomeUsers::replyFields() {
  using F = reply::Field<HomeUsers>;
  using M = HomeUsers;
  // Key and member names differ in places: "last_activity_time" fills lastOnlineTime_ and
  // "audio_sign_visit_path" fills voiceUrl_.
  static const reply::Fields<HomeUsers> fields{
      F::text("nick_name", &M::nickName_),
      F::number("sex", &M::sex_),
      F::text("signature", &M::signature_),
      F::text("head_image", &M::headImage_),
      F::text("birthday", &M::birthday_),
      F::text("tags", &M::tags_, &M::tags),
      F::id("user_id", &M::userID_),
      F::number("level", &M::level_),
      F::number("vip_level", &M::vipLevel_),
      F::text("last_activity_time", &M::lastOnlineTime_, &M::lastOnlineTime),
      F::text("audio_sign_visit_path", &M::voiceUrl_),
  };
  return fields;
}
