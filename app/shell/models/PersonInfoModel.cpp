/*
 * Supplies the profile texts that need a fallback, and the table that reads a profile reply. The
 * getters compute their fallback on each call and leave the stored member as it was, so a later
 * change of sex also changes the default nickname.
 */
#include "app/shell/models/PersonInfoModel.h"

#include "app/shell/models/UserModel.h"

std::string PersonInfoModel::occupation() const { return reply::textOr(occupation_, "未知"); }

std::string PersonInfoModel::signature() const { return reply::textOr(signature_, "这个人很懒，什么也没说……"); }

std::string PersonInfoModel::nickName() const {
  // Tested by hand because the default depends on the sex and is built only when needed.
  if (nickName_ && !nickName_->empty()) return *nickName_;
  // Sex 1 gives the app's name and "男神"; 0, 2 or another value gives "女神".
  return UserModel::getDefalutNickName(foundation::longLongValue(sex_));
}

std::string PersonInfoModel::getFins() const {
  // A count of 0 gets its own text instead of "0人"; 12 gives "12人".
  if (fansCount_ == 0) return "暂无粉丝";
  return foundation::format("%ld人", foundation::longLongValue(fansCount_));
}

const reply::Fields<PersonInfoModel>& PersonInfoModel::replyFields() {
  using F = reply::Field<PersonInfoModel>;
  using reply::Kept;
  using M = PersonInfoModel;
  // Entries without a Kept argument go into archives and copies alike, CopyOnly into copies alone,
  // Neither into neither. A restored profile therefore has no user id, and its relation flags are
  // back to false.
  static const reply::Fields<PersonInfoModel> fields{
      F::text("head_image", &M::headImage_, &M::headImage),
      F::text("occupation", &M::occupation_, &M::occupation),
      F::number("sex", &M::sex_),
      F::number("fans_count", &M::fansCount_),
      F::text("tags", &M::tags_, &M::tags),
      F::id("user_id", &M::userId_, Kept::CopyOnly),
      F::number("chat_coin", &M::chatCoin_),
      F::number("level", &M::level_, &M::level),
      F::number("vip_level", &M::vipLevel_, Kept::Neither),
      F::text("signature", &M::signature_, &M::signature),
      F::number("result", &M::result_),
      F::number("distance", &M::distance_),
      F::text("msg", &M::msg_),
      F::text("nick_name", &M::nickName_, &M::nickName, Kept::Neither),
      F::boolean("is_fans", &M::isFans_, Kept::Neither),
      F::boolean("is_my_fans", &M::isMyFans_, Kept::Neither),
      F::boolean("is_in_black", &M::isInblack_, Kept::Neither),
      F::boolean("is_in_my_black", &M::isInMyblack_, Kept::Neither),
      F::integer("kind", &M::kind_, Kept::Neither),
      F::boolean("could_call", &M::couldPhone_, Kept::Neither),
      F::boolean("is_friend_disabled", &M::isDisabled_, Kept::Neither),
      F::id("watchman_id", &M::guardID_, Kept::Neither),
      F::text("watchman_nick_name", &M::guardNickName_, Kept::Neither),
      F::text("watchman_head_image", &M::guardHeadImage_, Kept::Neither),
      F::text("birthday", &M::birthday_, Kept::Neither),
      F::integer("charm_level", &M::charmLevel_, Kept::Neither),
      F::integer("Is_authened", &M::isAuthened_, Kept::Neither),
      F::text("audio_sign_visit_path", &M::voiceUrl_, Kept::Neither),
  };
  return fields;
}
